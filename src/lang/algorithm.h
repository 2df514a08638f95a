#ifndef LANG_ALGORITHM_H
#define LANG_ALGORITHM_H

namespace lang
{

/** Comparison functor: greater(a, b) is a > b (sorts in descending order). */
template <class T>
class greater
{
public:
    bool operator()(const T& a, const T& b) const
    {
        return a > b;
    }
};

/** Comparison functor: less(a, b) is a < b (the default order of quicksort). */
template <class T>
class less
{
public:
    bool operator()(const T& a, const T& b) const
    {
        return a < b;
    }
};

/**
 * Sorts [begin, end) in place so that less(a, b) holds when a goes before b.
 *
 * The middle element (index n/2) is the pivot; both scans stop at elements
 * equal to the pivot and swap them, so the sort is not stable, but the order
 * of equal elements is fixed by these steps and callers may rely on it. The
 * scans test no bounds: with a strict ordering the pivot's value stops them
 * inside the range. Recurses on the left part, loops on the right part;
 * allocates nothing but the pivot copy. Elements move by assignment.
 * The functor is taken by value and handed on unchanged.
 */
template <class T, class C>
void quicksort(T* begin, T* end, C less)
{
    for (;;)
    {
        const int n = static_cast<int>(end - begin);
        if (n <= 1)
            return;

        const T pivot = begin[n / 2];
        int i = 0;
        int j = n - 1;
        do
        {
            while (less(begin[i], pivot))
                ++i;
            while (less(pivot, begin[j]))
                --j;
            if (i <= j)
            {
                T tmp = begin[i];
                begin[i] = begin[j];
                begin[j] = tmp;
                ++i;
                --j;
            }
        } while (i <= j);

        if (j > 0)
            quicksort(begin, begin + j + 1, less);
        if (i >= n - 1)
            return;
        begin += i;
    }
}

/** Sorts [begin, end) in place in ascending order of T's less-than. */
template <class T>
void quicksort(T* begin, T* end)
{
    quicksort(begin, end, lang::less<T>());
}

} // namespace lang

#endif // LANG_ALGORITHM_H
