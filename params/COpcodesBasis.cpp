#include "params/COpcodesBasis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Values and marks live inside the descriptor records, which stay plain copyable structs;
// they are reached atomically through references. Sequentially consistent throughout: a
// setter stores the value before it marks, a take clears the mark before it reads, and a
// mark found already set must still make the new value visible to the next take.
std::atomic_ref<float> valueOf(ParameterDescriptor& d)
{
    return std::atomic_ref<float>(d.value);
}
std::atomic_ref<int32_t> markOf(ParameterDescriptor& d)
{
    return std::atomic_ref<int32_t>(d.changed);
}
} // namespace

COpcodesBasis::COpcodesBasis(int32_t slots)
    : dataBlocks(new uint8_t*[static_cast<size_t>(std::max(slots, 0))]),
      parameterCount(std::max(slots, 0)),
      descriptors(new ParameterDescriptor[static_cast<size_t>(std::max(slots, 0))])
{
    for (int32_t i = 0; i < parameterCount; ++i)
    {
        dataBlocks[i] = nullptr;
        descriptors[i] = defaultDescriptor;
    }
}

COpcodesBasis::~COpcodesBasis()
{
    for (int32_t i = 0; i < parameterCount; ++i)
        delete[] dataBlocks[i];
    delete[] dataBlocks;
    delete[] descriptors;
}

void COpcodesBasis::setValue(int32_t i, float v)
{
    if (!valid(i))
        return;
    valueOf(descriptors[i]).store(v);
    if (descriptors[i].tracksChanges)
        markChanged(i);
}

float COpcodesBasis::takeValue(int32_t i)
{
    if (!valid(i))
        return 0.0f;
    // Clear first: a value set between the two steps is then either read now or stays
    // marked for the next take; it is never lost.
    if (descriptors[i].tracksChanges)
        clearChanged(i);
    return getValue(i);
}

float COpcodesBasis::getValue(int32_t i) const
{
    if (!valid(i))
        return 0.0f;
    return valueOf(descriptors[i]).load();
}

void COpcodesBasis::setNormalised(int32_t i, float x)
{
    setValue(i, denormalise(i, x));
}

float COpcodesBasis::takeNormalised(int32_t i)
{
    return normalise(i, takeValue(i));
}

float COpcodesBasis::getNormalised(int32_t i) const
{
    return normalise(i, getValue(i));
}

bool COpcodesBasis::blockRangeValid(int32_t i, int32_t& size, int32_t offset) const
{
    if (!valid(i) || !dataBlocks[i] || offset < 0 || size < 0)
        return false;
    if (size == 0)
        size = descriptors[i].size;
    return static_cast<int64_t>(offset) + size <= descriptors[i].size;
}

void COpcodesBasis::setData(int32_t i, const void* source, int32_t size, int32_t offset)
{
    if (!source || !blockRangeValid(i, size, offset))
        return;
    std::memcpy(dataBlocks[i] + offset, source, static_cast<size_t>(size));
    if (descriptors[i].tracksChanges)
        markChanged(i);
}

void COpcodesBasis::takeData(int32_t i, void* destination, int32_t size, int32_t offset)
{
    if (!valid(i))
        return;
    if (descriptors[i].tracksChanges)
        clearChanged(i);
    getData(i, destination, size, offset);
}

void COpcodesBasis::getData(int32_t i, void* destination, int32_t size, int32_t offset) const
{
    if (!destination || !blockRangeValid(i, size, offset))
        return;
    std::memcpy(destination, dataBlocks[i] + offset, static_cast<size_t>(size));
}

void COpcodesBasis::markChanged(int32_t i)
{
    if (!valid(i))
        return;
    int32_t expected = 0;
    if (markOf(descriptors[i]).compare_exchange_strong(expected, 1))
        changedCount.fetch_add(1);
}

void COpcodesBasis::clearChanged(int32_t i)
{
    if (!valid(i))
        return;
    int32_t expected = 1;
    if (!markOf(descriptors[i]).compare_exchange_strong(expected, 0))
        return;
    int32_t count = changedCount.load();
    while (count > 0 && !changedCount.compare_exchange_weak(count, count - 1))
    {
    }
}

void COpcodesBasis::setDescriptor(const ParameterDescriptor& descriptor)
{
    const int32_t i = descriptor.index;
    if (!valid(i))
        return;
    ParameterDescriptor& slot = descriptors[i];
    slot = descriptor;
    slot.changed = descriptor.changed != 0 ? 1 : 0;
    delete[] dataBlocks[i];
    dataBlocks[i] = slot.size > 4 ? new uint8_t[static_cast<size_t>(slot.size)]() : nullptr;
    slot.inverseRange = 1.0f / (slot.max - slot.min);
    slot.stepCount = slot.step > 0.0f ? (slot.max - slot.min) / slot.step : 0.0f;
    if (slot.tracksChanges)
        changedCount.fetch_add(1);
    slot.name[ParameterDescriptor::kTextSize - 1] = '\0';
    slot.friendlyName[ParameterDescriptor::kTextSize - 1] = '\0';
    slot.label[ParameterDescriptor::kTextSize - 1] = '\0';
}

bool COpcodesBasis::isChanged(int32_t i) const
{
    return valid(i) && std::atomic_ref<int32_t>(descriptors[i].changed).load() != 0;
}

bool COpcodesBasis::hasData(int32_t i) const
{
    return valid(i) && descriptors[i].size != 4;
}

int32_t COpcodesBasis::dataSize(int32_t i) const
{
    return valid(i) ? std::max(descriptors[i].size, 0) : 0;
}

float COpcodesBasis::normalise(int32_t i, float v) const
{
    if (!valid(i))
        return 0.0f;
    return (v - descriptors[i].min) * descriptors[i].inverseRange;
}

float COpcodesBasis::denormalise(int32_t i, float x) const
{
    if (!valid(i))
        return 0.0f;
    const ParameterDescriptor& d = descriptors[i];
    if (d.stepCount > 0.0f)
    {
        const float steps = d.stepCount * x;
        const double k = std::floor(static_cast<double>(steps) + 0.5);
        float v = static_cast<float>(k) * d.step + d.min;
        // Sums of steps land a rounding error away from zero; a range starting at 0 shows 0.
        if (d.min == 0.0f && static_cast<double>(std::fabs(v) - d.step) < -0.000001)
            v = 0.0f;
        return v;
    }
    return (d.max - d.min) * x + d.min;
}

float COpcodesBasis::stepCountOf(int32_t i) const
{
    return valid(i) ? descriptors[i].stepCount : 0.0f;
}

float COpcodesBasis::normalisedDefault(int32_t i) const
{
    return valid(i) ? normalise(i, descriptors[i].defaultValue) : 0.0f;
}

int32_t COpcodesBasis::styleOf(int32_t i) const
{
    return valid(i) ? descriptors[i].style : -1;
}

int32_t COpcodesBasis::trackCountOf(int32_t i) const
{
    return valid(i) ? descriptors[i].nTracks : -1;
}

const ParameterDescriptor* COpcodesBasis::descriptorAt(int32_t i) const
{
    return valid(i) ? &descriptors[i] : nullptr;
}

void COpcodesBasis::setControlIndex(int32_t i, int32_t control)
{
    if (valid(i))
        descriptors[i].controlIndex = control;
}

void COpcodesBasis::setDescriptors(const ParameterDescriptor* array, int32_t n, bool keepValues)
{
    if (!array)
        return;
    const int32_t count = std::min(n, parameterCount);
    for (int32_t k = 0; k < count; ++k)
    {
        ParameterDescriptor d = array[k];
        const int32_t slot = d.index;
        std::vector<uint8_t> keptBlock;
        if (keepValues && valid(slot))
        {
            d.value = getValue(slot);
            if (dataBlocks[slot])
                keptBlock.assign(dataBlocks[slot], dataBlocks[slot] + dataSize(slot));
        }
        setDescriptor(d);
        if (!keptBlock.empty() && dataBlocks[slot])
            std::memcpy(dataBlocks[slot], keptBlock.data(),
                        std::min(keptBlock.size(), static_cast<size_t>(dataSize(slot))));
    }
}

void COpcodesBasis::resetChangeMarks()
{
    // A tracked mark is set through markChanged alone and the count is never stored: a
    // setter on another thread that marks meanwhile is counted exactly once, whichever of the
    // two marks first. (Clearing all and storing 0 into the count would let such a mark stay
    // set with the count not showing it, and every later change of that parameter would be
    // dropped.) An untracked mark, installed with its descriptor, was never counted and is
    // dropped without touching the count.
    for (int32_t i = 0; i < parameterCount; ++i)
    {
        if (descriptors[i].tracksChanges)
            markChanged(i);
        else
            markOf(descriptors[i]).store(0);
    }
}

void COpcodesBasis::raiseLoadDepth()
{
    loadDepth.fetch_add(1);
}

void COpcodesBasis::lowerLoadDepth()
{
    int16_t depth = loadDepth.load();
    while (depth > 0 && !loadDepth.compare_exchange_weak(depth, static_cast<int16_t>(depth - 1)))
    {
    }
}
