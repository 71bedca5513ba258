#include "controls/CNumberEdit.h"

#include "platform/gui/CControlStyles.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>

using namespace VSTGUI;

namespace
{

// The text set for a value is short: a number and a unit.
constexpr size_t shownTextCapacity = 16;

// Numbers are read and written with a full stop whatever locale the host runs under.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The number at the start of text, a comma read as the decimal point; none when the text does
// not start with one. "nan" is no number a parameter can take.
std::optional<float> leadingNumber(const char* text)
{
    char copy[kDisplayTextSize];
    size_t length = 0;
    for (; length + 1 < sizeof copy && text[length] != '\0'; ++length)
        copy[length] = text[length] == ',' ? '.' : text[length];
    copy[length] = '\0';
    char* end = nullptr;
    const float number = strtof_l(copy, &end, cLocale());
    if (end == copy || std::isnan(number))
        return std::nullopt;
    return number;
}

// Cuts text to at most capacity - 1 bytes without splitting a UTF-8 sequence.
void cutText(char* text, size_t capacity)
{
    size_t length = std::strlen(text);
    if (length < capacity)
        return;
    length = capacity - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
        --length;
    text[length] = '\0';
}

} // namespace

CNumberEdit::CNumberEdit(const CRect& rect, CControlListener* controlListener, int32_t controlTag,
                         const char* initialText, CBitmap* backgroundBitmap, int32_t displayStyle)
    : CTextEdit(rect, controlListener, controlTag, initialText, backgroundBitmap, displayStyle)
{
}

CNumberEdit::~CNumberEdit() = default;

CView* CNumberEdit::newCopy() const
{
    return new CNumberEdit(*this);
}

bool CNumberEdit::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CNumberEdit") == 0 || CTextEdit::isTypeOf(type);
}

void CNumberEdit::setStringConvert(StringConvert convert)
{
    formatter = convert;
    setDirty();
}

void CNumberEdit::setStringConvert(StringConvertWithData convert, void* data)
{
    setFormatterWithData(convert, data);
}

void CNumberEdit::setFormatterWithData(FormatterWithData convert, void* data)
{
    formatterWithData = convert;
    formatterData = data;
    setDirty();
}

bool CNumberEdit::format(float ownUnitValue, char (&formatted)[kDisplayTextSize]) const
{
    formatted[0] = '\0';
    if (formatter != nullptr)
        formatter(ownUnitValue, formatted);
    else if (formatterWithData != nullptr)
        formatterWithData(ownUnitValue, formatted, formatterData);
    else
        return false;
    formatted[kDisplayTextSize - 1] = '\0';
    return true;
}

void CNumberEdit::showValue()
{
    char formatted[kDisplayTextSize];
    if (!format(value, formatted))
        formatted[0] = '\0';
    cutText(formatted, shownTextCapacity);
    setText(formatted);
}

float CNumberEdit::clamp(float ownUnitValue) const
{
    if (ownUnitValue < vmin)
        return vmin;
    if (ownUnitValue > vmax)
        return vmax;
    return ownUnitValue;
}

void CNumberEdit::setValue(float normalised)
{
    setOwnUnitValue(vmin + normalised * (vmax - vmin));
}

void CNumberEdit::setOwnUnitValue(float ownUnitValue)
{
    value = clamp(ownUnitValue);
    showValue();
}

float CNumberEdit::parseText()
{
    for (char* c = text; *c != '\0'; ++c)
    {
        if (*c == ',')
            *c = '.';
    }
    if (const std::optional<float> number = leadingNumber(text))
        value = clamp(*number);
    else
        showValue();
    return value;
}

bool CNumberEdit::acceptsText(const char* typed) const
{
    return leadingNumber(typed).has_value();
}

float CNumberEdit::getValue() const
{
    // The kit's getter is const, but reading the field is what makes the typed number its
    // value; the field itself is never a const object.
    const float ownUnitValue = const_cast<CNumberEdit*>(this)->parseText();
    if (vmax == vmin)
        return 0.0f;
    return (ownUnitValue - vmin) / (vmax - vmin);
}

void CNumberEdit::commitText()
{
    // The kit's commit first takes the typed text into the field (and tells the listener).
    CTextEdit::looseFocus();
    parseText();
}

void CNumberEdit::draw(CDrawContext* context)
{
    if ((style & kNoDrawStyle) != 0)
    {
        setDirty(false);
        return;
    }
    char formatted[kDisplayTextSize];
    if (!format(value, formatted))
    {
        const locale_t previous = uselocale(cLocale());
        std::snprintf(formatted, sizeof formatted, "%2.2f", static_cast<double>(value));
        uselocale(previous);
    }
    drawText(context, formatted);
}
