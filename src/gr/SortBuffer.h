#ifndef GR_SORTBUFFER_H
#define GR_SORTBUFFER_H

namespace gr
{

/**
 * Scratch memory of the triangle sorts, owned by the device and lent to
 * primitives: a float distance per triangle followed by a 16-bit slot per
 * index (the triangle numbers first, then room for the reordered indices).
 *
 * Capacity grows to the larger of twice the old capacity (at least 32) and
 * the size needed; bytes kept on growth are copied, new bytes and bytes
 * given up by a smaller size are zeroed; it never shrinks. Allocation
 * failure throws lang::OutOfMemoryException.
 */
class SortBuffer
{
public:
    SortBuffer();
    ~SortBuffer();

    /** Sets the size in bytes (negative counts as 0). */
    void resize(int bytes);

    /** Sizes the buffer for the given triangles and index slots: triangles * 4 + slots * 2 bytes. */
    void setup(int triangles, int slots);

    unsigned char* data()                       {return m_data;}
    int size() const                            {return m_size;}
    int capacity() const                        {return m_capacity;}

    /** The distances, one per triangle (after setup). */
    float* distances()                          {return reinterpret_cast<float*>(m_data);}

    /** The 16-bit slots that follow the distances of the given number of triangles. */
    unsigned short* slots(int triangles)
    {
        return reinterpret_cast<unsigned short*>(m_data + triangles * 4);
    }

private:
    unsigned char* m_data;
    int m_size;
    int m_capacity;

    SortBuffer(const SortBuffer&) = delete;
    SortBuffer& operator=(const SortBuffer&) = delete;
};

/** Orders triangle numbers by ascending distance. */
class SortLess
{
public:
    explicit SortLess(const float* distances) :
        m_distances(distances)
    {
    }

    bool operator()(unsigned short a, unsigned short b) const {return m_distances[a] < m_distances[b];}

private:
    const float* m_distances;
};

/** Orders triangle numbers by descending distance. */
class SortGreater
{
public:
    explicit SortGreater(const float* distances) :
        m_distances(distances)
    {
    }

    bool operator()(unsigned short a, unsigned short b) const {return m_distances[a] > m_distances[b];}

private:
    const float* m_distances;
};

} // gr

#endif // GR_SORTBUFFER_H
