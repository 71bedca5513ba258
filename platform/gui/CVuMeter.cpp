/*
 * Draws a level meter by laying part of a lit picture over an unlit one, in steps of whole LEDs. A
 * rising value shows at once, while a falling one sinks gradually by elapsed time. The fall
 * advances inside draw, which marks the meter dirty again until the shown level has reached the
 * value.
 */
#include "platform/gui/CVuMeter.h"

#include "platform/gui/BitmapDrawing.h"
#include "platform/gui/CBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI
{
namespace
{

// One step of the fall: the shown level drops by decreaseValue per interval.
constexpr std::chrono::milliseconds decayInterval(40);

} // namespace

CVuMeter::CVuMeter(const CRect& rect, CBitmap* lit, CBitmap* unlit, int32_t ledCount,
                   int32_t meterStyle)
    : CControl(rect), nbLed(ledCount), style(meterStyle), shownLevel(vmin)
{
    exchangeReference(onBitmap, lit);
    exchangeReference(offBitmap, unlit);
}

CVuMeter::CVuMeter(const CVuMeter& other)
    : CControl(other), nbLed(other.nbLed), style(other.style), decreaseValue(other.decreaseValue),
      shownLevel(other.shownLevel)
{
    exchangeReference(onBitmap, other.onBitmap);
    exchangeReference(offBitmap, other.offBitmap);
}

CVuMeter::~CVuMeter()
{
    exchangeReference(onBitmap, nullptr);
    exchangeReference(offBitmap, nullptr);
}

CView* CVuMeter::newCopy() const
{
    return new CVuMeter(*this);
}

bool CVuMeter::isTypeOf(const char* type) const
{
    return std::strcmp(type, "CVuMeter") == 0 || CControl::isTypeOf(type);
}

void CVuMeter::setOnBitmap(CBitmap* bitmap)
{
    exchangeReference(onBitmap, bitmap);
    setDirty();
}

void CVuMeter::setOffBitmap(CBitmap* bitmap)
{
    exchangeReference(offBitmap, bitmap);
    setDirty();
}

void CVuMeter::setNbLed(int32_t count)
{
    nbLed = count;
    setDirty();
}

// A rise ends a running fall, so the next drop starts with its own fresh time mark.
void CVuMeter::advanceShownLevel()
{
    const auto now = std::chrono::steady_clock::now();
    const float target = std::clamp(value, vmin, vmax);
    if (target >= shownLevel)
    {
        shownLevel = target;
        falling = false;
        return;
    }
    if (!falling)
    {
        // The fall starts now: the peak is shown once more before it sinks.
        falling = true;
        lastDecay = now;
        return;
    }
    const auto steps = (now - lastDecay) / decayInterval;
    if (steps == 0)
        return;
    // Advances by whole steps instead of to now, so the remainder is not lost. After 100 ms, 2
    // steps are taken and 20 ms carry over; with a decreaseValue of 0.1, a level of 1.0 sinks to
    // 0.8, but never below the target.
    lastDecay += steps * decayInterval;
    shownLevel = std::max(target, shownLevel - static_cast<float>(steps) * decreaseValue);
}

void CVuMeter::draw(CDrawContext* context)
{
    advanceShownLevel();
    const bool horizontal = (style & kHorizontal) != 0;
    const CCoord length = horizontal ? getWidth() : getHeight();
    // An empty range would divide by zero, so it shows as no level.
    const float fraction = vmax != vmin ? (shownLevel - vmin) / (vmax - vmin) : 0.0f;
    litLeds =
        nbLed > 0 ? static_cast<int32_t>(std::lround(fraction * static_cast<float>(nbLed))) : 0;
    // The length follows the rounded LED count, so no LED is cut. With 10 LEDs over a length of
    // 100, a fraction of 0.46 rounds to 5 LEDs and lights 50.
    const CCoord litLength = nbLed > 0 ? litLeds * length / nbLed : 0;

    if (offBitmap != nullptr)
        drawBitmap(*offBitmap, context, size, CPoint(), getTransparency());
    if (onBitmap != nullptr && litLength > 0)
    {
        CRect lit = size;
        CPoint source;
        if (horizontal)
        {
            lit.right = lit.left + litLength;
        }
        else
        {
            lit.top = lit.bottom - litLength;
            // The lit part grows from the bottom, so the same amount is skipped at the top of the
            // picture to keep both pictures aligned: 50 lit of 100 starts at source row 50.
            source.y = length - litLength;
        }
        drawBitmap(*onBitmap, context, lit, source, getTransparency());
    }
    // Must come before the test below, or it would wipe out the mark that keeps the fall moving.
    setDirty(false);
    // Still falling: draw again at the next idle.
    if (shownLevel > std::clamp(value, vmin, vmax))
        CView::setDirty(true);
}

} // namespace VSTGUI
