/*
 * Turns a number into text and paints it in layers. The draw method formats the value and passes
 * the text to drawText, which lays down background, frame and text in that order and then clears
 * the dirty mark. CTextEdit passes its own text to the same drawText and so shares the look. The
 * setters store their argument and mark the view dirty, so a change shows with the next drawing.
 */
#include "platform/gui/CParamDisplay.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlStyles.h"

#include <cstdio>
#include <cstring>

namespace VSTGUI
{
namespace
{

// Gap between the text and the field's edge for left and right alignment.
constexpr CCoord textMargin = 2;

// Integer percent scaling, capped at 255, with alpha left alone. A channel of 200 gives 320 and so
// 255 at 160 percent, and 100 at 50 percent. A channel of 0 stays 0 at any factor.
CColor shade(const CColor& color, int factorPercent)
{
    auto scale = [factorPercent](uint8_t channel)
    {
        const int scaled = channel * factorPercent / 100;
        return static_cast<uint8_t>(scaled > 255 ? 255 : scaled);
    };
    return MakeCColor(scale(color.red), scale(color.green), scale(color.blue), color.alpha);
}

} // namespace

CParamDisplay::CParamDisplay(const CRect& rect, CBitmap* backgroundBitmap, int32_t displayStyle)
    : CControl(rect, nullptr, 0, backgroundBitmap), style(displayStyle)
{
}

CParamDisplay::~CParamDisplay() = default;

CView* CParamDisplay::newCopy() const
{
    return new CParamDisplay(*this);
}

bool CParamDisplay::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CParamDisplay") == 0 || CControl::isTypeOf(type);
}

// This callback is used only while no callback with data is set; see formatValue.
void CParamDisplay::setStringConvert(StringConvert convert)
{
    stringConvert = convert;
    setDirty();
}

// The data pointer is kept as given and handed back at each call, so it must stay valid for as
// long as the callback uses it.
void CParamDisplay::setStringConvert(StringConvertWithData convert, void* data)
{
    stringConvertWithData = convert;
    userData = data;
    setDirty();
}

void CParamDisplay::formatValue(float displayValue, char (&text)[kDisplayTextSize]) const
{
    // A callback that writes nothing then leaves an empty text.
    text[0] = '\0';
    // The callback with data wins when both kinds are set.
    if (stringConvertWithData != nullptr)
        stringConvertWithData(displayValue, text, userData);
    else if (stringConvert != nullptr)
        stringConvert(displayValue, text);
    else
        std::snprintf(text, sizeof text, "%2.3f", static_cast<double>(displayValue));
    // Ends the text even when a callback has filled all 256 bytes.
    text[kDisplayTextSize - 1] = '\0';
}

void CParamDisplay::setFont(const CFont& newFont)
{
    font = newFont;
    setDirty();
}

void CParamDisplay::setFontColor(const CColor& color)
{
    fontColor = color;
    setDirty();
}

void CParamDisplay::setBackColor(const CColor& color)
{
    backColor = color;
    setDirty();
}

void CParamDisplay::setFrameColor(const CColor& color)
{
    frameColor = color;
    setDirty();
}

void CParamDisplay::setShadowColor(const CColor& color)
{
    shadowColor = color;
    setDirty();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    horiTxtAlign = align;
    setDirty();
}

void CParamDisplay::setStyle(int32_t newStyle)
{
    style = newStyle;
    setDirty();
}

void CParamDisplay::setTextTransparency(bool state)
{
    textTransparency = state;
    setDirty();
}

void CParamDisplay::setBackOffset(const CPoint& point)
{
    backOffset = point;
    setDirty();
}

void CParamDisplay::draw(CDrawContext* context)
{
    if ((style & kNoDrawStyle) != 0)
    {
        // The mark is cleared although nothing is painted, because the view would otherwise stay
        // dirty.
        setDirty(false);
        return;
    }
    char text[kDisplayTextSize];
    formatValue(value, text);
    drawText(context, text);
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    // A picture takes precedence over the back colour. The colour is painted only when both kinds
    // of transparency are off.
    if (CBitmap* picture = getBackground())
    {
        drawBitmap(*picture, context, size, backOffset, getTransparency());
    }
    else if (!textTransparency && !getTransparency())
    {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
}

void CParamDisplay::drawFrame(CDrawContext* context)
{
    // Tested before kNoFrame, so a 3D style draws its edges even when kNoFrame is set too. With
    // both 3D bits set, k3DIn decides.
    if ((style & (k3DIn | k3DOut)) != 0)
    {
        // Light from the top left: a sunken field is dark there, a raised one bright.
        const CColor bright = shade(frameColor, 160);
        const CColor dark = shade(frameColor, 50);
        const bool sunken = (style & k3DIn) != 0;
        context->setLineWidth(1);
        const CPoint topLeft(size.left, size.top);
        // Right and bottom lie just outside the rectangle, so the last pixel is one less: a field
        // from 10 to 110 has its right edge at 109.
        const CPoint topRight(size.right - 1, size.top);
        const CPoint bottomLeft(size.left, size.bottom - 1);
        const CPoint bottomRight(size.right - 1, size.bottom - 1);
        context->setFrameColor(sunken ? dark : bright);
        context->drawLine(bottomLeft, topLeft);
        context->drawLine(topLeft, topRight);
        context->setFrameColor(sunken ? bright : dark);
        context->drawLine(topRight, bottomRight);
        context->drawLine(bottomRight, bottomLeft);
        return;
    }
    if ((style & kNoFrame) != 0)
        return;
    context->setLineWidth(1);
    context->setFrameColor(frameColor);
    context->drawRect(size);
}

CRect CParamDisplay::textArea() const
{
    CRect area = size;
    // Narrows the left and right sides only: a field 100 wide leaves 96 for the text.
    area.inset(textMargin, 0);
    return area;
}

void CParamDisplay::drawText(CDrawContext* context, const char* text)
{
    drawBack(context);
    drawFrame(context);
    if ((style & kNoTextStyle) == 0 && text != nullptr && text[0] != '\0')
    {
        context->setFont(font);
        const CRect area = textArea();
        // The shadow goes first, one pixel right and down, so that the text proper lies on top of
        // it.
        if ((style & kShadowText) != 0)
        {
            CRect shadowArea = area;
            shadowArea.offset(1, 1);
            context->setFontColor(shadowColor);
            context->drawString(text, shadowArea, horiTxtAlign);
        }
        context->setFontColor(fontColor);
        context->drawString(text, area, horiTxtAlign);
    }
    setDirty(false);
}

} // namespace VSTGUI
