// The frame in a real X server: embedding, its drawing read back from the server, redraw of
// dirty areas only, several frames on one connection, tooltips. What views draw is tested
// without a window (DrawingTest.cpp).

#include "platform/gui/CTooltipSupport.h"
#include "tests/platform/gui/FrameFixture.h"

using namespace VSTGUI;
using namespace guitest;

TEST_F(FrameFixture, WindowIsEmbeddedMappedAndAnnouncedInsideOpen)
{
    // No idle yet: hosts look for the child right after open.
    ASSERT_TRUE(frame->isOpen());
    const std::vector<uint32_t> children = host.children(parent);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], frameWindow());
    EXPECT_TRUE(host.isViewable(frameWindow()));
    // Under the XEmbed protocol the two numbers are the version, 0, and the flags, where 1 says
    // that the window wants to be mapped.
    EXPECT_EQ(host.xembedInfo(frameWindow()), (std::vector<uint32_t>{0, 1}));
}

TEST_F(FrameFixture, OnlyDirtyViewsAreRedrawn)
{
    auto* changing = new CountingControl(CRect(10, 20, 40, 50));
    auto* still = new CountingControl(CRect(100, 20, 130, 50));
    frame->addView(changing);
    frame->addView(still);
    idle();
    // Adding a view paints nothing by itself; the first idle paints each control once, and the
    // later counts build on that 1.
    ASSERT_EQ(changing->paints, 1);
    ASSERT_EQ(still->paints, 1);
    EXPECT_EQ(capture().at(20, 30), (Rgb{0, 0, 255}));

    // The new value only marks the control as dirty, and the painting waits for the next idle. The
    // colour proves that the new state was drawn: blue for 0, red for 1.
    changing->setValue(1.0f);
    idle();
    EXPECT_EQ(changing->paints, 2);
    EXPECT_EQ(still->paints, 1) << "a view that did not change is not painted";
    EXPECT_EQ(capture().at(20, 30), (Rgb{255, 0, 0}));

    const Image before = capture();
    idle(10);
    EXPECT_EQ(changing->paints, 2) << "nothing dirty, nothing painted";
    EXPECT_EQ(still->paints, 1);
    EXPECT_EQ(capture().countDifferences(before), 0);

    // By default removeView also gives up the container's reference to the view, so the removed
    // control must not be touched from here on.
    frame->removeView(changing);
    idle();
    EXPECT_EQ(capture().at(20, 30), darkRed) << "a removed view's area shows the background";
    // The two controls do not overlap (10 to 40 and 100 to 130 across), so repairing the
    // background under one gives no reason to paint the other.
    EXPECT_EQ(still->paints, 1);
}

TEST_F(FrameFixture, ClosingOneFrameLeavesTheOtherDrawing)
{
    const uint32_t secondParent = host.createWindow(300, 100, frameWidth, frameHeight);
    CFrame* second = openFrame(secondParent);
    auto* control = new CountingControl(CRect(10, 20, 40, 50));
    second->addView(control);
    // One function serves before and after the first frame is closed, so it looks at the pointer
    // each time it runs.
    auto idleBoth = [&]
    {
        second->idle();
        if (frame != nullptr)
            frame->idle();
    };
    host.pump(idleBoth);

    frame->forget();
    // Without the null, both the idle function above and the clean-up would use a destroyed frame.
    frame = nullptr;
    EXPECT_TRUE(host.children(parent).empty());
    control->setValue(1.0f);
    host.pump(idleBoth);
    EXPECT_EQ(host.capture(windowOf(second)).at(20, 30), (Rgb{255, 0, 0}));

    // A frame opened after that shares the connection again.
    frame = openFrame(parent);
    idle();
    EXPECT_EQ(capture().at(5, 5), yellow);
    // The clean-up knows only the fixture's own frame, so a second one must be forgotten by the
    // test.
    second->forget();
}

TEST_F(FrameFixture, OpeningAndClosingManyTimesLeavesNoWindowBehind)
{
    // The frame from SetUp has to go first, as the loop overwrites the pointer and expects no
    // other child in the parent.
    frame->forget();
    for (int i = 0; i < 200; ++i)
    {
        frame = openFrame(parent);
        // Each round builds a nested view and tooltip support and idles once, so that closing has
        // to take down more than a bare frame.
        auto* container = new CViewContainer(CRect(10, 10, 90, 90), frame);
        container->addView(new CountingControl(CRect(0, 0, 20, 20)));
        frame->addView(container);
        new CTooltipSupport(frame, 500);
        frame->idle();
        frame->forget();
    }
    frame = nullptr;
    host.sync();
    EXPECT_TRUE(host.children(parent).empty());
    // One more open after the 200 rounds shows that the library can still embed and draw, not
    // merely that the windows are gone.
    frame = openFrame(parent);
    idle();
    EXPECT_EQ(capture().at(5, 5), yellow);
}

TEST_F(FrameFixture, TooltipAppearsAfterTheDelayAndGoesOnLeaveAndClick)
{
    auto* control = new CountingControl(CRect(10, 20, 60, 60));
    const char text[] = "Gain in dB";
    // The size counts the terminator: 10 characters and the zero make 11. It works because text is
    // an array; sizeof on a pointer would give the pointer's own size.
    control->setAttribute(kCViewTooltipAttribute, sizeof text, text);
    frame->addView(control);
    frame->addView(new CountingControl(CRect(100, 20, 150, 60)));
    auto* tooltips = new CTooltipSupport(frame, 150);
    idle();

    host.moveTo(frameWindow(), 20, 30);
    ASSERT_TRUE(idleUntil([&] { return host.findPopup(text) != 0; }));
    EXPECT_TRUE(tooltips->isShowing());
    const Image shown = host.capture(host.findPopup(text));
    EXPECT_GT(shown.width, 20);
    // Text is recognised as dark pixels on a lighter ground, and red alone is enough to tell them
    // apart. The limit is small so that the font hardly matters.
    int dark = 0;
    for (const Rgb& pixel : shown.pixels)
        dark += pixel.red < 100 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the tooltip shows its text";

    host.moveTo(frameWindow(), 120, 30);
    ASSERT_TRUE(idleUntil([&] { return host.findPopup(text) == 0; }));
    // The popup is already gone at this point. The extra idling gives a wrong one for the second
    // control time to appear.
    idle(20);
    EXPECT_EQ(host.findPopup(text), 0u) << "a view without tooltip shows none";

    host.moveTo(frameWindow(), 30, 30);
    ASSERT_TRUE(idleUntil([&] { return host.findPopup(text) != 0; }));
    host.press(1);
    host.release(1);
    ASSERT_TRUE(idleUntil([&] { return host.findPopup(text) == 0; }));
}

TEST_F(FrameFixture, ATooltipOfSeveralLinesShowsEachLineUnderTheOther)
{
    const std::string oneLine = "Hum cut in dB";
    const std::string threeLines = "Hum cut in dB\nClick to type\n0 to 74";
    auto* single = new CountingControl(CRect(10, 20, 60, 60));
    // The added 1 is for the terminator, which size() leaves out.
    single->setAttribute(kCViewTooltipAttribute, static_cast<int32_t>(oneLine.size() + 1),
                         oneLine.c_str());
    auto* multiple = new CountingControl(CRect(100, 20, 150, 60));
    multiple->setAttribute(kCViewTooltipAttribute, static_cast<int32_t>(threeLines.size() + 1),
                           threeLines.c_str());
    frame->addView(single);
    frame->addView(multiple);
    new CTooltipSupport(frame, 100);
    idle();

    const auto shownFor = [&](int x, const std::string& text)
    {
        host.moveTo(frameWindow(), x, 30);
        // The fatal form of this check cannot be used, because it returns without a value and this
        // function has to return an image.
        EXPECT_TRUE(idleUntil([&] { return host.findPopup(text) != 0; })) << text;
        return host.capture(host.findPopup(text));
    };
    const Image first = shownFor(20, oneLine);
    const Image second = shownFor(120, threeLines);
    // As wide as the widest line, not as the whole text; three lines stand about three times
    // as high as one.
    EXPECT_GE(second.width, first.width);
    // Drawn as one line, the text would have 33 characters against 13, about two and a half times
    // the width. The limit of one and a half leaves room for letters of different widths but not
    // for that.
    EXPECT_LT(second.width, first.width * 3 / 2);
    EXPECT_GT(second.height, 2 * first.height);
    // Counts the pixel rows that hold at least one dark pixel. Height alone would not do: a tall
    // popup with only its first line drawn has no more such rows than the single-line one.
    const auto darkRows = [](const Image& image)
    {
        int rows = 0;
        for (int y = 0; y < image.height; ++y)
        {
            bool dark = false;
            for (int x = 0; x < image.width; ++x)
                dark = dark || image.at(x, y).red < 100;
            rows += dark ? 1 : 0;
        }
        return rows;
    };
    EXPECT_GT(darkRows(second), 2 * darkRows(first)) << "every line is drawn";
}

TEST_F(FrameFixture, ContainerOutlivingAFrameItNeverJoinedStaysUsable)
{
    // Editors keep containers in a table of their own; one may never be added to the frame.
    auto* container = new CViewContainer(CRect(0, 0, 50, 50), frame);
    container->addView(new CountingControl(CRect(0, 0, 10, 10)));
    // Passing the frame to the constructor does not attach the container; it has no frame until it
    // is added to one.
    EXPECT_EQ(container->getFrame(), nullptr);
    frame->forget();
    frame = nullptr;
    // The frame is already destroyed, so emptying the container must work without reaching for it.
    // The container was never added anywhere, which leaves its only reference with the test, to be
    // given up last.
    EXPECT_TRUE(container->removeAll());
    container->forget();
}
