#pragma once
// The port order of a plug-in that the LV2 binding runs: the audio inputs, then the audio
// outputs, then one control port per host parameter, in the parameters' order. The binding
// connects ports by it, the UI binding writes control ports by it and the bundle's
// description gives ports their indices by it.

#include <cstdint>

namespace lv2
{

struct PortLayout
{
    uint32_t audioInputs;  // 1 (mono, fed to the effect's mono arrangement) or 2
    uint32_t audioOutputs; // as audioInputs
    uint32_t parameters;

    constexpr uint32_t inputPort(uint32_t channel) const { return channel; }
    constexpr uint32_t outputPort(uint32_t channel) const { return audioInputs + channel; }
    constexpr uint32_t audioPorts() const { return audioInputs + audioOutputs; }
    constexpr uint32_t controlPort(uint32_t parameter) const { return audioPorts() + parameter; }
    // The parameter of a control port; `parameters` for a port that is none.
    constexpr uint32_t parameterOfPort(uint32_t port) const
    {
        return port >= audioPorts() && port - audioPorts() < parameters ? port - audioPorts()
                                                                        : parameters;
    }
};

} // namespace lv2
