/*
 * Exercises the AES-CBC wrapper from three sides: against the block cipher itself with padding
 * built by hand, against malformed lengths, keys and padding, and against the openssl command
 * line. The helpers move bytes between the wrapper's array type, standard vectors, hex text and
 * files, so that results can be compared and handed to a shell. Random input comes from generators
 * with fixed seeds, one per test, so a failing case comes back with the same bytes on the next
 * run. The tests share no state and can run in any order.
 */
#include "io/AESUtil.h"

#include "lang/Exception.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
    typedef lang::Array<unsigned char> ByteArray;

    ByteArray randomArray(std::mt19937& rng, int n)
    {
        ByteArray out(n);
        // Keeps the low eight bits of each draw, so n bytes advance the generator n times, and
        // adding a draw changes all data made after it in that test.
        for (int i = 0; i < n; ++i)
            out[i] = (unsigned char)rng();
        return out;
    }

    // Gives gtest a type it can compare with == and print byte by byte when an expectation fails.
    std::vector<unsigned char> toVector(const ByteArray& a)
    {
        return std::vector<unsigned char>(a.data(), a.data() + a.size());
    }

    ByteArray toArray(const std::vector<unsigned char>& v)
    {
        ByteArray out((int)v.size());
        for (size_t i = 0; i < v.size(); ++i)
            out[(int)i] = v[i];
        return out;
    }

    std::string toHex(const ByteArray& a)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (int i = 0; i < a.size(); ++i)
        {
            // High half first, as openssl reads a key: 0x3a becomes "3a", and 0x05 keeps its
            // leading zero as "05".
            out += digits[a[i] >> 4];
            out += digits[a[i] & 15];
        }
        return out;
    }

    void writeFile(const std::string& path, const ByteArray& a)
    {
        // The stream is closed when the function returns, so the shell run later finds the whole
        // content on disk.
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(a.data()), a.size());
    }

    std::vector<unsigned char> readFile(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        // Stream buffer iterators take the bytes raw, whitespace included. A file that cannot be
        // opened gives an empty vector, not an error.
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Raw CBC with a zero vector, without the wrapper's padding.
    ByteArray rawCbc(const ByteArray& key, const std::vector<unsigned char>& plain)
    {
        AES aes;
        // The key array's own length picks the variant: 32 bytes give 256 bits.
        aes.SetParameters(key.size() * 8, 128);
        aes.StartEncryption(key.data());
        ByteArray out((int)plain.size());
        // The count is in blocks of 16 bytes, so callers must pass a whole number of blocks; a
        // remainder would be dropped by the division.
        aes.Encrypt(plain.data(), out.data(), plain.size() / 16, AES::CBC);
        return out;
    }
}

TEST(AESUtilTest, PaddingFillsUpToTheNextBlockWithItsCount)
{
    std::mt19937 rng(1);
    const ByteArray key = randomArray(rng, 32);
    const struct
    {
        // A length that is already a multiple of 16 gets a full extra block, as 16 to 32 shows, so
        // that the last byte is a count in every ciphertext.
        int length;
        int padded;
    } cases[] = { { 0, 16 }, { 1, 16 }, { 15, 16 }, { 16, 32 }, { 17, 32 }, { 31, 32 }, { 32, 48 }, { 100, 112 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        const ByteArray plain = randomArray(rng, c.length);
        ByteArray cipher;
        lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(key, plain, cipher);
        ASSERT_EQ(c.padded, cipher.size());

        std::vector<unsigned char> expected = toVector(plain);
        // Appends the padding by hand: 17 bytes grow to 32 with fifteen bytes of value 15, and 16
        // bytes grow to 32 with sixteen of value 16.
        expected.resize(c.padded, (unsigned char)(c.padded - c.length));
        EXPECT_EQ(toVector(rawCbc(key, expected)), toVector(cipher));

        ByteArray back;
        ASSERT_TRUE(lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, cipher, back));
        EXPECT_EQ(toVector(plain), toVector(back));
    }
}

TEST(AESUtilTest, BadCiphertextLengthsGiveFalseAndLeaveOutput)
{
    std::mt19937 rng(2);
    const ByteArray key = randomArray(rng, 32);
    // Zero is a multiple of 16 but still refused, since even an empty plaintext encrypts to one
    // block.
    for (int length : { 0, 1, 15, 17, 31, 33 })
    {
        SCOPED_TRACE(length);
        const ByteArray input = randomArray(rng, length);
        ByteArray output;
        // Three marker bytes show whether a refused call touched the output.
        output.resize(3, 0x5A);
        EXPECT_FALSE(lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, input, output));
        EXPECT_EQ(std::vector<unsigned char>(3, 0x5A), toVector(output));
    }
    ByteArray output;
    // One whole block of random bytes is accepted, so it is the length that made the calls above
    // return false.
    EXPECT_TRUE(lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, randomArray(rng, 16), output));
}

// Builds ciphertexts whose final plaintext byte is chosen freely, which encrypt could not produce,
// to pin down how decrypt reads the count.
TEST(AESUtilTest, LastByteRemovesAtMostOneBlock)
{
    std::mt19937 rng(3);
    const ByteArray key = randomArray(rng, 32);
    const struct
    {
        int last;
        int removed;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 5, 5 }, { 16, 16 }, { 17, 16 }, { 32, 16 }, { 255, 16 } };
    // Bytes before the last stay random, so only the final byte decides. With 5, 27 of 32 bytes
    // remain; with 17 or 255 the cut is limited to 16 and 16 remain; with 0 nothing is cut.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.last);
        std::vector<unsigned char> plain = toVector(randomArray(rng, 32));
        plain[31] = (unsigned char)c.last;
        ByteArray out;
        ASSERT_TRUE(lang::AESUtil(lang::AESUtil::KEYLENGTH_256).decrypt(key, rawCbc(key, plain), out));
        plain.resize(32 - c.removed);
        EXPECT_EQ(plain, toVector(out));
    }
}

TEST(AESUtilTest, KeyLengthsAboveTwoMean256Bits)
{
    std::mt19937 rng(4);
    const ByteArray key = randomArray(rng, 32);
    const ByteArray plain = randomArray(rng, 40);
    ByteArray with256, with3, with7;
    lang::AESUtil(lang::AESUtil::KEYLENGTH_256).encrypt(key, plain, with256);
    // The casts make values outside the named constants, which must act like the 256-bit setting.
    lang::AESUtil((lang::AESUtil::KeyLengthBits)3).encrypt(key, plain, with3);
    lang::AESUtil((lang::AESUtil::KeyLengthBits)7).encrypt(key, plain, with7);
    EXPECT_EQ(toVector(with256), toVector(with3));
    EXPECT_EQ(toVector(with256), toVector(with7));
    ByteArray with128;
    // A key longer than needed is accepted here, and the different result proves that the setting,
    // not the key's length, picks the variant.
    lang::AESUtil(lang::AESUtil::KEYLENGTH_128).encrypt(key, plain, with128);
    EXPECT_NE(toVector(with256), toVector(with128));
}

TEST(AESUtilTest, ShortKeyIsRefused)
{
    std::mt19937 rng(5);
    const ByteArray plain = randomArray(rng, 16);
    const struct
    {
        lang::AESUtil::KeyLengthBits bits;
        // Each key is one byte short of 16, 24 or 32, and the last is empty.
        int keyBytes;
    } cases[] = { { lang::AESUtil::KEYLENGTH_128, 15 }, { lang::AESUtil::KEYLENGTH_192, 23 },
                  { lang::AESUtil::KEYLENGTH_256, 31 }, { lang::AESUtil::KEYLENGTH_256, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keyBytes);
        const ByteArray key = randomArray(rng, c.keyBytes);
        ByteArray out;
        EXPECT_THROW(lang::AESUtil(c.bits).encrypt(key, plain, out), lang::Exception);
        // The input is exactly one block, so decrypt cannot refuse it for its length and the key
        // must be the cause.
        EXPECT_THROW(lang::AESUtil(c.bits).decrypt(key, plain, out), lang::Exception);
        EXPECT_EQ(0, out.size());
    }
}

TEST(AESUtilTest, OneObjectServesBothDirectionsAndSharedArrays)
{
    std::mt19937 rng(6);
    const ByteArray key = randomArray(rng, 32);
    const ByteArray plain = randomArray(rng, 45);

    lang::AESUtil util(lang::AESUtil::KEYLENGTH_256);
    ByteArray cipher;
    util.encrypt(key, plain, cipher);
    ByteArray back;
    ASSERT_TRUE(util.decrypt(key, cipher, back));
    EXPECT_EQ(toVector(plain), toVector(back));

    // Input and output may be one array.
    ByteArray buffer = plain;
    // The array grows from 45 to 48 bytes under the call, so the input must not be lost when the
    // output is sized.
    util.encrypt(key, buffer, buffer);
    EXPECT_EQ(toVector(cipher), toVector(buffer));
    ASSERT_TRUE(util.decrypt(key, buffer, buffer));
    EXPECT_EQ(toVector(plain), toVector(buffer));
}

// Byte for byte the same as OpenSSL's AES-CBC with a zero vector and PKCS #7
// padding, in both directions, for every length from 0 to 100.
TEST(AESUtilTest, MatchesOpenSslBothWays)
{
    ASSERT_EQ(0, std::system("openssl version > /dev/null 2>&1")) << "openssl is needed";
    testsupport::TempDir dir;
    std::mt19937 rng(7);
    const int maxLength = 100;
    const struct
    {
        lang::AESUtil::KeyLengthBits bits;
        int keyBytes;
    } keyLengths[] = { { lang::AESUtil::KEYLENGTH_256, 32 }, { lang::AESUtil::KEYLENGTH_192, 24 },
                       { lang::AESUtil::KEYLENGTH_128, 16 } };

    for (const auto& k : keyLengths)
    {
        const int bits = k.keyBytes * 8;
        SCOPED_TRACE(bits);
        const ByteArray key = randomArray(rng, k.keyBytes);
        std::vector<ByteArray> plains;
        for (int n = 0; n <= maxLength; ++n)
        {
            plains.push_back(randomArray(rng, n));
            ByteArray ours;
            lang::AESUtil(k.bits).encrypt(key, plains.back(), ours);
            writeFile(dir.file("plain" + std::to_string(n)), plains.back());
            writeFile(dir.file("ours" + std::to_string(n)), ours);
        }

        // One shell run for all lengths; the key is a throw-away test key.
        const std::string options = " -aes-" + std::to_string(bits) + "-cbc -K " + toHex(key)
            + " -iv 00000000000000000000000000000000";
        // Either openssl command failing ends the loop with exit 1, which the status check below
        // turns into a test failure. The range of seq includes both ends, giving 101 rounds.
        const std::string script = "cd '" + dir.path() + "' && for n in $(seq 0 " + std::to_string(maxLength)
            + "); do openssl enc" + options + " -in plain$n -out theirs$n"
            + " && openssl enc -d" + options + " -in ours$n -out back$n || exit 1; done";
        ASSERT_EQ(0, std::system(script.c_str()));

        for (int n = 0; n <= maxLength; ++n)
        {
            SCOPED_TRACE(n);
            const std::vector<unsigned char> theirs = readFile(dir.file("theirs" + std::to_string(n)));
            // Our encryption, deciphered by openssl, gives the plaintext.
            EXPECT_EQ(toVector(plains[n]), readFile(dir.file("back" + std::to_string(n))));
            // Both ciphertexts are the same bytes.
            EXPECT_EQ(readFile(dir.file("ours" + std::to_string(n))), theirs);
            // openssl's encryption, deciphered by us, gives the plaintext.
            ByteArray back;
            // Decrypting openssl's own output, not ours, keeps a mistake shared by both our
            // directions from passing unseen.
            ASSERT_TRUE(lang::AESUtil(k.bits).decrypt(key, toArray(theirs), back));
            EXPECT_EQ(toVector(plains[n]), toVector(back));
        }
    }
}
