/*
 * Opens the editor in a real X window and follows parameter values in both directions. Values from
 * the host enter through setParameter and reach the bound control, at once on the thread that owns
 * the controls and at the next idle from any other; changes by the user go through valueChanged to
 * the plug-in, automated for host parameters and plain for the rest. Descriptions must be loaded
 * before open, because open builds the controls from them. The remaining tests cover hiding,
 * closing, reopening and replacing controls, and who releases them.
 */
#include "EditorFixture.h"
#include "platform/gui/CFrame.h"
#include "tests/platform/gui/XTestHost.h"

#include <gmock/gmock.h>

#include <thread>

using namespace editortest;
using testing::ElementsAre;

namespace
{
// Starts each test with the descriptions loaded and the window open. Tests that need another
// editor or a fresh opening close this one first.
class EditorWindow : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // A skip in SetUp also keeps the test body from running, so no test meets an editor
        // without a window.
        if (!host.ok())
            GTEST_SKIP() << "no X server: " << host.errorText();
        parent = host.createWindow(0, 0, 200, 200);
        editor.loadDescriptions();
        ASSERT_TRUE(editor.open(guitest::XTestHost::asParent(parent)));
    }

    // Not for kPlaceholder: its description builds no control, so controlAt gives null there.
    float valueOf(int32_t tag) const { return editor.controlAt(tag)->getValue(); }
    void idle() { editor.idle(); }

    // Members are destroyed in reverse order, so host must stay declared before editor: the editor
    // then goes while the X host still exists.
    guitest::XTestHost host;
    uint32_t parent = 0;
    TestEditor editor{&plugIn, &testResources};
};
} // namespace

TEST_F(EditorWindow, OpenBuildsTheControlsFromTheStore)
{
    EXPECT_TRUE(editor.areControlsBuilt());
    EXPECT_EQ(editor.getDescriptionCount(), kDescriptions);
    // One less than the descriptions, because the placeholder builds nothing. It keeps its index
    // all the same, so the controls after it are still found under their own tags.
    EXPECT_EQ(editor.getControlCount(), kDescriptions - 1);
    EXPECT_EQ(editor.controlAt(kPlaceholder), nullptr);
    EXPECT_EQ(editor.controlNamed("knobgain"), editor.controlAt(kKnobGain));

    // The normalised value is (-6 + 30) / 30 = 0.8.
    EXPECT_FLOAT_EQ(valueOf(kKnobGain), 0.8f);  // -6 dB of -30..0
    EXPECT_FLOAT_EQ(valueOf(kEditFreq), 50.0f); // an edit field shows own units
    // The three Mode controls form a group on one parameter. Its stored value is 1, so the member
    // standing for 1 is lit and the others show 0.
    EXPECT_EQ(valueOf(kMode0), 0.0f);
    EXPECT_EQ(valueOf(kMode1), 1.0f);
    EXPECT_EQ(valueOf(kMode2), 0.0f);
    EXPECT_FLOAT_EQ(valueOf(kShowExtra), 2.0f);
    // Past the description that built nothing, controls still follow their parameters.
    EXPECT_FLOAT_EQ(valueOf(kKnobLevel), 0.25f);

    EXPECT_STREQ(editor.controlAt(kKnobGain)->getTooltipText(), "Cut depth in dB");
    // The bytes C3 A9 are the UTF-8 form of an e with an acute accent; the tooltip must keep them
    // unchanged.
    EXPECT_STREQ(editor.controlAt(kKnobLevel)->getTooltipText(), "Caf\xC3\xA9");
    // A control without a tooltip gives a null pointer and not an empty text.
    EXPECT_EQ(editor.controlAt(kEditFreq)->getTooltipText(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorWindow, EveryOpeningRecordsEachParametersControl)
{
    editor.close();
    COpcodesBasis& store = *plugIn.getParameterStore();
    // 99 is no control's index, so the values checked below can't be left over from the first
    // opening.
    for (int32_t p : {kGain, kFreq, kMode})
        store.setControlIndex(p, 99);
    ASSERT_TRUE(editor.open(guitest::XTestHost::asParent(parent)));
    // The last control bound to a parameter is the one recorded.
    EXPECT_EQ(store.descriptorAt(kGain)->controlIndex, kKnobGain);
    EXPECT_EQ(store.descriptorAt(kFreq)->controlIndex, kEditFreq);
    EXPECT_EQ(store.descriptorAt(kMode)->controlIndex, kMode2);
}

TEST_F(EditorWindow, BackgroundImageIsDrawnInTheWindow)
{
    VSTGUI::CFrame* frame = editor.currentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 120);
    EXPECT_EQ(frame->getHeight(), 80);
    // Drawing happens some time after open, so the window is captured repeatedly, with idle
    // running in between, until the picture appears.
    ASSERT_TRUE(host.pumpUntil(
        [this] { idle(); },
        [&]
        {
            // The frame hands out its X window id as a pointer; the double cast turns it back into
            // the 32-bit number that capture takes.
            const auto image = host.capture(
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame->getSystemWindow())));
            // The width is checked first, so that no pixel is read from a capture of another size.
            return image.width == 120 && image.at(100, 10) == guitest::Rgb{20, 30, 90};
        }));
}

TEST_F(EditorWindow, ParameterChangesReachTheirControls)
{
    // The host sends normalised values, and what a control shows depends on its units. Freq runs
    // from 40 to 70, so 0.5 shows as 40 + 0.5 * 30 = 55; Extra runs from 0 to 10, so 0.3 shows as
    // 3; the two knobs show the number as sent.
    const struct
    {
        int32_t index;
        float value;
        int32_t control;
        float shown;
    } cases[] = {
        {kGain, 0.5f, kKnobGain, 0.5f},
        {kFreq, 0.5f, kEditFreq, 55.0f}, // own units: denormalised
        {kExtra, 0.3f, kShowExtra, 3.0f},
        {kLevel, 0.75f, kKnobLevel, 0.75f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        editor.setParameter(c.index, c.value);
        EXPECT_FLOAT_EQ(valueOf(c.control), c.shown);
    }
}

TEST_F(EditorWindow, GroupMembersShowWhetherTheValueIsTheirs)
{
    // A member lights up only when the value is its own; nothing is rounded to the nearest member,
    // so 1.999 lights none of them.
    const struct
    {
        float storedValue;
        float shown[3];
    } cases[] = {{2.0f, {0, 0, 1}}, {1.999f, {0, 0, 0}}, {0.0f, {1, 0, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.storedValue);
        store().setValue(kMode, c.storedValue);
        // The store and the call carry the same value, so the stored number and the normalised one
        // can't contradict each other.
        editor.setParameter(kMode, store().getNormalised(kMode));
        EXPECT_EQ(valueOf(kMode0), c.shown[0]);
        EXPECT_EQ(valueOf(kMode1), c.shown[1]);
        EXPECT_EQ(valueOf(kMode2), c.shown[2]);
    }
}

TEST_F(EditorWindow, ChangesFromAnotherThreadWaitForTheNextIdle)
{
    std::thread audio([this] { editor.setParameter(kGain, 0.25f); });
    // After the join the call has certainly finished, so the unchanged 0.8 shows that the change
    // was held back and not merely late.
    audio.join();
    EXPECT_FLOAT_EQ(valueOf(kKnobGain), 0.8f);
    idle();
    EXPECT_FLOAT_EQ(valueOf(kKnobGain), 0.25f);
}

TEST_F(EditorWindow, AHostThatIdlesFromAnotherThreadOwnsTheControlsFromThen)
{
    // Whichever thread runs idle becomes the owner of the controls, so the direct call below is
    // now held back like one from a foreign thread.
    std::thread([this] { idle(); }).join();
    // The thread that opened the window is now just another thread.
    editor.setParameter(kGain, 0.25f);
    EXPECT_FLOAT_EQ(valueOf(kKnobGain), 0.8f);
    std::thread([this] { idle(); }).join();
    EXPECT_FLOAT_EQ(valueOf(kKnobGain), 0.25f);
}

TEST_F(EditorWindow, UserChangesGoToThePlugIn)
{
    const struct
    {
        int32_t control;
        float value;
        // Values arrive normalised: 55 on the Freq field becomes (55 - 40) / 30 = 0.5. Mode2
        // stands for 2 in a range of 0 to 2, so it sends 1 even though the control itself holds 0.
        Sent automated;
    } cases[] = {
        {kKnobGain, 0.3f, {kGain, 0.3f}},
        {kEditFreq, 55.0f, {kFreq, 0.5f}}, // own units normalised
        {kMode0, 0.0f, {kMode, 0.0f}},
        {kMode2, 0.0f, {kMode, 1.0f}}, // the member's value, whatever the control's own
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.control);
        plugIn.automated.clear();
        editor.controlAt(c.control)->setValue(c.value);
        // setValue alone informs nobody; valueChanged is the call that passes the change on.
        editor.valueChanged(editor.controlAt(c.control));
        ASSERT_EQ(plugIn.automated.size(), 1u);
        EXPECT_EQ(plugIn.automated[0].index, c.automated.index);
        EXPECT_FLOAT_EQ(plugIn.automated[0].value, c.automated.value);
    }
    // Not a host parameter: set, not automated.
    editor.controlAt(kShowExtra)->setValue(5.0f);
    editor.valueChanged(editor.controlAt(kShowExtra));
    // The list is never cleared in this test, so its single entry also shows that the host
    // parameters above took no plain route.
    EXPECT_THAT(plugIn.plain, ElementsAre(Sent{kExtra, 0.5f}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorWindow, WithoutHostParametersEveryChangeWarns)
{
    // With a count of 0 no index is a host parameter, so even Gain is set plainly, and the box
    // tells the developer why nothing was automated.
    editor.setVstParameters(0);
    editor.valueChanged(editor.controlAt(kKnobGain));
    EXPECT_TRUE(plugIn.automated.empty());
    ASSERT_EQ(plugIn.plain.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Warning!");
    EXPECT_EQ(boxes[0].text, "m_nVstParameters not set. \n Please set m_nVstParameters = "
                             "kNumControlsVST in Editor\n or call 20 ;)");
}

TEST_F(EditorWindow, TrackOffsetMovesPerTrackControls)
{
    // The offset is added to the index of a per-track control, so with offset 2 the Level knob
    // stands for slot kLevel + 2. It then ignores kLevel, and a move by the user is sent to the
    // shifted slot.
    store().setNormalised(kLevel + 2, 0.9f);
    editor.setTrackOffset(2);
    EXPECT_FLOAT_EQ(valueOf(kKnobLevel), 0.9f);

    editor.setParameter(kLevel, 0.1f);
    EXPECT_FLOAT_EQ(valueOf(kKnobLevel), 0.9f);
    editor.setParameter(kLevel + 2, 0.6f);
    EXPECT_FLOAT_EQ(valueOf(kKnobLevel), 0.6f);

    editor.controlAt(kKnobLevel)->setValue(0.4f);
    editor.valueChanged(editor.controlAt(kKnobLevel));
    EXPECT_THAT(plugIn.plain, ElementsAre(Sent{kLevel + 2, 0.4f}));
}

TEST_F(EditorWindow, IdleRefreshesFollowersAndTakesTheirMarks)
{
    // Loading has already marked the value. Taking it first makes the mark that idle must remove
    // the one set by the next line.
    store().takeValue(kExtra);
    store().setValue(kExtra, 7.0f);
    idle();
    EXPECT_FLOAT_EQ(valueOf(kShowExtra), 7.0f);
    EXPECT_FALSE(store().isChanged(kExtra));

    // An automatable parameter in own units is left to the audio side, mark and all.
    editor.descriptionNamed("EditFreq")->followsParameter = 1;
    store().setValue(kFreq, 60.0f);
    idle();
    EXPECT_FLOAT_EQ(valueOf(kEditFreq), 50.0f);
    EXPECT_TRUE(store().isChanged(kFreq));
}

TEST_F(EditorWindow, HiddenControlsLeaveTheFrameAndComeBack)
{
    VSTGUI::CFrame* frame = editor.currentFrame();
    VSTGUI::CControl* knob = editor.controlAt(kKnobGain);
    editor.hideControl(kKnobGain);
    // Hiding takes the control out of the frame but doesn't destroy it, so the pointer fetched
    // above stays valid for the checks.
    EXPECT_FALSE(frame->isChild(knob));
    editor.showControl(kKnobGain);
    EXPECT_TRUE(frame->isChild(knob));
    editor.hideControl(kKnobGain);
    editor.close(); // hidden controls go back into the frame, which releases them
    EXPECT_FALSE(editor.areControlsBuilt());
}

TEST_F(EditorWindow, CloseAndOpenAgainRebuildsTheSameControls)
{
    editor.close();
    EXPECT_FALSE(editor.areControlsBuilt());
    EXPECT_EQ(editor.controlAt(kKnobGain), nullptr);
    // With the window closed there are no controls, and both setParameter and idle must cope with
    // that.
    editor.setParameter(kGain, 0.1f); // touches no control
    idle();

    ASSERT_TRUE(editor.open(guitest::XTestHost::asParent(parent)));
    EXPECT_TRUE(editor.areControlsBuilt());
    EXPECT_EQ(editor.getControlCount(), kDescriptions - 1);
    EXPECT_NE(editor.controlAt(kKnobGain), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorWindow, DescriptionOutOfPlaceShowsAnAssertion)
{
    editor.close();
    ControlDescription misplaced = blankControlDescription;
    std::strcpy(misplaced.name, "Stray");
    std::strcpy(misplaced.type, "knob");
    // The description stands at index 0 but claims tag 3. The mismatch is reported, and the
    // control is still built and found under its index, 0.
    misplaced.tag = 3;
    TestEditor bare(&plugIn, nullptr);
    bare.adoptDescriptions(&misplaced, 1);
    ASSERT_TRUE(bare.open(guitest::XTestHost::asParent(parent)));
    EXPECT_THAT(boxes, ElementsAre(Box{"iControlTag!=i", "Stray"}));
    EXPECT_NE(bare.controlAt(0), nullptr);
}

TEST_F(EditorWindow, GesturesReachTheHostAsTheControlsParameter)
{
    // The kit reports gestures by control tag; the host hears of the bound parameter.
    editor.controlAt(kMode2)->beginEdit();
    editor.controlAt(kMode2)->endEdit();
    editor.controlAt(kEditFreq)->beginEdit();
    editor.controlAt(kShowExtra)->beginEdit(); // not a host parameter: nothing
    EXPECT_THAT(TestPlugIn::hostEdits(),
                ElementsAre(std::pair{43, kMode}, std::pair{44, kMode}, std::pair{43, kFreq}));
}

TEST_F(EditorWindow, HiddenControlsAreReleasedWhenDescriptionsAreReplacedWhileOpen)
{
    // Counts the whole set of the open window. If replacing the descriptions forgot the hidden
    // knob, which the frame no longer holds, the count would end one too high.
    const int aliveBefore = CountedControl::live;
    editor.hideControl(kKnobGain);
    editor.loadDescription(3001, CEditorBasis::kDeliverControls);
    EXPECT_TRUE(editor.areControlsBuilt());
    // The rebuilt knob starts visible; hiding is not carried over to the new set.
    EXPECT_TRUE(editor.currentFrame()->isChild(editor.controlAt(kKnobGain)));
    EXPECT_EQ(CountedControl::live, aliveBefore);

    editor.close();
    EXPECT_EQ(CountedControl::live, aliveBefore - (kDescriptions - 1));
}

namespace
{
// Records every call of the parameter-changed hook, then does what the base does.
class HookRecordingEditor : public TestEditor
{
public:
    using TestEditor::TestEditor;
    void setParameter(int32_t index, float value) override
    {
        hooked.push_back({index, value});
        TestEditor::setParameter(index, value);
    }
    std::vector<Sent> hooked;
};
} // namespace

TEST_F(EditorWindow, BuildingAndTrackOffsetGoThroughTheParameterChangedHook)
{
    editor.close();
    HookRecordingEditor recording(&plugIn, &testResources);
    recording.loadDescriptions();
    // This has to follow loadDescriptions, which installs the declared 0.25 in every Level slot
    // and would overwrite it.
    store().setNormalised(kLevel + 1, 0.6f);
    ASSERT_TRUE(recording.open(guitest::XTestHost::asParent(parent)));

    // Opening announces every slot once, in index order, with its normalised value, including
    // slots that no control shows at that moment.
    std::vector<Sent> everyParameter;
    for (int32_t j = 0; j < kSlots; ++j)
        everyParameter.push_back({j, store().getNormalised(j)});
    EXPECT_EQ(recording.hooked, everyParameter);

    recording.hooked.clear();
    recording.setTrackOffset(1);
    // The expected value is read back from the store, since conversion to own units and back may
    // not return exactly 0.6.
    EXPECT_THAT(recording.hooked, ElementsAre(Sent{kLevel + 1, store().getNormalised(kLevel + 1)}));
    EXPECT_FLOAT_EQ(recording.controlAt(kKnobLevel)->getValue(), 0.6f);
}
