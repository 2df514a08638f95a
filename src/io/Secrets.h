#ifndef IO_SECRETS_H
#define IO_SECRETS_H

#include "lang/Array.h"
#include "lang/String.h"

namespace io
{

/**
 * The build's secrets: the cipher keys of shipped content and saved tables
 * and the two analytics keys. The library and the content packer read them
 * through this one reader, so both always agree on what the data is sealed
 * with.
 *
 * Each setting is looked up, first hit wins:
 * 1. the environment variable ORBALUNE_CONTENT_KEY, ORBALUNE_SAVE_KEY,
 *    ORBALUNE_ANALYTICS_KEY_FREE or ORBALUNE_ANALYTICS_KEY_PREMIUM;
 * 2. the key file named by ORBALUNE_KEY_FILE, in the form of the build's
 *    settings file ("name = value" lines, "#" comments);
 * 3. the value the project chose, config/secrets.conf, compiled in.
 *
 * Cipher keys are 64 hexadecimal digits (32 bytes); analytics keys are 20
 * upper-case letters and digits. A malformed or missing value throws
 * lang::Exception naming the setting and where it came from, never the
 * value. Nothing here prints or keeps a key.
 */
class Secrets
{
public:
    /** AES-256 key of the shipped scripts and levels (32 bytes). */
    static lang::Array<unsigned char> contentKey();

    /** AES-256 key of the saved tables (32 bytes). */
    static lang::Array<unsigned char> saveKey();

    /** The analytics application key: the premium one or the free one. */
    static lang::String analyticsKey(bool premium);

    /**
     * The update server's base address (ORBALUNE_UPDATE_SERVER, setting
     * "updateServer"): "http://" or "https://", a host, ending with "/".
     * Never printed: a malformed one throws naming only the setting.
     */
    static lang::String updateServer();
    /** Length of a cipher key in bytes. */
    static const int CIPHER_KEY_BYTES = 32;
    /** Length of an analytics key in characters. */
    static const int ANALYTICS_KEY_CHARS = 20;
};

} // io

#endif // IO_SECRETS_H
