// tarvello-encipher IN OUT: writes IN enciphered with the build's description key to OUT, in
// the form the editor deciphers (CAST-256, electronic codebook, zero-padded to 16 bytes).

#include "uidesc/DescriptionCipher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Returns 1 so that main can report and leave in one statement; a wrong argument count returns 2
// instead.
int fail(const std::string& message)
{
    std::fprintf(stderr, "tarvello-encipher: %s\n", message.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: tarvello-encipher IN OUT\n"
                             "Enciphers the UI description IN with the build's key into OUT.\n");
        return 2;
    }
    const std::string inputPath = argv[1];
    const std::string outputPath = argv[2];

    std::ifstream input(inputPath, std::ios::binary);
    if (!input)
        return fail("cannot read " + inputPath + ": " + std::strerror(errno));
    // The extra parentheses keep this from being read as a function declaration. Stream buffer
    // iterators do not skip whitespace, so every byte of the description is kept.
    const std::vector<uint8_t> plainText((std::istreambuf_iterator<char>(input)),
                                         std::istreambuf_iterator<char>());
    if (input.bad())
        return fail("error while reading " + inputPath);
    if (plainText.empty())
        return fail(inputPath + " is empty; there is no description to encipher");

    // The whole result is in memory before OUT is opened and truncated, so an unreadable or empty
    // IN leaves an existing OUT as it was.
    const std::vector<uint8_t> cipherText = encipherDescription(plainText, descriptionKey);

    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    if (!output)
        return fail("cannot write " + outputPath + ": " + std::strerror(errno));
    output.write(reinterpret_cast<const char*>(cipherText.data()),
                 static_cast<std::streamsize>(cipherText.size()));
    // Closing flushes the buffer, so an error that shows only then still reaches the test below.
    output.close();
    if (!output)
    {
        // Removes the partial file so that no later step takes it for a finished one.
        std::remove(outputPath.c_str());
        return fail("error while writing " + outputPath + " (disk full?)");
    }
    return 0;
}
