#pragma once
// The product's editor: the reusable editor with what the UI description cannot say: the
// one-click 50 Hz and 60 Hz presets, the global reset, the harmonics buttons' first state and
// the units of the gain and frequency displays.
// Thread: the host's user-interface thread (the parameter-changed hook as in CEditorBasis).

#include "editor/CEditorBasis.h"

class APTarvelloEditor : public CEditorBasis
{
public:
    APTarvelloEditor(IPlugInInstance* plugIn, COpcodesBasis* store,
                     const DescriptionResources* resources);
    ~APTarvelloEditor() override;

    bool buildControls() override;
    void formatValue(float value, char* text, int32_t tag) override;
    void valueChanged(VSTGUI::CControl* control) override;

private:
    // Sets the frequency parameter to a preset position, bracketed as one gesture of the
    // frequency knob, and lets both preset buttons spring back.
    void applyFrequencyPreset(float normalisedFrequency);

    int32_t tagFrq50 = -1;
    int32_t tagFrq60 = -1;
    int32_t tag4 = -1;
    int32_t tag8 = -1;
    int32_t tag16 = -1;
    int32_t tagEditGain = -1;
    int32_t tagEditFrequency = -1;
    int32_t tagGlobalReset = -1;
    // Valid from buildControls to the next close.
    VSTGUI::CControl* buttonFrq50 = nullptr;
    VSTGUI::CControl* buttonFrq60 = nullptr;
    VSTGUI::CControl* button4 = nullptr;
    VSTGUI::CControl* button8 = nullptr;
    VSTGUI::CControl* button16 = nullptr;
};
