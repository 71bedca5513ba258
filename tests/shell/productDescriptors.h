#pragma once
// The product's three parameter descriptors, as its UI description declares them. Tests
// compare the loaded plug-in's store with them and feed in-process stores with them.

#include "params/ParameterDescriptor.h"

#include <array>
#include <cstring>

namespace testing_descriptors
{
inline ParameterDescriptor makeDescriptor(int index, const char* name, const char* friendlyName,
                                          const char* label, float min, float max, float step,
                                          float defaultValue)
{
    ParameterDescriptor d = defaultDescriptor;
    d.index = index;
    std::strncpy(d.name, name, sizeof d.name - 1);
    std::strncpy(d.friendlyName, friendlyName, sizeof d.friendlyName - 1);
    std::strncpy(d.label, label, sizeof d.label - 1);
    d.min = min;
    d.max = max;
    d.step = step;
    d.defaultValue = defaultValue;
    d.value = defaultValue;
    d.style = 0;
    d.tracksChanges = 1;
    d.size = 4;
    return d;
}

inline std::array<ParameterDescriptor, 3> productDescriptors()
{
    return {
        makeDescriptor(0, "Gain", "Hum cut", "dB", 0.0f, 74.0f, 0.1f, 37.0f),
        makeDescriptor(1, "Frequency", "Frequency", "Hz", 40.0f, 70.0f, 0.01f, 50.0f),
        makeDescriptor(2, "Harmonics", "Harmonics", "", 0.0f, 2.0f, 1.0f, 0.0f),
    };
}
} // namespace testing_descriptors
