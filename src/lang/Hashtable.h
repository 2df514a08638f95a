#ifndef LANG_HASHTABLE_H
#define LANG_HASHTABLE_H

#include "lang/Object.h"
#include "lang/Hash.h"

namespace lang
{

/**
 * The bucket count that follows n: the first of the primes
 * 37, 67, 131, ..., 129403 greater than n, beyond them (n + 129403) | 1.
 */
int Hashtable_getLargerInt(int n);

/**
 * One slot of a hash table: an entry while used is true, a free slot
 * otherwise (its key and value then carry no meaning).
 * Pairs belong to their table and are never copied.
 */
template <class K, class V>
class HashtablePair
{
public:
    K key;
    V value;
    HashtablePair* next;
    bool used;

    HashtablePair() :
        key(),
        value(),
        next(nullptr),
        used(false)
    {
    }

    HashtablePair(const HashtablePair&) = delete;
    HashtablePair& operator=(const HashtablePair&) = delete;
};

/**
 * A walk over the entries of a hash table, bucket by bucket in index order,
 * each bucket's inline head first and then its chain in link order.
 * Stays usable while no entry is inserted into or removed from the table;
 * the value of the current entry may be changed through it.
 * A default iterator is past the end.
 */
template <class K, class V>
class HashtableIterator
{
public:
    typedef HashtablePair<K, V> Pair;

    HashtableIterator() :
        m_pairs(nullptr),
        m_lastBucket(0),
        m_bucket(0),
        m_current(nullptr)
    {
    }

    /** Positions the iterator on the first entry of the pair array. */
    HashtableIterator(Pair* pairs, int lastBucket) :
        m_pairs(pairs),
        m_lastBucket(lastBucket),
        m_bucket(-1),
        m_current(nullptr)
    {
        step();
    }

    HashtableIterator& operator++()
    {
        step();
        return *this;
    }

    /** True while the iterator is on an entry. */
    explicit operator bool() const
    {
        return m_current != nullptr;
    }

    const K& key() const
    {
        return m_current->key;
    }

    V& value() const
    {
        return m_current->value;
    }

    bool operator==(const HashtableIterator& other) const
    {
        return m_current == other.m_current;
    }

    bool operator!=(const HashtableIterator& other) const
    {
        return m_current != other.m_current;
    }

private:
    Pair* m_pairs;
    int m_lastBucket;
    int m_bucket;
    Pair* m_current;

    void step()
    {
        do
        {
            if (m_current != nullptr && m_current->next != nullptr)
            {
                m_current = m_current->next;
            }
            else if (m_bucket < m_lastBucket)
            {
                ++m_bucket;
                m_current = &m_pairs[m_bucket];
            }
            else
            {
                m_current = nullptr;
                return;
            }
        } while (!m_current->used);
    }
};

/**
 * Chained hash table from K to V, hashed by H.
 *
 * The first pair of each bucket lives in the bucket array; colliding keys
 * are chained one allocated pair at a time. Bucket counts follow
 * Hashtable_getLargerInt; before every insertion (operator[] or put, also of
 * a key already present) the table rebuilds when count + 1 reaches
 * bucketCount * 0.75. A lookup of a missing key yields the value type's
 * default: get() never adds an entry, operator[] (also the const form)
 * inserts the key with the default value.
 *
 * Removed entries leave free slots that later insertions into their bucket
 * reuse; only a rebuild drops them. Not synchronised: lookups write too.
 */
template <class K, class V, class H = Hash<K>>
class Hashtable :
    public Object
{
public:
    typedef HashtablePair<K, V> Pair;
    typedef HashtableIterator<K, V> Iterator;

    Hashtable() :
        m_bucketCount(0),
        m_pairs(nullptr),
        m_loadFactor(0.75f),
        m_count(0),
        m_threshold(0),
        m_defaultValue(),
        m_chainedCount(0)
    {
    }

    /** A copy holding copies of the other table's entries (see operator=). */
    Hashtable(const Hashtable& other) :
        Object(other),
        m_bucketCount(0),
        m_pairs(nullptr),
        m_loadFactor(0.75f),
        m_count(0),
        m_threshold(0),
        m_defaultValue(),
        m_chainedCount(0)
    {
        *this = other;
    }

    ~Hashtable() override
    {
        if (m_pairs != nullptr)
        {
            deallocateTable(m_pairs, m_bucketCount);
            defaults();
        }
    }

    /**
     * Replaces the entries by copies of the other table's, in an array of
     * the other table's bucket count. A table without entries leaves this
     * one without buckets. The new array is complete before the old one is
     * freed, so an allocation failure leaves this table as it was.
     */
    Hashtable& operator=(const Hashtable& other)
    {
        if (this == &other)
            return *this;

        Pair* pairs = nullptr;
        const int oldChained = m_chainedCount;
        if (other.m_count > 0)
        {
            const int n = other.m_bucketCount;
            pairs = new Pair[n];
            m_chainedCount = 0;
            try
            {
                for (Iterator it = other.begin(); it; ++it)
                {
                    Pair* q = getPair(pairs, n, it.key());
                    q->value = it.value();
                    q->used = true;
                }
                m_defaultValue = other.m_defaultValue;
            }
            catch (...)
            {
                deallocateTable(pairs, n);
                m_chainedCount = oldChained;
                throw;
            }
        }

        const int chained = m_chainedCount;
        if (m_pairs != nullptr)
            deallocateTable(m_pairs, m_bucketCount);
        if (pairs == nullptr)
        {
            defaults();
            return *this;
        }
        m_pairs = pairs;
        m_bucketCount = other.m_bucketCount;
        m_loadFactor = other.m_loadFactor;
        m_count = other.m_count;
        m_threshold = other.m_threshold;
        m_chainedCount = chained;
        return *this;
    }

    /** The value stored for the key; an absent key is inserted first with the default value. */
    V& operator[](const K& key)
    {
        return insert(key)->value;
    }

    /** Same as the non-const form: may rebuild the table and inserts an absent key. */
    const V& operator[](const K& key) const
    {
        return insert(key)->value;
    }

    /** Stores the value for the key, inserting the key when absent. */
    void put(const K& key, const V& value)
    {
        if (m_count + 1 >= m_threshold)
        {
            // The key or the value may be held by this very table, and the
            // rebuild frees every old pair: keep copies across it.
            const K keyCopy(key);
            const V valueCopy(value);
            grow();
            store(keyCopy, valueCopy);
        }
        else
        {
            store(key, value);
        }
    }

    /**
     * The value stored for the key, or the table's default value itself
     * when the key is absent. Never adds an entry (a miss may link a free
     * slot into the key's chain, which the next insertion there reuses).
     */
    V& get(const K& key)
    {
        if (m_bucketCount > 0)
        {
            Pair* p = getPair(m_pairs, m_bucketCount, key);
            if (p->used)
                return p->value;
        }
        return m_defaultValue;
    }

    const V& get(const K& key) const
    {
        if (m_bucketCount > 0)
        {
            Pair* p = getPair(m_pairs, m_bucketCount, key);
            if (p->used)
                return p->value;
        }
        return m_defaultValue;
    }

    bool containsKey(const K& key) const
    {
        if (m_count <= 0)
            return false;
        for (const Pair* p = &m_pairs[bucketIndex(key, m_bucketCount)]; p != nullptr; p = p->next)
        {
            if (p->used && p->key == key)
                return true;
        }
        return false;
    }

    /**
     * Removes the key's entry if there is one. A bucket's inline head stays
     * in place as a free slot; a chained pair is unlinked and freed.
     */
    void remove(const K& key)
    {
        if (m_bucketCount <= 0)
            return;
        Pair* head = &m_pairs[bucketIndex(key, m_bucketCount)];
        Pair* prev = nullptr;
        for (Pair* p = head; p != nullptr; prev = p, p = p->next)
        {
            if (p->used && p->key == key)
            {
                p->used = false;
                --m_count;
                if (p == head)
                {
                    p->value = V();
                    p->key = K();
                }
                else
                {
                    prev->next = p->next;
                    delete p;
                }
                return;
            }
        }
    }

    /** Removes every entry; keeps the buckets and every pair as free slots. */
    void clear()
    {
        if (m_bucketCount <= 0)
            return;
        for (int i = 0; i < m_bucketCount; ++i)
        {
            for (Pair* p = &m_pairs[i]; p != nullptr; p = p->next)
            {
                if (p->used)
                {
                    p->used = false;
                    p->key = K();
                    p->value = V();
                    --m_count;
                }
            }
        }
    }

    /** An iterator on the first entry; past the end for a table without entries. */
    Iterator begin() const
    {
        return Iterator(m_pairs, m_bucketCount - 1);
    }

    /** The past-the-end iterator. */
    Iterator end() const
    {
        return Iterator();
    }

    /** Number of entries. */
    int size() const
    {
        return m_count;
    }

    int bucketCount() const
    {
        return m_bucketCount;
    }

    /** The entry count at which the next insertion rebuilds: bucketCount * loadFactor. */
    int threshold() const
    {
        return m_threshold;
    }

    float loadFactor() const
    {
        return m_loadFactor;
    }

    /** Chained (non-inline) pairs allocated since construction or the last rebuild. */
    int chainedCount() const
    {
        return m_chainedCount;
    }

private:
    // Mutable because the const operator[] inserts and the const get may
    // link a free slot.
    mutable int m_bucketCount;
    mutable Pair* m_pairs;
    float m_loadFactor;
    mutable int m_count;
    mutable int m_threshold;
    V m_defaultValue;
    mutable int m_chainedCount;

    static int bucketIndex(const K& key, int bucketCount)
    {
        const unsigned int h = H()(key) & 0x7FFFFFFFu;
        return static_cast<int>(h % static_cast<unsigned int>(bucketCount));
    }

    /**
     * The used pair holding the key, or else a pair prepared for it (key
     * set, value a copy of the default, used still false): the last free
     * slot of the key's chain, or a new pair linked right after the head.
     */
    Pair* getPair(Pair* pairs, int bucketCount, const K& key) const
    {
        Pair* head = &pairs[bucketIndex(key, bucketCount)];
        Pair* slot = nullptr;
        for (Pair* p = head; p != nullptr; p = p->next)
        {
            if (!p->used)
                slot = p;
            else if (p->key == key)
                return p;
        }
        if (slot == nullptr)
        {
            slot = new Pair;
            ++m_chainedCount;
            slot->next = head->next;
            head->next = slot;
        }
        slot->key = key;
        slot->value = m_defaultValue;
        return slot;
    }

    /** operator[]: rebuild when due, then find or insert the key. */
    Pair* insert(const K& key) const
    {
        if (m_count + 1 >= m_threshold)
        {
            const K keyCopy(key);
            grow();
            return insertAt(keyCopy);
        }
        return insertAt(key);
    }

    Pair* insertAt(const K& key) const
    {
        Pair* p = getPair(m_pairs, m_bucketCount, key);
        if (!p->used)
        {
            p->used = true;
            ++m_count;
        }
        return p;
    }

    void store(const K& key, const V& value)
    {
        Pair* p = getPair(m_pairs, m_bucketCount, key);
        p->value = value;
        if (!p->used)
        {
            p->used = true;
            ++m_count;
        }
    }

    /**
     * Rebuilds into the next bucket count, re-inserting the entries in
     * iteration order. The new array is filled completely before the old
     * one is freed; a failure on the way frees the new array and leaves the
     * table unchanged.
     */
    void grow() const
    {
        const int n = Hashtable_getLargerInt(m_bucketCount);
        Pair* pairs = new Pair[n];
        const int oldChained = m_chainedCount;
        m_chainedCount = 0;
        try
        {
            for (int i = 0; i < m_bucketCount; ++i)
            {
                for (const Pair* p = &m_pairs[i]; p != nullptr; p = p->next)
                {
                    if (p->used)
                    {
                        Pair* q = getPair(pairs, n, p->key);
                        q->value = p->value;
                        q->used = true;
                    }
                }
            }
        }
        catch (...)
        {
            deallocateTable(pairs, n);
            m_chainedCount = oldChained;
            throw;
        }
        deallocateTable(m_pairs, m_bucketCount);
        m_bucketCount = n;
        m_pairs = pairs;
        m_threshold = static_cast<int>(static_cast<float>(n) * m_loadFactor);
    }

    /**
     * Frees an array with its chains: the chained pairs of every bucket in
     * link order, then the inline pairs from last to first.
     */
    void deallocateTable(Pair* pairs, int bucketCount) const
    {
        if (pairs == nullptr)
            return;
        for (int i = 0; i < bucketCount; ++i)
        {
            Pair* p = pairs[i].next;
            pairs[i].next = nullptr;
            while (p != nullptr)
            {
                Pair* next = p->next;
                delete p;
                p = next;
            }
        }
        delete[] pairs;
    }

    void defaults()
    {
        m_bucketCount = 0;
        m_pairs = nullptr;
        m_loadFactor = 0.75f;
        m_count = 0;
        m_threshold = 0;
        m_defaultValue = V();
        m_chainedCount = 0;
    }
};

} // lang

#endif // LANG_HASHTABLE_H
