// The native button in a real X server: clicks through XTest on its own child window, its
// face read back from the server, the command path through the frame, and its tooltip.

#include "controls/CVstWButton.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTooltipSupport.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/NativeButtonWindow.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "tests/platform/gui/XTestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

using namespace VSTGUI;
using guitest::Image;
using guitest::Rgb;
using guitest::XTestHost;

namespace
{

constexpr int frameWidth = 200;
constexpr int frameHeight = 120;
constexpr int32_t buttonTag = 7;
// The button covers 100 by 24 pixels, and the click points in window coordinates, such as (10,
// 12), lie inside that area.
const CRect buttonRect(20, 30, 120, 54);

// Keeps the start and end of edit gestures in one list, so a test can check their order as well as
// their number.
struct RecordingEditor : VSTGUIEditorInterface
{
    int32_t getKnobMode() const override { return kLinearMode; }
    void beginEdit(int32_t index) override { edits.emplace_back('b', index); }
    void endEdit(int32_t index) override { edits.emplace_back('e', index); }
    std::vector<std::pair<char, int32_t>> edits;
};

struct RecordingListener : CControlListener
{
    // The value is read during the call, so a test sees what the control held at the moment it
    // told its listener.
    void valueChanged(CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

// Answers every command, so the frame's walk stops at it.
struct CommandSink : CView
{
    // The sink sits to the right of the button's rectangle, so the two do not overlap.
    CommandSink() : CView(CRect(150, 0, 160, 10)) {}
    int32_t onCommand(CDrawContext*, uint32_t wParam, intptr_t) override
    {
        received.push_back(wParam);
        // Zero means the command was answered; the frame returns 1 when no view took it.
        return 0;
    }
    std::vector<uint32_t> received;
};

bool isAmber(const Rgb& pixel)
{
    // The limits are wide enough for slightly different shades. Amber needs blue below 110 and
    // caption pixels need blue above 150, so no pixel counts as both.
    return pixel.red > 230 && std::abs(pixel.green - 170) < 30 && pixel.blue < 110;
}

// Bright pixels: the caption on the unlit face (the greyed caption is darker).
int captionPixels(const Image& image)
{
    int count = 0;
    for (const Rgb& pixel : image.pixels)
        count += pixel.red > 150 && pixel.green > 150 && pixel.blue > 150 ? 1 : 0;
    return count;
}

// Amber pixels left of limitX.
int amberPixels(const Image& image, int limitX = 1 << 30)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width && x < limitX; ++x)
            count += isAmber(image.at(x, y)) ? 1 : 0;
    }
    return count;
}

// Each test gets its own host window with a frame inside it. What the user does goes through the X
// server and comes back as events, so tests pump the frame's idle() until an effect shows instead
// of checking right after the action.
class NativeButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp() early and skips the test body, but TearDown() still
        // runs, with frame possibly null.
        ASSERT_TRUE(host.ok()) << host.errorText();
        parent = host.createWindow(100, 100, frameWidth, frameHeight);
        frame =
            new CFrame(CRect(0, 0, frameWidth, frameHeight), XTestHost::asParent(parent), &editor);
        ASSERT_TRUE(frame->isOpen());
        // The pointer stays where an earlier test left it: away from the buttons, so no
        // face starts out hovered.
        host.moveTo(parent, frameWidth + 40, frameHeight + 40);
    }

    void TearDown() override
    {
        // The frame is released before the members are destroyed, so the editor, the listener and
        // the server connection it uses are still there. A test that has released the frame itself
        // sets the pointer to null.
        if (frame != nullptr)
            frame->forget();
    }

    CVstWButton* addButton(int32_t kind, const char* tip = "")
    {
        auto* button = new CVstWButton(buttonRect, &listener, frame, buttonTag, "50 Hz", kind, tip);
        button->setFont("Tahoma", 12, 0);
        // From here the frame holds the button's reference. The returned pointer is borrowed and
        // is good for as long as the button stays in the frame, unless the test calls remember().
        frame->addView(button);
        return button;
    }

    static uint32_t windowOf(const CVstWButton* button)
    {
        // Zero is no valid X window, so it stands for a button without one.
        return button->getButtonWindow() != nullptr ? button->getButtonWindow()->id() : 0;
    }

    void idle(int count = 5)
    {
        // Runs a fixed number of rounds. It suits checks that something does not happen, where
        // there is no condition to wait for.
        host.pump([this] { frame->idle(); }, count);
    }
    bool idleUntil(const std::function<bool()>& condition)
    {
        // Returns false when the time runs out, so callers wrap it in an assertion wherever the
        // outcome matters.
        return host.pumpUntil([this] { frame->idle(); }, condition);
    }
    Image faceOf(const CVstWButton* button) { return host.capture(windowOf(button)); }
    // The button paints on the kit's own connection, which the server may serve after the
    // test's: pumps until the face read back shows what is expected (about two seconds).
    bool faceShows(const CVstWButton* button, const std::function<bool(const Image&)>& shows)
    {
        // Each round reads the face afresh, because one capture may still show the state before
        // the repaint.
        return idleUntil([&] { return shows(faceOf(button)); });
    }
    // The face once the window is mapped and painted (its caption is there).
    Image paintedFace(const CVstWButton* button)
    {
        Image face;
        idleUntil(
            [&]
            {
                face = faceOf(button);
                return captionPixels(face) > 10;
            });
        // After a timeout this is simply the last face read, so a test that depends on the caption
        // checks the pixel count itself.
        return face;
    }

    XTestHost host;
    RecordingEditor editor;
    RecordingListener listener;
    uint32_t parent = 0;
    CFrame* frame = nullptr;
};

TEST_F(NativeButtonTest, PushButtonClicksToggleTheValueInsideGesturesAndLightTheFace)
{
    CVstWButton* button = addButton(CVstWButton::kPushButton);
    const uint32_t window = windowOf(button);
    ASSERT_NE(window, 0u);
    const Image released = paintedFace(button);
    ASSERT_GT(captionPixels(released), 10) << "the caption is drawn";
    EXPECT_EQ(amberPixels(released), 0);

    // The listener is told once per click, first with 1 and then with 0. The face is waited for
    // separately, since its repaint can reach the server later than the call to the listener.
    host.click(window, 10, 12);
    ASSERT_TRUE(idleUntil([&] { return listener.values.size() == 1; }));
    EXPECT_EQ(listener.values[0], 1.0f);
    // More than half of the pixels must be amber, which tells a lit face from a small lit mark.
    EXPECT_TRUE(faceShows(button, [&](const Image& face)
                          { return amberPixels(face) > released.width * released.height / 2; }))
        << "pushed in after the first click";

    host.click(window, 80, 12);
    ASSERT_TRUE(idleUntil([&] { return listener.values.size() == 2; }));
    EXPECT_EQ(listener.values[1], 0.0f);
    EXPECT_TRUE(faceShows(button, [](const Image& face) { return amberPixels(face) == 0; }))
        << "out again after the second";

    // Each click is one complete gesture: the second begins after the first has ended, and no
    // extra begin or end is left over.
    const std::vector<std::pair<char, int32_t>> gestures{
        {'b', buttonTag}, {'e', buttonTag}, {'b', buttonTag}, {'e', buttonTag}};
    EXPECT_EQ(editor.edits, gestures);
}

// Rows of the face that hold caption pixels.
int captionRows(const Image& face)
{
    // Counts rows and not pixels, so the result follows the height of the letters and hardly
    // depends on their width or weight.
    int rows = 0;
    for (int y = 0; y < face.height; ++y)
    {
        bool caption = false;
        for (int x = 0; x < face.width; ++x)
        {
            const Rgb pixel = face.at(x, y);
            caption = caption || (pixel.red > 150 && pixel.green > 150 && pixel.blue > 150);
        }
        rows += caption ? 1 : 0;
    }
    return rows;
}

TEST_F(NativeButtonTest, FontHeightsAreWindowsHeights)
{
    // Positive: the character cell; negative: the character height without the cell's
    // leading, so the same number draws taller. Heights at the ends of the range draw
    // nothing readable and must not fail.
    CVstWButton* button = addButton(CVstWButton::kPushButton);
    button->setFont("Tahoma", 20, 0);
    const int cell = captionRows(paintedFace(button));
    button->setFont("Tahoma", -20, 0);
    // The new font shows only after a repaint, so the taller caption is waited for. The rows of
    // the first font are the measure, which avoids fixed numbers that depend on the installed
    // fonts.
    EXPECT_TRUE(faceShows(button, [&](const Image& face) { return captionRows(face) > cell; }))
        << "the cell of 20 pixels gave " << cell << " rows";
    // INT32_MIN is the awkward end, because its positive counterpart does not fit in 32 bits and a
    // plain negation would overflow.
    for (int32_t extreme : {INT32_MIN, INT32_MAX})
    {
        button->setFont("Tahoma", extreme, 0);
        idle();
        button->setFont("Tahoma", 12, extreme);
        idle();
    }
    // An ordinary font afterwards shows that the extreme ones left the button able to draw.
    button->setFont("Tahoma", 12, 0);
    EXPECT_GT(captionPixels(paintedFace(button)), 10) << "after the extreme heights";
}

TEST_F(NativeButtonTest, SetValueShowsTheStateOrMarkOfEachKind)
{
    struct Case
    {
        int32_t kind;
        bool lit;   // setValue(1) lights something
        int limitX; // where the lit part may be: the mark left of the caption, or anywhere
    };
    // The check box and the radio button light a mark in the first 16 pixels, the push button its
    // face. The kick button shows nothing for a set value, and the unknown kind 42 still lights
    // up.
    const Case cases[] = {
        {CVstWButton::kPushButton, true, 1 << 30},
        {CVstWButton::kCheckBox, true, 16},
        {CVstWButton::kRadioButton, true, 16},
        {CVstWButton::kKickButton, false, 1 << 30},
        {42, true, 1 << 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        CVstWButton* button = addButton(c.kind);
        const Image off = paintedFace(button);
        button->setValue(1.0f);
        if (c.lit)
        {
            // The second condition compares the amber pixels of the whole face with those left of
            // the limit. If they are equal, nothing is lit beyond the mark.
            EXPECT_TRUE(faceShows(
                button, [&](const Image& on)
                { return amberPixels(on) > 20 && amberPixels(on) == amberPixels(on, c.limitX); }));
        }
        else
        {
            // No change is expected for this kind, so there is nothing to wait for: a few rounds
            // give a wrong repaint time to appear before the faces are compared.
            idle();
            EXPECT_EQ(faceOf(button).countDifferences(off), 0);
        }
        // The fraction is cut off, so 0.6 counts as 0 and the face must match the unlit one pixel
        // for pixel.
        button->setValue(0.6f);
        EXPECT_TRUE(
            faceShows(button, [&](const Image& face) { return face.countDifferences(off) == 0; }))
            << "the value shows truncated";
        // The button's own window does the painting, so setting the value must not leave the
        // control waiting for a redraw by the frame.
        EXPECT_FALSE(button->isDirty());
        // Removal gives up the frame's reference, so the pointer is not used after this. It also
        // frees the place for the next kind, which uses the same rectangle.
        frame->removeView(button, true);
    }
    // setValue() comes from the program and not from the user, so the listener hears nothing.
    EXPECT_TRUE(listener.values.empty());
}

TEST_F(NativeButtonTest, KickButtonIsDrawnPressedOnlyWhileHeld)
{
    CVstWButton* button = addButton(CVstWButton::kKickButton);
    const uint32_t window = windowOf(button);
    paintedFace(button);
    // A press acts wherever the pointer is, so the pointer has to be on the button first.
    host.moveTo(window, 10, 12);
    host.press(1);
    ASSERT_TRUE(faceShows(button, [](const Image& face) { return amberPixels(face) > 0; }));
    EXPECT_TRUE(listener.values.empty()) << "a press alone is no click";
    // The release completes the click. The listener then reads 1, and the face goes dark again
    // although no one set the value back.
    host.release(1);
    ASSERT_TRUE(idleUntil([&] { return listener.values.size() == 1; }));
    EXPECT_EQ(listener.values[0], 1.0f);
    EXPECT_TRUE(faceShows(button, [](const Image& face) { return amberPixels(face) == 0; }));
}

// The first argument of sendCommand() is the identifier, matched against the button's tag, and the
// second is the code, where 0 is a click. The sink takes whatever reaches it, so its count shows
// which commands the button let through.
TEST_F(NativeButtonTest, CommandsOfOtherIdentifiersPassOnAndOtherCodesDoNothing)
{
    CVstWButton* button = addButton(CVstWButton::kCheckBox);
    auto* sink = new CommandSink;
    frame->addView(sink);

    frame->setFocusView(sink);
    EXPECT_EQ(frame->sendCommand(buttonTag + 1, 0), 0);
    EXPECT_EQ(frame->getFocusView(), sink);
    ASSERT_EQ(sink->received.size(), 1u) << "another identifier reaches the next view";
    EXPECT_EQ(sink->received[0], static_cast<uint32_t>(buttonTag + 1));

    // Code 5 is answered with 0 and goes no further, yet the value stays as it was.
    EXPECT_EQ(frame->sendCommand(buttonTag, 5), 0);
    EXPECT_EQ(sink->received.size(), 1u) << "the button answers its own other codes";
    EXPECT_EQ(button->getValue(), 0.0f);

    // The focus is set once more so that the null found below is the result of the click.
    frame->setFocusView(sink);
    EXPECT_EQ(frame->sendCommand(buttonTag, 0), 0);
    EXPECT_EQ(sink->received.size(), 1u);
    EXPECT_EQ(frame->getFocusView(), nullptr) << "a click gives the keys back to the host";
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_TRUE(button->getButtonWindow()->isChecked());
    EXPECT_EQ(listener.values, std::vector<float>{1.0f});
}

TEST_F(NativeButtonTest, DisabledButtonIsGreyedAndIgnoresClicks)
{
    CVstWButton* button = addButton(CVstWButton::kPushButton);
    const uint32_t window = windowOf(button);
    const Image enabled = paintedFace(button);
    button->enable(false);
    // The grey caption falls below the brightness that captionPixels() counts, so the count drops
    // to zero. The second condition makes sure that the face has changed visibly.
    EXPECT_TRUE(
        faceShows(button, [&](const Image& face)
                  { return captionPixels(face) == 0 && face.countDifferences(enabled) > 10; }))
        << "greyed";

    host.click(window, 10, 12);
    // A click that is to be ignored gives no sign, so it gets 20 rounds in which it could still
    // arrive.
    idle(20);
    EXPECT_TRUE(listener.values.empty());
    EXPECT_EQ(button->getValue(), 0.0f);

    button->enable(true);
    host.click(window, 10, 12);
    // The count must be exactly one: the click made while the button was disabled is dropped and
    // not saved up for later.
    EXPECT_TRUE(idleUntil([&] { return listener.values.size() == 1; }));
}

TEST_F(NativeButtonTest, WindowIsShownWhileTheControlIsInTheFrame)
{
    CVstWButton* button = addButton(CVstWButton::kRadioButton);
    const uint32_t window = windowOf(button);
    ASSERT_TRUE(idleUntil([&] { return host.isViewable(window); }));
    // removeView() with true gives up a reference, which would destroy the button. The extra one
    // keeps it alive and passes to the frame when the button is added again, so no forget() is
    // needed here.
    button->remember();
    frame->removeView(button, true);
    EXPECT_TRUE(idleUntil([&] { return !host.isViewable(window); }));
    frame->addView(button);
    EXPECT_TRUE(idleUntil([&] { return host.isViewable(window); }));
}

TEST_F(NativeButtonTest, ModalViewHidesTheWindowsAndKeepsTheirClicks)
{
    CVstWButton* button = addButton(CVstWButton::kPushButton);
    const uint32_t window = windowOf(button);
    ASSERT_TRUE(idleUntil([&] { return host.isViewable(window); }));
    // The frame hands out its window as a pointer-sized handle, while X identifiers fit in 32
    // bits, hence the two casts.
    const auto frameWindow =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame->getSystemWindow()));

    // A press on the button is under way when the modal view comes up.
    host.moveTo(window, 10, 12);
    host.press(1);
    ASSERT_TRUE(faceShows(button, [](const Image& face) { return amberPixels(face) > 0; }));
    auto* cover = new CView(CRect(0, 0, frameWidth, frameHeight));
    ASSERT_TRUE(frame->setModalView(cover));
    // The frame keeps its own reference to the modal view, so the one from new is given up here.
    cover->forget();
    EXPECT_TRUE(idleUntil([&] { return !host.isViewable(window); }));
    // The button was hidden between press and release, so the release must not complete the click.
    host.release(1);
    // One made while the modal view is up stays hidden too.
    auto* later = new CVstWButton(CRect(20, 70, 120, 94), &listener, frame, buttonTag + 1, "60 Hz",
                                  CVstWButton::kKickButton, "");
    frame->addView(later);

    EXPECT_EQ(frame->sendCommand(buttonTag, 0), 1) << "no view under the modal one answers";
    // The points lie where the two buttons would be, (30, 40) in the first and (30, 80) in the
    // later one. With their windows hidden, the clicks land on the frame's window.
    host.click(frameWindow, 30, 40);
    host.click(frameWindow, 30, 80);
    idle(20);
    EXPECT_FALSE(host.isViewable(windowOf(later)));
    EXPECT_TRUE(listener.values.empty());
    EXPECT_EQ(button->getValue(), 0.0f);

    ASSERT_TRUE(frame->setModalView(nullptr));
    EXPECT_TRUE(
        idleUntil([&] { return host.isViewable(window) && host.isViewable(windowOf(later)); }));
    host.click(window, 10, 12);
    ASSERT_TRUE(idleUntil([&] { return listener.values.size() == 1; }));
    // A value of 1 after a single click shows that the interrupted press neither toggled the
    // button nor left it stuck.
    EXPECT_EQ(button->getValue(), 1.0f);
}

TEST_F(NativeButtonTest, ButtonInAContainerSitsAtItsPlaceInTheFrame)
{
    auto* container = new CViewContainer(CRect(60, 40, 200, 120), frame);
    auto* button = new CVstWButton(CRect(10, 20, 70, 40), &listener, frame, buttonTag, "Reset",
                                   CVstWButton::kKickButton, "");
    container->addView(button);
    frame->addView(container);
    ASSERT_TRUE(idleUntil([&] { return host.isViewable(windowOf(button)); }));
    const auto frameWindow =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame->getSystemWindow()));
    // The button's rectangle is relative to the container, so it starts at (70, 60) in the frame
    // and the click falls 5 pixels inside. Placed without the container's offset, the window would
    // end at y = 40 and miss the click.
    host.click(frameWindow, 60 + 10 + 5, 40 + 20 + 5);
    EXPECT_TRUE(idleUntil([&] { return listener.values.size() == 1; }));
}

TEST_F(NativeButtonTest, TooltipAndHoverFollowThePointerOverTheWindow)
{
    const char tip[] = "Tune to 50 Hz mains";
    CVstWButton* button = addButton(CVstWButton::kPushButton, tip);
    new CTooltipSupport(frame, 100);
    const uint32_t window = windowOf(button);
    // This point is inside the host window but outside the button, so the face read next is the
    // one without highlight.
    host.moveTo(parent, 5, 5);
    const Image away = paintedFace(button);

    host.moveTo(window, 30, 12);
    EXPECT_TRUE(
        faceShows(button, [&](const Image& face) { return face.countDifferences(away) > 10; }))
        << "highlighted under the pointer";
    ASSERT_TRUE(idleUntil([&] { return host.findPopup(tip) != 0; }));

    // Leaving the button has to undo both effects: the popup with this text disappears, and the
    // face returns exactly to the earlier picture.
    host.moveTo(parent, 5, 5);
    EXPECT_TRUE(idleUntil([&] { return host.findPopup(tip) == 0; }));
    EXPECT_TRUE(
        faceShows(button, [&](const Image& face) { return face.countDifferences(away) == 0; }));
}

TEST_F(NativeButtonTest, ButtonOutlivingItsFrameLetsGoOfItsWindow)
{
    CVstWButton* button = addButton(CVstWButton::kCheckBox);
    // Two references matter here: removeView() gives up one, and this one keeps the button alive
    // past the end of the frame.
    button->remember();
    frame->removeView(button, true);
    frame->forget();
    frame = nullptr;
    // The button still has its window object, but the window behind it closed with the frame.
    // setValue() and enable() must cope with that.
    ASSERT_NE(button->getButtonWindow(), nullptr);
    EXPECT_FALSE(button->getButtonWindow()->isOpen());
    button->setValue(1.0f);
    button->enable(false);
    button->forget();
    host.sync();
    // With the frame and the button gone, no child window may be left behind in the host window.
    EXPECT_TRUE(host.children(parent).empty());
}

} // namespace
