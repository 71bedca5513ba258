#pragma once
// A logarithmic knob drawn from a film strip: one picture per position, stacked from top to
// bottom; the position picks the picture. Thread: the user-interface thread.

#include "controls/CLogKnob.h"

class CAnimLogKnob : public CLogKnob
{
public:
    // frameCount pictures of frameHeight pixels each; offset: where the strip starts.
    CAnimLogKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                 int32_t frameCount, int32_t frameHeight, VSTGUI::CBitmap* background,
                 const VSTGUI::CPoint& offset, float factor);
    CAnimLogKnob(const CAnimLogKnob& other) = default;
    ~CAnimLogKnob() override;

    VSTGUI::CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(VSTGUI::CDrawContext* context) override;

    // Inverse: the first picture shows the maximum.
    void setInverseBitmap(bool inverse);
    bool getInverseBitmap() const { return inverseDrawing; }
    int32_t getFrameCount() const { return frameCount; }
    int32_t getFrameHeight() const { return frameHeight; }

    // Top of the picture in the strip for a position x in 0..1: the whole number of frame
    // heights in x * (frameCount - 1) * frameHeight.
    int32_t pictureTop(float position) const;

private:
    int32_t frameCount;
    int32_t frameHeight;
    bool inverseDrawing = false;
};
