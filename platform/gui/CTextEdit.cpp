/*
 * Shows a stored text and, while focused, lets a TextEditField edit it. takeFocus opens the field
 * with the stored text; the text changes only in commit, which runs the converter and acceptsText,
 * while cancel drops what was typed. The editing flag decides who paints and whether keys are
 * taken. Losing the focus commits.
 */
#include "platform/gui/CTextEdit.h"

#include "platform/gui/CControlListener.h"
#include "platform/gui/CControlStyles.h"
#include "platform/gui/CFrame.h"

#include <cstring>

namespace VSTGUI
{
namespace
{

// Copies at most capacity - 1 bytes of source, never splitting a UTF-8 sequence.
void copyText(char* destination, const char* source, size_t capacity)
{
    // A null source counts as an empty text.
    size_t length = source != nullptr ? std::strlen(source) : 0;
    if (length >= capacity)
    {
        length = capacity - 1;
        // Steps back while the first byte left out is a UTF-8 continuation byte. If a two-byte
        // character occupies bytes 254 and 255 and the capacity is 256, the length goes from 255
        // to 254 and the character is dropped whole.
        while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xc0) == 0x80)
            --length;
    }
    if (length > 0)
        std::memcpy(destination, source, length);
    destination[length] = '\0';
}

} // namespace

CTextEdit::CTextEdit(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                     const char* initialText, CBitmap* backgroundBitmap, int32_t displayStyle)
    : CParamDisplay(rect, backgroundBitmap, displayStyle), field(kDisplayTextSize - 1)
{
    setListener(controlListener);
    setTag(controlTag);
    copyText(text, initialText, sizeof text);
    setWantsFocus(true);
}

// Text and converters are copied, but the field is built anew, so typing not yet committed stays
// with the original.
CTextEdit::CTextEdit(const CTextEdit& other)
    : CParamDisplay(other), editConvert(other.editConvert),
      editConvertWithData(other.editConvertWithData), editUserData(other.editUserData),
      field(kDisplayTextSize - 1)
{
    std::memcpy(text, other.text, sizeof text);
}

CTextEdit::~CTextEdit() = default;

CView* CTextEdit::newCopy() const
{
    return new CTextEdit(*this);
}

bool CTextEdit::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CTextEdit") == 0 || CParamDisplay::isTypeOf(type);
}

void CTextEdit::setText(const char* newText)
{
    // Changes the stored text without handing it to the field, so an edit in progress goes on with
    // what was typed.
    copyText(text, newText, sizeof text);
    setDirty();
}

void CTextEdit::getText(char* destination) const
{
    // The destination needs room for the text and its terminating zero, at most kDisplayTextSize
    // bytes.
    std::memcpy(destination, text, std::strlen(text) + 1);
}

void CTextEdit::setTextEditConvert(EditConvert convert)
{
    editConvert = convert;
}

void CTextEdit::setTextEditConvert(EditConvertWithData convert, void* data)
{
    editConvertWithData = convert;
    editUserData = data;
}

void CTextEdit::draw(CDrawContext* context)
{
    if ((style & kNoDrawStyle) != 0)
    {
        setDirty(false);
        return;
    }
    drawText(context, text);
}

void CTextEdit::drawRect(CDrawContext* context, const CRect& updateRect)
{
    if (!editing)
    {
        CParamDisplay::drawRect(context, updateRect);
        return;
    }
    // Paints the whole field whatever the update rectangle is.
    field.draw(context, size, {font, fontColor, backColor, horiTxtAlign});
    setDirty(false);
}

void CTextEdit::takeFocus()
{
    // Opening the field a second time would start again from the stored text and lose the typing.
    if (editing)
        return;
    editing = true;
    openingClick = true;
    field.open(text);
    setDirty();
}

void CTextEdit::looseFocus()
{
    commit();
}

void CTextEdit::commit()
{
    if (!editing)
        return;
    // Cleared before releaseFocus, so that a looseFocus arriving during that call returns at the
    // check above instead of committing twice.
    editing = false;
    selecting = false;
    char converted[kDisplayTextSize];
    const char* typed = field.getText().c_str();
    if (editConvertWithData != nullptr)
        editConvertWithData(typed, converted, editUserData);
    else if (editConvert != nullptr)
        editConvert(typed, converted);
    else
        copyText(converted, typed, sizeof converted);
    converted[kDisplayTextSize - 1] = '\0';
    // acceptsText is asked only about a text that differs. A refused text leaves the stored one as
    // it was.
    const bool changed = std::strcmp(converted, text) != 0 && acceptsText(converted);
    if (changed)
        copyText(text, converted, sizeof text);
    setDirty();
    releaseFocus();
    // Comes last, so that the listener finds the new text stored and the edit closed.
    if (changed && listener != nullptr)
    {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
}

void CTextEdit::cancel()
{
    if (!editing)
        return;
    editing = false;
    selecting = false;
    setDirty();
    releaseFocus();
}

void CTextEdit::releaseFocus()
{
    // When another view already has the focus, it must keep it, so only this view's own focus is
    // cleared.
    if (getFrame() != nullptr && getFrame()->getFocusView() == this)
        getFrame()->setFocusView(nullptr);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    if (!editing)
    {
        // Opened without the frame's focus (no frame): edit all the same.
        takeFocus();
    }
    // The click that opens the field is used up here and does not place the caret; the next one
    // does.
    if (openingClick)
    {
        openingClick = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    field.placeCaret(where.x, (buttons & kShift) != 0);
    selecting = true;
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (editing && selecting && (buttons & kLButton) != 0)
    {
        // Passes the same flag as a Shift-click, for as long as the button is held.
        field.placeCaret(where.x, true);
        setDirty();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    selecting = false;
    return kMouseEventHandled;
}

bool CTextEdit::onKeyDown(CKeyCode& key)
{
    if (!editing)
        return false;
    // Once a key has come, the next click places the caret, even if the focus was gained without a
    // click.
    openingClick = false;
    switch (field.onKey(key))
    {
    case TextEditField::KeyResult::Commit:
        commit();
        return true;
    case TextEditField::KeyResult::Cancel:
        cancel();
        return true;
    case TextEditField::KeyResult::Edited:
        setDirty();
        return true;
    case TextEditField::KeyResult::Unused:
        // Keys the field has no use for are reported as not handled.
        break;
    }
    return false;
}

void CTextEdit::onIdle()
{
    // Repaints only when blink reports true, not at each idle call.
    if (editing && field.blink())
        setDirty();
}

} // namespace VSTGUI
