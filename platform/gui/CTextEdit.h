#pragma once
// A display of a text that the user can edit: a click opens an inline edit field over it
// (caret, whole text selected, typing, Backspace, Delete, arrows, Home, End). Enter or Tab
// commits, Escape cancels, losing the focus commits. A commit passes the typed text through
// the text-edit conversion, if any, and tells the listener when the text changed and the
// field accepts it.
// Thread: the user-interface thread.

#include "platform/gui/CParamDisplay.h"
#include "platform/gui/TextEditField.h"

namespace VSTGUI
{

class CTextEdit : public CParamDisplay
{
public:
    // Writes the text to keep for the typed input into output (kDisplayTextSize bytes).
    using EditConvert = void (*)(const char* input, char* output);
    using EditConvertWithData = void (*)(const char* input, char* output, void* userData);

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag,
              const char* text = nullptr, CBitmap* background = nullptr, int32_t style = 0);
    CTextEdit(const CTextEdit& other);
    ~CTextEdit() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;
    // Shows the edit field while editing, the display otherwise.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onKeyDown(CKeyCode& key) override;
    void onIdle() override;

    // Opens the edit field (the frame calls it when a click gives this field the focus).
    void takeFocus() override;
    // Commits an open edit field.
    void looseFocus() override;

    // At most kDisplayTextSize - 1 bytes are kept (cut at a character boundary).
    virtual void setText(const char* newText);
    void getText(char* destination) const;
    const char* getText() const { return text; }

    virtual void setTextEditConvert(EditConvert convert);
    virtual void setTextEditConvert(EditConvertWithData convert, void* userData);

    bool isEditing() const { return editing; }

protected:
    // Whether a commit takes the typed text (after its conversion). A text refused is dropped
    // as Escape drops it: the field keeps its text and the listener is not told.
    virtual bool acceptsText(const char* /*converted*/) const { return true; }

    char text[kDisplayTextSize];

private:
    void commit();
    void cancel();
    // Gives the frame's focus back when this field holds it.
    void releaseFocus();

    EditConvert editConvert = nullptr;
    EditConvertWithData editConvertWithData = nullptr;
    void* editUserData = nullptr;
    TextEditField field;
    bool editing = false;
    // The click that opened the field keeps the whole text selected.
    bool openingClick = false;
    bool selecting = false;
};

} // namespace VSTGUI
