/*
 * Supplies the default skip(), built on the subclass's read().
 */
#include "io/InputStream.h"

namespace io
{

InputStream::~InputStream()
{
}

int InputStream::skip(int count)
{
    if (count <= 0)
        return 0;

    char scratch[256];
    int total = 0;
    // Skipping 600 bytes asks for 256, 256 and 88; a read of nothing ends it early.
    while (total < count)
    {
        int want = count - total;
        if (want > (int)sizeof(scratch))
            want = (int)sizeof(scratch);
        const int got = read(scratch, want);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

} // io
