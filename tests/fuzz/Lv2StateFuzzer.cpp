// LV2 state from a hostile or damaged session, restored into the LV2 library loaded as LV2
// hosts load it: chunks of any size, type and content, program numbers of any value, missing
// properties and single damaged bytes in a saved bank, between saves, control-port values
// and processed blocks. A refused state changes nothing a host can save, a saved state is
// taken back and saves the same again, every saved value is a normalised value and the audio
// stays finite.

#include "tests/fuzz/Promise.h"
#include "tests/platform/lv2/Lv2Host.h"

#include <lv2/atom/atom.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstring>

#ifndef TARVELLO_LV2_BINARY
#error "TARVELLO_LV2_BINARY must name the built LV2 library"
#endif

using fuzzing::check;

bool operator==(const StateStore::Property& a, const StateStore::Property& b)
{
    return a.value == b.value && a.type == b.type && a.flags == b.flags;
}

namespace
{
constexpr double kRate = 44100.0;
constexpr uint32_t kBlockFrames = 64;
constexpr size_t kBankBytes = 760;
constexpr size_t kProgramBytes = 76;
constexpr const char* kChunkKey = "urn:norvane:vst2#bankChunk";
constexpr const char* kProgramKey = "urn:norvane:vst2#currentProgram";

// The library stays mapped for the whole run, so an input pays for an instance only.
Lv2Library& library()
{
    static Lv2Library loaded(TARVELLO_LV2_BINARY);
    return loaded;
}

class Session
{
public:
    Session(bool mono)
        : channels_(mono ? 1 : 2),
          instance_(library().find(mono ? "urn:norvane:tarvello#mono" : "urn:norvane:tarvello"),
                    map_, kRate, kBlockFrames, channels_)
    {
        check(instance_.valid(), "the plug-in instantiates");
        chunkKey_ = map_.map(kChunkKey);
        programKey_ = map_.map(kProgramKey);
        chunkType_ = map_.map(LV2_ATOM__Chunk);
        intType_ = map_.map(LV2_ATOM__Int);
    }

    StateStore save()
    {
        StateStore saved;
        check(instance_.state()->save(instance_.handle(), &StateStore::store, &saved, 0, nullptr) ==
                  LV2_STATE_SUCCESS,
              "the state is saved");
        const auto chunk = saved.properties.find(chunkKey_);
        check(chunk != saved.properties.end() && chunk->second.type == chunkType_ &&
                  chunk->second.value.size() == kBankBytes,
              "a saved state holds the bank of ten programs");
        for (size_t word = 0; word + 4 <= kBankBytes; word += 4)
        {
            if (word % kProgramBytes >= 12)
                continue; // the program's name
            uint32_t bits = 0;
            std::memcpy(&bits, chunk->second.value.data() + word, sizeof bits);
            const float value = std::bit_cast<float>(__builtin_bswap32(bits));
            check(std::isfinite(value) && value >= 0.0f && value <= 1.0f,
                  "every saved value is a normalised value");
        }
        return saved;
    }

    LV2_State_Status restore(StateStore& state)
    {
        return instance_.state()->restore(instance_.handle(), &StateStore::retrieve, &state, 0,
                                          nullptr);
    }

    // A state made up from the input: each property present or not, of the right type or
    // not, of any size and content.
    StateStore madeUp(FuzzedDataProvider& input)
    {
        StateStore state;
        if (input.ConsumeBool())
        {
            const size_t size = input.ConsumeBool()
                                    ? kBankBytes
                                    : input.ConsumeIntegralInRange<size_t>(0, kBankBytes + 40);
            std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(size);
            bytes.resize(size);
            state.properties[chunkKey_] = {bytes, input.ConsumeBool() ? chunkType_ : intType_,
                                           LV2_STATE_IS_POD};
        }
        if (input.ConsumeBool())
        {
            const auto program = input.ConsumeIntegral<int32_t>();
            std::vector<uint8_t> bytes(sizeof program);
            std::memcpy(bytes.data(), &program, sizeof program);
            if (input.ConsumeBool())
                bytes.push_back(0);
            state.properties[programKey_] = {bytes, input.ConsumeBool() ? intType_ : chunkType_,
                                             LV2_STATE_IS_POD};
        }
        return state;
    }

    void restoreAndCheck(StateStore& state)
    {
        const StateStore before = save();
        if (restore(state) != LV2_STATE_SUCCESS)
        {
            check(save().properties == before.properties, "a refused state changes nothing");
            return;
        }
        roundTrip();
    }

    // A host saves the state and restores it at once: the state is the same afterwards.
    void roundTrip()
    {
        StateStore saved = save();
        check(restore(saved) == LV2_STATE_SUCCESS, "a saved state is taken back");
        check(save().properties == saved.properties, "restoring a saved state changes nothing");
    }

    // A saved bank with one byte damaged.
    void restoreDamaged(FuzzedDataProvider& input)
    {
        StateStore state = save();
        auto& bank = state.properties[chunkKey_].value;
        bank[input.ConsumeIntegralInRange<size_t>(0, kBankBytes - 1)] =
            input.ConsumeIntegral<uint8_t>();
        restoreAndCheck(state);
    }

    void setControl(FuzzedDataProvider& input)
    {
        instance_.setControl(input.ConsumeIntegralInRange<uint32_t>(0, 2),
                             input.ConsumeFloatingPoint<float>());
    }

    void runBlock()
    {
        std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels_);
        for (size_t n = 0; n < block.size(); ++n)
            block[n] = static_cast<float>(
                0.01 * std::sin(0.0071 * static_cast<double>(position_ + n / channels_)));
        position_ += kBlockFrames;
        for (const float sample : instance_.run(block, kBlockFrames))
            check(std::isfinite(sample), "a finite block comes out finite");
    }

private:
    UridMap map_;
    uint32_t channels_;
    Lv2Instance instance_;
    LV2_URID chunkKey_ = 0;
    LV2_URID programKey_ = 0;
    LV2_URID chunkType_ = 0;
    LV2_URID intType_ = 0;
    size_t position_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    check(library().error().empty(), "the LV2 library loads");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Session session(input.ConsumeBool());
    session.runBlock();
    while (input.remaining_bytes() > 0)
    {
        switch (input.ConsumeIntegralInRange<int>(0, 4))
        {
        case 0:
        {
            StateStore state = session.madeUp(input);
            session.restoreAndCheck(state);
            break;
        }
        case 1:
            session.restoreDamaged(input);
            break;
        case 2:
            session.roundTrip();
            break;
        case 3:
            session.setControl(input);
            break;
        case 4:
            session.runBlock();
            break;
        }
    }
    session.runBlock();
    return 0;
}
