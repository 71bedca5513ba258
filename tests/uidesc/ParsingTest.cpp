/*
 * Checks the parser as a reader of whole documents: error messages, the lasting error state,
 * references, chunked reading, the end at a zero byte and repeated parsing. Failures arrive as
 * DescriptionError, which errorOf turns into a string so that a table can hold the expected
 * message. documentOfSize places the end of a valid document at a chosen byte, which lets the
 * tests hit the borders of the 512-byte chunks.
 */
#include "ModelOf.h"
#include "uidesc/DescriptionError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{
std::string errorOf(XmlParser& parser, const std::string& text)
{
    try
    {
        parseText(parser, text);
    }
    catch (const DescriptionError& error)
    {
        return error.what();
    }
    return "no error";
}

// A document of exactly `size` bytes declaring one parameter, padded with white space.
std::string documentOfSize(std::size_t size, const std::string& name)
{
    const std::string head = "<parameters><p name='" + name + "'/>";
    const std::string tail = "</parameters>";
    // The size must be at least that of head and tail together, or the unsigned subtraction wraps
    // round. With the name "first" these take 29 + 13 = 42 bytes, so a size of 100 gives 58
    // spaces.
    return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}
} // namespace

TEST(Parsing, MalformedXmlRaisesExpatsMessageAndLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"<parameters><p name='a'></parameters>", "mismatched tag at line 1"},
        {"<template>\n<knob name='a'>\n</template>", "mismatched tag at line 3"},
        {"<?xml version='1.0'?><template/>",
         "XML or text declaration not at start of entity at line 1"},
        {"<knob name='a' name='b'/>", "duplicate attribute at line 1"},
        {"<p>\n&undeclared;</p>", "undefined entity at line 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        XmlParser parser;
        EXPECT_EQ(errorOf(parser, c.text), c.error);
    }
}

TEST(Parsing, AfterAnErrorEveryLaterParseFails)
{
    XmlParser parser;
    EXPECT_NE(errorOf(parser, "<a></b>"), "no error");
    EXPECT_NE(errorOf(parser, "<parameters><p name='a'/></parameters>"), "no error");
    // The second text is well formed, but its parameter is not entered, because the parser is
    // already in error.
    EXPECT_EQ(parser.countParameters(), 0);
}

TEST(Parsing, EntityAndCharacterReferencesAreResolvedFirst)
{
    XmlParser parser;
    parseText(parser, "<parameters><p name='R&amp;D' label='&#xB0;C'/></parameters>");
    const auto parameters = parametersOf(parser);
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_STREQ(parameters[0].name, "R&D");
    // The degree sign U+00B0 is C2 B0 in UTF-8. The literal is split because a hex escape takes in
    // as many hex digits as follow, and "C" is one.
    EXPECT_STREQ(parameters[0].label, "\xC2\xB0"
                                      "C");
}

TEST(Parsing, ReadsDocumentsAcrossChunks)
{
    // The sizes lie just below, on and just above one chunk of 512 bytes, then at exactly two
    // chunks and within a third. At 512 and 1024 the text ends together with a full chunk, so the
    // end shows up only on the next read.
    const struct
    {
        std::size_t size;
    } cases[] = {{100}, {511}, {512}, {513}, {1024}, {1500}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        XmlParser parser;
        parseText(parser, documentOfSize(c.size, "first"));
        EXPECT_THAT(namesOf(parametersOf(parser)), ElementsAre("first"));
    }
}

TEST(Parsing, StopsAtTheFirstZeroByte)
{
    const std::string document = "<parameters><p name='a'/></parameters>";
    // The document has 38 bytes. In the third case 474 zeros fill the first chunk, so the garbage
    // starts exactly at byte 512. In the fourth the first chunk holds no zero, and the second
    // begins with one.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"zero padding as deciphering leaves it", document + std::string(26, '\0')},
        {"garbage after a zero in the same chunk", document + std::string(1, '\0') + "<<<"},
        // A full first chunk that holds a zero ends the parse: the second is never read.
        {"garbage in the next chunk",
         document + std::string(512 - document.size(), '\0') + "</unbalanced>"},
        {"zero right after a full chunk",
         documentOfSize(512, "a") + std::string(1, '\0') + "</unbalanced>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        XmlParser parser;
        EXPECT_EQ(errorOf(parser, c.text), "no error");
        EXPECT_THAT(namesOf(parametersOf(parser)), ElementsAre("a"));
    }
}

TEST(Parsing, SecondParseOfADocumentGivesTheSameModel)
{
    const std::string document =
        R"(<resources><png name="bg"/><png name="knob"/></resources>
           <parameters><p name="Gain" style="automatable"/><p name="Freq"/></parameters>
           <template background="bg"><knob name="k" parameter="Gain" handle="knob"/>
             <edit name="e" parameter="Freq"/></template>)";
    XmlParser once;
    parseText(once, document);
    XmlParser twice;
    parseText(twice, document);
    parseText(twice, document);

    EXPECT_EQ(namesOf(parametersOf(twice)), namesOf(parametersOf(once)));
    EXPECT_EQ(resourceNumbersOf(twice), resourceNumbersOf(once));
    EXPECT_EQ(twice.backgroundResourceId(), once.backgroundResourceId());
    const auto first = controlsOf(once);
    const auto second = controlsOf(twice);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        // Tags start from 0 again in the second parse. The equal sizes checked above show that the
        // first parse's controls were dropped and not added to.
        EXPECT_EQ(second[i].tag, static_cast<int32_t>(i));
        EXPECT_EQ(second[i].parameterIndex, first[i].parameterIndex);
        EXPECT_EQ(second[i].handleId, first[i].handleId);
    }
}

TEST(Parsing, EmptyModelCopiesNothing)
{
    XmlParser parser;
    parseText(parser, "");
    EXPECT_EQ(parser.countControls(), 0);
    EXPECT_EQ(parser.countParameters(), 0);
    EXPECT_EQ(parser.countResources(), 0);
    EXPECT_EQ(parser.backgroundResourceId(), -1);
    // The tag of 77 is a marker that would change if a copy with a count of 0 wrote anything.
    ControlDescription untouched = blankControlDescription;
    untouched.tag = 77;
    parser.copyControls(&untouched, 0);
    EXPECT_EQ(untouched.tag, 77);
}
