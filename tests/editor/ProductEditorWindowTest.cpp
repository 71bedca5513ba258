// The product's editor window as a user meets it: the real instance opens it in the X server,
// every control of its UI description is built, and real clicks reach the parameters.

#include "controls/CAnimLogKnob.h"
#include "controls/CNumberEdit.h"
#include "controls/CVstWButton.h"
#include "editor/APTarvelloEditor.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CControl.h"
#include "platform/vst2/AudioEffect.h"
#include "shell/CPluginBasis.h"
#include "shell/PluginEntry.h"
#include "tests/platform/gui/XTestHost.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>

namespace
{
// Reports version 2400 and answers 0 to every other request, so the plug-in runs without any
// further host service.
intptr_t quietHost(vst2::EffectRecord*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::HostOpcode::version ? 2400 : 0;
}

// Opens the editor through the effect's dispatcher, as a host does, inside a parent window of its
// own. A failed assertion in SetUp skips the test body but not TearDown, which therefore has to
// cope with a half-finished setup.
class ProductWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        effect = createTarvelloEffect(&quietHost);
        ASSERT_NE(effect, nullptr);
        // The record's object is read back as AudioEffect first and only then cast down to the
        // plug-in class; going straight to CPluginBasis could give a wrong address if the base
        // does not sit at its start.
        plugIn = static_cast<CPluginBasis*>(static_cast<AudioEffect*>(effect->object));
        editor = dynamic_cast<APTarvelloEditor*>(plugIn->getEditor());
        ASSERT_NE(editor, nullptr);
        store = plugIn->getParameterStore();
        ASSERT_TRUE(x.ok()) << "these tests need an X server: " << x.errorText();
        parent = x.createWindow(0, 0, 600, 320);
        ASSERT_EQ(effect->dispatcher(effect, vst2::EffectOpcode::editOpen, 0, 0,
                                     guitest::XTestHost::asParent(parent), 0.0f),
                  1);
        // Runs the editor once after opening, so a test starts with the first round of events and
        // idle work done.
        idle();
    }
    void TearDown() override
    {
        // Without an effect there is no dispatcher to call.
        if (effect == nullptr)
            return;
        // The window closes before the plug-in that owns the editor does.
        effect->dispatcher(effect, vst2::EffectOpcode::editClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst2::EffectOpcode::close, 0, 0, nullptr, 0.0f);
    }

    void idle()
    {
        // The test plays the host's timer here: the editor's idle work runs only when the fixture
        // calls it.
        x.pump([this] { editor->idle(); });
    }

    VSTGUI::CControl* control(const char* name) const
    {
        // An unknown name fails the test but does not stop it, so callers still receive the null
        // pointer.
        VSTGUI::CControl* found = editor->controlNamed(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string textOf(const char* name) const
    {
        // The cast gives null both for a missing control and for one of another class; the
        // fallback text then shows up in the failed comparison.
        const auto* edit = dynamic_cast<const CNumberEdit*>(control(name));
        return edit != nullptr ? edit->getText() : "(no edit field)";
    }
    // A left click in the middle of the named control, through the X server.
    void clickOn(const char* name)
    {
        const VSTGUI::CRect& r = control(name)->getViewSize();
        // View coordinates are used directly as coordinates in the parent, which holds because the
        // editor fills it from its top left corner.
        x.click(parent, static_cast<int>((r.left + r.right) / 2),
                static_cast<int>((r.top + r.bottom) / 2));
    }
    bool pumpUntil(const std::function<bool()>& condition)
    {
        // Clicks and host changes reach the controls through later events and idle calls, so tests
        // wait for a condition with this instead of checking at once.
        return x.pumpUntil([this] { editor->idle(); }, condition);
    }

    // Declared first and so destroyed last; TearDown has closed the editor's window by then, while
    // the X connection still exists.
    guitest::XTestHost x;
    uint32_t parent = 0;
    vst2::EffectRecord* effect = nullptr;
    // Borrowed from effect, like editor and store: nothing here deletes them, and none may be used
    // after the close call in TearDown.
    CPluginBasis* plugIn = nullptr;
    APTarvelloEditor* editor = nullptr;
    COpcodesBasis* store = nullptr;
};
} // namespace

TEST_F(ProductWindow, EveryControlOfTheDescriptionIsBuilt)
{
    struct Case
    {
        const char* name;
        const char* builtClass;
        int32_t buttonKind; // -1 for no native button
    };
    // One row per control; the two counts below are 11 as well, so a control added to the
    // description needs a row here.
    const Case cases[] = {
        {"KnobFrequency", "CAnimLogKnob", -1},
        {"EditFrequency", "CNumberEdit", -1},
        {"ButtonFrq50", "CVstWButton", CVstWButton::kKickButton},
        {"ButtonFrq60", "CVstWButton", CVstWButton::kKickButton},
        {"KnobGain", "CAnimKnob", -1},
        {"EditGain", "CNumberEdit", -1},
        {"Button4", "CVstWButton", CVstWButton::kRadioButton},
        {"Button8", "CVstWButton", CVstWButton::kRadioButton},
        {"Button16", "CVstWButton", CVstWButton::kRadioButton},
        {"ButtonGlobalReset", "CVstWButton", CVstWButton::kKickButton},
        {"AboutBox", "CAboutBox", -1},
    };
    EXPECT_EQ(editor->getDescriptionCount(), 11);
    EXPECT_EQ(editor->getControlCount(), 11);
    for (const Case& c : cases)
    {
        const VSTGUI::CControl* built = control(c.name);
        ASSERT_NE(built, nullptr);
        EXPECT_TRUE(built->isTypeOf(c.builtClass)) << c.name;
        if (c.buttonKind >= 0)
        {
            const auto* button = dynamic_cast<const CVstWButton*>(built);
            ASSERT_NE(button, nullptr) << c.name;
            EXPECT_EQ(button->getKind(), c.buttonKind) << c.name;
        }
    }
    const auto* frequencyKnob = dynamic_cast<const CAnimLogKnob*>(control("KnobFrequency"));
    ASSERT_NE(frequencyKnob, nullptr);
    EXPECT_EQ(frequencyKnob->getFactor(), 1.75f);

    // The defaults: 50 Hz on 40..70, 37 dB on 0..74, four harmonics.
    EXPECT_FLOAT_EQ(control("KnobFrequency")->getValue(), 1.0f / 3.0f);
    // Normalised values are (value - minimum) / range: 37 / 74 = 0.5 here, and (50 - 40) / 30 =
    // 1/3 for the frequency above.
    EXPECT_FLOAT_EQ(control("KnobGain")->getValue(), 0.5f);
    EXPECT_EQ(textOf("EditFrequency"), "50.00 Hz");
    EXPECT_EQ(textOf("EditGain"), "37.00 dB");
    EXPECT_EQ(control("Button4")->getValue(), 1.0f);
    EXPECT_EQ(control("Button8")->getValue(), 0.0f);
}

TEST_F(ProductWindow, ClickingTheSixtyHertzButtonTunesToSixtyHertz)
{
    clickOn("ButtonFrq60");
    // Parameter 1 is the frequency. The store is awaited first, because the text can only follow
    // once the value has changed.
    ASSERT_TRUE(pumpUntil([this] { return store->getValue(1) == 60.0f; }))
        << "frequency stayed at " << store->getValue(1);
    EXPECT_TRUE(pumpUntil([this] { return textOf("EditFrequency") == "60.00 Hz"; }))
        << textOf("EditFrequency");
    // Knob and store must agree on the normalised value, (60 - 40) / 30 = 2/3.
    EXPECT_FLOAT_EQ(control("KnobFrequency")->getValue(), store->getNormalised(1));
    // Both presets spring back.
    EXPECT_EQ(control("ButtonFrq50")->getValue(), 0.0f);
    EXPECT_EQ(control("ButtonFrq60")->getValue(), 0.0f);

    // 50 Hz is also the default, so this click proves something only because the frequency stands
    // at 60 by now.
    clickOn("ButtonFrq50");
    ASSERT_TRUE(pumpUntil([this] { return store->getValue(1) == 50.0f; }));
    EXPECT_TRUE(pumpUntil([this] { return textOf("EditFrequency") == "50.00 Hz"; }));
}

TEST_F(ProductWindow, HarmonicsButtonsFollowTheParameterAndSetIt)
{
    // Gives one digit per button in the order 4, 8, 16, so a single comparison shows both that the
    // right one is lit and that the others are out.
    const auto lit = [this]
    {
        return std::string{control("Button4")->getValue() == 1.0f ? '1' : '0',
                           control("Button8")->getValue() == 1.0f ? '1' : '0',
                           control("Button16")->getValue() == 1.0f ? '1' : '0'};
    };
    // The host moves the selector: one button lights, the others go out.
    effect->setParameter(effect, 2, 1.0f);
    // The host sends normalised values and the selector runs from 0 to 2: 1.0 becomes position 2,
    // the last button, and 0.5 below becomes position 1.
    EXPECT_TRUE(pumpUntil([&] { return lit() == "001"; })) << lit();
    effect->setParameter(effect, 2, 0.5f);
    EXPECT_TRUE(pumpUntil([&] { return lit() == "010"; })) << lit();

    // The user clicks one: the selector follows.
    clickOn("Button16");
    // Button8 was lit before the click, so reaching 2 shows a real change made by the user's side.
    ASSERT_TRUE(pumpUntil([this] { return store->getValue(2) == 2.0f; }))
        << "selector stayed at " << store->getValue(2);
    EXPECT_TRUE(pumpUntil([&] { return lit() == "001"; })) << lit();
    clickOn("Button4");
    ASSERT_TRUE(pumpUntil([this] { return store->getValue(2) == 0.0f; }));
    EXPECT_TRUE(pumpUntil([&] { return lit() == "100"; })) << lit();
}

TEST_F(ProductWindow, ScreenshotOfTheWorkingEditor)
{
    idle();
    const guitest::Image shot = x.capture(parent);
    // The pixel positions below are fixed, so they mean something only at the size the parent
    // window was created with.
    ASSERT_EQ(shot.width, 600);
    ASSERT_EQ(shot.height, 320);
    EXPECT_TRUE(x.writePng(shot, TARVELLO_BINARY_DIR "/tarvello-editor.png"));
    // The frequency field's text is drawn in its orange on its near-black back colour.
    int orange = 0;
    // This area lies within the frequency field and covers 94 x 20 = 1880 pixels.
    for (int py = 229; py < 249; ++py)
    {
        for (int px = 58; px < 152; ++px)
        {
            const guitest::Rgb p = shot.at(px, py);
            // Near-black fails on red and white fails on blue, so neither background nor white
            // text is counted.
            if (p.red > 200 && p.green > 110 && p.green < 200 && p.blue < 110)
                ++orange;
        }
    }
    // A low bar, since blended pixels at the edges of letters may miss the colour range; it shows
    // that text is drawn, not what it says.
    EXPECT_GT(orange, 20);
}
