/*
 * Checks how image resources and templates get their numbers and how the background is chosen.
 * Both are looked up by name and numbered by their place in the list, resources from 1001 and
 * templates from 2001. A repeated resource name keeps the first declaration, whereas a repeated
 * template name takes the new background. The last test shows what survives when one parser reads
 * a second text.
 */
#include "ModelOf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

TEST(ResourceDeclaration, NumbersWithoutIdCountFrom1001)
{
    // A missing number is 1001 plus the place in the list, not one more than the last number used:
    // "C" is third and gets 1003 although "B" has 1005. An id of -4 counts as missing. Unnamed
    // resources share the empty name, so the second one with id 9 is dropped.
    const struct
    {
        const char* resources;
        std::vector<int32_t> numbers;
    } cases[] = {
        {R"(<png name="A"/><png name="B" id="1005"/><png name="C"/>)", {1001, 1005, 1003}},
        {R"(<bitmap name="A" id="-4"/><cursor name="B"/><icon name="C" id="7"/>)", {1001, 1002, 7}},
        // The first declaration of a name wins, whatever the later one's number.
        {R"(<png name="A" id="5"/><png name="A" id="6"/><png name="B"/>)", {5, 1002}},
        {R"(<png/><png id="9"/>)", {1001}},
        // Only the four image elements declare resources.
        {R"(<png name="A"/><font name="F"/><png name="B"/>)", {1001, 1002}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resources);
        XmlParser parser;
        parseText(parser, std::string("<resources>") + c.resources + "</resources>");
        EXPECT_EQ(resourceNumbersOf(parser), c.numbers);
    }
}

TEST(ResourceDeclaration, ResourceIdsStopsAtTheEndOfTheList)
{
    XmlParser parser;
    parseText(parser, R"(<resources><png name="A"/><png name="B"/></resources>)");
    // The array is larger than the list, and -7 marks the places that must stay as they are.
    int32_t numbers[4] = {-7, -7, -7, -7};
    parser.resourceIds(numbers, 4);
    EXPECT_THAT(numbers, ElementsAre(1001, 1002, -7, -7));
}

TEST(ResourceDeclaration, ResourcesOutsideResourcesAreNotDeclared)
{
    XmlParser parser;
    // Neither an image at the top level nor one inside another element counts.
    parseText(parser, R"(<png name="A"/><images><png name="B"/></images>)");
    EXPECT_EQ(parser.countResources(), 0);
}

TEST(TemplateDeclaration, NumbersFrom2001AndUpdatesTheBackgroundOfAKnownName)
{
    XmlParser parser;
    parseText(parser, R"(<resources><png name="bg1" id="10"/><png name="bg2" id="20"/></resources>
                         <template name="main" background="bg1"/>
                         <template name="other"/>
                         <template name="main" background="bg2"/>)");
    const auto templates = parser.copyTemplates();
    // The second "main" adds no entry; it changes the background and keeps the place and the
    // number 2001.
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[0].name, "main");
    EXPECT_EQ(templates[0].background, "bg2");
    EXPECT_EQ(templates[0].number, 2001);
    EXPECT_EQ(templates[1].name, "other");
    EXPECT_EQ(templates[1].number, 2002);
    EXPECT_EQ(parser.backgroundResourceId(), 20);
}

TEST(TemplateDeclaration, BackgroundIsTheLastTemplateThatNamedOne)
{
    // Resource "a" has number 1001 and "b" 1002. A template without a background, or with an empty
    // one, leaves the earlier choice standing. The result is -1 when no template has named one, or
    // when the name is not among the resources.
    const struct
    {
        const char* templates;
        int32_t background;
    } cases[] = {
        {R"(<template background="a"/><template name="t"/>)", 1001},
        {R"(<template background="a"/><template name="t" background=""/>)", 1001},
        {R"(<template background="a"/><template name="t" background="b"/>)", 1002},
        {R"(<template name="t"/>)", -1},
        {R"(<template background="missing"/>)", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.templates);
        XmlParser parser;
        // Output written to stdout during the parse is captured and thrown away, which keeps it
        // out of the test log.
        testing::internal::CaptureStdout();
        parseText(parser, std::string(R"(<resources><png name="a"/><png name="b"/></resources>)") +
                              c.templates);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(parser.backgroundResourceId(), c.background);
    }
}

TEST(TemplateDeclaration, ModelCarriesOverBetweenParsesExceptControls)
{
    XmlParser parser;
    parseText(parser, R"(<resources><png name="bg"/></resources><template background="bg">
                           <knob name="a"/><knob name="b"/></template>
                         <parameters><p name="Gain"/></parameters>)");
    // The second text declares no resources, parameters or background, so those come from the
    // first. The controls do not: one is left, not three.
    parseText(parser, R"(<template><knob name="c"/></template>)");
    EXPECT_EQ(parser.countControls(), 1);
    EXPECT_EQ(parser.countParameters(), 1);
    EXPECT_EQ(parser.countResources(), 1);
    EXPECT_EQ(parser.backgroundResourceId(), 1001);
}
