#pragma once

#include "dsp/standardLib/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace standardLib
{

// A fixed-length heap array of trivially copyable elements (used for channel pointers).
// Allocation happens only in the constructor and in resize, never on the audio path.
template <typename T> class CBuffer : public IBuffer<T>
{
    static_assert(std::is_trivially_copyable_v<T>, "CBuffer holds raw, unconstructed storage");

public:
    explicit CBuffer(int32_t elementCount) { resize(elementCount); }
    ~CBuffer() override { std::free(data); }

    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    // Replaces the storage by `elementCount` null-filled elements. A negative count or a
    // failed allocation leaves the buffer without elements (length 0).
    void resize(int32_t elementCount)
    {
        std::free(data);
        data = nullptr;
        length = elementCount;
        if (elementCount >= 0 && static_cast<size_t>(elementCount) <= SIZE_MAX / sizeof(T))
        {
            data = static_cast<T*>(std::malloc(static_cast<size_t>(elementCount) * sizeof(T)));
        }
        if (data == nullptr)
        {
            length = 0;
        }
        fill(T{});
    }

    void fill(T value)
    {
        if (data == nullptr)
        {
            return;
        }
        for (int32_t i = 0; i < length; ++i)
        {
            data[i] = value;
        }
    }

    bool getElement(int32_t index, T** element) override
    {
        if (data == nullptr || index < 0 || index >= length)
        {
            return false;
        }
        *element = data + index;
        return true;
    }

    bool getRowCount(int32_t* rows) override
    {
        *rows = length;
        return true;
    }

    T& operator[](int32_t index) { return data[index]; }
    T* elements() { return data; }
    int32_t size() const { return length; }

private:
    T* data = nullptr;
    int32_t length = 0;
};

} // namespace standardLib
