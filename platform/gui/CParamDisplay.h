#pragma once
// A text field that shows a value: through a conversion callback when one is set, else as
// "%2.3f". Font, colours, frame, horizontal alignment and style bits (CControlStyles.h:
// kNoFrame, kNoTextStyle, kNoDrawStyle, k3DIn, k3DOut, kShadowText) shape how it looks.
// Thread: the user-interface thread.

#include "platform/gui/CColor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFont.h"

namespace VSTGUI
{

// Capacity of the texts the kit's displays and edit fields hold and hand to their
// callbacks, the terminating zero included.
inline constexpr int32_t kDisplayTextSize = 256;

class CParamDisplay : public CControl
{
public:
    // Writes the text of value into text (kDisplayTextSize bytes).
    using StringConvert = void (*)(float value, char* text);
    using StringConvertWithData = void (*)(float value, char* text, void* userData);

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other) = default;
    ~CParamDisplay() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;

    virtual void setStringConvert(StringConvert convert);
    virtual void setStringConvert(StringConvertWithData convert, void* userData);
    // The text the display shows for a value: the callbacks' or "%2.3f".
    void formatValue(float displayValue, char (&text)[kDisplayTextSize]) const;

    void setFont(const CFont& font);
    const CFont& getFont() const { return font; }
    void setFontColor(const CColor& color);
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color);
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const { return frameColor; }
    void setShadowColor(const CColor& color);
    CColor getShadowColor() const { return shadowColor; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    virtual void setStyle(int32_t newStyle);
    int32_t getStyle() const { return style; }
    // With text transparency the back colour is not painted (the parent shows through).
    void setTextTransparency(bool state);
    bool getTextTransparency() const { return textTransparency; }
    // Where the background picture is read from (the part of a larger picture under it).
    void setBackOffset(const CPoint& point);
    const CPoint& getBackOffset() const { return backOffset; }

protected:
    // Draws background, frame and text in the display's style, then clears the dirty mark.
    void drawText(CDrawContext* context, const char* text);
    // The background picture, or the back colour, under the whole field.
    void drawBack(CDrawContext* context);
    void drawFrame(CDrawContext* context);
    // Where text goes inside the field.
    CRect textArea() const;

    StringConvert stringConvert = nullptr;
    StringConvertWithData stringConvertWithData = nullptr;
    void* userData = nullptr;
    CFont font = CFont::standard(12);
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = MakeCColor(0, 0, 0, 200);
    CHoriTxtAlign horiTxtAlign = kCenterText;
    int32_t style;
    bool textTransparency = false;
    CPoint backOffset;
};

} // namespace VSTGUI
