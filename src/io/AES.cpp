/*
 * Encrypts and decrypts whole blocks with the Rijndael cipher, for keys and blocks of 128, 192 or
 * 256 bits, by table lookups. The tables are computed at run time, once per process, when the
 * first AES object is constructed, and every object shares them. An object is then used in a fixed
 * order: SetParameters chooses the sizes, StartEncryption or StartDecryption expands the key into
 * W, and Encrypt or Decrypt runs the blocks through it. W holds the schedule of one direction at a
 * time, so changing direction or sizes means expanding the key again.
 */
#include "io/AES.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

// Process-wide tables, written once by the table build and only read after.
// Words hold column bytes with the first byte lowest, as the state does.
static unsigned char gf2_8_inv[256];
static unsigned char byte_sub[256];
static unsigned char inv_byte_sub[256];
// Indexed from 1 by KeyExpansion. The highest index it reaches is 29, for a 256-bit block with a
// 128-bit key: 120 words, and 119 / 4 = 29.
static std::uint32_t Rcon[60];
// T0 to T3 join the S-box with the column mixing for the full rounds, one table per row of the
// state. T4 to T7 hold the bare S-box byte shifted into its row, for the last round, which has no
// mixing. I0 to I7 are laid out the same way for decryption.
static std::uint32_t T0[256], T1[256], T2[256], T3[256];
static std::uint32_t T4[256], T5[256], T6[256], T7[256];
static std::uint32_t I0[256], I1[256], I2[256], I3[256];
static std::uint32_t I4[256], I5[256], I6[256], I7[256];

// Set (release) once the build has finished; readers that see true see the tables.
static std::atomic<bool> tablesInitialized(false);
static std::once_flag s_buildOnce;

namespace
{
    // Thrown inside call_once and caught in CreateAESTables: leaving by an exception is how
    // call_once learns that the build did not succeed.
    struct TableBuildFailed
    {
    };

    // Product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
    unsigned char gfMul(unsigned char a, unsigned char b)
    {
        unsigned int x = a;
        unsigned int y = b;
        unsigned int p = 0;
        while (y != 0)
        {
            if (y & 1)
                p ^= x;
            // Doubles x and reduces it once it passes eight bits. For a = 0x80 and b = 2, x
            // becomes 0x100, then 0x1B after the XOR, and the next turn adds it to p, giving 0x1B.
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11B;
            y >>= 1;
        }
        return (unsigned char)p;
    }

    // Valid for 1 to 31 bits: 0 would shift right by 32, which is undefined for a 32-bit word. The
    // callers pass 8, 16 and 24.
    inline std::uint32_t rotl(std::uint32_t w, int bits)
    {
        return (w << bits) | (w >> (32 - bits));
    }

    inline std::uint32_t column(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3)
    {
        return (std::uint32_t)b0 | ((std::uint32_t)b1 << 8) | ((std::uint32_t)b2 << 16) | ((std::uint32_t)b3 << 24);
    }

    // Built byte by byte, so the result depends neither on the host's byte order nor on the
    // alignment of p.
    inline std::uint32_t loadWord(unsigned char const* p)
    {
        return column(p[0], p[1], p[2], p[3]);
    }

    inline void storeWord(unsigned char* p, std::uint32_t w)
    {
        p[0] = (unsigned char)w;
        p[1] = (unsigned char)(w >> 8);
        p[2] = (unsigned char)(w >> 16);
        p[3] = (unsigned char)(w >> 24);
    }

    inline unsigned int b0(std::uint32_t w) { return w & 0xFF; }
    inline unsigned int b1(std::uint32_t w) { return (w >> 8) & 0xFF; }
    inline unsigned int b2(std::uint32_t w) { return (w >> 16) & 0xFF; }
    inline unsigned int b3(std::uint32_t w) { return w >> 24; }
}

// Parity of the eight bits of x.
static unsigned char BitSum(unsigned char x)
{
    // Each step folds the upper half of the remaining bits onto the lower, until bit 0 is the XOR
    // of all eight. 0x07 goes through 7, 6 and 5, and gives 1 for its three set bits.
    x ^= x >> 4;
    x ^= x >> 2;
    x ^= x >> 1;
    return x & 1;
}

// SubWord: the S-box applied to each byte of a word.
static std::uint32_t SubByte(std::uint32_t w)
{
    return column(byte_sub[b0(w)], byte_sub[b1(w)], byte_sub[b2(w)], byte_sub[b3(w)]);
}

// Each Check routine fills its table (create) or compares it with freshly
// computed values (verify) and answers false at the first mismatch.

static bool CheckInverses(bool create)
{
    // Zero has no inverse in the field; the S-box construction takes it as 0.
    if (create)
        gf2_8_inv[0] = 0;
    else if (gf2_8_inv[0] != 0)
        return false;
    for (int i = 1; i < 256; ++i)
    {
        // Searches for the j whose product with i is 1. For i = 2 it stops at 0x8D: doubling that
        // gives 0x11A, which reduces to 1.
        int j = 1;
        while (j < 256 && gfMul((unsigned char)i, (unsigned char)j) != 1)
            ++j;
        if (j == 256)
            return false;
        if (create)
            gf2_8_inv[i] = (unsigned char)j;
        else if (gf2_8_inv[i] != j)
            return false;
    }
    return true;
}

static bool CheckByteSub(bool create)
{
    // Mask k selects the bits of the inverse whose parity becomes bit k of the result. For i = 1
    // the inverse is 1, the first five masks contain bit 0, so v is 0x1F, and the XOR with 0x63
    // gives 0x7C.
    static const unsigned char masks[8] = { 0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E, 0x7C, 0xF8 };
    if (!CheckInverses(create))
        return false;
    for (int i = 0; i < 256; ++i)
    {
        unsigned char v = 0;
        for (int k = 0; k < 8; ++k)
            v |= (unsigned char)(BitSum(gf2_8_inv[i] & masks[k]) << k);
        v ^= 0x63;
        if (create)
            byte_sub[i] = v;
        else if (byte_sub[i] != v)
            return false;
    }
    return true;
}

// Inverts byte_sub by searching it for each value, so byte_sub must be filled first, which the
// nested call sees to. A value that is not found means byte_sub is not a permutation, and the
// routine fails.
static bool CheckInvByteSub(bool create)
{
    if (!CheckByteSub(create))
        return false;
    for (int v = 0; v < 256; ++v)
    {
        int j = 0;
        while (j < 256 && byte_sub[j] != v)
            ++j;
        if (j == 256)
            return false;
        if (create)
            inv_byte_sub[v] = (unsigned char)j;
        else if (inv_byte_sub[v] != j)
            return false;
    }
    return true;
}

static bool CheckRcon(bool create)
{
    std::uint32_t expected[60];
    expected[0] = 0;
    expected[1] = 1;
    // Powers of two in the field: entry 8 is 0x80, and entry 9 wraps to 0x1B.
    for (int k = 2; k <= 58; ++k)
        expected[k] = gfMul((unsigned char)expected[k - 1], 2);
    expected[59] = 0;
    if (create)
    {
        std::memcpy(Rcon, expected, sizeof(Rcon));
        return true;
    }
    return std::memcmp(Rcon, expected, sizeof(Rcon)) == 0;
}

static bool CheckLargeTables(bool create)
{
    for (int x = 0; x < 256; ++x)
    {
        unsigned char s = byte_sub[x];
        unsigned char a = inv_byte_sub[x];
        // One column of the mixing matrix times the S-box value, lowest byte first. For x = 0, s
        // is 0x63, its double 0xC6 and its triple 0xA5, so t is 0xA56363C6. Rotating by 8 bits
        // gives the column for the next row.
        std::uint32_t t = column(gfMul(s, 2), s, s, gfMul(s, 3));
        std::uint32_t i = column(gfMul(a, 14), gfMul(a, 9), gfMul(a, 13), gfMul(a, 11));
        const std::uint32_t values[16] = {
            t, rotl(t, 8), rotl(t, 16), rotl(t, 24),
            (std::uint32_t)s, (std::uint32_t)s << 8, (std::uint32_t)s << 16, (std::uint32_t)s << 24,
            i, rotl(i, 8), rotl(i, 16), rotl(i, 24),
            (std::uint32_t)a, (std::uint32_t)a << 8, (std::uint32_t)a << 16, (std::uint32_t)a << 24 };
        // The order must match that of values, since both are walked with the same k.
        std::uint32_t* tables[16] = { T0, T1, T2, T3, T4, T5, T6, T7, I0, I1, I2, I3, I4, I5, I6, I7 };
        for (int k = 0; k < 16; ++k)
        {
            if (create)
                tables[k][x] = values[k];
            else if (tables[k][x] != values[k])
                return false;
        }
    }
    return true;
}

static bool runTableRoutines(bool create)
{
    bool ok = CheckInverses(create);
    // The call stands before "&& ok" so that it runs even after an earlier failure. The large
    // tables are skipped only when Rcon fails.
    ok = CheckByteSub(create) && ok;
    ok = CheckInvByteSub(create) && ok;
    bool rcon = CheckRcon(create);
    ok = rcon && ok;
    if (rcon)
        ok = CheckLargeTables(create) && ok;
    return ok;
}

// With create set, builds the tables or waits for a build in progress, and returns true at once if
// they already exist, without comparing them. Without it, recomputes everything and compares,
// changing nothing.
bool CreateAESTables(bool create)
{
    if (!create)
    {
        // Nothing to compare before the build has been published.
        if (!tablesInitialized.load(std::memory_order_acquire))
            return false;
        return runTableRoutines(false);
    }
    try
    {
        // A build that fails leaves the flag unset, so a later call tries again.
        std::call_once(s_buildOnce, [] {
            if (!runTableRoutines(true))
                throw TableBuildFailed();
            // Must stay after the table writes: the release store is what makes them visible to a
            // thread whose acquire load sees true.
            tablesInitialized.store(true, std::memory_order_release);
        });
    }
    catch (TableBuildFailed&)
    {
        return false;
    }
    return true;
}

namespace
{
    // ShiftRows offsets of rows 1 to 3: 1, 2, 3 columns for 128- and 192-bit
    // blocks, 1, 3, 4 for 256-bit blocks.
    template <int NB> struct Shifts
    {
        static constexpr int c1 = 1;
        static constexpr int c2 = NB == 8 ? 3 : 2;
        static constexpr int c3 = NB == 8 ? 4 : 3;
    };

    template <int NB>
    inline __attribute__((always_inline)) void encryptRound(std::uint32_t* s, std::uint32_t const* rk)
    {
        typedef Shifts<NB> S;
        // The new columns go to t first, because each one reads four old columns of s; writing
        // into s directly would feed changed columns to later ones. With NB = 4, column 3 takes
        // its bytes from columns 3, 0, 1 and 2.
        std::uint32_t t[NB];
        #pragma GCC unroll 8
        for (int c = 0; c < NB; ++c)
        {
            t[c] = T0[b0(s[c])] ^ T1[b1(s[(c + S::c1) % NB])] ^ T2[b2(s[(c + S::c2) % NB])]
                ^ T3[b3(s[(c + S::c3) % NB])] ^ rk[c];
        }
        #pragma GCC unroll 8
        for (int c = 0; c < NB; ++c)
            s[c] = t[c];
    }

    template <int NB>
    inline __attribute__((always_inline)) void decryptRound(std::uint32_t* s, std::uint32_t const* rk)
    {
        typedef Shifts<NB> S;
        std::uint32_t t[NB];
        #pragma GCC unroll 8
        for (int c = 0; c < NB; ++c)
        {
            // Shifts the rows the opposite way to encryptRound. Adding NB before subtracting keeps
            // the index from going negative: with NB = 4, column 0 reads columns 0, 3, 2 and 1.
            t[c] = I0[b0(s[c])] ^ I1[b1(s[(c + NB - S::c1) % NB])] ^ I2[b2(s[(c + NB - S::c2) % NB])]
                ^ I3[b3(s[(c + NB - S::c3) % NB])] ^ rk[c];
        }
        #pragma GCC unroll 8
        for (int c = 0; c < NB; ++c)
            s[c] = t[c];
    }

    // The comma fold runs left to right, so the rounds use round keys 1 to NR - 1 in order;
    // encryptBlock applies key 0 before and key NR after.
    template <int NB, int... R>
    inline __attribute__((always_inline)) void encryptRounds(std::uint32_t* s, std::uint32_t const* rk,
                                                             std::integer_sequence<int, R...>)
    {
        (encryptRound<NB>(s, rk + NB * (R + 1)), ...);
    }

    template <int NB, int... R>
    inline __attribute__((always_inline)) void decryptRounds(std::uint32_t* s, std::uint32_t const* rk,
                                                             std::integer_sequence<int, R...>)
    {
        (decryptRound<NB>(s, rk + NB * (R + 1)), ...);
    }

    // Every round of one block written out at compile time for the given
    // block length and round count: the rounds by the integer sequence, the
    // columns by the unroll pragmas (without them GCC keeps the short column
    // loops and the state in memory, at half the speed). No loop and no
    // branch per round remain.
    template <int NB, int NR>
    void encryptBlock(std::uint32_t const* rk, unsigned char const* in, unsigned char* out)
    {
        typedef Shifts<NB> S;
        std::uint32_t s[NB];
        #pragma GCC unroll 8
        // The whole block is in s before the first output byte is written, so in and out may be
        // the same buffer.
        for (int c = 0; c < NB; ++c)
            s[c] = loadWord(in + 4 * c) ^ rk[c];
        encryptRounds<NB>(s, rk, std::make_integer_sequence<int, NR - 1>());
        std::uint32_t const* last = rk + NB * NR;
        #pragma GCC unroll 8
        for (int c = 0; c < NB; ++c)
        {
            std::uint32_t w = T4[b0(s[c])] ^ T5[b1(s[(c + S::c1) % NB])] ^ T6[b2(s[(c + S::c2) % NB])]
                ^ T7[b3(s[(c + S::c3) % NB])] ^ last[c];
            storeWord(out + 4 * c, w);
        }
    }

    // Walks rk forwards just as encryptBlock does, so it needs the schedule already reversed and
    // mixed by StartDecryption.
    template <int NB, int NR>
    void decryptBlock(std::uint32_t const* rk, unsigned char const* in, unsigned char* out)
    {
        typedef Shifts<NB> S;
        std::uint32_t s[NB];
        #pragma GCC unroll 8
        for (int c = 0; c < NB; ++c)
            s[c] = loadWord(in + 4 * c) ^ rk[c];
        decryptRounds<NB>(s, rk, std::make_integer_sequence<int, NR - 1>());
        std::uint32_t const* last = rk + NB * NR;
        #pragma GCC unroll 8
        for (int c = 0; c < NB; ++c)
        {
            std::uint32_t w = I4[b0(s[c])] ^ I5[b1(s[(c + NB - S::c1) % NB])] ^ I6[b2(s[(c + NB - S::c2) % NB])]
                ^ I7[b3(s[(c + NB - S::c3) % NB])] ^ last[c];
            storeWord(out + 4 * c, w);
        }
    }

    // InvMixColumns of one word: I0..I3 apply it after the inverse S-box,
    // so feeding them S-box values leaves the mixing alone.
    inline std::uint32_t invMixColumn(std::uint32_t w)
    {
        return I0[byte_sub[b0(w)]] ^ I1[byte_sub[b1(w)]] ^ I2[byte_sub[b2(w)]] ^ I3[byte_sub[b3(w)]];
    }
}

// With the sizes at 0, the Start methods return early and the block methods do nothing until
// SetParameters succeeds. A failed table build is thrown as a string literal, so it is caught as
// char const*, not as std::exception.
AES::AES()
    : Nb(0), Nk(0), Nr(0)
{
    std::memset(W, 0, sizeof(W));
    if (!tablesInitialized.load(std::memory_order_acquire))
    {
        if (!CreateAESTables(true))
            throw "Tables failed to initialize";
    }
}

void AES::SetParameters(int keyLength, int blockLength)
{
    // Rounds by (Nk - 4) / 2 + 3 * (Nb - 4) / 2, that is max(Nk, Nb) + 6.
    static const int parameters[9] = { 10, 12, 14, 12, 12, 14, 14, 14, 14 };
    // Lengths are in bits. An unsupported one leaves all three at 0 and raises no error.
    Nb = 0;
    Nk = 0;
    Nr = 0;
    bool keyOk = keyLength == 128 || keyLength == 192 || keyLength == 256;
    bool blockOk = blockLength == 128 || blockLength == 192 || blockLength == 256;
    if (!keyOk || !blockOk)
        return;
    Nk = keyLength / 32;
    Nb = blockLength / 32;
    // A 256-bit key with a 128-bit block gives index 2 and 14 rounds; 192 bits for both gives
    // index 1 + 3 = 4 and 12 rounds.
    Nr = parameters[(Nk - 4) / 2 + 3 * ((Nb - 4) / 2)];
}

void AES::KeyExpansion(unsigned char const* key)
{
    // Reads 4 * Nk bytes, so the key must be as long as SetParameters was told.
    for (int i = 0; i < Nk; ++i)
        W[i] = loadWord(key + 4 * i);
    // One round key of Nb words for the start and one per round: 4 * 11 = 44 words for a 128-bit
    // key and block.
    int total = Nb * (Nr + 1);
    for (int i = Nk; i < total; ++i)
    {
        std::uint32_t temp = W[i - 1];
        // With the first byte lowest, rotating right by 8 bits moves byte 1 to the front and byte
        // 0 to the end. Keys of 8 words get an extra substitution halfway through each group.
        if (i % Nk == 0)
            temp = SubByte((temp >> 8) | (temp << 24)) ^ Rcon[i / Nk];
        else if (Nk == 8 && i % Nk == 4)
            temp = SubByte(temp);
        W[i] = temp ^ W[i - Nk];
    }
}

void AES::StartEncryption(unsigned char const* key)
{
    if (Nb == 0)
        return;
    KeyExpansion(key);
}

void AES::StartDecryption(unsigned char const* key)
{
    if (Nb == 0)
        return;
    KeyExpansion(key);
    // decryptRound mixes the state before it adds the key, so the keys of the middle rounds must
    // be mixed too. The first and last round keys stay as they are: for Nb = 4 and Nr = 10, words
    // 4 to 39 change.
    for (int i = Nb; i < Nb * Nr; ++i)
        W[i] = invMixColumn(W[i]);
    // Reverses the order of the round keys, not the words within them. With Nr = 10, keys 0 to 4
    // change places with 10 to 6, and key 5 stays.
    for (int r = 0; r < Nr - r; ++r)
    {
        std::uint32_t* a = W + Nb * r;
        std::uint32_t* b = W + Nb * (Nr - r);
        for (int c = 0; c < Nb; ++c)
            std::swap(a[c], b[c]);
    }
}

void AES::EncryptBlock(unsigned char const* in, unsigned char* out)
{
    // Columns times 100 plus rounds: 410 is a 128-bit block with 10 rounds. The key length matters
    // here only through the round count, so six cases cover all nine size pairs.
    switch (Nb * 100 + Nr)
    {
    case 410: encryptBlock<4, 10>(W, in, out); break;
    case 412: encryptBlock<4, 12>(W, in, out); break;
    case 414: encryptBlock<4, 14>(W, in, out); break;
    case 612: encryptBlock<6, 12>(W, in, out); break;
    case 614: encryptBlock<6, 14>(W, in, out); break;
    case 814: encryptBlock<8, 14>(W, in, out); break;
    default: break;
    }
}

void AES::DecryptBlock(unsigned char const* in, unsigned char* out)
{
    switch (Nb * 100 + Nr)
    {
    case 410: decryptBlock<4, 10>(W, in, out); break;
    case 412: decryptBlock<4, 12>(W, in, out); break;
    case 414: decryptBlock<4, 14>(W, in, out); break;
    case 612: decryptBlock<6, 12>(W, in, out); break;
    case 614: decryptBlock<6, 14>(W, in, out); break;
    case 814: decryptBlock<8, 14>(W, in, out); break;
    default: break;
    }
}

// The length counts blocks, not bytes, and nothing is padded: both buffers must hold blocks * 4 *
// Nb bytes.
void AES::Encrypt(unsigned char const* in, unsigned char* out, unsigned long blocks, BlockMode mode)
{
    if (blocks == 0)
        return;
    const int size = 4 * Nb;
    switch (mode)
    {
    case ECB:
        for (unsigned long k = 0; k < blocks; ++k)
            EncryptBlock(in + k * size, out + k * size);
        break;
    case CBC:
    {
        // Sized for the largest block, 32 bytes. The chain starts afresh in each call, so data
        // split over two calls does not give the same output as one call.
        unsigned char chain[32] = { 0 };
        for (unsigned long k = 0; k < blocks; ++k)
        {
            unsigned char const* src = in + k * size;
            unsigned char* dst = out + k * size;
            for (int i = 0; i < size; ++i)
                chain[i] ^= src[i];
            EncryptBlock(chain, dst);
            std::memcpy(chain, dst, size);
        }
        break;
    }
    default:
        // The output buffer is left untouched, and the caller gets no return value to tell.
        std::printf("Unknown mode!\n");
        break;
    }
}

void AES::Decrypt(unsigned char const* in, unsigned char* out, unsigned long blocks, BlockMode mode)
{
    if (blocks == 0)
        return;
    const int size = 4 * Nb;
    switch (mode)
    {
    case ECB:
        for (unsigned long k = 0; k < blocks; ++k)
            DecryptBlock(in + k * size, out + k * size);
        break;
    case CBC:
    {
        // The previous ciphertext block is kept aside, so in and out may be
        // one buffer.
        unsigned char previous[32] = { 0 };
        unsigned char current[32];
        for (unsigned long k = 0; k < blocks; ++k)
        {
            unsigned char const* src = in + k * size;
            unsigned char* dst = out + k * size;
            std::memcpy(current, src, size);
            DecryptBlock(current, dst);
            // The XOR comes after the block decryption, undoing the one made before encryption;
            // the first block meets the zeros that Encrypt starts its chain with.
            for (int i = 0; i < size; ++i)
                dst[i] ^= previous[i];
            // Copies from current rather than src, which dst has overwritten when both are one
            // buffer.
            std::memcpy(previous, current, size);
        }
        break;
    }
    default:
        std::printf("Unknown mode!\n");
        break;
    }
}
