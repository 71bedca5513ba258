/*
 * Loads control descriptions into an editor that opens no window and checks what arrives. A
 * resource is parsed by loadDescription, or by loadDescriptions for the resources given to the
 * constructor; the parse fills the editor's description table and the plug-in's parameter store,
 * and the flags decide which of them receive anything. The store belongs to the plug-in, so
 * results are read from both sides. Malformed input is reported in a message box, which the tests
 * read back from boxes, while a missing resource is thrown as DescriptionError.
 */
#include "EditorFixture.h"
#include "uidesc/DescriptionError.h"

#include <gmock/gmock.h>

using namespace editortest;
using testing::ElementsAre;

namespace
{
// Adds nothing to the fixture but a suite name. No test in this suite opens a window, so none
// needs an X server.
class EditorLoading : public EditorFixture
{
};
} // namespace

TEST_F(EditorLoading, FlagsDecideWhatIsDelivered)
{
    // The flags add up: 1 delivers images, 2 controls, 4 parameters, and 8 adds the declared
    // values to what 4 delivers. So 12 = 4 + 8 gives Gain its -6, where 4 alone names the
    // parameter and leaves its value at 0.
    const struct
    {
        int32_t flags;
        bool images;
        bool controls;
        bool parameters;
        float gainValue; // store value of parameter 0 afterwards
    } cases[] = {
        {0, false, false, false, 0.0f},
        {1, true, false, false, 0.0f},
        {2, false, true, false, 0.0f},
        {4, false, false, true, 0.0f},
        {12, false, false, true, -6.0f},
        {15, true, true, true, -6.0f},
        // Bits above 8 do nothing of their own.
        {16, false, false, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // Each row gets its own plug-in because the store lives there. With a shared one, the name
        // "Gain" delivered for flags 15 would still be present when the row for 16 expects none.
        TestPlugIn host;
        TestEditor editor(&host, nullptr);
        COpcodesBasis& parameters = *host.getParameterStore();
        editor.loadDescription(3001, 0); // bind the forward references first
        editor.loadDescription(3001, c.flags);

        // The background's id is known in every row, flags 0 included: parsing records it, and the
        // flags govern only whether the image itself is loaded.
        EXPECT_EQ(editor.getBackgroundImageId(), 3101);
        EXPECT_EQ(editor.imageSlots() > 0, c.images);
        vst2::Rect* rect = nullptr;
        EXPECT_EQ(editor.getRect(&rect), c.images);
        // The rectangle is read only in rows where getRect should succeed; in the others rect may
        // still be null.
        if (c.images)
        {
            EXPECT_EQ(rect->right, 120);
            EXPECT_EQ(rect->bottom, 80);
        }
        EXPECT_EQ(editor.getDescriptionCount(), c.controls ? kDescriptions : 0);
        EXPECT_STREQ(parameters.descriptorAt(kGain)->name, c.parameters ? "Gain" : "");
        EXPECT_EQ(parameters.getValue(kGain), c.gainValue);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorLoading, AdoptedDescriptionsStartNormalisedAndNotFollowing)
{
    TestEditor editor(&plugIn, &testResources);
    editor.loadDescriptions();
    ASSERT_EQ(editor.getDescriptionCount(), kDescriptions);
    for (int32_t i = 0; i < kDescriptions; ++i)
    {
        // This is the state before a window is opened. Building a widget may change both fields,
        // as a MeterLED does when it clears normalised and sets followsParameter.
        EXPECT_EQ(editor.descriptionAt(i)->normalised, 1);
        EXPECT_EQ(editor.descriptionAt(i)->followsParameter, 0);
        // Tag and table index must agree, since the tests use the same constants for descriptionAt
        // and for controlAt.
        EXPECT_EQ(editor.descriptionAt(i)->tag, i);
    }
}

TEST_F(EditorLoading, LoadDescriptionsParsesTwiceAndInstallsTheDeclaredValues)
{
    TestEditor editor(&plugIn, &testResources);
    // A return of 0 doesn't prove that something was loaded: an editor without resources returns 0
    // as well.
    EXPECT_EQ(editor.loadDescriptions(), 0);

    // The template precedes the declarations: only the second parse binds it.
    const ControlDescription* knob = editor.descriptionAt(kKnobGain);
    EXPECT_EQ(knob->parameterIndex, kGain);
    EXPECT_EQ(knob->handleId, 3102);
    EXPECT_EQ(editor.descriptionAt(kKnobLevel)->parameterIndex, kLevel);

    // Level fills three consecutive slots, one per track. The first keeps the plain name, the
    // later ones get a number, and all three start at the declared 0.25, so track n is found at
    // kLevel + n.
    const char* names[kSlots] = {"Gain", "Freq", "Mode", "Extra", "Level", "Level1", "Level2"};
    const float values[kSlots] = {-6.0f, 50.0f, 1.0f, 2.0f, 0.25f, 0.25f, 0.25f};
    for (int32_t i = 0; i < kSlots; ++i)
    {
        EXPECT_STREQ(store().descriptorAt(i)->name, names[i]);
        EXPECT_EQ(store().getValue(i), values[i]) << names[i];
        // Installing a value also marks it as changed, so a test that wants to see a mark of its
        // own must take this one first.
        EXPECT_TRUE(store().isChanged(i));
    }

    vst2::Rect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_THAT((std::vector<int16_t>{rect->top, rect->left, rect->bottom, rect->right}),
                ElementsAre(0, 0, 80, 120));
    EXPECT_EQ(editor.imageSlots(), 0); // released once the size is known
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorLoading, SingleParseLeavesForwardReferencesUnbound)
{
    TestEditor editor(&plugIn, nullptr);
    // An unbound reference is reported on standard output and not in a message box, so the output
    // has to be captured before the parse begins.
    testing::internal::CaptureStdout();
    editor.loadDescription(3001, 15);
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::HasSubstr("Warning: Parameter \"Gain\" not found!"));
    EXPECT_EQ(editor.descriptionAt(kKnobGain)->parameterIndex, -1);
    // The image reference is a forward reference too, so one parse leaves the handle at -1 along
    // with the parameter.
    EXPECT_EQ(editor.descriptionAt(kKnobGain)->handleId, -1);
}

TEST_F(EditorLoading, WithoutDescriptionResourcesNothingIsLoaded)
{
    TestEditor editor(&plugIn, nullptr);
    EXPECT_EQ(editor.loadDescriptions(), 0);
    EXPECT_EQ(editor.getDescriptionCount(), 0);
    EXPECT_STREQ(store().descriptorAt(0)->name, "");
}

TEST_F(EditorLoading, MissingResourceRaisesResourceNotFound)
{
    const DescriptionResources missing{3999, 3999, 3999, "missing.bin"};
    TestEditor editor(&plugIn, &missing);
    try
    {
        editor.loadDescriptions();
        // FAIL returns from the test at once; it throws nothing, so the handler below sees only an
        // error raised by loadDescriptions.
        FAIL() << "no error raised";
    }
    catch (const DescriptionError& error)
    {
        EXPECT_STREQ(error.what(), "Resource Not Found");
    }
    EXPECT_EQ(editor.getDescriptionCount(), 0);
    EXPECT_STREQ(store().descriptorAt(0)->name, "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorLoading, MalformedDescriptionShowsError21AndDeliversNothing)
{
    // 3002: a mismatched tag; 3003: a parameter with 2147483647 tracks.
    for (const int32_t resource : {3002, 3003})
    {
        SCOPED_TRACE(resource);
        // The previous resource leaves two boxes behind, one for each failed load, so the list
        // must be emptied for the exact match below.
        boxes.clear();
        TestEditor editor(&plugIn, nullptr);
        // Flags 15 ask for everything, so the empty results below come from the failed parse and
        // not from a flag left out.
        editor.loadDescription(resource, 15);
        EXPECT_THAT(boxes, ElementsAre(Box{"Error 21", "APTarvello"}));
        EXPECT_EQ(editor.getDescriptionCount(), 0);
        EXPECT_EQ(editor.imageSlots(), 0);
        EXPECT_STREQ(store().descriptorAt(0)->name, "");

        // The parser stays in error: a sound description loaded afterwards fails as well.
        editor.loadDescription(3001, 15);
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_EQ(editor.getDescriptionCount(), 0);
    }
}

TEST_F(EditorLoading, LookupsByNameIgnoreCase)
{
    TestEditor editor(&plugIn, &testResources);
    editor.loadDescriptions();
    const struct
    {
        // Only the whole name matches: one letter less (KnobGai) or more (KnobGainX) finds
        // nothing, and the tag is then -1.
        const char* name;
        int32_t tag;
    } cases[] = {{"KnobGain", 0}, {"KNOBGAIN", 0},   {"editfreq", 1}, {"mode2", 4},
                 {"KnobGai", -1}, {"KnobGainX", -1}, {"", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editor.tagNamed(c.name), c.tag);
        const ControlDescription* d = editor.descriptionNamed(c.name);
        EXPECT_EQ(d != nullptr ? d->tag : -1, c.tag);
        // No window yet: no control exists.
        EXPECT_EQ(editor.controlNamed(c.name), nullptr);
    }
    // descriptionNamed gives the editor's own copy.
    editor.descriptionNamed("showextra")->followsParameter = 1;
    EXPECT_EQ(editor.descriptionAt(kShowExtra)->followsParameter, 1);
}

TEST_F(EditorLoading, ParameterOfControlNamesHostParametersOnly)
{
    TestEditor editor(&plugIn, &testResources);
    editor.loadDescriptions();
    // Extra and Level lie beyond the host's parameters, so their controls give -1 although they
    // are bound. Indices just outside the table, -1 and kDescriptions, must give -1 as well.
    const struct
    {
        int32_t control;
        int32_t parameter;
    } cases[] = {{kKnobGain, kGain}, {kEditFreq, kFreq}, {kMode2, kMode}, {kPlaceholder, -1},
                 {kShowExtra, -1},   {kKnobLevel, -1},   {-1, -1},        {kDescriptions, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(editor.parameterOfControl(c.control), c.parameter) << c.control;

    editor.beginControlEdit(kMode2);
    editor.endControlEdit(kMode2);
    editor.beginControlEdit(kShowExtra);
    // Begin is recorded as 43 and end as 44, with the parameter's index and not the control's:
    // Mode2 has tag 4, but the host hears of kMode. The begin on ShowExtra leaves no entry.
    EXPECT_THAT(TestPlugIn::hostEdits(), ElementsAre(std::pair{43, kMode}, std::pair{44, kMode}));
}

TEST_F(EditorLoading, TextHooksFormatAndPassThrough)
{
    TestEditor editor(&plugIn, nullptr);
    char text[CEditorBasis::kTextCapacity];
    // One decimal is kept. -6.25 lies exactly halfway and goes to the even digit, giving -6.2, and
    // -0.01 keeps its sign when it rounds to zero.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{50.0f, "50.0"}, {-6.25f, "-6.2"}, {0.06f, "0.1"}, {-0.01f, "-0.0"}};
    for (const auto& c : cases)
    {
        editor.formatValue(c.value, text, 0);
        EXPECT_STREQ(text, c.text);
    }
    editor.convertText("55,5 Hz", text, 1);
    EXPECT_STREQ(text, "55,5 Hz");
    const std::string tooLong(400, 'x');
    editor.convertText(tooLong.c_str(), text, 1);
    // The copy stops one character short of kTextCapacity, which leaves room for the terminating
    // null.
    EXPECT_EQ(std::string(text), tooLong.substr(0, CEditorBasis::kTextCapacity - 1));
}

TEST_F(EditorLoading, ValueTextsKeepTheFullStopUnderACommaLocale)
{
    // The locale object must stay alive while the value is formatted; plain printf formatting
    // under such a locale would give "-6,2".
    const CommaLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    TestEditor editor(&plugIn, nullptr);
    char text[CEditorBasis::kTextCapacity];
    editor.formatValue(-6.25f, text, 0);
    EXPECT_STREQ(text, "-6.2");
}

TEST_F(EditorLoading, KeysGoToThePlugIn)
{
    TestEditor editor(&plugIn, nullptr);
    VstKeyCode used{'k', 0, 0};
    VstKeyCode unused{'x', 0, 0};
    EXPECT_TRUE(editor.onKeyDown(used));
    EXPECT_FALSE(editor.onKeyDown(unused));
    // The plug-in is offered both keys, and its answer becomes the result of onKeyDown: the
    // refused 'x' is recorded too.
    EXPECT_THAT(plugIn.keys, ElementsAre('k', 'x'));
}
