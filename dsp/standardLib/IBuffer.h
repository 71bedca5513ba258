#pragma once

#include <cstdint>

namespace standardLib
{

// Read access to a buffer of elements of type T, whatever owns the storage.
template <typename T> class IBuffer
{
public:
    virtual ~IBuffer() = default;

    // Writes the address of element `index` to `element`; false (nothing written) when the
    // index lies outside the buffer or the buffer has no storage.
    virtual bool getElement(int32_t index, T** element) = 0;

    // Writes the number of rows (elements) to `rows`.
    virtual bool getRowCount(int32_t* rows) = 0;
};

} // namespace standardLib
