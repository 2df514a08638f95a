#ifndef IO_AESUTIL_H
#define IO_AESUTIL_H

#include "io/AES.h"
#include "lang/Array.h"

namespace lang
{

/**
 * Padded AES-CBC over byte arrays: the cipher layer of the encrypted
 * container. The ciphertext is the whole file: no header, no initialisation
 * vector (it is 16 zero bytes), no length and no authentication code. Before
 * encryption 1 to 16 bytes are appended, each holding their count (PKCS #7
 * for 16-byte blocks).
 *
 * The key is passed to each call and only its leading key-length bytes are
 * used; nothing of it is kept beyond the key schedule of this object.
 * Callers make one object per file they encrypt or decrypt; further calls on
 * one object are also correct, since each call prepares the schedule anew.
 */
class AESUtil
{
public:
    /** Key length: 128, 192 or 256 bits; any larger value means 256 bits. */
    enum KeyLengthBits
    {
        KEYLENGTH_128 = 0,
        KEYLENGTH_192 = 1,
        KEYLENGTH_256 = 2
    };

    explicit AESUtil(KeyLengthBits bits);
    ~AESUtil();

    /**
     * output becomes the padded ciphertext of input: the input length
     * rounded up to the next multiple of 16 that is greater than it.
     * input and output may be the same array.
     * Throws Exception when key holds fewer bytes than the key length.
     */
    void encrypt(const Array<unsigned char>& key, const Array<unsigned char>& input, Array<unsigned char>& output);

    /**
     * Decrypts input and removes the padding, whose length is taken from
     * the last byte (at most 16 bytes go; 0 removes nothing; the other pad
     * bytes are not examined). A wrong key or an unencrypted input still
     * gives true and meaningless bytes.
     * @return false, with output untouched, when input is empty or its length
     *         is not a multiple of 16.
     * Throws Exception when key holds fewer bytes than the key length.
     */
    bool decrypt(const Array<unsigned char>& key, const Array<unsigned char>& input, Array<unsigned char>& output);

    AESUtil(const AESUtil&) = delete;
    AESUtil& operator=(const AESUtil&) = delete;

private:
    /** 0: no schedule yet, 1: prepared for encryption, 2: for decryption. */
    int scheduleState;
    AES cipher;
    int m_keyBytes;

    void checkKey(const Array<unsigned char>& key) const;
};

} // lang

#endif // IO_AESUTIL_H
