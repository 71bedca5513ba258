// The test host against a VST2 plug-in it did not build: Debian's 3 Band EQ, which exports
// only main and needs open before anything else. Checks that the host side of our binary
// interface (record layout, opcodes, entry lookup) matches what another implementation
// expects, independently of our own plug-in.

#include "tools/host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace op = vst2::EffectOpcode;

namespace
{
constexpr const char* kThirdParty = "/usr/lib/vst/3BandEQ-vst.so";

// The buffer starts zeroed, so an opcode the plug-in ignores yields an empty string, which the
// parameter name check below relies on.
std::string text(PluginHost& host, int32_t opcode, int32_t index = 0)
{
    char buffer[256] = {};
    host.dispatch(opcode, index, 0, buffer);
    return buffer;
}

TEST(ThirdPartyPlugin, LoadsQueriesAndProcesses)
{
    // Opened directly first, just to look at its exports; RTLD_LOCAL keeps its main out of the
    // symbols offered to libraries loaded later.
    void* library = dlopen(kThirdParty, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << kThirdParty << " missing: install dpf-plugins-vst (" << dlerror()
                                << ")";
    // With this name absent, a successful load below cannot have come through VSTPluginMain.
    EXPECT_EQ(dlsym(library, "VSTPluginMain"), nullptr);
    EXPECT_NE(dlsym(library, "main"), nullptr);
    dlclose(library);

    PluginHost host;
    ASSERT_TRUE(host.load(kThirdParty)) << host.error();
    vst2::EffectRecord* e = host.effect();
    EXPECT_EQ(e->magic, vst2::kEffectMagic);
    EXPECT_EQ(text(host, op::getEffectName), "3 Band EQ");
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    ASSERT_GE(e->numParams, 4);
    EXPECT_NE(e->flags & vst2::EffectFlags::canReplacing, 0);
    EXPECT_EQ(host.dispatch(op::getVstVersion), 2400);
    for (int32_t i = 0; i < e->numParams; ++i)
    {
        EXPECT_FALSE(text(host, op::getParamName, i).empty()) << "parameter " << i;
        // Called through the record's own function pointer, so a wrong field offset in our layout
        // would show here. VST2 parameters are normalised to 0..1.
        const float value = e->getParameter(e, i);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
    EXPECT_EQ(text(host, op::getParamName, 0), "Low");

    // Rate and block size are announced while the plug-in is still suspended; mainsChanged with
    // value 1 then resumes it. The 512 must cover the frames passed to processReplacing.
    host.dispatch(op::setSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch(op::setBlockSize, 0, 512);
    host.dispatch(op::mainsChanged, 0, 1);
    // The outputs start at 7, far above the 0.25 peak of the input, so a sample left unwritten
    // stands out.
    std::vector<float> left(512), right(512), outLeft(512, 7.0f), outRight(512, 7.0f);
    for (size_t n = 0; n < left.size(); ++n)
        left[n] = right[n] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 1000.0 * n / 48000.0));
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    e->processReplacing(e, in, out, 512);
    // A sine of peak 0.25 has a mean square of 0.03125, about 16 summed over 512 samples, so the
    // limit of 1 allows roughly 12 dB of loss.
    double energy = 0.0;
    for (size_t n = 0; n < outLeft.size(); ++n)
    {
        ASSERT_TRUE(std::isfinite(outLeft[n]) && std::isfinite(outRight[n]));
        ASSERT_NE(outLeft[n], 7.0f) << "the block was written";
        energy += outLeft[n] * outLeft[n];
    }
    EXPECT_GT(energy, 1.0) << "a mid-band tone passes at the default settings";
    // Value 0 suspends the plug-in again before host goes out of scope.
    host.dispatch(op::mainsChanged, 0, 0);
}
} // namespace
