// A small editor built from the kit's controls, drawn in the X server and written out as a
// picture (gui-kit-demo.png in the build directory) for people to look at.

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CVuMeter.h"
#include "tests/platform/gui/FrameFixture.h"
#include "tests/platform/gui/TestPictures.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

using namespace VSTGUI;
using namespace guitest;

namespace
{

// The size of the window, its background and the about picture alike; the coordinates below are
// laid out for it.
constexpr int width = 420;
constexpr int height = 260;
constexpr double pi = 3.14159265358979323846;

constexpr CColor titleBar = MakeCColor(42, 49, 64);
constexpr CColor panelFill = MakeCColor(35, 42, 55);
constexpr CColor panelEdge = MakeCColor(58, 68, 86);
constexpr CColor labelGrey = MakeCColor(139, 148, 158);
constexpr CColor accent = MakeCColor(79, 195, 247);
constexpr CColor handleOrange = MakeCColor(255, 179, 71);
constexpr CColor fieldBack = MakeCColor(13, 17, 23);
constexpr CColor lcdGreen = MakeCColor(126, 231, 135);
constexpr CColor textWhite = MakeCColor(230, 237, 243);

// Angles of the knobs' travel in cairo's clockwise degrees: 135 (lower left) to 405.
constexpr double travelStart = 135.0;
// The sweep ends at 405 degrees, 45 past a full turn, which is the lower right. Half way, 270
// points straight up, because y grows downwards.
constexpr double travelSweep = 270.0;

double radians(double degrees)
{
    return degrees * pi / 180.0;
}

// Leaves the outline as the current path for the caller to fill or stroke. The four arcs run
// clockwise from the top right corner, and cairo joins each to the next with a straight line. The
// new sub-path drops any current point, from which a line would otherwise be drawn to the first
// arc. r may be at most half of w and of h.
void roundedRect(cairo_t* cairo, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, x + w - r, y + r, r, radians(-90), 0);
    cairo_arc(cairo, x + w - r, y + h - r, r, 0, radians(90));
    cairo_arc(cairo, x + r, y + h - r, r, radians(90), radians(180));
    cairo_arc(cairo, x + r, y + r, r, radians(180), radians(270));
    cairo_close_path(cairo);
}

// Draws words with their baseline at y, starting at x or centred on it. To centre, half the
// advance width is taken off x, so the font and size must be set before the text is measured. The
// current point is left at the end of the text, which matters to a caller that goes on with an
// arc.
void text(cairo_t* cairo, const char* words, double x, double y, double size, const CColor& color,
          bool bold = false, bool centred = false)
{
    cairo_select_font_face(cairo, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cairo, words, &extents);
    cairo_move_to(cairo, centred ? x - extents.x_advance / 2.0 : x, y);
    setColor(cairo, color);
    cairo_show_text(cairo, words);
}

// A line one pixel wide straddles its path, so the outline is moved in by half a pixel and then
// covers whole pixels; without that the edge would blur over two. The fill keeps the path for the
// stroke.
void panel(cairo_t* cairo, double x, double y, double w, double h, const char* label)
{
    roundedRect(cairo, x + 0.5, y + 0.5, w - 1, h - 1, 6);
    setColor(cairo, panelFill);
    cairo_fill_preserve(cairo);
    setColor(cairo, panelEdge);
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);
    text(cairo, label, x + w / 2, y + 16, 9, labelGrey, true, true);
}

// Paints what does not change: title bar, panels and labels. The positions match the controls
// placed in the test, so both have to be moved together: MIX is centred at x 220, the middle of
// its slider's 160 to 280, and L at 325, the middle of the left meter's 318 to 332.
CBitmap* windowBackground()
{
    return paintPicture(width, height,
                        [](cairo_t* cairo)
                        {
                            cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, height);
                            cairo_pattern_add_color_stop_rgb(shade, 0, 0.118, 0.141, 0.188);
                            cairo_pattern_add_color_stop_rgb(shade, 1, 0.078, 0.094, 0.125);
                            cairo_set_source(cairo, shade);
                            cairo_paint(cairo);
                            cairo_pattern_destroy(shade);

                            setColor(cairo, titleBar);
                            cairo_rectangle(cairo, 0, 0, width, 36);
                            cairo_fill(cairo);
                            text(cairo, "Tarvello", 14, 24, 16, textWhite, true);
                            text(cairo, "mains hum remover", 104, 24, 11, labelGrey);
                            // The logo the about screen opens from.
                            cairo_arc(cairo, 394, 18, 11, 0, 2 * pi);
                            setColor(cairo, accent);
                            cairo_fill(cairo);
                            text(cairo, "i", 394, 23, 14, titleBar, true, true);

                            panel(cairo, 12, 46, 128, 204, "FREQUENCY");
                            panel(cairo, 150, 46, 140, 204, "GAIN");
                            panel(cairo, 298, 46, 110, 204, "LEVEL");
                            text(cairo, "MIX", 220, 196, 8, labelGrey, true, true);
                            text(cairo, "L", 325, 242, 8, labelGrey, true, true);
                            text(cairo, "R", 347, 242, 8, labelGrey, true, true);
                            text(cairo, "TRIM", 382, 242, 8, labelGrey, true, true);
                        });
}

// Eleven ticks, 270 / 10 = 27 degrees apart, from the start of the travel to its end, drawn as
// short radial lines between the two radii.
void knobTicks(cairo_t* cairo, double centre, double inner, double outer)
{
    setColor(cairo, labelGrey);
    cairo_set_line_width(cairo, 1.5);
    for (int tick = 0; tick <= 10; ++tick)
    {
        const double angle = radians(travelStart + travelSweep * tick / 10.0);
        cairo_move_to(cairo, centre + inner * std::cos(angle), centre + inner * std::sin(angle));
        cairo_line_to(cairo, centre + outer * std::cos(angle), centre + outer * std::sin(angle));
        cairo_stroke(cairo);
    }
}

// For a size of 80 the centre is 40, the ticks run from 34 to 39 pixels out and the disc has a
// radius of 31, so the two do not touch. The gradient's inner circle is set up and to the left,
// which places the highlight there.
CBitmap* knobBody(int size)
{
    return paintPicture(size, size,
                        [size](cairo_t* cairo)
                        {
                            const double c = size / 2.0;
                            knobTicks(cairo, c, c - 6, c - 1);
                            cairo_pattern_t* body =
                                cairo_pattern_create_radial(c - 8, c - 10, 2, c, c, c - 8);
                            cairo_pattern_add_color_stop_rgb(body, 0, 0.42, 0.46, 0.53);
                            cairo_pattern_add_color_stop_rgb(body, 1, 0.17, 0.19, 0.24);
                            cairo_arc(cairo, c, c, c - 9, 0, 2 * pi);
                            cairo_set_source(cairo, body);
                            cairo_fill_preserve(cairo);
                            cairo_pattern_destroy(body);
                            cairo_set_source_rgb(cairo, 0.05, 0.06, 0.08);
                            cairo_set_line_width(cairo, 1.5);
                            cairo_stroke(cairo);
                        });
}

// Paints the frames one below the other, from 0 to 100 percent. There must be at least two,
// because the fraction divides by frames - 1. With 61 frames, frame 30 has the fraction 0.5: its
// arc runs from 135 to 270 degrees and its number is 50.
CBitmap* arcFilmStrip(int size, int frames)
{
    return paintPicture(size, size * frames,
                        [size, frames](cairo_t* cairo)
                        {
                            const double c = size / 2.0;
                            for (int i = 0; i < frames; ++i)
                            {
                                cairo_save(cairo);
                                // The text of the frame before leaves a current point behind.
                                cairo_new_path(cairo);
                                cairo_translate(cairo, 0, i * size);
                                cairo_set_line_width(cairo, 6);
                                cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
                                cairo_set_source_rgb(cairo, 0.11, 0.13, 0.17);
                                cairo_arc(cairo, c, c, c - 8, radians(travelStart),
                                          radians(travelStart + travelSweep));
                                cairo_stroke(cairo);
                                const double fraction = static_cast<double>(i) / (frames - 1);
                                // Frame 0 gets no arc: with round caps even an arc of no length
                                // can leave a dot.
                                if (i > 0)
                                {
                                    setColor(cairo, accent);
                                    cairo_arc(cairo, c, c, c - 8, radians(travelStart),
                                              radians(travelStart + travelSweep * fraction));
                                    cairo_stroke(cairo);
                                }
                                cairo_arc(cairo, c, c, c - 18, 0, 2 * pi);
                                cairo_set_source_rgb(cairo, 0.2, 0.23, 0.29);
                                cairo_fill(cairo);
                                char percent[8];
                                // Adding 0.5 rounds to the nearest number, so frame 40 of 61, at
                                // 66.67 percent, shows 67; the longest text, 100, fits.
                                std::snprintf(percent, sizeof percent, "%d",
                                              static_cast<int>(fraction * 100 + 0.5));
                                text(cairo, percent, c, c + 5, 14, textWhite, true, true);
                                cairo_restore(cairo);
                            }
                        });
}

CBitmap* track(int w, int h)
{
    return paintPicture(w, h,
                        [w, h](cairo_t* cairo)
                        {
                            const bool horizontal = w > h;
                            if (horizontal)
                                roundedRect(cairo, 2, h / 2.0 - 3, w - 4, 6, 3);
                            else
                                roundedRect(cairo, w / 2.0 - 3, 2, 6, h - 4, 3);
                            cairo_set_source_rgb(cairo, 0.05, 0.06, 0.08);
                            cairo_fill(cairo);
                        });
}

// The mark runs across the direction of travel: a handle narrower than high, such as 14 by 20,
// gets an upright line, and one of 20 by 14 a level line.
CBitmap* sliderHandle(int w, int h)
{
    return paintPicture(w, h,
                        [w, h](cairo_t* cairo)
                        {
                            roundedRect(cairo, 0.5, 0.5, w - 1, h - 1, 3);
                            cairo_set_source_rgb(cairo, 0.86, 0.88, 0.9);
                            cairo_fill_preserve(cairo);
                            cairo_set_source_rgb(cairo, 0.3, 0.33, 0.38);
                            cairo_set_line_width(cairo, 1);
                            cairo_stroke(cairo);
                            setColor(cairo, accent);
                            if (w < h)
                                cairo_rectangle(cairo, w / 2.0 - 1, 3, 2, h - 6);
                            else
                                cairo_rectangle(cairo, 3, h / 2.0 - 1, w - 6, 2);
                            cairo_fill(cairo);
                        });
}

// The pictures and the meters both use this count, so the meters' steps fall on the gaps between
// the painted LEDs.
constexpr int ledCount = 20;

// Lit and unlit columns have the same shape and differ only in brightness. At a height of 160 each
// LED has 8 pixels, of which 6 are painted, leaving one free above and below. The loop runs from
// the top, so the index is turned round to pick the colour: of 20, the top three are red, the next
// four yellow and the other thirteen green.
CBitmap* ledColumn(int w, int h, bool lit)
{
    return paintPicture(w, h,
                        [w, h, lit](cairo_t* cairo)
                        {
                            const double led = static_cast<double>(h) / ledCount;
                            for (int i = 0; i < ledCount; ++i)
                            {
                                const int fromBottom = ledCount - 1 - i;
                                double r = 0.1, g = 0.3, b = 0.12;
                                if (fromBottom >= 17)
                                    r = 0.95, g = 0.25, b = 0.2;
                                else if (fromBottom >= 13)
                                    r = 0.98, g = 0.8, b = 0.2;
                                else
                                    r = 0.2, g = 0.85, b = 0.35;
                                const double dim = lit ? 1.0 : 0.18;
                                cairo_set_source_rgb(cairo, r * dim, g * dim, b * dim);
                                cairo_rectangle(cairo, 0, i * led + 1, w, led - 2);
                                cairo_fill(cairo);
                            }
                        });
}

// Two pictures, one below the other: released or off first, pressed or on second. With
// litWhenPressed the second takes the accent colour and dark text; otherwise it is only a lighter
// grey, so a momentary press looks different from a lasting state.
CBitmap* buttonStrip(int w, int h, const char* caption, bool litWhenPressed)
{
    return paintPicture(w, 2 * h,
                        [=](cairo_t* cairo)
                        {
                            for (int state = 0; state < 2; ++state)
                            {
                                const double top = state * h;
                                roundedRect(cairo, 0.5, top + 0.5, w - 1, h - 1, 4);
                                const bool bright = state == 1 && litWhenPressed;
                                if (bright)
                                    setColor(cairo, accent);
                                else if (state == 1)
                                    cairo_set_source_rgb(cairo, 0.32, 0.36, 0.44);
                                else
                                    cairo_set_source_rgb(cairo, 0.16, 0.19, 0.25);
                                cairo_fill_preserve(cairo);
                                setColor(cairo, panelEdge);
                                cairo_set_line_width(cairo, 1);
                                cairo_stroke(cairo);
                                text(cairo, caption, w / 2.0, top + h / 2.0 + 4, 10,
                                     bright ? titleBar : textWhite, true, true);
                            }
                        });
}

CBitmap* aboutPicture()
{
    return paintPicture(width, height,
                        [](cairo_t* cairo)
                        {
                            cairo_set_source_rgba(cairo, 0.05, 0.06, 0.08, 0.92);
                            cairo_paint(cairo);
                            text(cairo, "Tarvello", width / 2.0, 110, 28, textWhite, true, true);
                            text(cairo, "adaptive notches for 50/60 Hz hum", width / 2.0, 140, 12,
                                 labelGrey, false, true);
                        });
}

// Maps 0..1 to 40..70 Hz; the knob's 0.413 is shown as 52.39 Hz.
void showHertz(float value, char* shown, void*)
{
    std::snprintf(shown, kDisplayTextSize, "%.2f Hz", 40.0 + 30.0 * value);
}

Rgb rgb(const CColor& color)
{
    return {color.red, color.green, color.blue};
}

bool near(const Rgb& pixel, const CColor& color, int tolerance)
{
    return std::abs(pixel.red - color.red) <= tolerance &&
           std::abs(pixel.green - color.green) <= tolerance &&
           std::abs(pixel.blue - color.blue) <= tolerance;
}

} // namespace

TEST(DemoPicture, TheKitsControlsDrawnInTheXServer)
{
    XTestHost host;
    ASSERT_TRUE(host.ok()) << host.errorText();
    const uint32_t parent = host.createWindow(40, 40, width, height);
    RecordingEditor editor;
    auto* frame = new CFrame(CRect(0, 0, width, height), XTestHost::asParent(parent), &editor);
    ASSERT_TRUE(frame->isOpen());

    // The views remember their pictures; the test's own references go at the end.
    std::vector<CBitmap*> pictures;
    // Notes each new picture and hands it back, so that a picture can be made inside a constructor
    // call and still be released at the end.
    auto keep = [&pictures](CBitmap* picture)
    {
        pictures.push_back(picture);
        return picture;
    };
    frame->setBackground(keep(windowBackground()));

    auto* knob = new CKnob(CRect(36, 68, 116, 148), nullptr, 1, keep(knobBody(80)), nullptr);
    knob->setColorHandle(handleOrange);
    knob->setHandleLineWidth(3);
    knob->setInsetValue(12);
    knob->setValue(0.413f);
    frame->addView(knob);

    auto* display = new CParamDisplay(CRect(22, 158, 130, 180));
    display->setFont(CFont::standard(13));
    display->setFontColor(lcdGreen);
    display->setBackColor(fieldBack);
    display->setFrameColor(panelEdge);
    display->setStringConvert(showHertz, display);
    display->setValue(knob->getValue());
    frame->addView(display);

    CBitmap* fiftyHertz = keep(buttonStrip(50, 22, "50 Hz", true));
    auto* onOff = new COnOffButton(CRect(22, 194, 72, 216), nullptr, 2, fiftyHertz);
    onOff->setValue(1.0f);
    frame->addView(onOff);
    frame->addView(new CKickButton(CRect(80, 194, 130, 216), nullptr, 3,
                                   keep(buttonStrip(50, 22, "60 Hz", false))));

    // The count and the frame height of 80 are given to both the knob and the strip and must
    // agree, or the knob would show parts of two frames.
    constexpr int frames = 61;
    auto* gain = new CAnimKnob(CRect(180, 66, 260, 146), nullptr, 4, frames, 80,
                               keep(arcFilmStrip(80, frames)));
    gain->setValue(0.65f);
    frame->addView(gain);

    auto* gainText = new CTextEdit(CRect(162, 158, 278, 180), nullptr, 5, "-12.00 dB");
    gainText->setFont(CFont::standard(13));
    gainText->setFontColor(textWhite);
    gainText->setBackColor(fieldBack);
    gainText->setFrameColor(panelEdge);
    frame->addView(gainText);

    // The last handle position is the right edge less the handle's width, 266, so it travels 106
    // pixels.
    auto* mix = new CHorizontalSlider(CRect(160, 204, 280, 224), nullptr, 6, 160, 280 - 14,
                                      keep(sliderHandle(14, 20)), keep(track(120, 20)));
    mix->setValue(0.6f);
    frame->addView(mix);

    // Both meters share these two pictures. 0.72 of 20 LEDs is 14.4, so 14 are lit and the topmost
    // of them is the first yellow one; 0.55 lights 11, all green.
    CBitmap* lit = keep(ledColumn(14, 160, true));
    CBitmap* unlit = keep(ledColumn(14, 160, false));
    auto* left = new CVuMeter(CRect(318, 70, 332, 230), lit, unlit, ledCount, kVertical);
    auto* right = new CVuMeter(CRect(340, 70, 354, 230), lit, unlit, ledCount, kVertical);
    left->setValue(0.72f);
    right->setValue(0.55f);
    frame->addView(left);
    frame->addView(right);
    auto* trim = new CVerticalSlider(CRect(372, 70, 392, 230), nullptr, 7, 70, 230 - 14,
                                     keep(sliderHandle(20, 14)), keep(track(20, 160)));
    trim->setValue(0.3f);
    frame->addView(trim);

    // The control lies over the painted logo, whose centre (394, 18) is also the middle of its
    // rectangle. It is not clicked here, so the about picture does not cover the capture.
    frame->addView(new CSplashScreen(CRect(382, 6, 406, 30), nullptr, 8, keep(aboutPicture()),
                                     CRect(0, 0, width, height)));
    for (CBitmap* picture : pictures)
        picture->forget();

    host.pump([frame] { frame->idle(); }, 5);
    // The X window id travels in the pointer that getSystemWindow returns, so it is turned back
    // into a number.
    const Image image =
        host.capture(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame->getSystemWindow())));
    ASSERT_EQ(image.width, width);
    // The file is written before the pixels are checked, so that a failing check still leaves a
    // picture to look at.
    ASSERT_TRUE(host.writePng(image, TARVELLO_DEMO_PNG)) << TARVELLO_DEMO_PNG;

    EXPECT_EQ(image.at(300, 3), rgb(titleBar)) << "the window's background";
    // The lowest LED is painted from y 223 to 228 in 0.2, 0.85, 0.35, which times 255 gives 51,
    // 217, 89.
    EXPECT_TRUE(near(image.at(325, 226), MakeCColor(51, 217, 89), 2))
        << "left meter: lowest LED lit";
    EXPECT_TRUE(near(image.at(325, 75), MakeCColor(43, 11, 9), 2)) << "left meter: top LED unlit";
    // The mix handle's left edge: 160 + 0.6 * 106 = 223.6.
    EXPECT_TRUE(near(image.at(227, 212), MakeCColor(219, 224, 230), 2)) << "slider handle";
    EXPECT_TRUE(near(image.at(222, 214), MakeCColor(13, 15, 20), 2)) << "slider track";
    int orange = 0;
    // The knob's handle at 0.413: 225 - 0.413 * 270 = 113.5 degrees, 16 pixels out.
    const double angle = radians(113.5);
    // That angle is counter-clockwise with y upwards, unlike the travel angles, so the sine is
    // subtracted. From the knob's centre (76, 108) it gives 76 - 6 = 70 and 108 - 15 = 93.
    const int hx = 76 + static_cast<int>(std::lround(16 * std::cos(angle)));
    const int hy = 108 - static_cast<int>(std::lround(16 * std::sin(angle)));
    for (int y = hy - 2; y <= hy + 2; ++y)
        for (int x = hx - 2; x <= hx + 2; ++x)
            orange += near(image.at(x, y), handleOrange, 4) ? 1 : 0;
    EXPECT_GT(orange, 3) << "the knob's handle line at " << hx << "," << hy;

    // The frame is released while the host and the editor it was given still exist.
    frame->forget();
}
