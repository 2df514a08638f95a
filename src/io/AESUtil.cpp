/*
 * Both directions follow the same path: check the key, prepare the schedule for that direction in
 * the one cipher object, then run all blocks in a single CBC call. The cipher holds one schedule
 * at a time, so preparing it must precede the block run in each call. Encryption lays out its data
 * in output first, while decryption shortens output after the blocks are done.
 */
#include "io/AESUtil.h"

#include "lang/Exception.h"
#include "lang/Format.h"

#include <cstring>

namespace lang
{

static const int BLOCK_BYTES = 16;

AESUtil::AESUtil(KeyLengthBits bits) :
    scheduleState(0),
    m_keyBytes(32)
{
    int keyLength = 256;
    if (bits == KEYLENGTH_128)
        keyLength = 128;
    else if (bits == KEYLENGTH_192)
        keyLength = 192;
    m_keyBytes = keyLength / 8;
    cipher.SetParameters(keyLength, 128);
}

AESUtil::~AESUtil()
{
}

void AESUtil::checkKey(const Array<unsigned char>& key) const
{
    // The message names the needed length only, never key bytes.
    if (key.size() < m_keyBytes)
        throwError(Exception(Format("Cipher key shorter than {0} bytes", m_keyBytes)));
}

void AESUtil::encrypt(const Array<unsigned char>& key, const Array<unsigned char>& input, Array<unsigned char>& output)
{
    checkKey(key);
    // Taken before output is resized: when both are the same array, input.size() changes with it.
    const int n = input.size();
    // The division drops the remainder before one block is added, so there is always padding: n =
    // 16 gives 32 with pad 16, n = 20 gives 32 with pad 12.
    const int padded = (n / BLOCK_BYTES + 1) * BLOCK_BYTES;
    const unsigned char pad = (unsigned char)(padded - n);

    // The padded plaintext is laid out in output and enciphered in place.
    output.resize(padded);
    if (&output != &input && n > 0)
        std::memcpy(output.data(), input.data(), n);
    std::memset(output.data() + n, pad, pad);

    cipher.StartEncryption(key.data());
    scheduleState = 1;
    cipher.Encrypt(output.data(), output.data(), padded / BLOCK_BYTES, AES::CBC);
}

bool AESUtil::decrypt(const Array<unsigned char>& key, const Array<unsigned char>& input, Array<unsigned char>& output)
{
    checkKey(key);
    const int n = input.size();
    if (n < 1 || n % BLOCK_BYTES != 0)
        return false;

    output.resize(n);
    cipher.StartDecryption(key.data());
    scheduleState = 2;
    cipher.Decrypt(input.data(), output.data(), n / BLOCK_BYTES, AES::CBC);

    int pad = output[n - 1];
    // n is at least 16 here, so the cap keeps n - pad from going negative: n = 16 with a last byte
    // of 200 gives length 0.
    if (pad > BLOCK_BYTES)
        pad = BLOCK_BYTES;
    output.resize(n - pad);
    return true;
}

} // lang
