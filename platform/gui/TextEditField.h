#pragma once
// The inline editor of a text field: a UTF-8 line with a caret and a selection, edited by
// key codes and drawn into the field's rectangle. CTextEdit owns one while it is editing.
// Thread: the user-interface thread.

#include "platform/gui/CColor.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CKeyCode.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace VSTGUI
{

class TextEditField
{
public:
    enum class KeyResult
    {
        Unused,
        Edited,
        Commit,
        Cancel,
    };

    struct Look
    {
        CFont font;
        CColor fontColor;
        CColor backColor;
        CHoriTxtAlign align;
    };

    // Longest text in bytes (the owner's buffer holds one more for the zero).
    explicit TextEditField(size_t maximumLength);

    // Starts editing text with all of it selected.
    void open(const char* text);
    const std::string& getText() const { return text; }
    size_t getCaret() const { return caret; }
    bool hasSelection() const { return anchor != caret; }
    void selectAll();

    KeyResult onKey(const CKeyCode& key);
    // Puts the caret at the character boundary nearest to x (the owner's coordinates), as
    // laid out by the last draw; with extend the selection grows from its anchor.
    void placeCaret(CCoord x, bool extend);

    void draw(CDrawContext* context, const CRect& area, const Look& look);
    // Blinks the caret; true when it changed and the field must be redrawn.
    bool blink();

private:
    void insert(int32_t codePoint);
    void eraseSelection();
    size_t previousBoundary(size_t index) const;
    size_t nextBoundary(size_t index) const;
    void moveCaret(size_t index, bool extend);
    void showCaret();

    size_t maximumLength;
    std::string text;
    size_t caret = 0;
    // The other end of the selection; equal to caret when nothing is selected.
    size_t anchor = 0;
    CCoord scroll = 0;
    // Character boundaries (byte index, x) of the last draw, left to right.
    std::vector<std::pair<size_t, CCoord>> layout;
    bool caretShown = true;
    std::chrono::steady_clock::time_point lastBlink = std::chrono::steady_clock::now();
};

} // namespace VSTGUI
