// The UI description travels inside the plug-in only in enciphered form, and the build's
// key gives the document back.

#include "platform/win/ResourceTable.h"
#include "uidesc/DescriptionCipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
std::string readFile(const std::string& path)
{
    // Binary mode keeps every byte as stored, which the size and content comparisons below depend
    // on.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(EmbeddedDescription, ThePluginCarriesItOnlyEnciphered)
{
    const std::string plugin = readFile(TARVELLO_PLUGIN_PATH);
    ASSERT_FALSE(plugin.empty()) << "cannot read " << TARVELLO_PLUGIN_PATH;
    // Searches the whole plug-in file for opening tags of the description; either one would mean
    // readable markup was built in.
    EXPECT_EQ(plugin.find("<parameters"), std::string::npos);
    EXPECT_EQ(plugin.find("<template"), std::string::npos);

    const win::ResourceBytes stored = win::findResource("BINARY", 2001);
    ASSERT_TRUE(stored);
    const std::string cipherText(reinterpret_cast<const char*>(stored.bytes), stored.size);
    // The absence of plain tags would also hold if the description were missing altogether, so the
    // enciphered bytes must be found as one unbroken run.
    EXPECT_NE(plugin.find(cipherText), std::string::npos)
        << "the plug-in does not hold the enciphered description";
}

TEST(EmbeddedDescription, TheBuildKeyGivesTheDocumentBack)
{
    const std::string document = readFile(TARVELLO_RESOURCES_DIR "/ui.xml");
    ASSERT_FALSE(document.empty());
    const win::ResourceBytes stored = win::findResource("BINARY", 2001);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.size % 16, 0u);
    // Rounds the document up to whole blocks of 16 bytes: 1000 bytes become 1015 / 16 = 63 blocks,
    // or 1008 bytes.
    EXPECT_EQ(stored.size, (document.size() + 15) / 16 * 16);

    std::istringstream input(std::string(reinterpret_cast<const char*>(stored.bytes), stored.size));
    std::ostringstream output;
    decipherDescription(input, output, descriptionKey);
    const std::string plain = output.str();
    // Deciphering keeps the padded length. This has to hold before the text is split into document
    // and padding below.
    ASSERT_EQ(plain.size(), stored.size);
    EXPECT_EQ(plain.substr(0, document.size()), document);
    // What follows the document must be zero bytes only; a document that fills its last block
    // exactly leaves an empty range, which passes.
    EXPECT_TRUE(std::all_of(plain.begin() + static_cast<long>(document.size()), plain.end(),
                            [](char c) { return c == '\0'; }));
}
