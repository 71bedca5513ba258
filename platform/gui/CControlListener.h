#pragma once
// What a control tells its listener (usually the editor). Thread: the user-interface thread.

namespace VSTGUI
{

class CControl;

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    // The user changed the control's value.
    virtual void valueChanged(CControl* control) = 0;
    // A gesture on the control starts or ends (mouse down/up, a wheel step, a key step).
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
};

} // namespace VSTGUI
