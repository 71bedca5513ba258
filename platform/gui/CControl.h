#pragma once
// A view with a value in [min, max], a tag and a listener. The control is dirty while its
// value differs from the value last drawn (the old value) or its view mark is set.
// Thread: the user-interface thread only (value and old value are plain fields); the editor
// hands a parameter change from another thread over and sets the control at its next idle.

#include "platform/gui/CView.h"

namespace VSTGUI
{

class CControlListener;

class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;

    virtual void setValue(float newValue) { value = newValue; }
    virtual float getValue() const { return value; }
    virtual void setMin(float minimum) { vmin = minimum; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float maximum) { vmax = maximum; }
    virtual float getMax() const { return vmax; }
    float getRange() const { return getMax() - getMin(); }
    virtual void setOldValue(float previous) { oldValue = previous; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float defaultVal) { defaultValue = defaultVal; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    virtual void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }
    // Wheel and arrow-key step (default 0.1).
    void setWheelInc(float increment) { wheelInc = increment; }
    float getWheelInc() const { return wheelInc; }

    // Clamps the value to [min, max].
    virtual void bounceValue();
    // A left click with Control returns the value to the default and tells the listener if
    // that changed it; true when the buttons were such a click.
    virtual bool checkDefaultValue(const CButtonState& buttons);

    // A gesture starts or ends: the listener, then the editor (and so the host) are told.
    virtual void beginEdit();
    virtual void endEdit();

    bool isDirty() const override;
    void setDirty(bool state = true) override;

protected:
    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float oldValue = 1.0f;
    float defaultValue = 0.5f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;
};

} // namespace VSTGUI
