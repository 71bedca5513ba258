// A host that loads a plug-in library, opens and closes its editor and unloads the library
// again, over and over in one process (a scanner, a session reloaded, a plug-in swapped on a
// track), while nothing else in the process holds the GUI libraries the editor brings:
// the process's resident memory must level off. This program links neither cairo nor
// fontconfig for that reason, and makes its host window with plain xcb.

#include "platform/vst2/vst2abi.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#ifdef TARVELLO_LV2_UI_BINARY
#include <lv2/ui/ui.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>

#ifndef TARVELLO_PLUGIN_PATH
#error "TARVELLO_PLUGIN_PATH must name the built plug-in"
#endif

namespace
{
namespace op = vst2::EffectOpcode;

// Loads before the measurement starts: the first ones set up what a process keeps anyway.
constexpr int kWarmUpCycles = 3;
constexpr int kMeasuredCycles = 25;
// What the measured cycles may add in all: a library that leaves the GUI libraries' caches
// behind at every unload adds about 0.8 MB a cycle here, one that does not adds a few kB.
constexpr long kAllowedGrowthKb = 8 * 1024;

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

class HostWindow
{
public:
    HostWindow()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 800, 500, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, window);
        sync();
    }
    ~HostWindow() { xcb_disconnect(connection); }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool ok() const { return window != 0; }
    void* parent() const { return reinterpret_cast<void*>(uintptr_t{window}); }

private:
    // Waits until the server has made the window.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

// Runs cycle kWarmUpCycles + kMeasuredCycles times; the growth over the measured ones in kB.
long growthOver(const std::function<void()>& cycle)
{
    for (int i = 0; i < kWarmUpCycles; ++i)
        cycle();
    const long before = residentKb();
    for (int i = 0; i < kMeasuredCycles; ++i)
        cycle();
    return residentKb() - before;
}

intptr_t hostCallback(vst2::EffectRecord*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::HostOpcode::version ? 2400 : 0;
}

TEST(LibraryReload, Vst2LibraryWithAnEditorOpenedAndClosed)
{
    HostWindow host;
    ASSERT_TRUE(host.ok()) << "this test needs an X server";
    const long growth = growthOver(
        [&]
        {
            void* library = dlopen(TARVELLO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(library, nullptr) << dlerror();
            auto entry = reinterpret_cast<vst2::EntryProc>(dlsym(library, "VSTPluginMain"));
            ASSERT_NE(entry, nullptr);
            vst2::EffectRecord* effect = entry(&hostCallback);
            ASSERT_NE(effect, nullptr);
            effect->dispatcher(effect, op::open, 0, 0, nullptr, 0.0f);
            EXPECT_EQ(effect->dispatcher(effect, op::editOpen, 0, 0, host.parent(), 0.0f), 1);
            for (int k = 0; k < 3; ++k)
                effect->dispatcher(effect, op::editIdle, 0, 0, nullptr, 0.0f);
            effect->dispatcher(effect, op::editClose, 0, 0, nullptr, 0.0f);
            effect->dispatcher(effect, op::close, 0, 0, nullptr, 0.0f);
            dlclose(library);
        });
    EXPECT_LT(growth, kAllowedGrowthKb) << kMeasuredCycles << " cycles";
}

#ifdef TARVELLO_LV2_UI_BINARY
void ignoreWrite(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

TEST(LibraryReload, Lv2UiLibraryOpenedAndClosed)
{
    HostWindow host;
    ASSERT_TRUE(host.ok()) << "this test needs an X server";
    const long growth = growthOver(
        [&]
        {
            void* library = dlopen(TARVELLO_LV2_UI_BINARY, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(library, nullptr) << dlerror();
            const auto entry =
                reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
            ASSERT_NE(entry, nullptr);
            const LV2UI_Descriptor* descriptor = entry(0);
            ASSERT_NE(descriptor, nullptr);
            const auto* idle = static_cast<const LV2UI_Idle_Interface*>(
                descriptor->extension_data(LV2_UI__idleInterface));
            const LV2_Feature parent = {LV2_UI__parent, host.parent()};
            const LV2_Feature* features[] = {&parent, nullptr};
            LV2UI_Widget widget = nullptr;
            LV2UI_Handle ui =
                descriptor->instantiate(descriptor, "urn:norvane:tarvello", TARVELLO_LV2_BUNDLE "/",
                                        &ignoreWrite, nullptr, &widget, features);
            ASSERT_NE(ui, nullptr);
            for (int k = 0; idle && k < 3; ++k)
                idle->idle(ui);
            descriptor->cleanup(ui);
            dlclose(library);
        });
    EXPECT_LT(growth, kAllowedGrowthKb) << kMeasuredCycles << " cycles";
}
#endif
} // namespace
