/*
 * Checks the AES class against published vectors, against a slow byte-wise Rijndael model and
 * against itself by decrypting what it encrypted. The model computes its S-box and key schedule
 * from field arithmetic, so it shares no tables with the class under test. It is first held to the
 * FIPS-197 answers and then used to judge the larger blocks. An AES object needs SetParameters
 * first, then StartEncryption or StartDecryption with a key before blocks are processed in that
 * direction. Further tests cover chaining, refused parameters, unknown modes and the shared
 * tables.
 */
#include "io/AES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    typedef std::vector<unsigned char> Bytes;

    // Takes two digits per byte. A leftover odd digit is dropped, and std::stoi throws if a pair
    // does not begin with a hex digit.
    Bytes fromHex(const std::string& hex)
    {
        Bytes out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    }

    Bytes sequence(int n)
    {
        Bytes out;
        for (int i = 0; i < n; ++i)
            out.push_back((unsigned char)i);
        return out;
    }

    // Keeps the low 8 bits of each draw. The callers seed the generator with constants, so a
    // failing case comes back on the next run.
    Bytes randomBytes(std::mt19937& rng, int n)
    {
        Bytes out(n);
        for (auto& b : out)
            b = (unsigned char)rng();
        return out;
    }

    // A plain byte-wise Rijndael, written from the algorithm's definition
    // (state of 4 rows and Nb columns, S-box from the field inverse and the
    // rotating affine map), used as an independent reference for the table
    // cipher, above all for the 192- and 256-bit blocks.
    class ReferenceRijndael
    {
    public:
        // The key length must be a multiple of 4 bytes. The S-box and the round count have to be
        // ready before expand, which uses both.
        ReferenceRijndael(const Bytes& key, int blockBytes)
            : m_nb(blockBytes / 4), m_nk((int)key.size() / 4)
        {
            for (int i = 0; i < 256; ++i)
            {
                // Zero has no inverse and keeps 0, so its S-box entry is 0x63. For the rest, the
                // search tries each j until the product is 1.
                unsigned char inv = 0;
                for (int j = 1; j < 256 && i != 0; ++j)
                {
                    if (mul((unsigned char)i, (unsigned char)j) == 1)
                        inv = (unsigned char)j;
                }
                unsigned char s = inv;
                // XORs the inverse with itself rotated left by 1 to 4 bits. For i = 1 the inverse
                // is 1, the XOR gives 0x1F, and 0x1F ^ 0x63 = 0x7C.
                for (int r = 1; r <= 4; ++r)
                    s ^= (unsigned char)((inv << r) | (inv >> (8 - r)));
                m_sbox[i] = s ^ 0x63;
            }
            // The longer of key and block decides: a 128-bit key with a 256-bit block gives max(8,
            // 4) + 6 = 14 rounds.
            m_nr = std::max(m_nb, m_nk) + 6;
            expand(key);
        }

        // The input must be exactly one block long. Round key 0 goes in before the first round, so
        // m_nr rounds use m_nr + 1 round keys.
        Bytes encrypt(const Bytes& in) const
        {
            Bytes s = in;
            addRoundKey(s, 0);
            for (int round = 1; round <= m_nr; ++round)
            {
                for (auto& b : s)
                    b = m_sbox[b];
                shiftRows(s);
                // The last round leaves out the column mixing, as the cipher defines it.
                if (round != m_nr)
                    mixColumns(s);
                addRoundKey(s, round);
            }
            return s;
        }

    private:
        int m_nb;
        int m_nk;
        int m_nr;
        unsigned char m_sbox[256];
        // Four bytes per word, beginning with the key itself. A 128-bit key and block need 4 * 11
        // = 44 words, or 176 bytes.
        Bytes m_schedule;

        // Multiplies in GF(2^8) by shift and add, where adding is XOR. When a loses its top bit,
        // 0x1B folds the overflow back in: 0x80 times 2 gives 0x1B.
        static unsigned char mul(unsigned char a, unsigned char b)
        {
            unsigned char p = 0;
            for (int i = 0; i < 8; ++i)
            {
                if (b & 1)
                    p ^= a;
                bool carry = (a & 0x80) != 0;
                a = (unsigned char)(a << 1);
                if (carry)
                    a ^= 0x1B;
                b >>= 1;
            }
            return p;
        }

        // Each new word is the previous one, sometimes transformed, XORed with the word m_nk
        // places back. The length follows the block size, so large blocks with short keys take
        // many more steps.
        void expand(const Bytes& key)
        {
            const int words = m_nb * (m_nr + 1);
            m_schedule = key;
            unsigned char rcon = 1;
            for (int i = m_nk; i < words; ++i)
            {
                unsigned char t[4];
                for (int k = 0; k < 4; ++k)
                    t[k] = m_schedule[4 * (i - 1) + k];
                if (i % m_nk == 0)
                {
                    // Saved because t[0] is overwritten before t[3] needs its old value in the
                    // rotation.
                    unsigned char first = t[0];
                    t[0] = (unsigned char)(m_sbox[t[1]] ^ rcon);
                    t[1] = m_sbox[t[2]];
                    t[2] = m_sbox[t[3]];
                    t[3] = m_sbox[first];
                    // Doubling in the field and not as an integer matters once rcon passes 0x80,
                    // where the next value is 0x1B.
                    rcon = mul(rcon, 2);
                }
                else if (m_nk == 8 && i % m_nk == 4)
                {
                    for (auto& b : t)
                        b = m_sbox[b];
                }
                for (int k = 0; k < 4; ++k)
                    m_schedule.push_back(t[k] ^ m_schedule[4 * (i - m_nk) + k]);
            }
        }

        void addRoundKey(Bytes& s, int round) const
        {
            // Round keys are cut from the schedule in block-sized pieces, whatever the key length.
            for (int i = 0; i < 4 * m_nb; ++i)
                s[i] ^= m_schedule[4 * m_nb * round + i];
        }

        void shiftRows(Bytes& s) const
        {
            // The offsets are 1, 2, 3 for blocks of 4 and 6 columns but 1, 3, 4 for 8 columns.
            const int shifts[4] = { 0, 1, m_nb == 8 ? 3 : 2, m_nb == 8 ? 4 : 3 };
            // Reads come from a copy, since writing in place would overwrite columns that later
            // ones still need.
            Bytes t = s;
            for (int r = 1; r < 4; ++r)
            {
                for (int c = 0; c < m_nb; ++c)
                    s[4 * c + r] = t[4 * ((c + shifts[r]) % m_nb) + r];
            }
        }

        void mixColumns(Bytes& s) const
        {
            for (int c = 0; c < m_nb; ++c)
            {
                unsigned char* a = &s[4 * c];
                // All four results need the old column, hence the copy. The column db 13 53 45
                // starts with 2*db ^ 3*13 ^ 53 ^ 45 = 8e.
                unsigned char b[4] = { a[0], a[1], a[2], a[3] };
                for (int r = 0; r < 4; ++r)
                {
                    a[r] = mul(b[r], 2) ^ mul(b[(r + 1) % 4], 3) ^ b[(r + 2) % 4] ^ b[(r + 3) % 4];
                }
            }
        }
    };

    struct KnownAnswer
    {
        int keyBits;
        const char* cipherHex;
    };

    // FIPS-197 Appendix C: plaintext 00112233...ff, key 000102... of the key length.
    const KnownAnswer s_fips197[] = {
        { 128, "69c4e0d86a7b0430d8cdb78070b4c55a" },
        { 192, "dda97ca4864cdfe06eaf70a0ec0d7191" },
        { 256, "8ea2b7ca516745bfeafc49904b496089" },
    };

    const char* const s_fipsPlain = "00112233445566778899aabbccddeeff";
}

TEST(AESTest, Fips197KnownAnswersBothWays)
{
    for (const KnownAnswer& v : s_fips197)
    {
        SCOPED_TRACE(v.keyBits);
        const Bytes key = sequence(v.keyBits / 8);
        const Bytes plain = fromHex(s_fipsPlain);
        const Bytes cipher = fromHex(v.cipherHex);

        AES aes;
        aes.SetParameters(v.keyBits, 128);
        aes.StartEncryption(key.data());
        Bytes out(16);
        aes.EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(cipher, out);

        // In place: the block is read whole before it is written.
        Bytes inPlace = plain;
        aes.EncryptBlock(inPlace.data(), inPlace.data());
        EXPECT_EQ(cipher, inPlace);

        // The same object changes direction here, so the decryption schedule must fully replace
        // the one for encryption.
        aes.StartDecryption(key.data());
        aes.DecryptBlock(cipher.data(), out.data());
        EXPECT_EQ(plain, out);
        aes.DecryptBlock(inPlace.data(), inPlace.data());
        EXPECT_EQ(plain, inPlace);

        // The reference model agrees, which makes it a fair judge of the
        // block lengths FIPS-197 does not cover.
        EXPECT_EQ(cipher, ReferenceRijndael(key, 16).encrypt(plain));
    }
}

TEST(AESTest, EveryKeyAndBlockLengthMatchesReferenceAndInverts)
{
    std::mt19937 rng(197);
    for (int blockBits : { 128, 192, 256 })
    {
        for (int keyBits : { 128, 192, 256 })
        {
            SCOPED_TRACE("key " + std::to_string(keyBits) + " block " + std::to_string(blockBits));
            AES aes;
            aes.SetParameters(keyBits, blockBits);
            // One object takes eight keys in turn and switches direction each time, so anything
            // left over from an earlier key would show.
            for (int trial = 0; trial < 8; ++trial)
            {
                const Bytes key = randomBytes(rng, keyBits / 8);
                const Bytes plain = randomBytes(rng, blockBits / 8);
                Bytes cipher(plain.size());
                aes.StartEncryption(key.data());
                aes.EncryptBlock(plain.data(), cipher.data());
                // Compared before decrypting, because a round trip alone would also pass if both
                // directions shared the same mistake.
                ASSERT_EQ(ReferenceRijndael(key, blockBits / 8).encrypt(plain), cipher);

                Bytes back(plain.size());
                aes.StartDecryption(key.data());
                aes.DecryptBlock(cipher.data(), back.data());
                ASSERT_EQ(plain, back);
            }
        }
    }
}

TEST(AESTest, RoundsFollowTheLongerOfKeyAndBlock)
{
    struct Case
    {
        int keyBits, blockBits, nk, nb, nr;
    };
    const Case cases[] = {
        { 128, 128, 4, 4, 10 }, { 192, 128, 6, 4, 12 }, { 256, 128, 8, 4, 14 },
        { 128, 192, 4, 6, 12 }, { 192, 192, 6, 6, 12 }, { 256, 192, 8, 6, 14 },
        { 128, 256, 4, 8, 14 }, { 192, 256, 6, 8, 14 }, { 256, 256, 8, 8, 14 },
        // Unsupported lengths leave the object without parameters.
        { 100, 128, 0, 0, 0 }, { 128, 100, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 512, 128, 0, 0, 0 },
        { 160, 160, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.keyBits) + "/" + std::to_string(c.blockBits));
        AES aes;
        // Valid parameters are set first, so the zeros expected for refused lengths prove that a
        // failed call clears the old values and does not just leave them.
        aes.SetParameters(256, 256);
        aes.SetParameters(c.keyBits, c.blockBits);
        EXPECT_EQ(c.nk, aes.getNk());
        EXPECT_EQ(c.nb, aes.getNb());
        EXPECT_EQ(c.nr, aes.getNr());
    }
}

TEST(AESTest, CbcChainsWithinOneCallOnlyFromZeroVector)
{
    std::mt19937 rng(5);
    const Bytes key = randomBytes(rng, 32);
    const Bytes plain = randomBytes(rng, 32);
    AES aes;
    aes.SetParameters(256, 128);
    aes.StartEncryption(key.data());

    Bytes ecb(32);
    aes.Encrypt(plain.data(), ecb.data(), 2, AES::ECB);
    Bytes cbc(32);
    aes.Encrypt(plain.data(), cbc.data(), 2, AES::CBC);

    // First block: the zero vector changes nothing.
    EXPECT_TRUE(std::equal(ecb.begin(), ecb.begin() + 16, cbc.begin()));
    // Second block: ECB of the second plaintext block XOR the first ciphertext block.
    Bytes mixed(16);
    // Rebuilds by hand what CBC feeds the cipher for block two, so the chained result can be
    // checked with a single EncryptBlock.
    for (int i = 0; i < 16; ++i)
        mixed[i] = plain[16 + i] ^ cbc[i];
    Bytes expected(16);
    aes.EncryptBlock(mixed.data(), expected.data());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), cbc.begin() + 16));

    // Two calls of one block each start from zero each time: plain ECB.
    Bytes separate(32);
    aes.Encrypt(plain.data(), separate.data(), 1, AES::CBC);
    aes.Encrypt(plain.data() + 16, separate.data() + 16, 1, AES::CBC);
    // Had the chaining value survived the first call, the second block would differ from ECB.
    EXPECT_EQ(ecb, separate);

    // Decryption inverts both modes, also in place.
    aes.StartDecryption(key.data());
    Bytes back(32);
    aes.Decrypt(cbc.data(), back.data(), 2, AES::CBC);
    EXPECT_EQ(plain, back);
    aes.Decrypt(ecb.data(), back.data(), 2, AES::ECB);
    EXPECT_EQ(plain, back);
    Bytes inPlace = cbc;
    // Block two needs the first ciphertext block, which in-place output replaces with plaintext,
    // so the class must keep hold of it.
    aes.Decrypt(inPlace.data(), inPlace.data(), 2, AES::CBC);
    EXPECT_EQ(plain, inPlace);
}

TEST(AESTest, UnknownModeAndZeroCountLeaveOutputAlone)
{
    const Bytes key = sequence(32);
    const Bytes plain = sequence(32);
    AES aes;
    aes.SetParameters(256, 128);
    aes.StartEncryption(key.data());

    struct Case
    {
        bool encrypt;
        int mode;
        unsigned long blocks;
        const char* printed;
    };
    // Modes 2 and -1 are outside the enum's known values and must print the message. A zero count
    // with a known mode must do nothing and print nothing.
    const Case cases[] = {
        { true, 2, 2, "Unknown mode!\n" },
        { false, 2, 2, "Unknown mode!\n" },
        { true, -1, 1, "Unknown mode!\n" },
        { true, 1, 0, "" },
        { false, 0, 0, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The fill value reveals any write. The decrypt rows can run without StartDecryption
        // because no block should be processed.
        Bytes out(32, 0xAB);
        // Each capture must be closed by GetCapturedStdout before the next pass starts another.
        testing::internal::CaptureStdout();
        if (c.encrypt)
            aes.Encrypt(plain.data(), out.data(), c.blocks, (AES::BlockMode)c.mode);
        else
            aes.Decrypt(plain.data(), out.data(), c.blocks, (AES::BlockMode)c.mode);
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
        EXPECT_EQ(Bytes(32, 0xAB), out);
    }
}

TEST(AESTest, WithoutParametersNothingIsWritten)
{
    const Bytes key = sequence(32);
    AES aes;
    // A 100-bit key is refused, so every later call works on an object without parameters and must
    // leave the buffer untouched.
    aes.SetParameters(100, 128);
    aes.StartEncryption(key.data());
    Bytes out(32, 0xAB);
    aes.EncryptBlock(key.data(), out.data());
    aes.Encrypt(key.data(), out.data(), 2, AES::CBC);
    aes.StartDecryption(key.data());
    aes.Decrypt(key.data(), out.data(), 2, AES::CBC);
    EXPECT_EQ(Bytes(32, 0xAB), out);
}

TEST(AESTest, TablesVerifyAfterTheFirstObject)
{
    // Not used again; it is created so that its constructor has run before the tables are checked.
    AES aes;
    EXPECT_TRUE(CreateAESTables(false));
    // Asking for the build again only reports it; the tables stay valid.
    EXPECT_TRUE(CreateAESTables(true));
    EXPECT_TRUE(CreateAESTables(false));
}
