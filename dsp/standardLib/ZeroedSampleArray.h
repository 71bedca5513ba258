#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace standardLib
{

// Releases an array made by createZeroedSampleArray (null is allowed).
template <typename T> void releaseSampleArray(T** rows, int32_t rowCount)
{
    if (rows == nullptr)
    {
        return;
    }
    for (int32_t r = 0; r < rowCount; ++r)
    {
        std::free(rows[r]);
    }
    std::free(rows);
}

// Allocates `rowCount` rows of `rowLength` zeroed samples. Yields null when any allocation
// fails (nothing stays allocated then) or a count is negative.
template <typename T> T** createZeroedSampleArray(int32_t rowCount, int32_t rowLength)
{
    if (rowCount < 0 || rowLength < 0 || static_cast<size_t>(rowCount) > SIZE_MAX / sizeof(T*) ||
        static_cast<size_t>(rowLength) > SIZE_MAX / sizeof(T))
    {
        return nullptr;
    }
    // At least one byte, so that an empty array is still distinguishable from a failure.
    const size_t pointerBytes = static_cast<size_t>(rowCount) * sizeof(T*);
    T** rows = static_cast<T**>(std::malloc(pointerBytes > 0 ? pointerBytes : 1));
    if (rows == nullptr)
    {
        return nullptr;
    }
    for (int32_t r = 0; r < rowCount; ++r)
    {
        rows[r] = nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(rowLength) * sizeof(T);
    for (int32_t r = 0; r < rowCount; ++r)
    {
        rows[r] = static_cast<T*>(std::malloc(rowBytes > 0 ? rowBytes : 1));
        if (rows[r] == nullptr)
        {
            releaseSampleArray(rows, rowCount);
            return nullptr;
        }
    }
    for (int32_t r = 0; r < rowCount; ++r)
    {
        for (int32_t i = 0; i < rowLength; ++i)
        {
            rows[r][i] = T{};
        }
    }
    return rows;
}

} // namespace standardLib
