// The logarithmic knobs without a window: the law, the accessors that translate between
// position and value, the change of factor and range, and the film-strip picture choice.

#include "controls/CAnimLogKnob.h"
#include "controls/CLogKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace VSTGUI;

namespace
{

// Shows the position the knob keeps in the kit's value fields.
class ProbedKnob : public CLogKnob
{
public:
    explicit ProbedKnob(float factor)
        : CLogKnob(CRect(0, 0, 60, 60), nullptr, 0, nullptr, nullptr, CPoint(), factor)
    {
    }
    // getValue() translates back into value units, so the stored position has to be read from the
    // inherited field itself.
    float position() const { return value; }
    float defaultPosition() const { return defaultValue; }
};

} // namespace

TEST(LogKnobLaw, MapsTheEndsToTheEndsAndTheMiddleExponentially)
{
    // Over the range 0 to 1 the value at position p is (factor^p - 1) / (factor - 1). At p = 0.5
    // factor 2 gives 1.41421 - 1 = 0.41421, and factor 10 gives 2.16228 / 9 = 0.24025.
    const struct
    {
        float factor;
        float minimum;
        float maximum;
        float middleValue;
    } cases[] = {
        {2.0f, 0.0f, 1.0f, 0.41421f},
        {10.0f, 0.0f, 1.0f, 0.24025f},
        // vmin + range * (2^55 - 2^40) / (2^70 - 2^40), far below the linear middle.
        {2.0f, 40.0f, 70.0f,
         40.0f + 30.0f * static_cast<float>(std::pow(2.0, 15.0) - 1.0) /
                     static_cast<float>(std::pow(2.0, 30.0) - 1.0)},
    };
    for (const auto& c : cases)
    {
        ProbedKnob knob(c.factor);
        // The ends are set one after the other, so in the third case the minimum is 40 while the
        // maximum still has its starting value. The law has to come out right from the final pair,
        // whatever it was in between.
        knob.setMin(c.minimum);
        knob.setMax(c.maximum);
        const float middle = (c.minimum + c.maximum) / 2.0f;
        // Tolerances scale with the range, since 1e-5 absolute would be close to the float
        // resolution at 70.
        const float tolerance = 1e-5f * (c.maximum - c.minimum);
        EXPECT_NEAR(knob.toValue(c.minimum), c.minimum, tolerance) << c.factor;
        EXPECT_NEAR(knob.toValue(c.maximum), c.maximum, tolerance) << c.factor;
        EXPECT_NEAR(knob.toValue(middle), c.middleValue, tolerance) << c.factor;
        // The way back is checked more loosely: in the third case the middle value lies just
        // 0.0009 above 40, where a tiny rounding of the value already shifts the position
        // noticeably.
        EXPECT_NEAR(knob.toPosition(c.middleValue), middle, 1e-4f * (c.maximum - c.minimum))
            << c.factor;
        EXPECT_NEAR(knob.toPosition(c.minimum), c.minimum, tolerance) << c.factor;
        EXPECT_NEAR(knob.toPosition(c.maximum), c.maximum, tolerance) << c.factor;
    }
}

// Values go in and come out in value units, while the fields hold positions. The value 0.41421 is
// therefore stored as 0.5, and out-of-range input is limited to the ends.
TEST(LogKnobLaw, ValueOldValueAndDefaultAreKeptAsPositionsAndClamped)
{
    ProbedKnob knob(2.0f);
    knob.setValue(0.41421f);
    EXPECT_NEAR(knob.position(), 0.5f, 1e-5f);
    EXPECT_NEAR(knob.getValue(), 0.41421f, 1e-5f);
    // A linear kit knob of the same size at 0.5 is the yardstick: equal points show that the
    // handle follows the stored position and not the value 0.41421.
    CKnob halfWay(CRect(0, 0, 60, 60), nullptr, 0, nullptr, nullptr);
    halfWay.setValue(0.5f);
    EXPECT_EQ(knob.valueToPoint(), halfWay.valueToPoint()) << "the handle is drawn half way";

    knob.setValue(1.5f);
    EXPECT_FLOAT_EQ(knob.position(), 1.0f);
    knob.setValue(-1.0f);
    EXPECT_FLOAT_EQ(knob.position(), 0.0f);

    knob.setDefaultValue(0.41421f);
    EXPECT_NEAR(knob.defaultPosition(), 0.5f, 1e-5f);
    EXPECT_NEAR(knob.getDefaultValue(), 0.41421f, 1e-5f);
    knob.setOldValue(3.0f);
    EXPECT_FLOAT_EQ(knob.getOldValue(), 1.0f);
}

// A factor of 1 would make the law 0 / 0, and zero or negative factors have no usable logarithm.
// NaN is in the list because it compares false with everything, so a plain "factor <= 1" test
// would let it through.
TEST(LogKnobLaw, AFactorOfOneOrLessIsTwoBeforeAndAfterARangeChange)
{
    for (const float factor : {1.0f, 0.5f, 0.0f, -3.0f, NAN})
    {
        ProbedKnob knob(factor);
        ProbedKnob reference(2.0f);
        EXPECT_EQ(knob.getFactor(), 2.0f) << factor;
        EXPECT_NEAR(knob.toValue(0.5f), reference.toValue(0.5f), 1e-6f) << factor;
        // A new range makes the knob work out its law again, and the replacement factor has to
        // survive that step as well as construction and setFactor().
        knob.setMin(-1.0f);
        reference.setMin(-1.0f);
        EXPECT_NEAR(knob.toValue(0.5f), reference.toValue(0.5f), 1e-6f) << factor;
        knob.setFactor(factor);
        EXPECT_EQ(knob.getFactor(), 2.0f) << factor;
    }
}

// The position has to move when the factor does, or the value would jump. For 0.25 it goes from
// log2(1.25) = 0.32193 to log10(1 + 0.25 * 9) = log10(3.25) = 0.51188.
TEST(LogKnobLaw, ChangingTheFactorKeepsValueAndDefault)
{
    ProbedKnob knob(2.0f);
    knob.setValue(0.25f);
    knob.setDefaultValue(0.6f);
    EXPECT_NEAR(knob.position(), 0.32193f, 1e-5f);
    knob.setFactor(10.0f);
    EXPECT_NEAR(knob.getValue(), 0.25f, 1e-5f);
    EXPECT_NEAR(knob.position(), 0.51188f, 1e-5f);
    EXPECT_NEAR(knob.getDefaultValue(), 0.6f, 1e-5f);
}

// Mouse points are turned into positions by the kit's own linear arithmetic, which depends on the
// range. Both knobs get the same calls in the same order, so a difference can come only from what
// the logarithmic knob does on a range change.
TEST(LogKnobLaw, ARangeChangeRecomputesTheKnobAnglesAsTheKitKnobDoes)
{
    ProbedKnob knob(2.0f);
    CKnob kit(CRect(0, 0, 60, 60), nullptr, 0, nullptr, nullptr);
    knob.setMin(0.2f);
    kit.setMin(0.2f);
    knob.setMax(3.0f);
    kit.setMax(3.0f);
    // Points all around the centre (30, 30), the gap below included.
    for (const CPoint point : {CPoint(5, 30), CPoint(30, 5), CPoint(55, 30), CPoint(30, 58),
                               CPoint(10, 52), CPoint(50, 52)})
        EXPECT_FLOAT_EQ(knob.valueFromPoint(point), kit.valueFromPoint(point))
            << point.x << "," << point.y;
    EXPECT_NEAR(knob.toValue(0.2f), 0.2f, 1e-5f);
    EXPECT_NEAR(knob.toValue(3.0f), 3.0f, 1e-5f);
}

// With equal ends both the numerator and the denominator of the law are zero. The result has to be
// the single value of the range, here 0.5 even after setting 0.7.
TEST(LogKnobLaw, AnEmptyRangeGivesItsOneValueInsteadOfNaN)
{
    ProbedKnob knob(2.0f);
    knob.setMin(0.5f);
    knob.setMax(0.5f);
    knob.setValue(0.7f);
    EXPECT_FLOAT_EQ(knob.getValue(), 0.5f);
}

TEST(LogKnobLaw, TypesAndCopiesCarryTheLaw)
{
    CAnimLogKnob anim(CRect(0, 0, 49, 49), nullptr, 7, 91, 49, nullptr, CPoint(), 10.0f);
    for (const char* type : {"CAnimLogKnob", "CLogKnob", "CKnob", "CControl", "CView"})
        EXPECT_TRUE(anim.isTypeOf(type)) << type;
    // The animated knob descends from the logarithmic knob and does not report the kit's linear
    // film-strip knob as its type.
    EXPECT_FALSE(anim.isTypeOf("CAnimKnob"));
    ProbedKnob plain(10.0f);
    EXPECT_FALSE(plain.isTypeOf("CAnimLogKnob"));

    anim.setValue(0.25f);
    anim.setInverseBitmap(true);
    // newCopy() hands over a new object that the caller owns, hence the unique_ptr.
    const std::unique_ptr<CView> copy(anim.newCopy());
    auto* knob = dynamic_cast<CAnimLogKnob*>(copy.get());
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getFactor(), 10.0f);
    EXPECT_NEAR(knob->getValue(), 0.25f, 1e-6f);
    EXPECT_EQ(knob->getTag(), 7);
    EXPECT_TRUE(knob->getInverseBitmap());
    // Equal tops at the same position show that the picture count, the picture height and the
    // inverse flag were copied too.
    EXPECT_EQ(knob->pictureTop(0.5f), anim.pictureTop(0.5f));
}

TEST(AnimLogKnob, ShowsTheWholeFrameHeightsOfThePosition)
{
    CAnimLogKnob knob(CRect(0, 0, 49, 49), nullptr, 0, 91, 49, nullptr, CPoint(), 2.0f);
    EXPECT_EQ(knob.getFrameCount(), 91);
    EXPECT_EQ(knob.getFrameHeight(), 49);
    // The picture is the position times 90, truncated, and its top is that number times 49. So
    // 0.999 gives 89.91, picture 89, top 4361, while 0.0114 gives 1.026, picture 1, top 49.
    const struct
    {
        float position;
        bool inverse;
        int32_t top;
    } cases[] = {
        {0.5f, false, 2205},                        // picture 45
        {1.0f, false, 4410},                        // picture 90, the last, only at the very end
        {0.999f, false, 4361},                      // truncated, not rounded up to the last picture
        {0.0f, false, 0},      {0.0111f, false, 0}, // below 1 / 90: still the first picture
        {0.0114f, false, 49},  {-0.2f, false, 0},   {0.0f, true, 4410},
        {1.0f, true, 0},       {0.25f, true, 3283}, // 0.75 * 4410 = 3307.5 -> picture 67
    };
    for (const auto& c : cases)
    {
        // One knob serves the whole table, so the flag is set for each row and cannot carry over
        // from the row before.
        knob.setInverseBitmap(c.inverse);
        EXPECT_EQ(knob.pictureTop(c.position), c.top) << c.position << (c.inverse ? " inv" : "");
    }
}

// One picture leaves no steps between pictures, a count of zero would make the number of steps
// negative, and a height of zero leaves nothing to offset. The answer in these cases is the top of
// the strip.
TEST(AnimLogKnob, AStripWithoutPicturesShowsItsTop)
{
    for (const auto& [count, height] : {std::pair{1, 49}, std::pair{0, 49}, std::pair{91, 0}})
    {
        CAnimLogKnob knob(CRect(0, 0, 49, 49), nullptr, 0, count, height, nullptr, CPoint(), 2.0f);
        EXPECT_EQ(knob.pictureTop(0.7f), 0) << count << " x " << height;
    }
}
