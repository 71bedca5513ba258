// Parameter routing between host, store and editor; display texts and text entry.

#include "tests/shell/LoadedPlugin.h"
#include "tests/shell/RecordingEditor.h"

#include <algorithm>
#include <bit>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
// Checks how a parameter value travels from each of its sources to the places that show it. Each
// test starts from a freshly loaded plug-in whose editor is replaced by a recording one, so the
// store, the host's automation reports and the editor's log can be compared after a single action.
// Values enter normalised through the host calls, in own units through the store, or as text, and
// come back as a position or a display text. Since the editor and host logs accumulate, tests
// clear them before the action whose effects they count.
class ParameterRouting : public testing::Test
{
protected:
    void SetUp() override
    {
        // Loading comes first because p.plugin is null until then, and both the recording editor
        // and setEditor need it.
        p.load();
        editor = new RecordingEditor(p.plugin);
        p.plugin->setEditor(editor);
    }
    // Types a text into a parameter the way a host does and returns what the buffer holds
    // afterwards. The copy is writable and zero-terminated because the plug-in edits the text in
    // place, for instance turning a decimal comma into a point. `answer` is the dispatcher result
    // the caller expects.
    std::string enter(int32_t index, std::string typed, intptr_t answer = 1)
    {
        std::vector<char> buffer(typed.begin(), typed.end());
        buffer.push_back('\0');
        EXPECT_EQ(p.dispatch(op::string2Parameter, index, 0, buffer.data()), answer) << typed;
        return buffer.data();
    }

    LoadedPlugin p;
    RecordingEditor* editor = nullptr;
};

TEST_F(ParameterRouting, HostValuesAreNormalisedAndQuantised)
{
    struct Case
    {
        int32_t index;
        float normalised, stored, editorValue;
    };
    // Parameter 2 has the three positions 0, 1 and 2, so 0.6 becomes 1.2, is rounded to 1 and
    // reads back as 0.5, while 0.24 becomes 0.48 and falls to 0. Parameter 1 runs from 40 to 70,
    // so 0.5 gives 40 + 0.5 * 30 = 55, and parameter 0 runs from 0 to 74.
    for (Case c :
         {Case{2, 0.6f, 1.0f, 0.5f}, Case{2, 0.24f, 0.0f, 0.0f}, Case{1, 0.5f, 55.0f, 0.5f},
          Case{1, 0.0f, 40.0f, 0.0f}, Case{0, 0.5f, 37.0f, 0.5f}, Case{0, 1.0f, 74.0f, 1.0f}})
    {
        editor->changes.clear();
        p.setParameter(c.index, c.normalised);
        EXPECT_FLOAT_EQ(p.store->getValue(c.index), c.stored) << "parameter " << c.index;
        EXPECT_FLOAT_EQ(p.getParameter(c.index), c.editorValue);
        // Exactly one notice per set, and it carries the quantised position, not the one the host
        // sent: 0.5 for a given 0.6.
        ASSERT_EQ(editor->changes.size(), 1u);
        EXPECT_EQ(editor->changes[0].index, c.index);
        EXPECT_FLOAT_EQ(editor->changes[0].value, c.editorValue);
    }
    // Outside the store: ignored by the store, still passed to the editor (in own units, as
    // for every index from the host parameter count on); reads give 0.
    editor->changes.clear();
    p.setParameter(3, 0.7f);
    EXPECT_EQ(p.getParameter(3), 0.0f);
    ASSERT_EQ(editor->changes.size(), 1u);
    EXPECT_FLOAT_EQ(editor->changes[0].value, 0.7f);
}

TEST_F(ParameterRouting, NonFiniteHostValuesAreNotTaken)
{
    // Moves the frequency to 55, away from its default of 50, so that a non-finite value which
    // reset the parameter would show as well as one that was stored.
    p.setParameter(1, 0.5f);
    editor->changes.clear();
    const float before[3] = {p.store->getValue(0), p.store->getValue(1), p.store->getValue(2)};
    for (float bad : {NAN, INFINITY, -INFINITY})
        for (int32_t index = 0; index < 3; ++index)
        {
            // The host's call and the editor's automated call are separate ways in, so each of
            // them has to refuse the value.
            p.setParameter(index, bad);
            p.plugin->setParameterAutomated(index, bad);
            EXPECT_EQ(p.store->getValue(index), before[index]) << bad << " for " << index;
        }
    EXPECT_TRUE(editor->changes.empty());
    EXPECT_TRUE(p.host.automationReports().empty());
}

// Values outside 0..1 were stored as given; -1e30 showed as
// "-74000003229132684596476031008768.00" and -1 turned the hum cut into a boost.
TEST_F(ParameterRouting, HostValuesOutsideZeroToOneAreKeptWithinIt)
{
    struct Case
    {
        int32_t index;
        float given, stored;
        const char* shown;
    };
    // The position is limited before it is converted to own units: 1.5 for parameter 1 counts as 1
    // and gives 70, not 40 + 1.5 * 30 = 85. For parameter 2, 7.0 ends at position 2, shown as 16.
    for (Case c : {Case{0, -1e30f, 0.0f, "0.00"}, Case{0, -1.0f, 0.0f, "0.00"},
                   Case{0, 1.5f, 74.0f, "74.00"}, Case{0, 3e38f, 74.0f, "74.00"},
                   Case{1, 1.5f, 70.0f, "70.00"}, Case{1, -3e38f, 40.0f, "40.00"},
                   Case{2, 7.0f, 2.0f, "16"}, Case{2, -0.6f, 0.0f, "4"}})
    {
        editor->changes.clear();
        p.host.clearAutomationReports();
        p.setParameter(c.index, c.given);
        EXPECT_FLOAT_EQ(p.store->getValue(c.index), c.stored) << c.given << " for " << c.index;
        EXPECT_EQ(p.text(op::getParamDisplay, c.index), c.shown);
        const float position = p.getParameter(c.index);
        // Written as two comparisons joined by "and", so a NaN position fails here too.
        EXPECT_TRUE(position >= 0.0f && position <= 1.0f) << position;
        ASSERT_EQ(editor->changes.size(), 1u);
        EXPECT_EQ(editor->changes[0].value, position) << "the editor sees the kept value";

        // Moves the value off the limit the first half left it at. Without this step the automated
        // call could do nothing at all and the next check would still pass.
        p.setParameter(c.index, 0.5f);
        p.plugin->setParameterAutomated(c.index, c.given);
        EXPECT_FLOAT_EQ(p.store->getValue(c.index), c.stored);
        ASSERT_FALSE(p.host.automationReports().empty());
        // The last report is the one to look at, because parameter 2 reports its old value before
        // the new one.
        EXPECT_EQ(p.host.automationReports().back().value, c.given < 0.0f ? 0.0f : 1.0f)
            << "the host records the kept value";
    }
    // Values within the range pass bit for bit.
    APTarvelloOpcodes units;
    const auto descriptors = testing_descriptors::productDescriptors();
    units.setDescriptors(descriptors.data(), 3, false);
    // The list holds both ends, negative zero, a tiny value and the largest float below 1, which
    // are the values a limiting step could most easily alter.
    for (float inside : {0.0f, -0.0f, 1.0f, 0.123456f, 1e-30f, 0.99999994f})
        for (int32_t index = 0; index < 3; ++index)
        {
            p.setParameter(index, inside);
            // Bits are compared because == treats 0.0 and -0.0 as equal. The expected value comes
            // from a second store in this process that has the same descriptors.
            EXPECT_EQ(std::bit_cast<uint32_t>(p.store->getValue(index)),
                      std::bit_cast<uint32_t>(units.denormalise(index, inside)))
                << inside << " for " << index;
        }
}

// The hum cut given below its range through the host or a chunk cuts nothing: the output is
// the one of a cut of 0 dB, sample for sample, and never louder than the input.
TEST_F(ParameterRouting, ACutBelowItsRangeNeverBoostsTheHum)
{
    for (float given : {-1.0f, -1e30f})
    {
        // Each given value gets its own instance, so its signal history starts empty like that of
        // the newly built reference algorithm.
        LoadedPlugin fresh;
        fresh.load();
        fresh.setParameter(0, given);
        fresh.resume();
        // A cut of 0 dB with the frequency and harmonics left at their defaults; only the gain may
        // differ between the two sides, and only if the limit fails.
        ReferenceAlgo reference(Values{0.0f, 50.0f, 0.0f});
        float peakIn = 0.0f, peakOut = 0.0f;
        for (int b = 0; b < 20; ++b)
        {
            // Starting at b * 1024 continues the signal across block borders, so there is no jump
            // in the input that could raise the peak.
            StereoBlock input = humSignal(1024, int64_t{b} * 1024);
            const StereoBlock output = process(fresh, input);
            // Both sides have to process every block once and in the same order, since each
            // carries its state from one block to the next.
            ASSERT_EQ(output, reference.process(input)) << given << ", block " << b;
            for (int c = 0; c < 2; ++c)
                for (size_t i = 0; i < 1024; ++i)
                {
                    peakIn = std::max(peakIn, std::fabs(input.samples[c][i]));
                    peakOut = std::max(peakOut, std::fabs(output.samples[c][i]));
                }
        }
        // The margin of 0.1 % leaves room for rounding; a boost of the hum would go past it.
        EXPECT_LE(peakOut, peakIn * 1.001f) << given;
    }
}

TEST_F(ParameterRouting, NamesAndLabels)
{
    EXPECT_EQ(p.text(op::getParamName, 0), "Hum cut");
    EXPECT_EQ(p.text(op::getParamName, 1), "Frequency");
    EXPECT_EQ(p.text(op::getParamName, 2), "Harmonics");
    EXPECT_EQ(p.text(op::getParamLabel, 0), "dB");
    EXPECT_EQ(p.text(op::getParamLabel, 1), "Hz");
    EXPECT_EQ(p.text(op::getParamLabel, 2), "");
    // These are the indices just below and just above the valid 0..2. Name and label come back
    // empty, while the display still gives a formatted zero.
    for (int32_t bad : {-1, 3})
    {
        EXPECT_EQ(p.text(op::getParamName, bad), "");
        EXPECT_EQ(p.text(op::getParamLabel, bad), "");
        EXPECT_EQ(p.text(op::getParamDisplay, bad), "0.00");
    }
    // Labels are UTF-8 in the description; malformed bytes do not reach the host.
    ParameterDescriptor micro = *p.store->descriptorAt(1);
    // C2 B5 is the micro sign in UTF-8, and FF cannot occur in UTF-8 at all. Only that byte is
    // dropped; the "!" behind it is kept.
    std::strcpy(micro.label, "\xC2\xB5s\xFF!");
    p.store->setDescriptor(micro);
    EXPECT_EQ(p.text(op::getParamLabel, 1), "\xC2\xB5s!");
}

TEST_F(ParameterRouting, DisplayTexts)
{
    EXPECT_EQ(p.text(op::getParamDisplay, 0), "37.00");
    EXPECT_EQ(p.text(op::getParamDisplay, 1), "50.00");
    struct Case
    {
        float stored;
        const char* shown;
    };
    // The stored value selects the nearest of the three texts, with halves going up: 1.4 shows 8
    // and 1.5 shows 16. Values beyond the ends, such as -3 and 7, show the first or last text.
    for (Case c : {Case{0, "4"}, Case{1, "8"}, Case{2, "16"}, Case{1.4f, "8"}, Case{1.5f, "16"},
                   Case{-3, "4"}, Case{7, "16"}})
    {
        p.store->setValue(2, c.stored);
        EXPECT_EQ(p.text(op::getParamDisplay, 2), c.shown) << "stored " << c.stored;
    }
    // Two decimals are shown, so 49.999 is rounded up to 50.00 rather than cut to 49.99.
    p.store->setValue(1, 49.999f);
    EXPECT_EQ(p.text(op::getParamDisplay, 1), "50.00");
}

TEST_F(ParameterRouting, TextEntry)
{
    EXPECT_EQ(enter(1, "49,5"), "49.5") << "the comma is replaced in the host's buffer";
    EXPECT_FLOAT_EQ(p.store->getValue(1), 49.5f);
    EXPECT_TRUE(editor->changes.empty()) << "text entry reaches the editor through the mark";
    EXPECT_TRUE(p.store->isChanged(1));

    struct Case
    {
        int32_t index;
        const char* typed;
        // In the store's units. For parameter 2 this is the position 0, 1 or 2 and not the typed
        // count, so "16" stores 2.
        float stored;
    };
    // A typed harmonic count takes the nearest of 4, 8 and 16; halfway (6, 12) the larger.
    for (Case c : {Case{2, "16", 2},
                   Case{2, "8", 1},
                   Case{2, "4", 0},
                   Case{2, "1", 0},
                   Case{2, "3.7", 0},
                   Case{2, "3", 0},
                   Case{2, "4.5", 0},
                   Case{2, "5", 0},
                   Case{2, "5.99", 0},
                   Case{2, "6", 1},
                   Case{2, "7", 1},
                   Case{2, "11", 1},
                   Case{2, "12", 2},
                   Case{2, "100", 2},
                   Case{2, "-3", 0},
                   Case{2, "inf", 2},
                   Case{1, "100", 70},
                   Case{1, "-5", 40},
                   Case{1, " 61.25 Hz", 61.25f},
                   Case{0, "12.34", 12.34f},
                   Case{1, "inf", 70},
                   Case{0, "1e60", 74}})
    {
        // Every text in this list begins with a number, so enter() expects the answer 1 even when
        // the number is limited: "100" for the frequency stores 70, and "1e60", too large for a
        // float, stores 74.
        enter(c.index, c.typed);
        EXPECT_FLOAT_EQ(p.store->getValue(c.index), c.stored) << c.typed;
    }
    // Text that is no number, or NaN, changes nothing and is answered
    // false (it was answered true).
    for (const char* typed : {"", "Hz", "abc", "nan", "-nan", "NAN(0x1)", ",", " "})
        for (int32_t index = 0; index < 3; ++index)
        {
            p.store->setValue(index, 1.0f);
            // Setting the value marks the parameter as changed. Taking it clears that mark, so
            // isChanged below can only be true if the text entry set it again.
            p.store->takeValue(index);
            enter(index, typed, 0);
            EXPECT_FLOAT_EQ(p.store->getValue(index), 1.0f) << typed;
            EXPECT_FALSE(p.store->isChanged(index)) << typed;
        }
    EXPECT_EQ(p.dispatch(op::string2Parameter, 1, 0, nullptr), 0) << "no text";
    char outside[] = "5";
    EXPECT_EQ(p.dispatch(op::string2Parameter, 7, 0, outside), 0) << "no such parameter";
    char read[] = "45abc";
    EXPECT_EQ(p.dispatch(op::string2Parameter, 1, 0, read), 1) << "a number, then text";
    EXPECT_FLOAT_EQ(p.store->getValue(1), 45.0f);
    // Parsed as a float this is negative zero, which would normally print with its sign; the
    // display must show "0.00".
    char negativeZero[] = "-0";
    p.dispatch(op::string2Parameter, 0, 0, negativeZero);
    EXPECT_EQ(p.text(op::getParamDisplay, 0), "0.00");
}

TEST_F(ParameterRouting, FewStepParametersReportTheOldValueFirst)
{
    // Puts the old value at a known 0, which the first report has to carry, and the clearing after
    // it drops the traffic this call may have caused.
    p.setParameter(2, 0.0f);
    p.host.clearAutomationReports();
    p.plugin->setParameterAutomated(2, 1.0f);
    auto reports = p.host.automationReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].index, 2);
    EXPECT_FLOAT_EQ(reports[0].value, 0.0f);
    EXPECT_EQ(reports[1].index, 2);
    EXPECT_FLOAT_EQ(reports[1].value, 1.0f);
    EXPECT_FLOAT_EQ(p.store->getValue(2), 2.0f);
    EXPECT_TRUE(p.store->isChanged(2)) << "the new value still waits for the algorithm";

    // Parameters 0 and 1 are continuous and report only the new value. 0.25 survives the way
    // through own units: for the frequency it is stored as 47.5 and reads back as 0.25.
    for (int32_t manyStep : {0, 1})
    {
        p.host.clearAutomationReports();
        p.plugin->setParameterAutomated(manyStep, 0.25f);
        reports = p.host.automationReports();
        ASSERT_EQ(reports.size(), 1u) << "parameter " << manyStep;
        EXPECT_EQ(reports[0].index, manyStep);
        EXPECT_FLOAT_EQ(reports[0].value, 0.25f);
        EXPECT_FLOAT_EQ(p.getParameter(manyStep), 0.25f);
    }
}

TEST_F(ParameterRouting, EditorOpcodesReachTheEditor)
{
    EXPECT_EQ(p.effect->flags, 0x31) << "an installed editor sets the has-editor flag";
    vst2::Rect* rect = nullptr;
    EXPECT_EQ(p.dispatch(op::editGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor->rect);
    // The address of any variable serves as the parent window, since the recording editor only has
    // to hand the same pointer back.
    int window = 0;
    EXPECT_EQ(p.dispatch(op::editOpen, 0, 0, &window), 1);
    EXPECT_EQ(editor->getSystemWindow(), &window);
    p.dispatch(op::editIdle);
    EXPECT_EQ(p.dispatch(op::editKeyDown, 'q', 4, nullptr, 2.0f), 1);
    EXPECT_EQ(p.dispatch(op::editKeyUp, 'q', 4, nullptr, 2.0f), 0);
    EXPECT_EQ(p.dispatch(op::setEditKnobMode, 0, 2), 1);
    // The wheel message is recognised by its index and value together. With the right index and
    // another value, as in the next call, it is answered 0 and leaves no entry in the log.
    EXPECT_EQ(p.dispatch(op::vendorSpecific, CPluginBasis::kWheelIndex, CPluginBasis::kWheelValue,
                         nullptr, -1.5f),
              1);
    EXPECT_EQ(p.dispatch(op::vendorSpecific, CPluginBasis::kWheelIndex, 1, nullptr, 1.0f), 0);
    p.dispatch(op::editClose);
    p.setSampleRate(48000.0f);
    // The log proves order and arguments at once: 'q' arrives as 113, the unrecognised wheel
    // message is absent, and a sample rate change reaches the editor even after it was closed.
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"getRect", "open", "idle", "keyDown 113 4 2",
                                                       "keyUp 113", "knobMode 2", "wheel -1.500000",
                                                       "close", "rate 48000.000000"}));
}
} // namespace
