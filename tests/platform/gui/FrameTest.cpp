// The frame in a real X server: embedding, drawing read back from the server, redraw of dirty
// areas only, several frames on one connection, tooltips.

#include "platform/gui/CDrawContext.h"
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
    EXPECT_EQ(host.xembedInfo(frameWindow()), (std::vector<uint32_t>{0, 1}));
}

TEST_F(FrameFixture, BackgroundAndContainerBackgroundOffsetsLandWhereTheyBelong)
{
    auto* seamless = new CViewContainer(CRect(100, 40, 140, 80), frame, new CBitmap(backgroundPng));
    seamless->getBackground()->forget();
    seamless->setBackgroundOffset(CPoint(100, 40));
    auto* fromCorner = new CViewContainer(CRect(20, 40, 60, 80), frame, new CBitmap(backgroundPng));
    fromCorner->getBackground()->forget();
    frame->addView(seamless);
    frame->addView(fromCorner);
    idle();

    const Image image = capture();
    ASSERT_EQ(image.width, frameWidth);
    EXPECT_EQ(image.at(5, 5), yellow);
    EXPECT_EQ(image.at(10, 90), darkRed);
    EXPECT_EQ(image.at(150, 90), darkBlue);
    EXPECT_EQ(image.at(110, 50), darkBlue) << "offset = position: the background continues";
    EXPECT_EQ(image.at(25, 45), yellow) << "offset 0: the picture's top rows";
    EXPECT_EQ(image.at(25, 75), darkRed);
}

TEST_F(FrameFixture, DrawingPrimitivesAndBitmapsWithAndWithoutTransparency)
{
    frame->addView(new DrawingView(CRect(0, 10, 80, 60),
                                   [](CDrawContext* context, const CRect&)
                                   {
                                       context->setFillColor(kGreenCColor);
                                       context->fillRect(CRect(2, 12, 12, 22));
                                       context->setFrameColor(kWhiteCColor);
                                       context->drawRect(CRect(20, 12, 30, 22));
                                       context->drawLine(CPoint(40, 15), CPoint(60, 15));
                                       context->setFillColor(kYellowCColor);
                                       context->drawEllipse(CRect(40, 30, 60, 50), kDrawFilled);
                                   }));
    auto* handle = new CBitmap(handlePng);
    frame->addView(new DrawingView(CRect(0, 60, 80, 100),
                                   [handle](CDrawContext* context, const CRect&)
                                   {
                                       handle->draw(context, CRect(0, 70, 20, 90));
                                       handle->drawTransparent(context, CRect(30, 70, 50, 90));
                                       // From an offset: only the clear right half of the picture.
                                       handle->draw(context, CRect(60, 70, 70, 90), CPoint(10, 0));
                                   }));
    idle();
    const Image image = capture();
    handle->forget();

    EXPECT_EQ(image.at(2, 12), (Rgb{0, 255, 0}));
    EXPECT_EQ(image.at(11, 21), (Rgb{0, 255, 0}));
    EXPECT_EQ(image.at(12, 22), darkRed) << "right and bottom edges are outside";
    EXPECT_EQ(image.at(20, 12), (Rgb{255, 255, 255})) << "outline on its first pixel";
    EXPECT_EQ(image.at(29, 21), (Rgb{255, 255, 255})) << "and its last";
    EXPECT_EQ(image.at(25, 17), darkRed) << "a stroked rectangle is hollow";
    EXPECT_EQ(image.at(50, 15), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.at(50, 16), darkRed) << "a one-pixel line is one pixel thick";
    EXPECT_EQ(image.at(50, 40), (Rgb{255, 255, 0}));
    EXPECT_EQ(image.at(41, 31), darkRed) << "an ellipse leaves its corners";

    EXPECT_EQ(image.at(2, 75), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.at(5, 75), (Rgb{255, 0, 255})) << "opaque drawing keeps the key colour";
    EXPECT_EQ(image.at(15, 75), darkRed) << "alpha shows what lies under";
    EXPECT_EQ(image.at(35, 75), darkRed) << "transparent drawing leaves the key colour out";
    EXPECT_EQ(image.at(32, 75), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.at(62, 75), darkRed) << "drawn from the offset";
}

TEST_F(FrameFixture, TextIsDrawnInsideItsRectangleInTheFontColour)
{
    frame->addView(
        new DrawingView(CRect(0, 10, 160, 100),
                        [](CDrawContext* context, const CRect&)
                        {
                            context->setFont(CFont::standard(14));
                            context->setFontColor(kWhiteCColor);
                            context->drawString("50.00 Hz", CRect(10, 20, 150, 40), kLeftText);
                            context->setFont(CFont("Tahoma", 12));
                            context->drawString("WWWWWWWWWWWWWWWWWWWWWW", CRect(10, 60, 40, 80));
                        }));
    idle();
    const Image image = capture();
    int lit = 0;
    int litOutside = 0;
    for (int y = 10; y < frameHeight; ++y)
    {
        for (int x = 0; x < frameWidth; ++x)
        {
            const bool white = image.at(x, y).red > 200 && image.at(x, y).blue > 200;
            const bool inside = CRect(10, 20, 150, 40).pointInside({x, y}) ||
                                CRect(10, 60, 40, 80).pointInside({x, y});
            (inside ? lit : litOutside) += white ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(litOutside, 0) << "text is clipped to its rectangle";
}

TEST_F(FrameFixture, OnlyDirtyViewsAreRedrawn)
{
    auto* changing = new CountingControl(CRect(10, 20, 40, 50));
    auto* still = new CountingControl(CRect(100, 20, 130, 50));
    frame->addView(changing);
    frame->addView(still);
    idle();
    ASSERT_EQ(changing->paints, 1);
    ASSERT_EQ(still->paints, 1);
    EXPECT_EQ(capture().at(20, 30), (Rgb{0, 0, 255}));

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

    frame->removeView(changing);
    idle();
    EXPECT_EQ(capture().at(20, 30), darkRed) << "a removed view's area shows the background";
    EXPECT_EQ(still->paints, 1);
}

TEST_F(FrameFixture, ClosingOneFrameLeavesTheOtherDrawing)
{
    const uint32_t secondParent = host.createWindow(300, 100, frameWidth, frameHeight);
    CFrame* second = openFrame(secondParent);
    auto* control = new CountingControl(CRect(10, 20, 40, 50));
    second->addView(control);
    auto idleBoth = [&]
    {
        second->idle();
        if (frame != nullptr)
            frame->idle();
    };
    host.pump(idleBoth);

    frame->forget();
    frame = nullptr;
    EXPECT_TRUE(host.children(parent).empty());
    control->setValue(1.0f);
    host.pump(idleBoth);
    EXPECT_EQ(host.capture(windowOf(second)).at(20, 30), (Rgb{255, 0, 0}));

    // A frame opened after that shares the connection again.
    frame = openFrame(parent);
    idle();
    EXPECT_EQ(capture().at(5, 5), yellow);
    second->forget();
}

TEST_F(FrameFixture, OpeningAndClosingManyTimesLeavesNoWindowBehind)
{
    frame->forget();
    for (int i = 0; i < 200; ++i)
    {
        frame = openFrame(parent);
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
    frame = openFrame(parent);
    idle();
    EXPECT_EQ(capture().at(5, 5), yellow);
}

TEST_F(FrameFixture, TooltipAppearsAfterTheDelayAndGoesOnLeaveAndClick)
{
    auto* control = new CountingControl(CRect(10, 20, 60, 60));
    const char text[] = "Gain in dB";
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
    int dark = 0;
    for (const Rgb& pixel : shown.pixels)
        dark += pixel.red < 100 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the tooltip shows its text";

    host.moveTo(frameWindow(), 120, 30);
    ASSERT_TRUE(idleUntil([&] { return host.findPopup(text) == 0; }));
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
        EXPECT_TRUE(idleUntil([&] { return host.findPopup(text) != 0; })) << text;
        return host.capture(host.findPopup(text));
    };
    const Image first = shownFor(20, oneLine);
    const Image second = shownFor(120, threeLines);
    // As wide as the widest line, not as the whole text; three lines stand about three times
    // as high as one.
    EXPECT_GE(second.width, first.width);
    EXPECT_LT(second.width, first.width * 3 / 2);
    EXPECT_GT(second.height, 2 * first.height);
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
    EXPECT_EQ(container->getFrame(), nullptr);
    frame->forget();
    frame = nullptr;
    EXPECT_TRUE(container->removeAll());
    container->forget();
}
