#pragma once
// A knob drawn from a film strip: the background holds one picture per position, stacked
// from top to bottom, and the value picks one. It turns like CKnob (mouse, wheel, keys).
// Thread: the user-interface thread.

#include "platform/gui/CKnob.h"

namespace VSTGUI
{

class CAnimKnob : public CKnob
{
public:
    // subPixmaps pictures of heightOfOneImage pixels each; offset: where the strip starts.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());
    // As many pictures of the knob's height as the background holds.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = CPoint());
    CAnimKnob(const CAnimKnob& other) = default;
    ~CAnimKnob() override;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;

    void setNumSubPixmaps(int32_t count);
    int32_t getNumSubPixmaps() const { return subPixmaps; }
    void setHeightOfOneImage(CCoord height);
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    // Inverse: the first picture shows the maximum.
    void setInverseBitmap(bool inverse);
    bool getInverseBitmap() const { return inverseBitmap; }

    // The picture the current value shows, 0 .. subPixmaps - 1.
    int32_t getFrameIndex() const;

protected:
    int32_t subPixmaps;
    CCoord heightOfOneImage;
    bool inverseBitmap = false;
};

} // namespace VSTGUI
