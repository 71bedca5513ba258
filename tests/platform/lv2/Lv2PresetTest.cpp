// The bundle's LV2 presets as hosts apply them: read with lilv, their port values set on an
// instance, quiet hum at the preset's frequency cut on every harmonic it names and left alone
// on the next one.

#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

namespace
{

constexpr const char* kStereo = "urn:norvane:tarvello";
constexpr double kRate = 48000.0;

struct Controls
{
    float values[3] = {NAN, NAN, NAN};
};

void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t)
{
    static const std::string kSymbols[] = {"gain", "frequency", "harmonics"};
    for (int i = 0; i < 3; ++i)
        if (symbol == kSymbols[i] && size == sizeof(float))
            static_cast<Controls*>(user)->values[i] = *static_cast<const float*>(value);
}

// Harmonics 1 to 17 of `fundamental` at -60 dBFS each, the same on both channels.
std::vector<float> hum(double fundamental, uint32_t frames)
{
    std::vector<float> signal(2 * static_cast<size_t>(frames));
    for (uint32_t f = 0; f < frames; ++f)
    {
        double value = 0;
        for (int k = 1; k <= 17; ++k)
            value += 0.001 * std::sin(2 * std::numbers::pi * k * fundamental * f / kRate + k);
        signal[2 * f] = signal[2 * f + 1] = static_cast<float>(value);
    }
    return signal;
}

// Level of `frequency` in the second half of the left channel, after the notches settled.
double levelAt(const std::vector<float>& signal, double frequency)
{
    const size_t frames = signal.size() / 2;
    double re = 0;
    double im = 0;
    for (size_t f = frames / 2; f < frames; ++f)
    {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(f) / kRate;
        re += signal[2 * f] * std::cos(phase);
        im += signal[2 * f] * std::sin(phase);
    }
    return std::hypot(re, im);
}

TEST(Lv2Presets, EachCutsTheHumItNames)
{
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, TARVELLO_LV2_BUNDLE "/");
    lilv_world_load_bundle(world, bundle);
    LilvNode* uri = lilv_new_uri(world, kStereo);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    ASSERT_NE(plugin, nullptr);
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);

    Lv2Library library(TARVELLO_LV2_BINARY);
    UridMap map;
    std::set<std::string> labels;
    LILV_FOREACH(nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(world, preset);
        LilvNode* name = lilv_world_get(world, preset, label, nullptr);
        ASSERT_NE(name, nullptr) << lilv_node_as_uri(preset);
        const std::string text = lilv_node_as_string(name);
        lilv_node_free(name);
        EXPECT_TRUE(labels.insert(text).second) << "two presets are called " << text;
        LilvState* state = lilv_state_new_from_world(world, map.feature(), preset);
        ASSERT_NE(state, nullptr) << text;
        Controls controls;
        lilv_state_restore(state, nullptr, &setPortValue, &controls, 0, nullptr);
        lilv_state_free(state);

        Lv2Instance instance(library.find(kStereo), map, kRate, 512, 2);
        ASSERT_TRUE(instance.valid()) << library.error();
        for (uint32_t p = 0; p < 3; ++p)
            instance.setControl(p, controls.values[p]);
        const float frequency = controls.values[1];
        const int count = static_cast<int>(controls.values[2]);
        ASSERT_TRUE(count == 4 || count == 8 || count == 16) << text;
        const uint32_t frames = 2 * static_cast<uint32_t>(kRate);
        const auto input = hum(frequency, frames);
        const auto output = instance.run(input, frames);
        // A quiet component keeps 1 - x/74 of its level at a hum cut of x; the full depth is
        // what the notches' tuning allows, at least 30 dB on every harmonic.
        const double promised =
            std::min(30.0, -20 * std::log10(1.0 - controls.values[0] / 74.0)) - 3.0;
        for (int k = 1; k <= count + 1; ++k)
        {
            const double cut =
                20 * std::log10(levelAt(input, k * frequency) / levelAt(output, k * frequency));
            if (k <= count)
                EXPECT_GT(cut, promised) << text << ", harmonic " << k;
            else
                EXPECT_LT(cut, 3.0) << text << ", harmonic " << k << " is not named";
        }
    }
    EXPECT_EQ(labels.size(), 6u);
    for (const std::string& text : labels)
        EXPECT_EQ(text.find("Init"), std::string::npos) << text;

    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    lilv_node_free(uri);
    lilv_node_free(bundle);
    lilv_world_free(world);
}

} // namespace
