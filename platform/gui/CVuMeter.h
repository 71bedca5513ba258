#pragma once
// A level meter of LEDs: the unlit picture under the whole meter, the lit picture over the
// part the level reaches (from the bottom when vertical, from the left when horizontal),
// in whole LEDs. A rising value shows at once; a falling one sinks by the decrease step
// every 40 ms, so peaks stay visible whatever the host's idle rate.
// Thread: the user-interface thread.

#include "platform/gui/CControl.h"
#include "platform/gui/CControlStyles.h"

#include <chrono>

namespace VSTGUI
{

class CVuMeter : public CControl
{
public:
    // style: kVertical or kHorizontal. The meter remembers both pictures.
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;
    CVuMeter& operator=(const CVuMeter&) = delete;

    CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(CDrawContext* context) override;

    void setOnBitmap(CBitmap* bitmap);
    CBitmap* getOnBitmap() const { return onBitmap; }
    void setOffBitmap(CBitmap* bitmap);
    CBitmap* getOffBitmap() const { return offBitmap; }
    void setNbLed(int32_t count);
    int32_t getNbLed() const { return nbLed; }
    int32_t getStyle() const { return style; }
    void setDecreaseStepValue(float step) { decreaseValue = step; }
    float getDecreaseStepValue() const { return decreaseValue; }

    // Lit LEDs of the level last drawn.
    int32_t getLitLeds() const { return litLeds; }

private:
    void advanceShownLevel();

    CBitmap* onBitmap = nullptr;
    CBitmap* offBitmap = nullptr;
    int32_t nbLed;
    int32_t style;
    float decreaseValue = 0.1f;
    // The level on show: the value, or above it while falling.
    float shownLevel;
    int32_t litLeds = 0;
    bool falling = false;
    std::chrono::steady_clock::time_point lastDecay;
};

} // namespace VSTGUI
