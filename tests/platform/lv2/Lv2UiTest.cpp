// The LV2 UI as an LV2 host runs it: its library loaded by its descriptor, the editor opened
// as a child of a window the host gives, idled by the host, drawing the artwork; a real
// click on "60 Hz" writes the frequency port, with the gesture told through ui:touch, and
// port events from the host move the editor's controls without being written back.

#include "tests/platform/gui/XTestHost.h"

#include <lv2/ui/ui.h>

#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace
{

constexpr const char* kUiUri = "urn:norvane:tarvello#ui";
constexpr const char* kStereoUri = "urn:norvane:tarvello";
// The click test expects both the written value and the press and release on this port; open()
// primes the same port with 50, so a later 60 is a real change.
constexpr uint32_t kFrequencyPort = 5;

struct PortWrite
{
    uint32_t port;
    float value;
};

// Collects what the UI reports back. The same object is the controller for writePort and the
// handle inside the resize and touch features, which is why all three callbacks cast their first
// argument to it.
struct HostSide
{
    std::vector<PortWrite> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
    int width = 0;
    int height = 0;
};

// Checks size and protocol before reading the buffer as a float. A failed ASSERT returns from this
// void function, so a write of another shape fails the test and is not recorded in writes.
void writePort(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
               const void* buffer)
{
    ASSERT_EQ(size, sizeof(float));
    ASSERT_EQ(protocol, 0u);
    static_cast<HostSide*>(controller)
        ->writes.push_back({port, *static_cast<const float*>(buffer)});
}

int resize(LV2UI_Feature_Handle handle, int width, int height)
{
    static_cast<HostSide*>(handle)->width = width;
    static_cast<HostSide*>(handle)->height = height;
    return 0;
}

// Keeps the calls in order, so a press followed by its release reads as true, then false for the
// same port.
void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    static_cast<HostSide*>(handle)->touches.emplace_back(port, grabbed);
}

// The rectangle the UI description gives the named control: x, y, width, height.
std::vector<int> controlRect(const std::string& name)
{
    std::ifstream file(TARVELLO_UI_DESCRIPTION);
    std::stringstream text;
    text << file.rdbuf();
    std::smatch match;
    const std::string all = text.str();
    // Matches only where the size attribute directly follows the name with one space between them.
    // With no match the result is empty, so a caller has to check for four numbers before
    // indexing.
    const std::regex pattern("name=\"" + name + "\" size=\"(\\d+),(\\d+),(\\d+),(\\d+)\"");
    if (!std::regex_search(all, match, pattern))
        return {};
    return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

// Share of the picture's pixels that show the editor's background artwork.
double shareOfBackground(const guitest::Image& shot)
{
    // Only the top left area common to both pictures is compared, pixel for pixel without scaling,
    // so the artwork has to be drawn at the window's origin to count.
    cairo_surface_t* png = cairo_image_surface_create_from_png(TARVELLO_BACKGROUND_PNG);
    const int width = std::min(shot.width, cairo_image_surface_get_width(png));
    const int height = std::min(shot.height, cairo_image_surface_get_height(png));
    // Rows are stepped by the stride, since cairo may pad a row beyond width times four bytes.
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    int same = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint32_t argb = 0;
            // Cairo keeps such a pixel as one 32-bit number in native byte order, so copying it
            // whole and shifting gives red at bit 16, green at 8 and blue at 0 on either
            // endianness.
            std::memcpy(&argb, data + y * stride + 4 * x, 4);
            const guitest::Rgb p = shot.at(x, y);
            // Each channel may differ by up to 8: 100 against 108 still matches, 100 against 109
            // does not.
            const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
            if (near(p.red, (argb >> 16) & 0xff) && near(p.green, (argb >> 8) & 0xff) &&
                near(p.blue, argb & 0xff))
                ++same;
        }
    cairo_surface_destroy(png);
    // Divides by the whole captured picture, not by the compared area. A window twice as wide as
    // the artwork could therefore reach 0.5 at best.
    return static_cast<double>(same) / (static_cast<double>(shot.width) * shot.height);
}

class Lv2Ui : public ::testing::Test
{
protected:
    // Each step needs the one before it. A failed ASSERT ends the set-up and skips the test body,
    // but TearDown still runs, which is why the handles start as null and are tested there.
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << x.errorText();
        library = dlopen(TARVELLO_LV2_UI_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto entry =
            reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        ASSERT_STREQ(descriptor->URI, kUiUri);
        idle = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);
    }
    // The UI is cleaned up before the library is closed, because the cleanup function lives in
    // that library. The X connection is a member and goes only after this, so the parent window is
    // still there during cleanup.
    void TearDown() override
    {
        if (ui)
            descriptor->cleanup(ui);
        if (library)
            dlclose(library);
    }
    // Brings the UI up as a host would: parent window first, then the instance with its features,
    // then the port values. Tests call it themselves, since one of them instantiates with other
    // features.
    void open()
    {
        parent = x.createWindow(0, 0, 800, 500);
        const LV2_Feature parentFeature = {LV2_UI__parent, guitest::XTestHost::asParent(parent)};
        const LV2_Feature resizing = {LV2_UI__resize, &resizeFeature};
        const LV2_Feature touching = {LV2_UI__touch, &touchFeature};
        // LV2 passes features as an array of pointers ended by null. The feature records are
        // locals of this call, while the resize and touch data they point to are members and
        // outlive it.
        const LV2_Feature* features[] = {&parentFeature, &resizing, &touching, nullptr};
        ui = descriptor->instantiate(descriptor, kStereoUri, TARVELLO_LV2_BUNDLE "/", &writePort,
                                     &host, &widget, features);
        ASSERT_NE(ui, nullptr);
        // The host tells the UI every port's value once it is up.
        for (const auto& [port, value] : {std::pair{4u, 37.0f}, {5u, 50.0f}, {6u, 4.0f}})
            descriptor->port_event(ui, port, sizeof(float), 0, &value);
        pump();
    }
    // Runs the UI's idle function in each round; a result other than 0 would mean the UI considers
    // itself closed.
    void pump(int count = 10)
    {
        x.pump([this] { EXPECT_EQ(idle->idle(ui), 0); }, count);
    }

    guitest::XTestHost x;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    uint32_t parent = 0;
    HostSide host;
    // A UI may keep the host's features for its lifetime.
    LV2UI_Resize resizeFeature = {&host, &resize};
    LV2UI_Touch touchFeature = {&host, &touch};
};

TEST_F(Lv2Ui, OpensInTheHostsWindowAndDrawsTheArtwork)
{
    open();
    // For an X11 UI the widget pointer carries a window number, not an address, so it goes through
    // uintptr_t before being narrowed to 32 bits.
    const auto window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(widget));
    const auto children = x.children(parent);
    EXPECT_NE(std::find(children.begin(), children.end(), window), children.end());
    EXPECT_TRUE(x.isViewable(window));
    // Both sizes start at 0, so passing also shows that the UI called the resize feature.
    EXPECT_GT(host.width, 100);
    EXPECT_GT(host.height, 100);
    EXPECT_GT(shareOfBackground(x.capture(window)), 0.5);
    EXPECT_TRUE(host.writes.empty()) << "port events were written back";

    // The host moves every control; the editor follows without writing anything back.
    const auto before = x.capture(window);
    // Each value differs from the one open() sent (37 to 70.5, 50 to 61.3, 4 to 16), so the
    // picture has to change.
    for (const auto& [port, value] : {std::pair{4u, 70.5f}, {5u, 61.3f}, {6u, 16.0f}})
        descriptor->port_event(ui, port, sizeof(float), 0, &value);
    pump();
    EXPECT_GT(x.capture(window).countDifferences(before), 100);
    EXPECT_TRUE(host.writes.empty()) << "port events were written back";
}

TEST_F(Lv2Ui, AClickOnSixtyHertzWritesTheFrequencyPort)
{
    open();
    const auto r = controlRect("ButtonFrq60");
    ASSERT_EQ(r.size(), 4u);
    const auto window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(widget));
    // Clicks the middle of the control: a rectangle of 10,20,40,16 would be clicked at 30,28.
    x.click(window, r[0] + r[2] / 2, r[1] + r[3] / 2);
    // Stops at the first write; the further pump() gives the release time to arrive, so that both
    // ends of the gesture are recorded before they are compared.
    ASSERT_TRUE(x.pumpUntil([this] { idle->idle(ui); }, [this] { return !host.writes.empty(); }));
    pump();
    ASSERT_FALSE(host.writes.empty());
    EXPECT_EQ(host.writes.back().port, kFrequencyPort);
    EXPECT_FLOAT_EQ(host.writes.back().value, 60.0f);
    // The whole list is compared, so a second press, a missing release or a touch on another port
    // fails too.
    const std::vector<std::pair<uint32_t, bool>> gesture = {{kFrequencyPort, true},
                                                            {kFrequencyPort, false}};
    EXPECT_EQ(host.touches, gesture);
}

// A host outside the standard: a query for no extension, a feature without a URI.
TEST_F(Lv2Ui, HostInputOutsideTheStandardDoesNoHarm)
{
    EXPECT_EQ(descriptor->extension_data(nullptr), nullptr);
    parent = x.createWindow(0, 0, 800, 500);
    const LV2_Feature nameless = {nullptr, nullptr};
    const LV2_Feature parentFeature = {LV2_UI__parent, guitest::XTestHost::asParent(parent)};
    // The nameless feature comes first, so the UI has to get past it to find its parent window.
    const LV2_Feature* features[] = {&nameless, &parentFeature, nullptr};
    ui = descriptor->instantiate(descriptor, kStereoUri, TARVELLO_LV2_BUNDLE "/", &writePort, &host,
                                 &widget, features);
    ASSERT_NE(ui, nullptr);
    pump();
}

} // namespace
