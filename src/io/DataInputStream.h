#ifndef IO_DATAINPUTSTREAM_H
#define IO_DATAINPUTSTREAM_H

#include "io/DataInput.h"
#include "io/FilterInputStream.h"
#include "lang/Array.h"

namespace io
{

/**
 * Reads big-endian numbers and length-prefixed UTF-8 texts from a wrapped
 * stream (kept, not owned; the caller keeps it alive).
 *
 * Every typed read makes a single read of the wrapped stream: a source that
 * delivers fewer bytes than asked in one call counts as ended. Failures
 * throw io::IOException naming the wrapped stream.
 */
class DataInputStream :
    public FilterInputStream,
    public DataInput
{
public:
    explicit DataInputStream(InputStream* source);
    ~DataInputStream() override;

    DataInputStream(const DataInputStream&) = delete;
    DataInputStream& operator=(const DataInputStream&) = delete;

    int read(void* buffer, int count) override;
    int skip(int count) override;
    bool seek(int offset, SeekMode mode) override;

    void readFully(void* buffer, int count) override;
    bool readBoolean() override;
    int readByte() override;
    int readChar() override;
    lang::String readChars(int count) override;
    double readDouble() override;
    float readFloat() override;
    int readInt() override;
    int readShort() override;
    lang::String readUTF() override;
    void readUTF(char* buffer, int size) override;

    /** The same text format; out becomes the raw bytes followed by a zero byte. */
    void readUTF(lang::Array<char>& out);

private:
    lang::Array<char> m_scratch;

    /** Reads count (at most 8) bytes and puts them into the machine's byte order. */
    void readBE(void* buffer, int count);
    /** Reads a text's length field; throws on a negative length. */
    int readUTFLength();
};

} // io

#endif // IO_DATAINPUTSTREAM_H
