#pragma once
// The parameter store: one descriptor per slot with its current value, an optional data
// block and a change mark, and the mapping between normalised values (0..1) and values in
// each parameter's own units, quantised to the parameter's steps.
//
// Threads: descriptors and data blocks are installed on the main thread before any audio
// runs. After that, values, change marks, the changed count and the load depth are used from
// the audio thread and the main thread at once, without locks: they are atomics. A change
// mark has one consumer: whichever take comes first clears it.

#include "params/ParameterDescriptor.h"

#include <atomic>
#include <cstdint>

class COpcodesBasis
{
public:
    explicit COpcodesBasis(int32_t parameterCount);
    virtual ~COpcodesBasis();
    COpcodesBasis(const COpcodesBasis&) = delete;
    COpcodesBasis& operator=(const COpcodesBasis&) = delete;

    // Value operations. Thread: any.
    virtual void setValue(int32_t i, float v);
    virtual float takeValue(int32_t i);
    virtual float getValue(int32_t i) const;
    virtual void setNormalised(int32_t i, float x);
    virtual float takeNormalised(int32_t i);
    virtual float getNormalised(int32_t i) const;
    // Data blocks of parameters whose size is above 4; size 0 means the whole block.
    // Thread: main (the audio thread never touches data blocks).
    virtual void setData(int32_t i, const void* source, int32_t size, int32_t offset);
    virtual void takeData(int32_t i, void* destination, int32_t size, int32_t offset);
    virtual void getData(int32_t i, void* destination, int32_t size, int32_t offset) const;
    // Change marks. Thread: any.
    virtual void markChanged(int32_t i);
    virtual void clearChanged(int32_t i);
    // Installs a descriptor into the slot its index names. Thread: main, before audio runs.
    virtual void setDescriptor(const ParameterDescriptor& descriptor);

    // Thread: any.
    bool isChanged(int32_t i) const;
    bool hasData(int32_t i) const;
    int32_t dataSize(int32_t i) const;
    float normalise(int32_t i, float v) const;
    float denormalise(int32_t i, float x) const;
    float stepCountOf(int32_t i) const;
    float normalisedDefault(int32_t i) const;
    int32_t styleOf(int32_t i) const;
    int32_t trackCountOf(int32_t i) const;
    int32_t parameterSlots() const { return parameterCount; }
    int32_t changedParameters() const { return changedCount.load(); }
    // The installed descriptor of slot i, or null. Its texts, range and step do not change
    // once audio runs; read the value through getValue.
    const ParameterDescriptor* descriptorAt(int32_t i) const;
    // Records the editor control that shows parameter i. Thread: user interface.
    void setControlIndex(int32_t i, int32_t control);

    // Thread: main, before audio runs.
    void setDescriptors(const ParameterDescriptor* array, int32_t n, bool keepValues);
    // Marks every parameter that tracks changes (and unmarks the others), so that all of
    // them are delivered again. Safe against setters and takes on other threads: the count
    // never shows fewer parameters than are marked. Thread: whichever rebuilds the
    // algorithm.
    void resetChangeMarks();

    // Program loads under way; while above 0 the audio thread delivers no changes.
    // Thread: main raises and lowers, audio reads.
    void raiseLoadDepth();
    void lowerLoadDepth(); // never below 0
    int32_t currentLoadDepth() const { return loadDepth.load(); }

private:
    bool valid(int32_t i) const { return i >= 0 && i < parameterCount; }
    bool blockRangeValid(int32_t i, int32_t& size, int32_t offset) const;

    uint8_t** dataBlocks;
    int32_t parameterCount;
    std::atomic<int32_t> changedCount{0};
    std::atomic<int16_t> loadDepth{0};
    ParameterDescriptor* descriptors;
};
