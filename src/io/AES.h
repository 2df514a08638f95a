#ifndef IO_AES_H
#define IO_AES_H

#include <cstdint>

/**
 * The Rijndael block cipher: with 128-bit blocks exactly AES (FIPS-197) for
 * 128-, 192- and 256-bit keys, and in addition the Rijndael block lengths of
 * 192 and 256 bits. Runs of whole blocks are enciphered or deciphered in ECB
 * or CBC mode; CBC always starts from a zero chaining value.
 *
 * The round tables are process-wide and built exactly once, by the first AES
 * object of the process, whichever thread makes it; every object constructed
 * afterwards, on any thread, sees the finished tables.
 *
 * An object holds one key schedule at a time, prepared either for encryption
 * or for decryption. It owns no memory outside itself and is not shared
 * between threads.
 */
class AES
{
public:
    enum BlockMode
    {
        /** Each block on its own. */
        ECB = 0,
        /** Cipher block chaining from a zero initialisation vector. */
        CBC = 1
    };

    /**
     * No parameters yet. Builds the shared tables when no object has done so;
     * throws the C string "Tables failed to initialize" when that fails.
     */
    AES();

    /**
     * Key and block length in bits, each 128, 192 or 256. Any other length
     * leaves the object without parameters (Nb, Nk and Nr 0).
     */
    void SetParameters(int keyLength, int blockLength);

    /** Prepares the encryption schedule from the first 4*Nk bytes of key. */
    void StartEncryption(unsigned char const* key);

    /** Prepares the decryption schedule from the first 4*Nk bytes of key. */
    void StartDecryption(unsigned char const* key);

    /**
     * One block of 4*Nb bytes. The input is read whole before the output is
     * written, so in and out may be the same buffer. Does nothing while the
     * object has no parameters.
     */
    void EncryptBlock(unsigned char const* in, unsigned char* out);
    void DecryptBlock(unsigned char const* in, unsigned char* out);

    /**
     * A run of consecutive blocks. Nothing chains from one call to the next.
     * A mode other than ECB and CBC prints "Unknown mode!" and leaves the
     * output untouched. in and out may be the same buffer (also for CBC
     * decryption), but must not overlap otherwise.
     */
    void Encrypt(unsigned char const* in, unsigned char* out, unsigned long blocks, BlockMode mode);
    void Decrypt(unsigned char const* in, unsigned char* out, unsigned long blocks, BlockMode mode);

    /** Block length in 32-bit words (4, 6 or 8; 0 without parameters). */
    int getNb() const { return Nb; }
    /** Key length in 32-bit words (4, 6 or 8; 0 without parameters). */
    int getNk() const { return Nk; }
    /** Number of rounds (10, 12 or 14; 0 without parameters). */
    int getNr() const { return Nr; }

private:
    int Nb;
    int Nk;
    int Nr;
    /** Key schedule: up to 15 round keys of up to 8 words; byte 0 of a word is its low byte. */
    std::uint32_t W[120];

    void KeyExpansion(unsigned char const* key);
};

/**
 * Builds (create true) or verifies (create false) the shared tables; true on
 * success. Building runs once per process however often and from however many
 * threads it is asked for; later calls with true only report the outcome.
 * Verification recomputes every table and compares.
 */
bool CreateAESTables(bool create);

#endif // IO_AES_H
