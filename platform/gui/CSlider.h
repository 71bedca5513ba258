#pragma once
// A slider: a handle picture that travels over a background between two positions. The
// style says the orientation (kHorizontal, kVertical) and where the minimum lies (kLeft or
// kRight, kTop or kBottom). Dragging the handle moves it with the pointer, a click beside it
// brings it there first; Shift makes the movement finer by the zoom factor, the wheel and the
// arrow keys step the value, a Control-click returns it to its default.
// Thread: the user-interface thread.

#include "platform/gui/CColor.h"
#include "platform/gui/CContinuousControl.h"
#include "platform/gui/CControlStyles.h"

namespace VSTGUI
{

class CSlider : public CContinuousControl
{
public:
    // minPosition and maxPosition: the handle's first pixel at the two ends of its travel,
    // in the coordinates of the slider's parent (x for horizontal sliders, y for vertical
    // ones). offset: where the background picture is read from.
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord minPosition,
            CCoord maxPosition, CBitmap* handle, CBitmap* background,
            const CPoint& offset = CPoint(), int32_t style = 0);
    CSlider(const CSlider& other);
    ~CSlider() override;
    CSlider& operator=(const CSlider&) = delete;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;

    // The slider remembers the picture; nullptr draws a bar in the handle colour.
    void setHandle(CBitmap* bitmap);
    CBitmap* getHandle() const { return handle; }
    void setColorHandle(const CColor& color);
    // Where the handle sits across its travel, relative to the slider's top-left corner;
    // by default it is centred.
    void setOffsetHandle(const CPoint& point);
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    void setBackgroundOffset(const CPoint& point);
    const CPoint& getBackgroundOffset() const { return offset; }
    // Draw the handle with the picture's transparent colour left out (default on).
    void setDrawTransparentHandle(bool state);
    bool getDrawTransparentHandle() const { return drawTransparentHandle; }
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    int32_t getStyle() const { return style; }

    // The handle's rectangle for the current value, in the slider's parent coordinates.
    CRect getHandleRect() const;

protected:
    bool isHorizontal() const { return (style & kVertical) == 0; }
    // The minimum at the far end: right for a horizontal slider, top for a vertical one.
    bool isInverted() const;
    // Handle position along the travel (first pixel, relative to the slider) and value.
    float positionOfValue() const;
    float valueOfPosition(float position) const;
    CCoord handleLength() const;
    CCoord along(const CPoint& point) const { return isHorizontal() ? point.x : point.y; }

    CPoint offset;
    CPoint offsetHandle;
    CBitmap* handle = nullptr;
    CColor colorHandle = kWhiteCColor;
    // Travel of the handle's first pixel, relative to the slider's left or top.
    CCoord minPos;
    CCoord maxPos;
    int32_t style;
    float zoomFactor = 10.0f;
    bool drawTransparentHandle = true;
    bool handleOffsetSet = false;

private:
    // Unclamped handle position of the drag, and the pointer's last coordinate along it.
    float dragPosition = 0.0f;
    CCoord lastAlong = 0;
    bool dragging = false;
};

} // namespace VSTGUI
