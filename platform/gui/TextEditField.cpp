/*
 * Edits one line of UTF-8 text held as bytes, with caret and anchor as byte indexes whose span is
 * the selection. Keys reach onKey, which changes the text or moves the caret and tells the owner
 * whether to commit, cancel or redraw. Each draw works out the horizontal scroll and rebuilds the
 * table of character positions that placeCaret searches, so a click is matched against what was
 * last drawn. The caret's blink phase restarts whenever showCaret runs, which keeps the caret
 * visible right after a key or click.
 */
#include "platform/gui/TextEditField.h"

#include <algorithm>
#include <cstdlib>

namespace VSTGUI
{
namespace
{

constexpr CCoord textMargin = 2;
constexpr auto blinkInterval = std::chrono::milliseconds(500);
constexpr CColor selectionColor = MakeCColor(64, 140, 255, 120);
constexpr CColor editFrameColor = MakeCColor(64, 140, 255);

// Continuation bytes have the top bits 10, so caret steps that skip them never stop inside a
// well-formed character.
bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// Picks the shortest form for the code point: 0xe9 is below 0x800, so it gives 0xc0 | 3 and 0x80 |
// 0x29, the bytes c3 a9. There is no range check here; onKey lets through only 0x20 to 0x10ffff.
std::string encodeUtf8(int32_t codePoint)
{
    std::string bytes;
    const auto point = static_cast<uint32_t>(codePoint);
    if (point < 0x80)
    {
        bytes += static_cast<char>(point);
    }
    else if (point < 0x800)
    {
        bytes += static_cast<char>(0xc0 | (point >> 6));
        bytes += static_cast<char>(0x80 | (point & 0x3f));
    }
    else if (point < 0x10000)
    {
        bytes += static_cast<char>(0xe0 | (point >> 12));
        bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (point & 0x3f));
    }
    else
    {
        bytes += static_cast<char>(0xf0 | (point >> 18));
        bytes += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
        bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (point & 0x3f));
    }
    return bytes;
}

} // namespace

TextEditField::TextEditField(size_t maximum) : maximumLength(maximum) {}

// Null opens as an empty text. The layout is dropped because it describes the previous text, so
// clicks are ignored until the next draw.
void TextEditField::open(const char* initial)
{
    text = initial != nullptr ? initial : "";
    if (text.size() > maximumLength)
        text.resize(maximumLength);
    scroll = 0;
    layout.clear();
    selectAll();
}

void TextEditField::selectAll()
{
    anchor = 0;
    caret = text.size();
    showCaret();
}

void TextEditField::showCaret()
{
    caretShown = true;
    lastBlink = std::chrono::steady_clock::now();
}

// Steps back at least one byte, then on to the lead byte of that character; 0 stays 0.
size_t TextEditField::previousBoundary(size_t index) const
{
    if (index == 0)
        return 0;
    --index;
    while (index > 0 && isContinuationByte(text[index]))
        --index;
    return index;
}

size_t TextEditField::nextBoundary(size_t index) const
{
    if (index >= text.size())
        return text.size();
    ++index;
    while (index < text.size() && isContinuationByte(text[index]))
        ++index;
    return index;
}

// Without extend the anchor follows the caret, which clears the selection; with extend it stays
// put, so the span between them grows or shrinks.
void TextEditField::moveCaret(size_t index, bool extend)
{
    caret = index;
    if (!extend)
        anchor = index;
    showCaret();
}

// The caret may lie on either side of the anchor, so the range is ordered first. With nothing
// selected the erase has zero length.
void TextEditField::eraseSelection()
{
    const size_t from = std::min(anchor, caret);
    const size_t to = std::max(anchor, caret);
    text.erase(from, to - from);
    caret = anchor = from;
}

void TextEditField::insert(int32_t codePoint)
{
    const std::string bytes = encodeUtf8(codePoint);
    // The selected bytes will be replaced, so they don't count against the limit: with a maximum
    // of 8, a full text with 3 bytes selected still takes a 2-byte character, as 8 - 3 + 2 is 7. A
    // character that doesn't fit is refused whole, and the selection stays.
    const size_t selected = std::max(anchor, caret) - std::min(anchor, caret);
    if (text.size() - selected + bytes.size() > maximumLength)
        return;
    eraseSelection();
    text.insert(caret, bytes);
    caret = anchor = caret + bytes.size();
}

TextEditField::KeyResult TextEditField::onKey(const CKeyCode& key)
{
    const bool shift = (key.modifier & kKeyShift) != 0;
    const bool control = (key.modifier & kKeyControl) != 0;
    const size_t selectionStart = std::min(anchor, caret);
    const size_t selectionEnd = std::max(anchor, caret);
    switch (key.virt)
    {
    case VirtualKey::returnKey:
    case VirtualKey::enter:
    case VirtualKey::tab:
        return KeyResult::Commit;
    case VirtualKey::escape:
        return KeyResult::Cancel;
    case VirtualKey::back:
        // With no selection, the anchor moves one character back to make one, so a single erase
        // path serves both cases. At the start of the text nothing is erased, yet the result is
        // still Edited.
        if (!hasSelection())
            anchor = previousBoundary(caret);
        eraseSelection();
        showCaret();
        return KeyResult::Edited;
    case VirtualKey::deleteKey:
        if (!hasSelection())
            anchor = nextBoundary(caret);
        eraseSelection();
        showCaret();
        return KeyResult::Edited;
    case VirtualKey::left:
        // A plain arrow key collapses a selection to its edge on that side instead of moving a
        // character; with shift the caret moves on and the anchor holds.
        moveCaret(hasSelection() && !shift ? selectionStart : previousBoundary(caret), shift);
        return KeyResult::Edited;
    case VirtualKey::right:
        moveCaret(hasSelection() && !shift ? selectionEnd : nextBoundary(caret), shift);
        return KeyResult::Edited;
    case VirtualKey::home:
        moveCaret(0, shift);
        return KeyResult::Edited;
    case VirtualKey::end:
        moveCaret(text.size(), shift);
        return KeyResult::Edited;
    default:
        break;
    }
    // Tested before the character branch, so a letter typed with control held is never inserted.
    if (control)
    {
        if (key.character == 'a' || key.character == 'A')
        {
            selectAll();
            return KeyResult::Edited;
        }
        return KeyResult::Unused;
    }
    // Keeps out control characters, delete and values beyond the last Unicode code point. Edited
    // is returned even if insert refuses the character for lack of room.
    if (key.character >= 0x20 && key.character != 0x7f && key.character <= 0x10ffff)
    {
        insert(key.character);
        showCaret();
        return KeyResult::Edited;
    }
    return KeyResult::Unused;
}

void TextEditField::placeCaret(CCoord x, bool extend)
{
    if (layout.empty())
        return;
    // When x is equally far from two boundaries, min_element keeps the first, so the caret goes to
    // the left one.
    auto nearest = std::min_element(layout.begin(), layout.end(),
                                    [x](const auto& a, const auto& b)
                                    { return std::abs(a.second - x) < std::abs(b.second - x); });
    moveCaret(nearest->first, extend);
}

// Meant to be polled: the caret flips at most once per call, and only when blinkInterval has
// passed since the last flip or showCaret.
bool TextEditField::blink()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastBlink < blinkInterval)
        return false;
    caretShown = !caretShown;
    lastBlink = now;
    return true;
}

void TextEditField::draw(CDrawContext* context, const CRect& area, const Look& look)
{
    context->setFillColor(look.backColor);
    context->fillRect(area);
    context->setLineWidth(1);
    context->setFrameColor(editFrameColor);
    context->drawRect(area);

    context->setFont(look.font);
    CRect inner = area;
    inner.inset(textMargin, 0);
    const CCoord textWidth = context->getStringWidth(text.c_str());
    // Measures the whole prefix rather than adding up single characters, so positions match the
    // text as it is drawn in one piece.
    auto widthTo = [&](size_t index)
    { return context->getStringWidth(text.substr(0, index).c_str()); };
    CCoord origin = inner.left;
    // Alignment applies only while the text fits; a longer text is placed by the scroll offset
    // alone.
    if (textWidth <= inner.width())
    {
        scroll = 0;
        if (look.align == kCenterText)
            origin = inner.left + (inner.width() - textWidth) / 2;
        else if (look.align == kRightText)
            origin = inner.right - textWidth;
    }
    else
    {
        // Scroll just enough to keep the caret in view.
        const CCoord caretX = widthTo(caret);
        const CCoord visible = std::max<CCoord>(inner.width(), 1);
        // With 100 visible pixels and the caret at 130, a scroll of 0 becomes 31, which puts the
        // caret on pixel 99, the last one in view. The clamp below allows one pixel past the text
        // width for the same reason, and pulls the scroll back when the text gets shorter.
        if (caretX - scroll >= visible)
            scroll = caretX - visible + 1;
        if (caretX < scroll)
            scroll = caretX;
        scroll = std::clamp<CCoord>(scroll, 0, std::max<CCoord>(textWidth - visible + 1, 0));
        origin = inner.left - scroll;
    }

    layout.clear();
    // The end of the text is recorded too, before the loop breaks, so even an empty text leaves
    // one entry and can take a click.
    for (size_t index = 0;; index = nextBoundary(index))
    {
        layout.emplace_back(index, origin + widthTo(index));
        if (index >= text.size())
            break;
    }
    auto xOf = [&](size_t index)
    {
        for (const auto& [boundary, x] : layout)
        {
            if (boundary == index)
                return x;
        }
        return origin + textWidth;
    };

    // The text is clipped to the inner area within the caller's clip, which is put back at the end
    // so later drawing isn't cut off.
    const CRect savedClip = context->getClipRect();
    CRect textClip = inner;
    textClip.bound(savedClip);
    context->setClipRect(textClip);
    if (hasSelection())
    {
        context->setFillColor(selectionColor);
        context->fillRect(CRect(xOf(std::min(anchor, caret)), area.top + 2,
                                xOf(std::max(anchor, caret)), area.bottom - 2));
    }
    context->setFontColor(look.fontColor);
    context->drawString(text.c_str(), CRect(origin, area.top, origin + textWidth + 1, area.bottom),
                        kLeftText);
    if (caretShown)
    {
        const CCoord x = xOf(caret);
        context->setFrameColor(look.fontColor);
        context->drawLine(CPoint(x, area.top + 3), CPoint(x, area.bottom - 4));
    }
    context->setClipRect(savedClip);
}

} // namespace VSTGUI
