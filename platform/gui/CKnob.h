#pragma once
// A rotary control: a background picture with a handle (a picture, or a drawn line) at the
// angle of its value. The mouse turns it around its centre or, in the linear knob mode, by
// horizontal and vertical movement; Alt swaps the two, Shift makes the movement finer by the
// zoom factor. The wheel and the arrow keys step it by the wheel increment (a tenth with
// Shift); a Control-click returns it to its default. Thread: the user-interface thread.

#include "platform/gui/CColor.h"
#include "platform/gui/CContinuousControl.h"

namespace VSTGUI
{

class CKnob : public CContinuousControl
{
public:
    // offset: where the background picture is read from (a part of a larger picture).
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle, const CPoint& offset = CPoint());
    CKnob(const CKnob& other);
    ~CKnob() override;
    CKnob& operator=(const CKnob&) = delete;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;

    void setMin(float minimum) override;
    void setMax(float maximum) override;

    // Angles in radians, counter-clockwise from three o'clock; a negative range turns
    // clockwise. The default travel runs clockwise from 225 to -45 degrees.
    virtual void setStartAngle(float angle);
    float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float angle);
    float getRangeAngle() const { return rangeAngle; }

    // The value the handle would show at a point given relative to the knob's top-left
    // corner; points in the gap between the ends give the nearer end.
    virtual float valueFromPoint(const CPoint& point) const;
    // Where the handle of the current value lies, relative to the top-left corner.
    virtual CPoint valueToPoint() const;

    // Shift divides the mouse movement by this (default 10).
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }

    // The knob remembers the picture; nullptr draws a handle line instead.
    void setHandleBitmap(CBitmap* bitmap);
    CBitmap* getHandleBitmap() const { return handle; }
    void setColorHandle(const CColor& color);
    CColor getColorHandle() const { return colorHandle; }
    void setColorShadowHandle(const CColor& color);
    CColor getColorShadowHandle() const { return colorShadowHandle; }
    void setHandleLineWidth(int32_t width);
    int32_t getHandleLineWidth() const { return handleLineWidth; }
    // Gap in pixels between the handle's outer end and the knob's edge.
    void setInsetValue(int32_t pixels);
    int32_t getInsetValue() const { return inset; }

    void setBackgroundOffset(const CPoint& point);
    const CPoint& getBackgroundOffset() const { return offset; }

protected:
    // Recomputes the angle coefficients from minimum, maximum, start angle and range: the
    // value at an angle a is aCoef * a + bCoef.
    void compute();
    // Linear dragging: the library-wide knob mode is linear, unless Alt swaps it.
    bool isLinearDrag(const CButtonState& buttons) const;
    // The value an absolute circular drag measures the pointer's value (atPoint) against: a
    // difference of more than half the range is a jump across the gap between the ends, which
    // pins the value to the end it came from instead. The kit knob measures from its current
    // value; firstMove: the drag has not yet followed the pointer.
    virtual float circularDragReference(bool firstMove) const;
    // Where the current drag began, in the frame's coordinates.
    const CPoint& dragStart() const { return firstPoint; }
    void drawBackground(CDrawContext* context);
    virtual void drawHandle(CDrawContext* context);

    CPoint offset;
    CBitmap* handle = nullptr;
    float startAngle;
    float rangeAngle;
    // Half the angle of the gap between the two ends.
    float halfAngle = 0.0f;
    float aCoef = 0.0f;
    float bCoef = 0.0f;
    float zoomFactor = 10.0f;
    int32_t inset = 3;
    int32_t handleLineWidth = 2;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = MakeCColor(0, 0, 0, 160);

private:
    CPoint firstPoint;
    CPoint lastPoint;
    bool dragging = false;
    // A circular drag has followed the pointer at least once.
    bool turned = false;
};

} // namespace VSTGUI
