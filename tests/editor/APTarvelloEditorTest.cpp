// The product editor inside a real instance, its window open in the X server: the tags of
// its UI description, the frequency presets, the global reset and the display units.

#include "editor/APTarvelloEditor.h"
#include "EditorFixture.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CControl.h"
#include "platform/vst2/AudioEffect.h"
#include "shell/CPluginBasis.h"
#include "shell/PluginEntry.h"
#include "tests/platform/gui/XTestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
struct HostCall
{
    int32_t opcode;
    int32_t index;
    float value;
    bool operator==(const HostCall& other) const = default;
};

std::vector<HostCall>& hostCalls()
{
    static std::vector<HostCall> calls;
    return calls;
}

intptr_t recordingHost(vst2::EffectRecord*, int32_t opcode, int32_t index, intptr_t, void*,
                       float opt)
{
    if (opcode == vst2::HostOpcode::version)
        return 2400;
    if (opcode == vst2::HostOpcode::automate || opcode == vst2::HostOpcode::beginEdit ||
        opcode == vst2::HostOpcode::endEdit)
        hostCalls().push_back({opcode, index, opcode == 0 ? opt : 0.0f});
    return 0;
}

class ProductEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        hostCalls().clear();
        effect = createTarvelloEffect(&recordingHost);
        ASSERT_NE(effect, nullptr);
        plugIn = static_cast<CPluginBasis*>(static_cast<AudioEffect*>(effect->object));
        editor = dynamic_cast<APTarvelloEditor*>(plugIn->getEditor());
        ASSERT_NE(editor, nullptr);
        store = plugIn->getParameterStore();
        // The editor learns its controls' tags when the window opens.
        ASSERT_TRUE(x.ok()) << "these tests need an X server: " << x.errorText();
        const uint32_t parent = x.createWindow(0, 0, 600, 320);
        ASSERT_EQ(dispatch(vst2::EffectOpcode::editOpen, guitest::XTestHost::asParent(parent)), 1);
    }
    void TearDown() override
    {
        if (effect == nullptr)
            return;
        dispatch(vst2::EffectOpcode::editClose);
        dispatch(vst2::EffectOpcode::close);
    }

    intptr_t dispatch(int32_t opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }

    int32_t tagOf(const char* name) const { return editor->tagNamed(name); }
    void press(const char* name)
    {
        VSTGUI::CControl button(VSTGUI::CRect(0, 0, 10, 10), editor, tagOf(name));
        button.setValue(1.0f);
        editor->valueChanged(&button);
    }

    guitest::XTestHost x;
    vst2::EffectRecord* effect = nullptr;
    CPluginBasis* plugIn = nullptr;
    APTarvelloEditor* editor = nullptr;
    COpcodesBasis* store = nullptr;
};

constexpr int32_t kAutomate = vst2::HostOpcode::automate;
constexpr int32_t kBegin = vst2::HostOpcode::beginEdit;
constexpr int32_t kEnd = vst2::HostOpcode::endEdit;
} // namespace

TEST_F(ProductEditor, DescriptionNamesEveryControlTheEditorNeeds)
{
    for (const char* name : {"ButtonFrq50", "ButtonFrq60", "Button4", "Button8", "Button16",
                             "EditGain", "EditFrequency", "ButtonGlobalReset", "KnobFrequency"})
        EXPECT_GE(tagOf(name), 0) << name;
    // Lookups ignore case.
    EXPECT_EQ(tagOf("buttonfrq50"), tagOf("ButtonFrq50"));
}

TEST_F(ProductEditor, DisplaysShowTheirUnits)
{
    struct Case
    {
        const char* control;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"EditFrequency", 50.0f, "50.00 Hz"},
        {"EditGain", -3.5f, "-3.50 dB"},
        {"EditGain", 37.0f, "37.00 dB"},
        {"KnobFrequency", 50.0f, "50.0"},
    };
    const auto expectTexts = [&]
    {
        for (const Case& c : cases)
        {
            char text[CEditorBasis::kTextCapacity] = {};
            editor->formatValue(c.value, text, tagOf(c.control));
            EXPECT_STREQ(text, c.text) << c.control;
        }
    };
    expectTexts();
    // A host that sets the user's locale sees the same texts as its own parameter display.
    const editortest::CommaLocale comma;
    if (comma.ok())
        expectTexts();
}

TEST_F(ProductEditor, FrequencyPresetsLandOnWholeHertzAndReportOneGesture)
{
    struct Case
    {
        const char* button;
        float normalised;
        float hertz;
    };
    for (const Case& c :
         {Case{"ButtonFrq60", 0.666666f, 60.0f}, Case{"ButtonFrq50", 0.333333f, 50.0f}})
    {
        hostCalls().clear();
        press(c.button);
        // The gesture is reported on the frequency parameter, not on a control's number.
        const std::vector<HostCall> expected = {
            {kBegin, 1, 0.0f}, {kAutomate, 1, c.normalised}, {kEnd, 1, 0.0f}};
        EXPECT_EQ(hostCalls(), expected) << c.button;
        EXPECT_EQ(store->getValue(1), c.hertz) << c.button;
    }
}

TEST_F(ProductEditor, GlobalResetReturnsEveryHostParameterToItsDefault)
{
    effect->setParameter(effect, 0, 1.0f);
    effect->setParameter(effect, 1, 0.9f);
    effect->setParameter(effect, 2, 1.0f);
    hostCalls().clear();

    press("ButtonGlobalReset");

    // One automation per parameter with its normalised default; the three-position harmonics
    // selector reports its old value first, as every few-step parameter does.
    const std::vector<HostCall> expected = {{kAutomate, 0, store->normalisedDefault(0)},
                                            {kAutomate, 1, store->normalisedDefault(1)},
                                            {kAutomate, 2, 1.0f},
                                            {kAutomate, 2, store->normalisedDefault(2)}};
    EXPECT_EQ(hostCalls(), expected);
    EXPECT_EQ(store->getValue(0), 37.0f);
    EXPECT_EQ(store->getValue(1), 50.0f);
    EXPECT_EQ(store->getValue(2), 0.0f);
}

namespace
{
// The product editor with a stand-in control factory, so that its buttons exist; the plug-in
// object owns it (the product editor makes itself the plug-in's editor).
class ProductEditorControls : public editortest::EditorFixture
{
protected:
    using Editor = editortest::WithPlainControls<APTarvelloEditor>;

    Editor* makeEditor(const DescriptionResources& resources)
    {
        auto* editor = new Editor(&plugIn, &store(), &resources);
        editor->loadDescriptions();
        return editor;
    }

    const DescriptionResources productResources{2001, 2001, 2001, "ui.bin"};
};

float valueOf(const CEditorBasis& editor, const char* name)
{
    const VSTGUI::CControl* control = editor.controlNamed(name);
    EXPECT_NE(control, nullptr) << name;
    return control != nullptr ? control->getValue() : -1.0f;
}
} // namespace

TEST_F(ProductEditorControls, OpeningLightsTheHarmonicsButtonOfTheSelector)
{
    guitest::XTestHost x;
    if (!x.ok())
        GTEST_SKIP() << "no X server: " << x.errorText();
    const uint32_t parent = x.createWindow(0, 0, 600, 320);
    Editor* editor = makeEditor(productResources);
    const struct
    {
        float selector;
        float lit[3]; // Button4, Button8, Button16
    } cases[] = {
        {0.0f, {1, 0, 0}},  {0.4f, {1, 0, 0}}, {1.0f, {0, 1, 0}},
        {1.49f, {0, 1, 0}}, {1.5f, {0, 0, 1}}, {2.0f, {0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.selector);
        store().setValue(2, c.selector);
        ASSERT_TRUE(editor->open(guitest::XTestHost::asParent(parent)));
        EXPECT_EQ(valueOf(*editor, "Button4"), c.lit[0]);
        EXPECT_EQ(valueOf(*editor, "Button8"), c.lit[1]);
        EXPECT_EQ(valueOf(*editor, "Button16"), c.lit[2]);
        EXPECT_EQ(valueOf(*editor, "ButtonFrq50"), 0.0f);
        EXPECT_EQ(valueOf(*editor, "ButtonFrq60"), 0.0f);
        editor->close();
    }
}

TEST_F(ProductEditorControls, PresetWhileClosedSetsTheFrequencyOnly)
{
    guitest::XTestHost x;
    if (!x.ok())
        GTEST_SKIP() << "no X server: " << x.errorText();
    Editor* editor = makeEditor(productResources);
    ASSERT_TRUE(editor->open(guitest::XTestHost::asParent(x.createWindow(0, 0, 600, 320))));
    editor->close();

    // The buttons recorded at the opening are gone with the window; only the value is sent.
    VSTGUI::CControl button(VSTGUI::CRect(0, 0, 10, 10), editor, editor->tagNamed("ButtonFrq60"));
    button.setValue(1.0f);
    editor->valueChanged(&button);
    EXPECT_THAT(plugIn.automated, testing::ElementsAre(editortest::Sent{1, 0.666666f}));
}

TEST_F(ProductEditorControls, NamesTheDescriptionLacksMatchNoControl)
{
    // The test description has none of the product's buttons and displays.
    Editor* editor = makeEditor(testResources);
    ASSERT_EQ(editor->tagNamed("ButtonGlobalReset"), -1);

    // The about box carries the tag -1: it must not reset or preset anything.
    VSTGUI::CControl aboutBox(VSTGUI::CRect(0, 0, 10, 10), editor, -1);
    aboutBox.setValue(1.0f);
    editor->valueChanged(&aboutBox);
    EXPECT_TRUE(plugIn.automated.empty());
    EXPECT_TRUE(plugIn.plain.empty());

    char text[CEditorBasis::kTextCapacity] = {};
    editor->formatValue(-3.5f, text, -1);
    EXPECT_STREQ(text, "-3.5");
}
