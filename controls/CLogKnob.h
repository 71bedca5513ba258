#pragma once
// A knob whose value follows an exponential law of its travel: equal turns change the value
// little near the bottom of the range and much near the top. The kit knob's value fields hold
// the position along the travel, so drawing, dragging, the wheel and the arrow keys stay
// linear in the travel; only the value accessors translate between position and value.
// Thread: the user-interface thread.

#include "platform/gui/CKnob.h"

class CLogKnob : public VSTGUI::CKnob
{
public:
    // factor: base of the law; 1 or less is replaced by 2.
    CLogKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
             VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle, const VSTGUI::CPoint& offset,
             float factor);
    CLogKnob(const CLogKnob& other) = default;
    ~CLogKnob() override;
    CLogKnob& operator=(const CLogKnob&) = delete;

    VSTGUI::CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;

    void setValue(float newValue) override;
    float getValue() const override;
    void setMin(float minimum) override;
    void setMax(float maximum) override;
    void setOldValue(float previous) override;
    float getOldValue() const override;
    void setDefaultValue(float defaultVal) override;
    float getDefaultValue() const override;

    // Changes the law's base (1 or less becomes 2); value and default value keep their values.
    virtual void setFactor(float newFactor);
    // Position along the travel of a value in [min, max], and back.
    virtual float toPosition(float knobValue) const;
    virtual float toValue(float position) const;

    float getFactor() const { return factor; }

protected:
    // The first move of a circular drag jumps to the pointer: it is measured from where the
    // drag began, not from the current position.
    float circularDragReference(bool firstMove) const override;

private:
    // The law's constants for the current factor and range.
    void computeLaw();
    float clampToRange(float knobValue) const;

    float factor;
    float inverseLog = 0.0f;
    float k = 0.0f;
    float inverseK = 0.0f;
    float factorPowMin = 0.0f;
};
