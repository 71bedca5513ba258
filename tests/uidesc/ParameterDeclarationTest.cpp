/*
 * Checks how declarations inside "parameters" elements become a list of ParameterDescriptor
 * values: defaults, replacement by name, sorting, numbered track copies, limits, encoding and cut
 * texts. Most tests hand one XML text to parametersFrom, which parses it with a fresh parser, so
 * nothing carries over from one test to the next. The limits test keeps its own parser, because it
 * also needs that parser after a failure. Expected descriptors start as a copy of
 * defaultDescriptor and change just what the text sets.
 */
#include "ModelOf.h"
#include "uidesc/DescriptionError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using testing::ElementsAre;

namespace
{
std::vector<ParameterDescriptor> parametersFrom(const std::string& text)
{
    XmlParser parser;
    parseText(parser, text);
    return parametersOf(parser);
}

void expectSameDescriptor(const ParameterDescriptor& a, const ParameterDescriptor& b)
{
    // Numbers are compared exactly, without tolerance, so the expected value has to be the same
    // float that the parser stores. A field added to ParameterDescriptor needs a line here, or the
    // tests that compare whole descriptors will not notice it.
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.max, b.max);
    EXPECT_EQ(a.step, b.step);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.friendlyName, b.friendlyName);
    EXPECT_STREQ(a.label, b.label);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.tracksChanges, b.tracksChanges);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.nTracks, b.nTracks);
    EXPECT_EQ(a.defaultValue, b.defaultValue);
    EXPECT_EQ(a.changed, b.changed);
    EXPECT_EQ(a.inverseRange, b.inverseRange);
    EXPECT_EQ(a.stepCount, b.stepCount);
    EXPECT_EQ(a.controlIndex, b.controlIndex);
    EXPECT_STREQ(a.locale, b.locale);
    EXPECT_EQ(a.utf8Text, b.utf8Text);
}
} // namespace

TEST(ParameterDeclaration, ReadsEveryAttributeIntoItsField)
{
    const auto parameters = parametersFrom(
        R"(<parameters><parameter name="Frequency" friendlyName="Hum frequency" label="Hz"
             min="40" max="70" default="50" step="0.01" size="4" nTracks="1"
             style="automatable" unknown="ignored"/></parameters>)");
    ASSERT_EQ(parameters.size(), 1u);
    // Starting from the default also checks the fields that the text leaves alone. The size of 4
    // in the text is not set below, so it has to agree with the default descriptor's size.
    ParameterDescriptor expected = defaultDescriptor;
    expected.index = 0;
    std::strcpy(expected.name, "Frequency");
    std::strcpy(expected.friendlyName, "Hum frequency");
    std::strcpy(expected.label, "Hz");
    expected.min = 40.0f;
    expected.max = 70.0f;
    // The "default" attribute sets two fields: the default itself and the value the parameter
    // starts with.
    expected.value = expected.defaultValue = 50.0f;
    expected.step = 0.01f;
    expected.nTracks = 1;
    // Style 0 stands for "automatable"; the sorting test below lists the numbers of the other
    // styles.
    expected.style = 0;
    expectSameDescriptor(parameters[0], expected);
}

TEST(ParameterDeclaration, WithoutAttributesIsTheDefaultDescriptor)
{
    // The element's own name does not matter: any child of "parameters" declares one.
    const auto parameters = parametersFrom("<parameters><anything/></parameters>");
    ASSERT_EQ(parameters.size(), 1u);
    ParameterDescriptor expected = defaultDescriptor;
    expected.index = 0;
    expectSameDescriptor(parameters[0], expected);
}

TEST(ParameterDeclaration, FriendlyNameDefaultsToTheName)
{
    const auto parameters = parametersFrom(R"(<parameters><p name="Gain"/></parameters>)");
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_STREQ(parameters[0].friendlyName, "Gain");
}

TEST(ParameterDeclaration, LaterDeclarationOfANameReplacesTheEarlierWhole)
{
    const auto parameters = parametersFrom(
        R"(<parameters><p name="Gain" label="dB" max="10" style="automatable"/>
             <p name="Freq" style="automatable"/>
             <p name="Gain" max="5" style="automatable"/></parameters>)");
    // The second "Gain" takes over the place of the first, ahead of "Freq". The three share one
    // style, so the sort at the end of the element leaves their order alone.
    ASSERT_THAT(namesOf(parameters), ElementsAre("Gain", "Freq"));
    EXPECT_EQ(parameters[0].max, 5.0f);
    // The label "dB" is gone because a later declaration starts again from the defaults;
    // attributes of the two are not merged.
    EXPECT_STREQ(parameters[0].label, "");
    // Unnamed declarations share the empty name.
    EXPECT_EQ(parametersFrom("<parameters><p min='1'/><p min='2'/></parameters>").size(), 1u);
}

TEST(ParameterDeclaration, EndOfParametersSortsStablyByStyleAndNumbers)
{
    const auto parameters = parametersFrom(
        R"(<parameters><p name="ext" style="external"/><p name="auto1" style="automatable"/>
             <p name="none"/><p name="ctl" style="controlable"/><p name="odd" style="Automatable"/>
             <p name="auto2" style="automatable"/></parameters>)");
    // The list is ordered by style number: no style is -1, automatable 0, controlable 1, external
    // 2 and an unknown word 3. Style words are case-sensitive, so "Automatable" counts as unknown
    // and goes last. The sort is stable, which keeps "auto1" before "auto2".
    ASSERT_THAT(namesOf(parameters), ElementsAre("none", "auto1", "auto2", "ctl", "ext", "odd"));
    const int32_t styles[] = {-1, 0, 0, 1, 2, 3};
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        // Indices are given after the sort: "ext" is declared first but ends with index 4.
        EXPECT_EQ(parameters[i].index, static_cast<int32_t>(i));
        EXPECT_EQ(parameters[i].style, styles[i]);
    }
}

TEST(ParameterDeclaration, TrackCountsAboveOneEnterNumberedCopies)
{
    // The first copy keeps the plain name and the others are numbered from 1, so a count of 3
    // gives Gain, Gain1 and Gain2. A count of 0 still declares one parameter.
    const struct
    {
        const char* nTracks;
        std::vector<std::string> names;
    } cases[] = {
        {"0", {"Gain", "Freq"}},
        {"1", {"Gain", "Freq"}},
        {"3", {"Gain", "Gain1", "Gain2", "Freq"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nTracks);
        const auto parameters = parametersFrom(
            std::string(R"(<parameters><p name="Gain" friendlyName="Level" min="-3" nTracks=")") +
            c.nTracks + R"("/><p name="Freq"/></parameters>)");
        EXPECT_EQ(namesOf(parameters), c.names);
        // The loop stops before the last entry, "Freq", which has none of these attributes. Each
        // copy carries the full track count and not its own number.
        for (std::size_t i = 0; i + 1 < parameters.size(); ++i)
        {
            EXPECT_STREQ(parameters[i].friendlyName, "Level");
            EXPECT_EQ(parameters[i].min, -3.0f);
            EXPECT_EQ(parameters[i].nTracks, std::atoi(c.nTracks));
        }
    }
}

TEST(ParameterDeclaration, DeclarationsBeyondTheLimitsFailTheParse)
{
    const int32_t limit = XmlParser::kMaxParameters;
    // The two error texts are fragments, searched for inside the message, so the wording around
    // them is free to change.
    const std::string tooMany = "more than " + std::to_string(limit) + " parameters";
    const std::string tooLarge = "at most " + std::to_string(XmlParser::kMaxDataSize);
    // The cases stand on both sides of each limit. With limit - 1 copies of "Gain", "Freq" fills
    // the last place; declaring "Gain" again adds nothing, while an unnamed parameter is one too
    // many. The largest 32-bit value checks that a huge count or size is refused as well.
    const struct
    {
        std::string body;
        int32_t parameters; // -1: the parse fails
        // Holds the name of the last parameter when the parse succeeds, or a part of the error
        // message when it fails.
        std::string lastOrError;
    } cases[] = {
        {"<p name='Gain' nTracks='" + std::to_string(limit) + "'/>", limit,
         "Gain" + std::to_string(limit - 1)},
        {"<p name='Gain' nTracks='" + std::to_string(limit + 1) + "'/>", -1, tooMany},
        {"<p name='Gain' nTracks='2147483647'/>", -1, tooMany},
        // A name so long that the copies' numbers are cut off: the copies replace each other.
        {"<p name='" + std::string(70, 'n') + "' nTracks='" + std::to_string(limit + 1) + "'/>", -1,
         tooMany},
        // Declared again, the copies replace those listed.
        {"<p name='Gain' nTracks='" + std::to_string(limit - 1) +
             "'/><p name='Freq'/><p name='Gain' nTracks='" + std::to_string(limit - 1) + "'/>",
         limit, "Freq"},
        {"<p name='Gain' nTracks='" + std::to_string(limit - 1) + "'/><p name='Freq'/><p/>", -1,
         tooMany},
        {"<p name='Blob' size='" + std::to_string(XmlParser::kMaxDataSize) + "'/>", 1, "Blob"},
        {"<p name='Blob' size='" + std::to_string(XmlParser::kMaxDataSize + 1) + "'/>", -1,
         tooLarge},
        {"<p name='Blob' size='2147483647'/>", -1, tooLarge},
    };
    for (const auto& c : cases)
    {
        // The trace shows the first 60 characters, enough to tell the cases apart without printing
        // long names in full.
        SCOPED_TRACE(c.body.substr(0, 60));
        XmlParser parser;
        std::string error = "no error";
        try
        {
            parseText(parser, "<parameters>" + c.body + "</parameters>");
        }
        catch (const DescriptionError& e)
        {
            error = e.what();
        }
        if (c.parameters < 0)
        {
            EXPECT_NE(error.find(c.lastOrError), std::string::npos) << error;
            // The text is valid by itself, so the exception can come only from the state that the
            // failed parse left behind.
            EXPECT_THROW(parseText(parser, "<parameters><p name='a'/></parameters>"),
                         DescriptionError)
                << "the parser stays in error";
            continue;
        }
        EXPECT_EQ(error, "no error");
        const auto parameters = parametersOf(parser);
        ASSERT_EQ(parameters.size(), static_cast<std::size_t>(c.parameters));
        EXPECT_EQ(parameters.back().name, c.lastOrError);
        // The last index is one below the count, which shows that the numbering also holds for a
        // full list.
        EXPECT_EQ(parameters.back().index, c.parameters - 1);
    }
}

TEST(ParameterDeclaration, EncodingAppliesToLaterDeclarationsOnly)
{
    const auto parameters = parametersFrom(
        R"(<parameters><p name="before"/></parameters>
           <encoding format="ANSI" locale="de_DE"/>
           <parameters><p name="ansi"/></parameters>
           <encoding format="UTF8"/>
           <parameters><p name="utf8"/></parameters>
           <encoding format="latin1"/>
           <parameters><p name="after"/></parameters>)");
    ASSERT_THAT(namesOf(parameters), ElementsAre("before", "ansi", "utf8", "after"));
    // An encoding element changes what it names and leaves the rest. "UTF8" comes without a
    // locale, so "de_DE" stays; "latin1" is not a known format, so the flag stays at 1. The first
    // row shows the state before any encoding element.
    const struct
    {
        const char* locale;
        uint8_t utf8Text;
    } expected[] = {{"Ansi", 0}, {"de_DE", 0}, {"de_DE", 1}, {"de_DE", 1}};
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE(parameters[i].name);
        EXPECT_STREQ(parameters[i].locale, expected[i].locale);
        EXPECT_EQ(parameters[i].utf8Text, expected[i].utf8Text);
    }
}

TEST(ParameterDeclaration, TextsThatDoNotFitAreCutWithoutSplittingACharacter)
{
    // A name holds 63 bytes and its terminator. The 63 letters fit exactly and 70 are cut to 63.
    // In the third name the two-byte accented letter takes bytes 63 and 64, so cutting at 63 would
    // leave half of it; the whole letter is dropped and 62 bytes remain.
    const std::string fits(63, 'a');
    const std::string tooLong(70, 'b');
    const std::string accentAtTheEnd = std::string(62, 'c') + "\xC3\xA9";
    const auto parameters =
        parametersFrom("<parameters><p name='" + fits + "'/><p name='" + tooLong + "'/><p name='" +
                       accentAtTheEnd + "'/></parameters>");
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0].name, fits);
    EXPECT_EQ(parameters[1].name, std::string(63, 'b'));
    EXPECT_EQ(parameters[2].name, std::string(62, 'c'));
}
