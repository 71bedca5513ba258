#pragma once
// Hands parameter changes from any thread (the host may set parameters from its audio
// thread) to the user-interface thread: one slot per parameter keeps the latest value posted,
// so a burst of automation costs one control update.
// Thread: post from any thread (lock-free, no allocation); drain on the user-interface
// thread only.

#include <atomic>
#include <cstdint>
#include <memory>

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "posting from the audio thread must not take a lock");

class ParameterChangeMailbox
{
public:
    explicit ParameterChangeMailbox(int32_t slots);

    // Indices outside the slots are ignored.
    void post(int32_t index, float value);

    // Calls deliver(index, value) once for every slot posted since the last drain, with the
    // latest value posted.
    template <typename Deliver> void drain(Deliver deliver)
    {
        for (int32_t i = 0; i < slotCount; ++i)
        {
            if (posted[i].exchange(false, std::memory_order_acquire))
                deliver(i, values[i].load(std::memory_order_relaxed));
        }
    }

    // Forgets everything posted.
    void clear();

private:
    int32_t slotCount;
    std::unique_ptr<std::atomic<float>[]> values;
    std::unique_ptr<std::atomic<bool>[]> posted;
};
