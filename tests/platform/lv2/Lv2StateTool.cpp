// Saves and reloads Tarvello's LV2 state with lilv, the library LV2 hosts such as jalv use
// for it, so the tests can hand a saved state to a host and check what it restores.
//   lv2-state-tool save DIR GAIN FREQUENCY HARMONICS   instance with these controls -> DIR
//   lv2-state-tool resave DIR OUT                      DIR restored into a new instance -> OUT

#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Both commands end alike: one block of silence is run so that the instance takes its port values,
// then lilv gathers those values and the instance's own state and writes them as state.ttl. They
// differ in where the values come from. For save they are parsed from the command line, while
// resave loads a state that fills the control buffers through setPortValue and the instance
// through its state interface. One Ports object is shared by the connected ports and both
// callbacks, so it has to outlive the instance's run and the building of the state.
constexpr const char* kUri = "urn:norvane:tarvello";
constexpr uint32_t kFrames = 512;

struct Ports
{
    std::vector<float> audio[4];
    float controls[3] = {37.0f, 50.0f, 4.0f};
};

// Called by lilv for the ports while it builds a state. The result points into the caller's Ports,
// so nothing is allocated or freed here; an unknown symbol yields null with size and type 0.
const void* portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    auto* context = static_cast<std::pair<Ports*, LV2_URID>*>(user);
    static const char* kSymbols[] = {"gain", "frequency", "harmonics"};
    for (int i = 0; i < 3; ++i)
        if (std::string(symbol) == kSymbols[i])
        {
            *size = sizeof(float);
            *type = context->second;
            return &context->first->controls[i];
        }
    *size = 0;
    *type = 0;
    return nullptr;
}

// Writes into the buffers the ports are connected to, so the instance sees a restored value at its
// next run. Controls the state does not mention keep their defaults.
void setPortValue(const char* symbol, void* user, const void* value, uint32_t, uint32_t)
{
    auto* ports = static_cast<Ports*>(user);
    static const char* kSymbols[] = {"gain", "frequency", "harmonics"};
    for (int i = 0; i < 3; ++i)
        if (std::string(symbol) == kSymbols[i])
            ports->controls[i] = *static_cast<const float*>(value);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "lv2-state-tool: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // argc includes the program name: save needs 6 (name, command, DIR and three values), resave
    // needs 4.
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "save" && argc == 6) || (command == "resave" && argc == 4)))
        return fail("usage: save DIR GAIN FREQUENCY HARMONICS | resave DIR OUT");

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, kUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (!plugin)
        return fail("Tarvello is not on LV2_PATH");
    UridMap map;
    const LV2_Feature mapFeature = {LV2_URID__map, map.feature()};
    const LV2_Feature unmapFeature = {LV2_URID__unmap, map.unmapFeature()};
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, features);
    if (!instance)
        return fail("the plug-in did not instantiate");
    Ports ports;
    for (uint32_t p = 0; p < 4; ++p)
    {
        // The buffer gets its full size before data() is taken, because a later reallocation would
        // leave the port pointing at freed memory.
        ports.audio[p].assign(kFrames, 0.0f);
        lilv_instance_connect_port(instance, p, ports.audio[p].data());
    }
    for (uint32_t p = 0; p < 3; ++p)
        lilv_instance_connect_port(instance, 4 + p, &ports.controls[p]);

    std::string outDir = argv[2];
    if (command == "save")
    {
        for (int i = 0; i < 3; ++i)
            ports.controls[i] = std::strtof(argv[3 + i], nullptr);
    }
    else
    {
        const std::string file = std::string(argv[2]) + "/state.ttl";
        LilvState* loaded = lilv_state_new_from_file(world, map.feature(), nullptr, file.c_str());
        if (!loaded)
            return fail("no state in " + file);
        lilv_state_restore(loaded, instance, &setPortValue, &ports, 0, features);
        lilv_state_free(loaded);
        outDir = argv[3];
    }
    // Activation has to precede run, and the run has to precede the save: control values reach the
    // instance only when it runs.
    lilv_instance_activate(instance);
    lilv_instance_run(instance, kFrames);

    std::pair<Ports*, LV2_URID> context{&ports, map.map(LV2_ATOM__Float)};
    LilvState* state = lilv_state_new_from_instance(
        plugin, instance, map.feature(), nullptr, nullptr, nullptr, outDir.c_str(), &portValue,
        &context, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    const int saved = lilv_state_save(world, map.feature(), map.unmapFeature(), state, nullptr,
                                      outDir.c_str(), "state.ttl");
    lilv_state_free(state);
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    lilv_node_free(uri);
    lilv_world_free(world);
    return saved == 0 ? 0 : fail("the state could not be saved in " + outDir);
}
