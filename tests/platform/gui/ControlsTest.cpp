// The kit's controls that need a real X server: the text edit (the focus, typed keys, its
// field drawn in the window) and the splash screen (a modal view over the window), through
// XTest. The other controls' laws and pictures are tested without a window
// (ControlLawsTest.cpp).

#include "platform/gui/CDefaultSplashScreenView.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CTextEdit.h"
#include "tests/platform/gui/FrameFixture.h"
#include "tests/platform/gui/TestPictures.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using namespace VSTGUI;
using namespace guitest;

namespace
{

// X keysyms, the form in which the host's typeKey takes a key.
constexpr uint32_t controlKey = 0xffe3;
constexpr uint32_t returnKey = 0xff0d;
constexpr uint32_t escapeKey = 0xff1b;
constexpr uint32_t backSpaceKey = 0xff08;

constexpr Rgb green{0, 255, 0};

} // namespace

class ControlFixture : public FrameFixture
{
protected:
    // Input sent through the X server arrives later, so a value is waited for while the frame
    // idles instead of being read at once.
    bool waitForValue(const CControl* control, float expected)
    {
        return idleUntil([&] { return std::fabs(control->getValue() - expected) < 1e-4f; });
    }

    ValueLog log;
};

// ---------------------------------------------------------------- text edit

class TextEditFixture : public ControlFixture
{
protected:
    // The base class has to run first, because it makes the frame the edit is added to. The edit
    // starts with the text "12", which the typing cases below count on.
    void SetUp() override
    {
        ControlFixture::SetUp();
        edit = new CTextEdit(CRect(10, 30, 110, 50), &log, 4, "12");
        edit->setFrameColor(kGreenCColor);
        frame->addView(edit);
        idle(2);
    }

    // Clicks the middle of the field and waits until it is open, since typing must not begin
    // before that. It returns void because ASSERT_TRUE needs that.
    void openByClick()
    {
        host.click(frameWindow(), 60, 40);
        ASSERT_TRUE(idleUntil([&] { return edit->isEditing(); })) << "the click opens the field";
    }

    CTextEdit* edit = nullptr;
};

namespace
{

struct Key
{
    const char* text; // typed as it stands, or nullptr for the key below
    uint32_t keysym;
};

// One typing case; told says whether the listener must hear of a new value.
struct Typing
{
    const char* name;
    std::vector<Key> keys;
    const char* expected;
    bool told;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Typing;
// without it a failing case is printed as raw bytes.
void PrintTo(const Typing& typing, std::ostream* out)
{
    *out << typing.name;
}

// The field opens with its text selected, so the first key replaces "12". Backspace turns 425 into
// 42, and the 0 then makes 420.
const Typing typings[] = {
    {"EnterCommits", {{"42.5", 0}, {nullptr, returnKey}}, "42.5", true},
    {"EscapeCancels", {{"99", 0}, {nullptr, escapeKey}}, "12", false},
    {"BackspaceErases",
     {{"425", 0}, {nullptr, backSpaceKey}, {"0", 0}, {nullptr, returnKey}},
     "420",
     true},
    {"TheSameTextAgainIsNoChange", {{"12", 0}, {nullptr, returnKey}}, "12", false},
};

} // namespace

class TextEditTyping : public TextEditFixture, public ::testing::WithParamInterface<Typing>
{
};

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Typings, TextEditTyping, ::testing::ValuesIn(typings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TextEditTyping, TypingReplacesTheSelectedTextEnterCommitsEscapeCancels)
{
    const Typing& c = GetParam();
    openByClick();
    for (const Key& key : c.keys)
    {
        if (key.text != nullptr)
            host.typeText(key.text);
        else
            host.typeKey(key.keysym);
    }
    ASSERT_TRUE(idleUntil([&] { return !edit->isEditing(); }));
    // A few more idles give a wrongly sent value time to arrive; otherwise a count of 0 would
    // prove little.
    idle(3);
    EXPECT_STREQ(edit->getText(), c.expected);
    EXPECT_EQ(log.entries.size(), c.told ? 1u : 0u);
    EXPECT_EQ(frame->getFocusView(), nullptr) << "the focus goes back";
}

TEST_F(TextEditFixture, AClickElsewhereCommitsAndTheConversionShapesTheText)
{
    // The data pointer is not const, hence the cast; the converter only reads the string.
    edit->setTextEditConvert(
        [](const char* input, char* output, void* data) {
            std::snprintf(output, kDisplayTextSize, "%s %s", input, static_cast<const char*>(data));
        },
        const_cast<char*>("Hz"));
    openByClick();
    host.typeText("7");
    idle();
    // The point lies outside the field, which covers 10..110 by 30..50.
    host.click(frameWindow(), 150, 90);
    ASSERT_TRUE(idleUntil([&] { return !edit->isEditing(); })) << "losing the focus closes it";
    EXPECT_STREQ(edit->getText(), "7 Hz");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].tag, 4);
    // The gesture is looked up in the frame's editor, the values in the listener's log.
    EXPECT_EQ(editor.edits, (std::vector<std::pair<int, int32_t>>{{43, 4}, {44, 4}}));
}

TEST_F(TextEditFixture, TheOpenFieldIsDrawnInTheWindowAndTakesTheKeyOpcodes)
{
    EXPECT_EQ(capture().at(10, 30), green) << "closed: the display's frame";
    openByClick();
    idle();
    EXPECT_NE(capture().at(10, 30), green) << "open: the edit field's own frame";

    // The editor's key opcodes reach the focus view too; unused keys are declined.
    CKeyCode five{'5', VirtualKey::none, 0};
    EXPECT_TRUE(frame->onKeyDown(five));
    CKeyCode f1{0, VirtualKey::f1, 0};
    EXPECT_FALSE(frame->onKeyDown(f1)) << "the host gets the keys the field does not use";
    CKeyCode enter{0, VirtualKey::returnKey, 0};
    EXPECT_TRUE(frame->onKeyDown(enter));
    // The 5 replaced the selected "12", so Return commits it alone.
    EXPECT_STREQ(edit->getText(), "5");
    idle();
    EXPECT_EQ(capture().at(10, 30), green);
}

// ---------------------------------------------------------------- splash screen

TEST_F(ControlFixture, SplashScreenCapturesAllMouseInputUntilClosed)
{
    // Default and value differ, so that a Control click that gets through to the knob would show
    // as 0.3.
    auto* knob = new CKnob(CRect(10, 20, 70, 80), &log, 1, nullptr, nullptr);
    knob->setDefaultValue(0.3f);
    knob->setValue(0.8f);
    frame->addView(knob);
    CBitmap* picture = solidPicture(120, 60, kCyanCColor);
    auto* splash =
        new CSplashScreen(CRect(120, 60, 150, 90), &log, 9, picture, CRect(20, 20, 140, 80));
    picture->forget();
    frame->addView(splash);
    idle();

    // Inside the splash control but below the place of the picture, which ends at y 80.
    host.click(frameWindow(), 135, 85);
    ASSERT_TRUE(idleUntil([&] { return splash->getValue() == 1.0f; }));
    EXPECT_EQ(frame->getModalView(), static_cast<CView*>(splash->getSplashView()));
    idle();
    EXPECT_EQ(capture().at(30, 30), (Rgb{0, 255, 255}));
    settle();

    // The knob's strip left of the picture: its clicks and drags go nowhere.
    clickWith(controlKey, 15, 50);
    settle();
    // x 15 is inside the knob, which starts at 10, but outside the picture, which starts at 20.
    host.moveTo(frameWindow(), 15, 50);
    host.press(1);
    host.moveTo(frameWindow(), 140, 50);
    idle(3);
    host.release(1);
    host.moveTo(frameWindow(), 40, 50);
    host.wheel(1);
    host.click(frameWindow(), 150, 95); // outside the picture: nobody's
    idle(10);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f) << "nothing reaches the knob under the picture";
    EXPECT_EQ(splash->getValue(), 1.0f);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].tag, 9);
    settle();

    host.click(frameWindow(), 100, 40);
    ASSERT_TRUE(idleUntil([&] { return splash->getValue() == 0.0f; })) << "a click closes it";
    EXPECT_EQ(frame->getModalView(), nullptr);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].value, 0.0f);
    idle();
    EXPECT_EQ(capture().at(30, 30), darkRed) << "the window under it again";

    settle();
    // The same click that was swallowed above now resets the knob, which shows that it was the
    // modal view that held it back.
    clickWith(controlKey, 15, 50);
    EXPECT_TRUE(waitForValue(knob, 0.3f)) << "the window works again";
}
