/*
 * Adds to the generic editor the behaviour of a few controls that are recognised by name. Each
 * build first records the tags of those controls, lets the base class create the window's
 * controls, then fetches pointers to the buttons and sets their first state. A later click arrives
 * in valueChanged, where the recorded tags pick out the reset and the two presets, and other
 * controls go on to the base class. Presets and reset change parameters through the plug-in as
 * automated changes. The pointers hold only while the window is open, whereas the tags are plain
 * numbers and survive a close.
 */
#include "editor/APTarvelloEditor.h"

#include "dsp/HarmonicCount.h"
#include "editor/MainsPresets.h"
#include "editor/ValueText.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/vst2/AudioEffect.h"

namespace
{
constexpr int32_t kLinearKnobMode = 2;
// Indices 0 to 2 reach the host as automated changes and are the ones the global reset covers.
constexpr int32_t kHostParameters = 3;
constexpr int32_t kFrequencyParameter = 1;
constexpr int32_t kHarmonicsParameter = 2;

// A recorded tag of -1 stands for a name the description lacks; the about box's tag is -1
// too, and must not set off a reset or a preset.
bool isTagOf(int32_t tag, int32_t recordedTag)
{
    return recordedTag >= 0 && tag == recordedTag;
}

// controlNamed yields null for a name the description lacks and for a control that was not built;
// such a button is skipped.
void setIfPresent(VSTGUI::CControl* control, float value)
{
    if (control != nullptr)
        control->setValue(value);
}
} // namespace

APTarvelloEditor::APTarvelloEditor(IPlugInInstance* owner, COpcodesBasis* store,
                                   const DescriptionResources* resources)
    : CEditorBasis(owner, store, resources)
{
    setKnobMode(kLinearKnobMode);
    m_nVstParameters = kHostParameters;
    // effect is null when the owner is not an AudioEffect, because the base constructor obtains it
    // by dynamic_cast.
    if (effect != nullptr)
        effect->setEditor(this);
}

APTarvelloEditor::~APTarvelloEditor() = default;

bool APTarvelloEditor::buildControls()
{
    const auto tagOf = [this](const char* name)
    {
        const ControlDescription* d = descriptionNamed(name);
        return d != nullptr ? d->tag : -1;
    };
    // Read again at every build, since a reload can replace the descriptions and their tags.
    tagFrq50 = tagOf("ButtonFrq50");
    tagFrq60 = tagOf("ButtonFrq60");
    tag4 = tagOf("Button4");
    tag8 = tagOf("Button8");
    tag16 = tagOf("Button16");
    tagEditGain = tagOf("EditGain");
    tagEditFrequency = tagOf("EditFrequency");
    tagGlobalReset = tagOf("ButtonGlobalReset");

    // Has to run before the lookups below: it empties the control slots and fills them anew, so a
    // pointer fetched earlier would be null or stale.
    const bool built = CEditorBasis::buildControls();

    buttonFrq50 = controlNamed("ButtonFrq50");
    buttonFrq60 = controlNamed("ButtonFrq60");
    setIfPresent(buttonFrq50, 0.0f);
    setIfPresent(buttonFrq60, 0.0f);

    button4 = controlNamed("Button4");
    button8 = controlNamed("Button8");
    button16 = controlNamed("Button16");
    const float h =
        parameterStore != nullptr ? parameterStore->getValue(kHarmonicsParameter) : 0.0f;
    const int32_t lit = harmonicCountOf(h);
    // Set after the base build, which has already pushed parameter values into the controls, so
    // these values stand. A count of 8 gives 0, 1, 0 for the three buttons.
    setIfPresent(button4, lit == 4 ? 1.0f : 0.0f);
    setIfPresent(button8, lit == 8 ? 1.0f : 0.0f);
    setIfPresent(button16, lit == 16 ? 1.0f : 0.0f);
    return built;
}

void APTarvelloEditor::formatValue(float value, char* text, int32_t tag)
{
    // The base text with one decimal stands for other tags; gain and frequency overwrite it with
    // two decimals and a unit, so 50 becomes "50.00 Hz".
    CEditorBasis::formatValue(value, text, tag);
    if (isTagOf(tag, tagEditGain))
        writeFixedValue(value, 2, " dB", text, kTextCapacity);
    else if (isTagOf(tag, tagEditFrequency))
        writeFixedValue(value, 2, " Hz", text, kTextCapacity);
}

void APTarvelloEditor::valueChanged(VSTGUI::CControl* control)
{
    // This test also covers applyFrequencyPreset, which uses plugIn without a test of its own.
    if (control == nullptr || plugIn == nullptr)
        return;
    const int32_t tag = control->getTag();
    if (isTagOf(tag, tagGlobalReset))
    {
        if (parameterStore == nullptr)
            return;
        for (int32_t i = 0; i < m_nVstParameters; ++i)
            plugIn->setParameterAutomated(i, parameterStore->normalisedDefault(i));
    }
    else if (isTagOf(tag, tagFrq50))
        applyFrequencyPreset(kPreset50Hz);
    else if (isTagOf(tag, tagFrq60))
        applyFrequencyPreset(kPreset60Hz);
    else
        CEditorBasis::valueChanged(control);
}

void APTarvelloEditor::applyFrequencyPreset(float normalisedFrequency)
{
    // Gestures are named by control tag, not by parameter index. Without such a knob the tag is
    // -1, for which parameterOfControl finds no parameter.
    const int32_t knobTag = tagNamed("KnobFrequency");
    if (frame != nullptr)
        frame->beginEdit(knobTag);
    // The call leaves the editor, and the window may be closed by the time it returns, so frame is
    // tested afresh and controlsBuilt guards the button pointers.
    plugIn->setParameterAutomated(kFrequencyParameter, normalisedFrequency);
    if (frame != nullptr)
        frame->endEdit(knobTag);
    // The recorded buttons went with the window at its close.
    if (!controlsBuilt)
        return;
    for (VSTGUI::CControl* button : {buttonFrq50, buttonFrq60})
    {
        if (button != nullptr)
        {
            button->setValue(0.0f);
            button->setDirty();
        }
    }
}
