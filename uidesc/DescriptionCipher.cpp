/*
 * Both directions work in place on one 16-byte block at a time with a cipher object set up once
 * per call. The padding is not recorded anywhere, so a text that is enciphered and deciphered
 * again comes back with up to 15 zero bytes behind it, and its reader must stop at the first zero.
 */
#include "uidesc/DescriptionCipher.h"

#include "uidesc/DescriptionKey.h"

#include <cryptopp/cast.h>

#include <algorithm>

const std::array<uint8_t, 16> descriptionKey = {TARVELLO_DESCRIPTION_KEY_BYTES};

static_assert(CryptoPP::CAST256::BLOCKSIZE == kCipherBlockSize);

void decipherDescription(std::istream& input, std::ostream& output, std::span<const uint8_t> key)
{
    CryptoPP::CAST256::Decryption cipher(key.data(), key.size());
    for (;;)
    {
        CryptoPP::byte block[kCipherBlockSize] = {};
        input.read(reinterpret_cast<char*>(block), kCipherBlockSize);
        const auto read = static_cast<std::size_t>(input.gcount());
        if (read == 0)
            return;
        cipher.ProcessBlock(block);
        output.write(reinterpret_cast<const char*>(block), kCipherBlockSize);
        // A short read was the last one. Input that ends on a block boundary stops at the empty
        // read above instead, so no block of mere padding follows it.
        if (read < kCipherBlockSize)
            return;
    }
}

std::vector<uint8_t> encipherDescription(std::span<const uint8_t> plainText,
                                         std::span<const uint8_t> key)
{
    CryptoPP::CAST256::Encryption cipher(key.data(), key.size());
    // Rounds up: 17 bytes give (17 + 15) / 16 = 2 blocks, 16 give 1 and none give 0.
    const std::size_t blocks = (plainText.size() + kCipherBlockSize - 1) / kCipherBlockSize;
    std::vector<uint8_t> cipherText(blocks * kCipherBlockSize, 0);
    std::copy(plainText.begin(), plainText.end(), cipherText.begin());
    for (std::size_t offset = 0; offset < cipherText.size(); offset += kCipherBlockSize)
        cipher.ProcessBlock(cipherText.data() + offset);
    return cipherText;
}
