// The about box in a real X server: a left click shows its image over the window and holds
// all mouse input until the image is clicked.

#include "controls/CAboutBox.h"
#include "platform/gui/CDefaultSplashScreenView.h"
#include "platform/gui/CKnob.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/platform/gui/TestPictures.h"

using namespace VSTGUI;
using namespace controlstest;

// Places a knob beneath the area the about box's image covers, so that input leaking through the
// image would show as a changed knob value.
class AboutBox : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        knob = new CKnob(CRect(10, 20, 70, 80), &log, 1, nullptr, nullptr);
        // The default differs from the value set next, so the Control-click at the end of the
        // first test has a visible effect.
        knob->setDefaultValue(0.3f);
        knob->setValue(0.8f);
        frame->addView(knob);
        CBitmap* image =
            guitest::solidPicture(guitest::frameWidth, guitest::frameHeight, kCyanCColor);
        // Tag -1 sets the box's notifications apart from the knob's, which carry tag 1.
        about = new CAboutBox(CRect(120, 60, 150, 90), &log, -1, image,
                              CRect(0, 0, guitest::frameWidth, guitest::frameHeight), CPoint());
        // Gives up the reference held here; the about box goes on using the picture.
        image->forget();
        frame->addView(about);
        idle();
    }

    // Both must agree: the value says the box is open, the modal view that its image really holds
    // the input.
    bool shown() const
    {
        return about->getValue() == 1.0f &&
               frame->getModalView() == static_cast<CView*>(about->getSplashView());
    }

    CKnob* knob = nullptr;
    CAboutBox* about = nullptr;
};

TEST_F(AboutBox, ALeftClickShowsTheImageOverTheWindowUntilItIsClicked)
{
    EXPECT_EQ(capture().at(135, 75), guitest::darkBlue) << "the click area is invisible";
    // The second round proves that closing leaves the box able to open again, and it closes the
    // image with a plain click instead of a press and drag.
    for (int opening = 0; opening < 2; ++opening)
    {
        host.click(frameWindow(), 135, 75);
        ASSERT_TRUE(waitFor([&] { return shown(); })) << "opening " << opening;
        idle();
        EXPECT_EQ(capture().at(30, 30), (guitest::Rgb{0, 255, 255})) << "the whole window";
        EXPECT_EQ(capture().at(150, 95), (guitest::Rgb{0, 255, 255}));
        // The point (5, 5) lies outside the click area, which spans 120 to 150 across and 60 to 90
        // down, so it can hit only because the image is open.
        EXPECT_TRUE(about->hitTest(CPoint(5, 5), 0)) << "every point hits while it is shown";
        settle();

        host.moveTo(frameWindow(), 40, 50);
        host.wheel(1);
        host.click(frameWindow(), 40, 50, 3);
        idle(10);
        EXPECT_FLOAT_EQ(knob->getValue(), 0.8f) << "the wheel does not reach the knob";
        EXPECT_TRUE(shown()) << "a right click leaves the image";

        if (opening == 0)
        {
            // A press on the knob under the image closes it; the drag goes nowhere.
            host.press(1);
            host.moveTo(frameWindow(), 150, 20);
            idle(3);
            host.release(1);
        }
        else
        {
            host.click(frameWindow(), 100, 40);
        }
        ASSERT_TRUE(waitFor([&] { return about->getValue() == 0.0f; })) << "a click closes it";
        EXPECT_EQ(frame->getModalView(), nullptr);
        idle();
        EXPECT_EQ(capture().at(30, 30), guitest::darkRed) << "the window under it again";
        // The closing press of the first round lay on the knob and was dragged 110 pixels to the
        // right, which would have turned it had the press reached it.
        EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);
        settle();
    }
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.tag, -1) << "only the about box told its listener";

    clickWith(controlKey, 40, 50);
    EXPECT_TRUE(waitFor([&] { return knob->getValue() == 0.3f; })) << "the window works again";
}

TEST_F(AboutBox, ARightClickDoesNothing)
{
    EXPECT_FALSE(about->hitTest(CPoint(135, 75), kRButton));
    EXPECT_FALSE(about->hitTest(CPoint(100, 40), kLButton)) << "outside the click area";
    host.click(frameWindow(), 135, 75, 3);
    // There is no change to wait for, so a fixed number of idle rounds gives a wrong reaction time
    // to appear.
    idle(10);
    EXPECT_EQ(about->getValue(), 0.0f);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(capture().at(135, 75), guitest::darkBlue);
}
