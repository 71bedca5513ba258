#pragma once
// The knob types the knob tests run over: the kit's knob and the logarithmic knobs share the
// kit knob's handling of drags, Control-click, wheel and arrow keys, all of it acting on the
// position along the travel; for the kit knob the position is the value, for a logarithmic
// knob the listener reads the value of the law.

#include "controls/CLogKnob.h"
#include "platform/gui/CKnob.h"

#include <ostream>

namespace controlstest
{

struct KnobKind
{
    const char* name;
    // Law factor of a logarithmic knob; 0 for the kit's own knob.
    float factor;
    // Position after an absolute circular drag's first move to a point far (more than half
    // the travel) from the knob's position: the kit knob measures the move from its position
    // and so pins itself to the end it came from, a logarithmic knob jumps to the pointer.
    float afterFarFirstMove;
};

inline void PrintTo(const KnobKind& kind, std::ostream* out)
{
    *out << kind.name;
}

inline constexpr KnobKind knobKinds[] = {
    {"CKnob", 0.0f, 1.0f},
    {"CLogKnob2", 2.0f, 1.0f / 6.0f},
    {"CLogKnob10", 10.0f, 1.0f / 6.0f},
};

// A knob of the kind at (10, 20, 70, 80) with tag 3: centre (40, 50), no background, its
// handle a green line 4 pixels wide without shadow. The caller owns it.
inline VSTGUI::CKnob* makeKnob(const KnobKind& kind, VSTGUI::CControlListener* listener)
{
    const VSTGUI::CRect rect(10, 20, 70, 80);
    VSTGUI::CKnob* knob =
        kind.factor == 0.0f
            ? new VSTGUI::CKnob(rect, listener, 3, nullptr, nullptr)
            : new CLogKnob(rect, listener, 3, nullptr, nullptr, VSTGUI::CPoint(), kind.factor);
    knob->setColorHandle(VSTGUI::kGreenCColor);
    knob->setColorShadowHandle(VSTGUI::kTransparentCColor);
    knob->setHandleLineWidth(4);
    return knob;
}

// The value a listener reads at a position of the travel.
inline float valueAt(const VSTGUI::CKnob& knob, float position)
{
    const auto* logKnob = dynamic_cast<const CLogKnob*>(&knob);
    return logKnob != nullptr ? logKnob->toValue(position) : position;
}

inline float positionOf(const VSTGUI::CKnob& knob)
{
    const auto* logKnob = dynamic_cast<const CLogKnob*>(&knob);
    return logKnob != nullptr ? logKnob->toPosition(knob.getValue()) : knob.getValue();
}

} // namespace controlstest
