// The product's editor as a host embeds it: Tarvello.so loaded through dlopen, the editor
// opened in a window of a real X server, real clicks and keys, pixels read back. Only what a
// host sees is used: the parameters, the automation it is told of, and the windows.

#include "tests/platform/gui/XTestHost.h"
#include "tests/shell/LoadedPlugin.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
constexpr uint32_t returnKey = 0xff0d;
constexpr uint32_t backSpaceKey = 0xff08;

// Places of the controls in the product's UI description (resources/ui.xml).
struct Area
{
    int x;
    int y;
    int width;
    int height;

    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};
constexpr Area aboutBox{16, 8, 236, 42};
constexpr Area button50{43, 264, 58, 24};
constexpr Area button60{109, 264, 58, 24};
constexpr Area buttonReset{508, 16, 76, 24};
constexpr Area button4{420, 113, 104, 22};
constexpr Area button8{420, 153, 104, 22};
constexpr Area button16{420, 193, 104, 22};
constexpr Area editFrequency{57, 228, 96, 22};
constexpr Area editGain{253, 228, 96, 22};
// A place on the window's background, away from every control.
constexpr Area background{300, 300, 1, 1};

std::vector<guitest::Rgb> pixelsOf(const guitest::Image& image, const Area& area)
{
    std::vector<guitest::Rgb> pixels;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            pixels.push_back(image.at(x, y));
    return pixels;
}

class EditorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "these tests need an X server: " << x.errorText();
        // The pointer starts away from the window, so nothing starts out hovered.
        parent = x.createWindow(0, 0, 600, 320);
        x.moveTo(parent, 700, 500);
        p.load();
        ASSERT_EQ(p.dispatch(op::editOpen, 0, 0, guitest::XTestHost::asParent(parent)), 1);
        idle();
        const std::vector<uint32_t> frames = x.children(parent);
        ASSERT_EQ(frames.size(), 1u) << "the editor's window is inside the host's";
        frameWindow = frames[0];
        buttons = x.children(frameWindow);
        ASSERT_EQ(buttons.size(), 6u) << "the six native buttons";
        ASSERT_TRUE(pumpUntil([this] { return viewableButtons() == 6; }));
    }
    void TearDown() override
    {
        if (p.effect != nullptr)
            p.dispatch(op::editClose);
    }

    void idle(int count = 5)
    {
        x.pump([this] { p.dispatch(op::editIdle); }, count);
    }
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return x.pumpUntil([this] { p.dispatch(op::editIdle); }, condition);
    }
    void clickOn(const Area& area) { x.click(parent, area.centreX(), area.centreY()); }
    int viewableButtons()
    {
        int viewable = 0;
        for (uint32_t button : buttons)
            viewable += x.isViewable(button) ? 1 : 0;
        return viewable;
    }
    guitest::Image shot()
    {
        idle();
        return x.capture(parent);
    }

    guitest::XTestHost x;
    uint32_t parent = 0;
    uint32_t frameWindow = 0;
    std::vector<uint32_t> buttons;
    LoadedPlugin p;
};

TEST_F(EditorWindow, CaptionsAreDrawnAtTheHeightOfTheirFontCell)
{
    // A Windows font height of 12 (13 for the radio buttons) is the character cell: capitals,
    // digits and ascenders take about two thirds of it.
    const struct
    {
        const char* caption;
        Area area;
        int textLeft; // the radio buttons' caption follows their mark
        int lowest;
        int highest;
    } cases[] = {
        {"50 Hz", button50, 0, 7, 10},       {"60 Hz", button60, 0, 7, 10},
        {"Reset", buttonReset, 0, 7, 10},    {"4 harmonics", button4, 18, 8, 11},
        {"8 harmonics", button8, 18, 8, 11}, {"16 harmonics", button16, 18, 8, 11},
    };
    const guitest::Image picture = shot();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.caption);
        // The caption is the bright text on the dark face.
        int top = -1;
        int bottom = -1;
        for (int y = c.area.y; y < c.area.y + c.area.height; ++y)
        {
            for (int x = c.area.x + c.textLeft; x < c.area.x + c.area.width; ++x)
            {
                const guitest::Rgb pixel = picture.at(x, y);
                if (pixel.red > 110 && pixel.green > 110 && pixel.blue > 110)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        }
        ASSERT_GE(top, 0) << "no caption drawn";
        const int height = bottom - top + 1;
        EXPECT_GE(height, c.lowest);
        EXPECT_LE(height, c.highest);
    }
}

TEST_F(EditorWindow, AboutImageCoversTheNativeButtonsAndTakesTheirClicks)
{
    const float frequency = p.getParameter(1);
    clickOn(aboutBox);
    ASSERT_TRUE(pumpUntil([this] { return viewableButtons() == 0; }))
        << viewableButtons() << " buttons still on top of the about image";

    // The click meant for "60 Hz" lands on the image, which closes it.
    clickOn(button60);
    ASSERT_TRUE(pumpUntil([this] { return viewableButtons() == 6; }))
        << "the buttons come back with the window";
    EXPECT_EQ(p.getParameter(1), frequency);
    clickOn(buttonReset);
    EXPECT_TRUE(pumpUntil([this] { return !p.host.automationReports().empty(); }))
        << "the buttons work again";

    clickOn(button60);
    EXPECT_TRUE(pumpUntil([this] { return std::abs(p.getParameter(1) - 2.0f / 3.0f) < 1e-4f; }))
        << p.getParameter(1);
}

TEST_F(EditorWindow, EmptiedNumberFieldKeepsTheSetting)
{
    const struct
    {
        const char* field;
        Area area;
        int32_t parameter;
        bool byReturn; // else by clicking elsewhere
    } cases[] = {
        {"EditGain", editGain, 0, true},
        {"EditFrequency", editFrequency, 1, false},
        {"EditGain", editGain, 0, false},
        {"EditFrequency", editFrequency, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + (c.byReturn ? " by Return" : " by a click elsewhere"));
        const float before = p.getParameter(c.parameter);
        const auto shown = pixelsOf(shot(), c.area);
        p.host.clearAutomationReports();

        clickOn(c.area);
        ASSERT_TRUE(pumpUntil([&] { return pixelsOf(x.capture(parent), c.area) != shown; }))
            << "the click opens the field";
        x.typeKey(backSpaceKey);
        idle();
        if (c.byReturn)
            x.typeKey(returnKey);
        else
            clickOn(background);
        EXPECT_TRUE(pumpUntil([&] { return pixelsOf(x.capture(parent), c.area) == shown; }))
            << "the field shows the value it had";
        idle();
        EXPECT_EQ(p.getParameter(c.parameter), before);
        EXPECT_TRUE(p.host.automationReports().empty());
        // Double-click time passes before the next field's click.
        idle(45);
    }
}
} // namespace
