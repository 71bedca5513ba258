// Drawing without a window: views drawn by the frame's own drawRect pass into a picture in
// memory, container backgrounds and their offsets, the primitives, bitmaps with and without
// transparency, and text (valid UTF-8 or not) clipped to its rectangle.

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "tests/platform/gui/Offscreen.h"
#include "tests/platform/gui/TestResources.h"
#include "tests/platform/gui/TestViews.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace guitest;

namespace
{

// White pixels (text drawn in white) inside a rectangle.
int whiteIn(const Image& image, const CRect& rect)
{
    // The right and bottom edges are left out, as in the drawing calls, so adjoining rectangles
    // share no pixel. Only red and blue are tested: pure green fails on both, yellow fails on blue
    // and the blue of a control fails on red. Softened glyph edges at 200 or below are not
    // counted, so the result is a lower bound of the text's pixels.
    int lit = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            lit += image.at(x, y).red > 200 && image.at(x, y).blue > 200 ? 1 : 0;
    return lit;
}

} // namespace

// Two containers of the same size show the same picture and differ only in their background
// offset, so a wrong colour points at the offset arithmetic and not at the bitmap.
TEST(Drawing, BackgroundAndContainerBackgroundOffsetsLandWhereTheyBelong)
{
    BackgroundWindow window;
    auto* seamless =
        new CViewContainer(CRect(100, 40, 140, 80), nullptr, new CBitmap(backgroundPng));
    // The container holds its own reference to the bitmap, so the one that came with new is given
    // up here. Without this the bitmap would outlive the window.
    seamless->getBackground()->forget();
    seamless->setBackgroundOffset(CPoint(100, 40));
    auto* fromCorner =
        new CViewContainer(CRect(20, 40, 60, 80), nullptr, new CBitmap(backgroundPng));
    fromCorner->getBackground()->forget();
    window.add(seamless);
    window.add(fromCorner);

    const Image image = window.draw();
    EXPECT_EQ(image.at(5, 5), yellow);
    EXPECT_EQ(image.at(10, 90), darkRed);
    EXPECT_EQ(image.at(150, 90), darkBlue);
    // The pixel is (10, 10) inside the container. With the offset (100, 40) added, it reads the
    // picture at (110, 50), the same place the window's own background would show there.
    EXPECT_EQ(image.at(110, 50), darkBlue) << "offset = position: the background continues";
    // Pixel (25, 45) lies 5 right and 5 down in the container, so it reads the picture at (5, 5),
    // which is yellow in the window's background too.
    EXPECT_EQ(image.at(25, 45), yellow) << "offset 0: the picture's top rows";
    EXPECT_EQ(image.at(25, 75), darkRed);
}

TEST(Drawing, PrimitivesAndBitmapsWithAndWithoutTransparency)
{
    BackgroundWindow window;
    // The drawing function uses the frame's coordinates, not the view's: a rectangle filled at (2,
    // 12) is looked for at (2, 12) in the image.
    window.add(new DrawingView(CRect(0, 10, 80, 60),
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
    // The drawing function keeps a bare pointer to this bitmap and runs only when the window is
    // drawn. The test's reference therefore has to last until after draw().
    auto* handle = new CBitmap(handlePng);
    window.add(new DrawingView(CRect(0, 60, 80, 100),
                               [handle](CDrawContext* context, const CRect&)
                               {
                                   handle->draw(context, CRect(0, 70, 20, 90));
                                   handle->drawTransparent(context, CRect(30, 70, 50, 90));
                                   // From an offset: only the clear right half of the picture.
                                   handle->draw(context, CRect(60, 70, 70, 90), CPoint(10, 0));
                               }));
    const Image image = window.draw();
    handle->forget();

    // The filled rectangle runs from 2 to 12 and from 12 to 22, so it covers pixels 2 to 11 across
    // and 12 to 21 down. The three samples are its first pixel, its last and the first one beyond
    // the corner.
    EXPECT_EQ(image.at(2, 12), (Rgb{0, 255, 0}));
    EXPECT_EQ(image.at(11, 21), (Rgb{0, 255, 0}));
    EXPECT_EQ(image.at(12, 22), darkRed) << "right and bottom edges are outside";
    EXPECT_EQ(image.at(20, 12), (Rgb{255, 255, 255})) << "outline on its first pixel";
    // The outline stays within its rectangle: with a right edge of 30 and a bottom edge of 22, the
    // last pixel stroked is (29, 21).
    EXPECT_EQ(image.at(29, 21), (Rgb{255, 255, 255})) << "and its last";
    EXPECT_EQ(image.at(25, 17), darkRed) << "a stroked rectangle is hollow";
    EXPECT_EQ(image.at(50, 15), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.at(50, 16), darkRed) << "a one-pixel line is one pixel thick";
    EXPECT_EQ(image.at(50, 40), (Rgb{255, 255, 0}));
    // The ellipse is a circle of radius 10 around (50, 40). The sample is 9 away in both
    // directions, and 81 + 81 = 162 is more than 100, so it lies outside.
    EXPECT_EQ(image.at(41, 31), darkRed) << "an ellipse leaves its corners";

    // The bitmap starts at (0, 70), so these samples read its row 5 at columns 2, 5 and 15: a
    // white pixel, one in the key colour and a clear one.
    EXPECT_EQ(image.at(2, 75), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.at(5, 75), (Rgb{255, 0, 255})) << "opaque drawing keeps the key colour";
    EXPECT_EQ(image.at(15, 75), darkRed) << "alpha shows what lies under";
    // The transparent copy starts at x = 30, so 35 and 32 are again columns 5 and 2 of the
    // picture. Only the key colour may differ from the opaque copy.
    EXPECT_EQ(image.at(35, 75), darkRed) << "transparent drawing leaves the key colour out";
    EXPECT_EQ(image.at(32, 75), (Rgb{255, 255, 255}));
    // Two pixels into the target with an offset of 10 is column 12 of the picture, which is clear.
    // Had the offset been ignored, column 2 would have shown white.
    EXPECT_EQ(image.at(62, 75), darkRed) << "drawn from the offset";
}

TEST(Drawing, TextIsDrawnInsideItsRectangleInTheFontColour)
{
    BackgroundWindow window;
    window.add(
        new DrawingView(CRect(0, 10, 160, 100),
                        [](CDrawContext* context, const CRect&)
                        {
                            context->setFont(CFont::standard(14));
                            context->setFontColor(kWhiteCColor);
                            context->drawString("50.00 Hz", CRect(10, 20, 150, 40), kLeftText);
                            context->setFont(CFont("Tahoma", 12));
                            // The run of letters is far wider than the 30 pixels it is given, so
                            // it would spill to the right if clipping did not hold.
                            context->drawString("WWWWWWWWWWWWWWWWWWWWWW", CRect(10, 60, 40, 80));
                        }));
    const Image image = window.draw();
    const int inside =
        whiteIn(image, CRect(10, 20, 150, 40)) + whiteIn(image, CRect(10, 60, 40, 80));
    // This lower limit gives the next check its meaning: with no text drawn at all, both counts
    // would be 0 and would still agree.
    EXPECT_GT(inside, 40);
    // The whole area is counted again and must give the same sum, so a single white pixel outside
    // the two rectangles makes the test fail.
    EXPECT_EQ(whiteIn(image, CRect(0, 10, frameWidth, frameHeight)), inside)
        << "text is clipped to its rectangle";
}

TEST(Drawing, TextThatIsNotUtf8IsDrawnAndSpoilsNothingDrawnAfterIt)
{
    BackgroundWindow window;
    // A Latin-1 unit and a UTF-8 sequence cut short, as a fixed-size buffer leaves it.
    window.add(new DrawingView(CRect(0, 10, 160, 100),
                               [](CDrawContext* context, const CRect&)
                               {
                                   context->setFont(CFont::standard(14));
                                   context->setFontColor(kWhiteCColor);
                                   // In UTF-8 the byte b5 can only continue a sequence, and here
                                   // nothing opens one. The hex escape ends before the s because s
                                   // is not a hex digit.
                                   context->drawString("50 \xb5s", CRect(10, 20, 150, 40),
                                                       kLeftText);
                                   // The byte c2 announces a sequence of two bytes, but the string
                                   // ends right after it. A decoder that trusts the announced
                                   // length would read past the terminator.
                                   context->drawString("1 \xc2", CRect(10, 50, 150, 70), kLeftText);
                                   // The fill uses the same context after both strings, so it
                                   // shows whether bad text left the context unable to draw.
                                   context->setFillColor(kGreenCColor);
                                   context->fillRect(CRect(10, 80, 20, 90));
                               }));
    window.add(new CountingControl(CRect(100, 80, 120, 100)));
    const Image image = window.draw();
    // The limits are low because only the valid characters are certain to appear; how the invalid
    // bytes are shown is left open.
    EXPECT_GT(whiteIn(image, CRect(10, 20, 150, 40)), 20) << "the valid part of the text shows";
    EXPECT_GT(whiteIn(image, CRect(10, 50, 150, 70)), 5);
    EXPECT_EQ(image.at(15, 85), (Rgb{0, 255, 0}));
    EXPECT_EQ(image.at(110, 90), (Rgb{0, 0, 255})) << "views drawn after it in the same pass";
}
