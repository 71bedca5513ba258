/*
 * Checks the block cipher used for stored descriptions: known answers, sizes, treatment of a short
 * last block, independence of blocks and the built-in key. Enciphering works on byte vectors while
 * deciphering works on streams, so the decipher helper wraps the latter to let both directions be
 * compared as vectors. The stored form is only rounded up to 16-byte blocks, which is why
 * deciphered text comes back with zeros behind it.
 */
#include "uidesc/DescriptionCipher.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> fromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would have on an empty
    // string. An odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<uint8_t> decipher(const std::vector<uint8_t>& cipherText, std::span<const uint8_t> key)
{
    std::istringstream input(std::string(cipherText.begin(), cipherText.end()));
    std::ostringstream output;
    decipherDescription(input, output, key);
    const std::string text = output.str();
    return {text.begin(), text.end()};
}

std::vector<uint8_t> patternOf(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The run of 26 letters does not fit a 16-byte block evenly, so neighbouring blocks differ and
    // a mix-up between them would show.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>('A' + i % 26);
    return bytes;
}

// One key and the block it yields, both in hex. The table covers keys of 16, 24 and 32 bytes.
struct KnownAnswer
{
    const char* key;
    const char* cipherText;
};

// RFC 2612 vectors for an all-zero block; bytes in stored order.
const KnownAnswer knownAnswers[] = {
    {"2342bb9efa38542c0af75647f29f615d", "c842a08972b43d20836c91d1b7530f6b"},
    {"2342bb9efa38542cbed0ac83940ac298bac77a7717942863", "1b386c0210dcadcbdd0e41aa08a7a7e8"},
    {"2342bb9efa38542cbed0ac83940ac2988d7c47ce264908461cc1b5137ae6b604",
     "4f6a2038286897b9c9870136553317fa"},
};
} // namespace

TEST(DescriptionCipher, MatchesTheKnownAnswersInBothDirections)
{
    const std::vector<uint8_t> zeros(16, 0);
    for (const KnownAnswer& answer : knownAnswers)
    {
        SCOPED_TRACE(answer.key);
        const std::vector<uint8_t> key = fromHex(answer.key);
        EXPECT_EQ(encipherDescription(zeros, key), fromHex(answer.cipherText));
        EXPECT_EQ(decipher(fromHex(answer.cipherText), key), zeros);
    }
}

TEST(DescriptionCipher, OutputIsTheInputRoundedUpToWholeBlocks)
{
    // Whole blocks gain nothing and empty input gives no block. One byte over adds a full block:
    // 2721 is 170 * 16 + 1 and becomes 171 * 16 = 2736.
    const struct
    {
        std::size_t input;
        std::size_t output;
    } sizes[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {2720, 2720}, {2721, 2736}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.input);
        EXPECT_EQ(decipher(patternOf(size.input), descriptionKey).size(), size.output);
        EXPECT_EQ(encipherDescription(patternOf(size.input), descriptionKey).size(), size.output);
    }
}

TEST(DescriptionCipher, FinalPartialBlockIsDecipheredZeroPadded)
{
    const std::vector<uint8_t> stored = patternOf(2721);
    const std::vector<uint8_t> whole = decipher(stored, descriptionKey);
    // The last of the 2721 bytes is alone in its block. Deciphered by itself it must match the end
    // of the long result; a block filled up with bytes left from the one before would not.
    const std::vector<uint8_t> padded = decipher({stored.back()}, descriptionKey);
    ASSERT_EQ(padded.size(), 16u);
    EXPECT_TRUE(std::equal(padded.begin(), padded.end(), whole.end() - 16));
}

TEST(DescriptionCipher, RoundTripGivesTheTextFollowedByZeros)
{
    // Two equal blocks encipher equally: every block stands on its own, without chaining.
    const std::string text = "<parameters/>   <parameters/>   <template name=\"t\"/>";
    const std::vector<uint8_t> plain(text.begin(), text.end());
    const std::vector<uint8_t> stored = encipherDescription(plain, descriptionKey);
    // Each <parameters/> has 13 characters and three spaces, exactly one block. The whole text has
    // 52 characters, so 64 bytes are stored and 12 zeros follow the text on return.
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 16, stored.begin() + 16));
    EXPECT_NE(std::vector<uint8_t>(stored.begin(), stored.begin() + 16),
              std::vector<uint8_t>(plain.begin(), plain.begin() + 16));

    std::vector<uint8_t> expected = plain;
    expected.resize(stored.size(), 0);
    EXPECT_EQ(decipher(stored, descriptionKey), expected);
}

TEST(DescriptionCipher, BuildKeyIsTheConfiguredSetting)
{
    const std::vector<uint8_t> configured = fromHex(TARVELLO_DESCRIPTION_KEY_HEX);
    EXPECT_EQ(std::vector<uint8_t>(descriptionKey.begin(), descriptionKey.end()), configured);
}
