#ifndef TESTS_IO_SCRIPTEDINPUTSTREAM_H
#define TESTS_IO_SCRIPTEDINPUTSTREAM_H

#include "io/InputStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A source of a fixed number of bytes (byte i is (i * 7 + 1) & 0xFF) that
// delivers at most `chunk` bytes per read, reports `available` as told and
// records every read request and answer. skip() is the inherited default.
class ScriptedInputStream : public io::InputStream
{
public:
    ScriptedInputStream(int total, int available, int chunk = 1 << 30) :
        m_total(total), m_available(available), m_chunk(chunk)
    {
    }

    int read(void* buffer, int count) override
    {
        asked.push_back(count);
        int n = std::min(std::min(count, m_chunk), m_total - m_position);
        if (n < 0)
            n = 0;
        for (int i = 0; i < n; ++i)
            static_cast<unsigned char*>(buffer)[i] = byteAt(m_position + i);
        m_position += n;
        answered.push_back(n);
        return n;
    }

    bool seek(int, SeekMode) override { return false; }
    int available() const override { return m_available; }
    lang::String toString() const override { return "scripted"; }

    static unsigned char byteAt(int i) { return (unsigned char)((i * 7 + 1) & 0xFF); }

    std::vector<int> asked;
    std::vector<int> answered;

private:
    int m_total;
    int m_available;
    int m_chunk;
    int m_position = 0;
};

#endif
