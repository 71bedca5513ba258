#pragma once
// Drawing into the frame's offscreen picture. Coordinates are those of the view being drawn
// (its parent's system, the one its size is given in); the context carries the offset of that
// system from the frame's origin. Everything is clipped to the area being redrawn.
// Thread: the user-interface thread.

#include "platform/gui/CColor.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CRect.h"

struct _cairo;

namespace VSTGUI
{

enum CDrawStyle : int32_t
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CLineStyle : int32_t
{
    kLineSolid = 0,
    kLineOnOffDash,
};

enum CHoriTxtAlign : int32_t
{
    kLeftText = 0,
    kCenterText,
    kRightText,
};

class CDrawContext
{
public:
    // A context on a cairo context that targets the frame's picture; area = the frame-space
    // rectangle that may be painted.
    CDrawContext(_cairo* cairo, const CRect& area);
    ~CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setLineWidth(int32_t width) { lineWidth = width; }
    int32_t getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    void setFont(const CFont& textFont) { font = textFont; }
    const CFont& getFont() const { return font; }
    // Alpha applied to everything drawn, 0..1.
    void setGlobalAlpha(float alpha) { globalAlpha = alpha; }
    float getGlobalAlpha() const { return globalAlpha; }

    // Lines in the frame colour and line width, through pixel centres.
    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);
    void drawLine(const CPoint& from, const CPoint& to);
    void drawPolygon(const CPoint* points, int32_t count, CDrawStyle style = kDrawStroked);

    // Shapes: stroked in the frame colour, filled in the fill colour.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    // An arc of the ellipse in rect, angles in degrees, 0 at three o'clock, counter-clockwise.
    void drawArc(const CRect& rect, float startAngle, float endAngle,
                 CDrawStyle style = kDrawStroked);

    // UTF-8 text in the font and font colour, centred vertically in rect.
    void drawString(const char* utf8, const CRect& rect, CHoriTxtAlign align = kCenterText);
    int32_t getStringWidth(const char* utf8);

    // Clipping within the area being redrawn.
    void setClipRect(const CRect& rect);
    CRect getClipRect() const;
    void resetClipRect();

    // Origin of the current coordinate system in frame coordinates.
    CPoint getOffset() const { return offset; }
    void setOffset(const CPoint& origin);

    // For the kit's own drawing code (bitmaps); applies the current clip.
    _cairo* getCairo() const { return cairo; }
    // Converts a rectangle of the current system into frame coordinates.
    CRect toFrame(const CRect& rect) const;

private:
    void applyClip();
    void setSourceColor(const CColor& color);
    void strokeAndFill(CDrawStyle style);
    void applyLine();

    _cairo* cairo;
    CRect area;
    CRect clip;
    CPoint offset;
    CPoint penPosition;
    int32_t lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CFont font;
    float globalAlpha = 1.0f;
};

} // namespace VSTGUI
