#ifndef PACKER_SEAL_H
#define PACKER_SEAL_H

#include "ChunkWriter.h"

#include <string>

namespace packer
{

/**
 * Shipped content: the file becomes a one-entry 7z archive (Debian's 7-Zip
 * tool, run without a shell, the name after "--" with wildcards off),
 * encrypted with lang::AESUtil (AES-256-CBC) under the content key. The
 * entry is named by the input's base name.
 */
Bytes sealContent(const std::string& input);

/** A saved table: its text encrypted under the save key. */
Bytes sealSave(const std::string& input);

/**
 * A level: its text checked as the game's level reader checks it (a refused
 * text throws PackError with the reader's message), then sealed as content.
 */
Bytes sealLevel(const std::string& input);

/** AES-256-CBC of bytes through lang::AESUtil; the key is not kept. */
Bytes encrypt(const Bytes& plain, bool contentKey);

} // packer

#endif // PACKER_SEAL_H
