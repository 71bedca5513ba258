/*
 * Parses small XML descriptions and checks the control and parameter records that come out:
 * converted attributes, list order, group and container numbers, bindings and tooltip escapes.
 * Many tests go through controlsFrom, which puts the same resources and parameters in front of the
 * template, so their expected ids and indices depend on that shared text. Tests about repeated
 * parsing keep a parser of their own, because names and controls from one parse are still known in
 * the next.
 */
#include "ModelOf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
// Expected values below rest on this order: Freq is parameter 0 and Gain is 1. The three tracks of
// Gain take three places (Gain, Gain1, Gain2), which puts Mode at 4. Adding an entry in the middle
// shifts those indices.
const std::string resourcesAndParameters =
    R"(<resources><png name="back" id="2"/><png name="knob" id="3"/><png name="lit" id="4"/>
         <png name="knobLit" id="5"/></resources>
       <parameters><p name="Freq" style="automatable"/>
         <p name="Gain" nTracks="3" style="automatable"/><p name="Mode" style="automatable"/>
       </parameters>)";

std::vector<ControlDescription> controlsFrom(const std::string& templateBody)
{
    XmlParser parser;
    // Resources and parameters come before the template so that names used by a control are
    // already known when it is read. A fresh parser for each call keeps cases from affecting one
    // another.
    parseText(parser, resourcesAndParameters + "<template>" + templateBody + "</template>");
    return controlsOf(parser);
}

std::vector<std::string> namesOf(const std::vector<ControlDescription>& controls)
{
    std::vector<std::string> names;
    for (const ControlDescription& c : controls)
        names.emplace_back(c.name);
    return names;
}

// A control's tag equals its place in the list, with no gaps, even after a repeated name has
// replaced an earlier control.
void expectTagsArePositions(const std::vector<ControlDescription>& controls)
{
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i].tag, static_cast<int32_t>(i));
}
} // namespace

TEST(ControlDeclaration, ReadsEveryAttributeIntoItsField)
{
    const auto controls = controlsFrom(
        R"(<knob_log name="KnobGain" style="log" size="10,20,-1,48" parameter="Gain"
             background="back" handle="knob" backgroundOver="lit" handleOver="knobLit"
             group="g" ButtonText="Reset" ToolTip="Gain" fgColor="255,255,255,255"
             bgColor="0,0,0,128" base="10" fontsize="12" drawMode="2.9" alpha="0.5"/>)");
    ASSERT_EQ(controls.size(), 1u);
    const ControlDescription& c = controls[0];
    EXPECT_STREQ(c.type, "knob_log");
    EXPECT_STREQ(c.name, "KnobGain");
    EXPECT_STREQ(c.style, "log");
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 20);
    EXPECT_EQ(c.width, -1);
    EXPECT_EQ(c.height, 48);
    EXPECT_EQ(c.parameterIndex, 1);
    EXPECT_EQ(c.backgroundId, 2);
    EXPECT_EQ(c.handleId, 3);
    EXPECT_EQ(c.backgroundOverId, 4);
    EXPECT_EQ(c.handleOverId, 5);
    EXPECT_STREQ(c.group, "g");
    // First member of its group, so no earlier ones are counted.
    EXPECT_EQ(c.groupIndex, 0);
    EXPECT_STREQ(c.buttonText, "Reset");
    EXPECT_STREQ(c.toolTip, "Gain");
    EXPECT_EQ(c.hasToolTip, 1);
    EXPECT_STREQ(c.fgColor, "255,255,255,255");
    EXPECT_STREQ(c.bgColor, "0,0,0,128");
    EXPECT_EQ(c.base, 10.0f);
    EXPECT_EQ(c.fontSize, 12);
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(c.drawMode, 2);
    EXPECT_EQ(c.alpha, 0.5f);
    // No container is open around this control.
    EXPECT_EQ(c.container, -1);
    EXPECT_EQ(c.normalised, 0);
    EXPECT_EQ(c.followsParameter, 0);
}

TEST(ControlDeclaration, AbsentAndEmptyAttributesKeepTheStartValues)
{
    const auto controls = controlsFrom(
        R"(<display name="d" size="1,2,3,4" background="" handle="" group="" ToolTip=""
             drawMode="-2.9"/>)");
    ASSERT_EQ(controls.size(), 1u);
    const ControlDescription& c = controls[0];
    EXPECT_EQ(c.parameterIndex, -1);
    EXPECT_EQ(c.backgroundId, -1);
    EXPECT_EQ(c.handleId, -1);
    EXPECT_EQ(c.backgroundOverId, -1);
    EXPECT_EQ(c.handleOverId, -1);
    // An empty group name means no group at all, so it gets -1 rather than 0, the index of a first
    // member.
    EXPECT_EQ(c.groupIndex, -1);
    EXPECT_STREQ(c.group, "");
    EXPECT_EQ(c.fontSize, -1);
    EXPECT_EQ(c.base, 2.0f);
    EXPECT_EQ(c.alpha, 0.0f);
    // Cut towards zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(c.drawMode, -2);
    EXPECT_EQ(c.hasToolTip, 0);
    EXPECT_STREQ(c.toolTip, "");
}

TEST(ControlDeclaration, RepeatedNameReplacesInPlace)
{
    const auto controls = controlsFrom(R"(<knob name="A"/><knob name="B"/><display name="A"/>
                                          <edit/><display/>)");
    // The second A takes over slot 0 and its type, and B stays in slot 1. The two nameless
    // controls share the empty name, so the display replaces the edit in slot 2 and five
    // declarations leave three controls.
    ASSERT_THAT(namesOf(controls), ElementsAre("A", "B", ""));
    EXPECT_STREQ(controls[0].type, "display");
    EXPECT_STREQ(controls[2].type, "display");
    expectTagsArePositions(controls);
}

TEST(ControlDeclaration, GroupIndexCountsEarlierMembersOfTheGroup)
{
    const auto controls = controlsFrom(
        R"(<WinRadioButton name="b4" group="h"/><WinRadioButton name="x" group="other"/>
           <WinRadioButton name="b8" group="h"/><WinRadioButton name="b16" group="h"/>
           <WinRadioButton name="H" group="H"/>)");
    ASSERT_EQ(controls.size(), 5u);
    // b4, b8 and b16 count 0, 1, 2 within h, unaffected by x, which sits between them in another
    // group. Group names are case-sensitive, so H starts again at 0.
    const int32_t expected[] = {0, 0, 1, 2, 0};
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i].groupIndex, expected[i]) << controls[i].name;

    // A control declared again leaves its old group: only the listed members count.
    const auto replaced = controlsFrom(
        R"(<b name="a" group="g"/><b name="b" group="g"/><b name="a" group="h"/>
           <b name="c" group="g"/><b name="d" group="h"/>)");
    ASSERT_THAT(namesOf(replaced), ElementsAre("a", "b", "c", "d"));
    // An index is fixed when its control is read. b got 1 while a was still in g and keeps it
    // after a moves to h. c then finds only b in g, and d finds only a in h, so both get 1.
    const int32_t afterReplacing[] = {0, 1, 1, 1};
    for (std::size_t i = 0; i < replaced.size(); ++i)
        EXPECT_EQ(replaced[i].groupIndex, afterReplacing[i]) << replaced[i].name;
}

TEST(ControlDeclaration, ContainersNumberTheControlsReadWhileOpen)
{
    // Container numbers count from 1 in order of appearance and are not list positions: c1 is 1
    // both as the second control and as the first. Controls outside a container carry -1,
    // including one that follows a closed container.
    const struct
    {
        const char* body;
        std::vector<int32_t> containers;
    } cases[] = {
        // An empty container numbers itself only.
        {R"(<knob name="a"/><container name="c1"/><knob name="b"/>)", {-1, 1, -1}},
        // The children of a template inside the container carry its number.
        {R"(<container name="c1"><template><knob name="a"/><knob name="b"/></template>
            </container><knob name="c"/>)",
         {1, 1, 1, -1}},
        {R"(<container name="c1"/><container name="c2"><template><knob name="a"/></template>
            </container>)",
         {1, 2, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        std::vector<int32_t> containers;
        for (const ControlDescription& control : controlsFrom(c.body))
            containers.push_back(control.container);
        EXPECT_EQ(containers, c.containers);
    }
}

TEST(ControlDeclaration, ContainerNumbersStartAfreshWithEachParse)
{
    XmlParser parser;
    const std::string document = "<template><container name='c'/></template>";
    parseText(parser, document);
    parseText(parser, document);
    const auto controls = controlsOf(parser);
    ASSERT_EQ(controls.size(), 1u);
    // The number would be 2 if the count ran on from the first parse. The list still holds one
    // control, because the second reading of c replaces the first.
    EXPECT_EQ(controls[0].container, 1);
}

TEST(ControlDeclaration, BindingMarksTheParameterAndItsTrackCopies)
{
    XmlParser parser;
    parseText(parser, resourcesAndParameters +
                          R"(<template><knob name="f" parameter="Freq"/><knob name="g"/>
                               <knob name="g" parameter="Gain"/></template>)");
    const auto controls = controlsOf(parser);
    // The second g replaces the unbound one, so the binding to Gain arrives with a repeated
    // declaration and must use slot 1.
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[1].parameterIndex, 1);

    const auto parameters = parametersOf(parser);
    ASSERT_THAT(namesOf(parameters), ElementsAre("Freq", "Gain", "Gain1", "Gain2", "Mode"));
    // Each parameter stores the list position of its control: f at 0 for Freq, g at 1 for Gain and
    // both its track copies. Nothing refers to Mode, which stays at -1.
    const int32_t controlIndices[] = {0, 1, 1, 1, -1};
    for (std::size_t i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(parameters[i].controlIndex, controlIndices[i]) << parameters[i].name;
}

TEST(ControlDeclaration, UnknownParameterWarnsAndLeavesTheControlUnbound)
{
    // Capturing has to start before the parse, since the warning is printed while the template is
    // read. The lookup is case-sensitive, so gain does not find Gain.
    testing::internal::CaptureStdout();
    const auto controls = controlsFrom(R"(<knob name="k" parameter="gain"/>)");
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                HasSubstr("\nWarning: Parameter \"gain\" not found!\n"));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].parameterIndex, -1);
}

TEST(ControlDeclaration, ForwardReferenceBindsFromTheSecondParseOn)
{
    // The template stands before the parameters here, which is why this text cannot go through
    // controlsFrom.
    const std::string document =
        R"(<template><knob name="k" parameter="Gain"/><edit name="e"/></template>
           <parameters><p name="Freq" style="automatable"/>
             <p name="Gain" style="automatable"/></parameters>)";
    XmlParser parser;
    testing::internal::CaptureStdout();
    parseText(parser, document);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("\"Gain\" not found"));
    EXPECT_EQ(controlsOf(parser)[0].parameterIndex, -1);

    // The same parser still knows the parameters from the first parse, so Gain is now found at
    // index 1. Both controls are replaced in place, leaving two and not four.
    parseText(parser, document);
    const auto controls = controlsOf(parser);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].parameterIndex, 1);
    expectTagsArePositions(controls);
}

TEST(ControlDeclaration, TooltipEscapePairsBecomeSingleBytes)
{
    // The mark picks the accent and the letter keeps its case: /e gives E9, /E gives C9. A known
    // pair consumes two characters, an unknown one only its first, so in //e the second slash
    // still pairs with the e. When adding rows, note that a C++ hex escape swallows every hex
    // digit after it, so a letter from a to f cannot directly follow one.
    const struct
    {
        const char* written;
        const char* stored;
    } cases[] = {
        {R"(Caf/e\nOk)", "Caf\xE9\nOk"},
        {R"(\e\E\a\A\u\U)", "\xE8\xC8\xE0\xC0\xF9\xD9"},
        {"/e/E/a/A/u/U/o/O/c/C", "\xE9\xC9\xE1\xC1\xFB\xDB\xF4\xD4\xE7\xC7"},
        {"!e!E", "\xEA\xCA"},
        {"%e%E%i%I%a%A%o%O%u%U", "\xEB\xCB\xEF\xCF\xE4\xC4\xF6\xD6\xFC\xDC"},
        // Scanning resumes after a pair; unknown pairs and a lone first character stay.
        {"//e", "/\xE9"},
        {R"(\\n)", "\\\n"},
        {"/x!a%z", "/x!a%z"},
        {"50/60 Hz", "50/60 Hz"},
        {"/", "/"},
        {"a/", "a/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        // Single quotes delimit the attribute, so no row may contain one, nor characters that XML
        // treats specially, such as & or <.
        const auto controls = controlsFrom(std::string("<knob ToolTip='") + c.written + "'/>");
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_STREQ(controls[0].toolTip, c.stored);
        EXPECT_EQ(controls[0].hasToolTip, 1);
    }
}

TEST(ControlDeclaration, UnknownImageNameLeavesNoImage)
{
    testing::internal::CaptureStdout();
    // Back differs from the declared back only in case and is not found. The handle is looked up
    // separately and still gets its id.
    const auto controls = controlsFrom(R"(<knob background="Back" handle="knob"/>)");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("\"Back\" not found"));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].backgroundId, -1);
    EXPECT_EQ(controls[0].handleId, 3);
}
