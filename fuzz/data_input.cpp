// io::DataInputStream over arbitrary bytes: the first byte of each step
// picks a typed read, the rest of the input is the data. Every read must
// deliver its value or throw io::IOException; nothing may read outside the
// data or hang.
#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first up-to-16 bytes are the script of operations, the rest the stream.
    const size_t scriptLength = size < 16 ? size : 16;
    io::ByteArrayInputStream source(data + scriptLength, (int)(size - scriptLength));
    io::DataInputStream in(&source);
    char buffer[64];
    lang::Array<char> out;
    try
    {
        for (int round = 0; round < 64; ++round)
        {
            const unsigned char op = data[round % scriptLength];
            switch (op % 14)
            {
            case 0: in.readBoolean(); break;
            case 1: in.readByte(); break;
            case 2: in.readChar(); break;
            case 3: in.readShort(); break;
            case 4: in.readInt(); break;
            case 5: in.readFloat(); break;
            case 6: in.readDouble(); break;
            case 7: in.readUTF(); break;
            case 8: in.readUTF(buffer, (op >> 4) * 4); break;
            case 9: in.readUTF(out); break;
            case 10: in.readChars(op >> 2); break;
            case 11: in.readFully(buffer, (op >> 4) * 4); break;
            case 12: in.skip((int)(op >> 3) - 8); break;
            case 13:
                in.seek((int)(op >> 2) - 32, (io::InputStream::SeekMode)(op & 3));
                break;
            }
            if (in.available() < 0)
                __builtin_trap();
        }
    }
    catch (const io::IOException&)
    {
    }
    return 0;
}
