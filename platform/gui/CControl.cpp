/*
 * Keeps a control's value state and passes its news on. Dirtiness is worked out by comparing value
 * with oldValue, so code may assign value directly; setDirty(false) then settles the two.
 * beginEdit and endEdit bracket a gesture and must be called in pairs.
 */
#include "platform/gui/CControl.h"

#include "platform/gui/CControlListener.h"
#include "platform/gui/CFrame.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI
{

CControl::CControl(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                   CBitmap* backgroundBitmap)
    : CView(rect), listener(controlListener), tag(controlTag)
{
    setBackground(backgroundBitmap);
}

CControl::CControl(const CControl& other) = default;

CControl::~CControl() = default;

CView* CControl::newCopy() const
{
    return new CControl(*this);
}

bool CControl::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CControl") == 0 || CView::isTypeOf(type);
}

void CControl::draw(CDrawContext* context)
{
    CView::draw(context);
}

void CControl::bounceValue()
{
    value = std::clamp(value, getMin(), getMax());
}

bool CControl::checkDefaultValue(const CButtonState& buttons)
{
    // Masking kDoubleClick lets the second press of a quick pair count too; any other extra button
    // or modifier makes the comparison fail.
    if ((buttons & ~kDoubleClick) != (kLButton | kControl))
        return false;
    value = defaultValue;
    if (isDirty() && listener != nullptr)
        listener->valueChanged(this);
    return true;
}

void CControl::beginEdit()
{
    if (listener != nullptr)
        listener->controlBeginEdit(this);
    if (getFrame() != nullptr)
        getFrame()->beginEdit(tag);
}

void CControl::endEdit()
{
    if (listener != nullptr)
        listener->controlEndEdit(this);
    if (getFrame() != nullptr)
        getFrame()->endEdit(tag);
}

bool CControl::isDirty() const
{
    // A new control holds 0 against an old value of 1, so it is dirty before its first draw.
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state)
        oldValue = value;
}

} // namespace VSTGUI
