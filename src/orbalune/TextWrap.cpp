/*
 * Splits a text greedily into lines, measuring through a callback and returning index ranges
 * rather than copied text. Each pass of the outer loop settles one line: the inner loop extends it
 * word by word until a line feed, the end of the text or a word that no longer fits. A first word
 * that is too wide by itself is cut instead.
 */
#include "orbalune/TextWrap.h"

namespace orbalune
{

namespace
{

const unsigned short LINE_FEED = 10;
const unsigned short SPACE = 32;
const unsigned short HYPHEN = 45;
const unsigned short ZERO_WIDTH_SPACE = 8203;

bool isSeparator(unsigned short u)
{
    return u == LINE_FEED || u == SPACE || u == HYPHEN || u == ZERO_WIDTH_SPACE;
}

bool isHighSurrogate(unsigned short u)
{
    return u >= 0xD800 && u < 0xDC00;
}

bool isLowSurrogate(unsigned short u)
{
    return u >= 0xDC00 && u < 0xE000;
}

// A line of count units from start that does not end between the halves of a pair.
int wholeCharacters(const unsigned short* units, int n, int start, int count)
{
    const int last = start + count - 1;
    if (count > 0 && isHighSurrogate(units[last]) && last + 1 < n && isLowSurrogate(units[last + 1]))
        return count > 1 ? count - 1 : count + 1;
    return count;
}

} // namespace

void TextWrap::wrap(const unsigned short* units, int n, float maxWidth, const Measure& measure,
                    lang::Array<Line>* lines, int* widest)
{
    lines->clear();
    *widest = 0;
    int start = 0;
    while (start < n)
    {
        int end = n;
        int next = n;
        int scan = start;
        bool fitted = false;
        for (;;)
        {
            int separator = scan;
            while (separator < n && !isSeparator(units[separator]))
                ++separator;
            // A hyphen is measured and kept with its word; the other separators stay outside the
            // candidate.
            const int candidate = separator < n && units[separator] == HYPHEN ? separator + 1 : separator;
            // Measured from the line's start, so blanks between words count; a width equal to
            // maxWidth does not fit.
            const float width = static_cast<float>(measure(start, candidate - start));
            if (width < maxWidth)
            {
                if (candidate == n)
                {
                    end = n;
                    next = n;
                    break;
                }
                if (units[candidate] == LINE_FEED)
                {
                    end = candidate;
                    next = candidate;
                    break;
                }
                int skipped = candidate;
                while (skipped < n && (units[skipped] == SPACE || units[skipped] == ZERO_WIDTH_SPACE))
                    ++skipped;
                end = candidate;
                fitted = true;
                if (skipped == n)
                {
                    next = n;
                    break;
                }
                scan = skipped;
                continue;
            }
            if (fitted)
            {
                // The line keeps its last fitting end and the next starts after the blanks. At 10
                // pixels a unit and maxWidth 45, "ab cd" gives [0, 2) and [3, 5).
                next = scan;
                break;
            }
            // Not even the first word fits: break inside it, keeping at
            // least one character, so that every line makes progress.
            int c = 1;
            while (c < candidate - start && static_cast<float>(measure(start, c)) < maxWidth)
                ++c;
            // c stopped at the first prefix that is too wide, so one less fits: at 10 pixels a
            // unit and maxWidth 35, c is 4 and count 3.
            int count = c - 1 < 1 ? 1 : c - 1;
            count = wholeCharacters(units, n, start, count);
            end = start + count;
            next = end;
            break;
        }
        Line line;
        line.begin = start;
        line.end = end;
        const int width = measure(start, end - start);
        if (width > *widest)
            *widest = width;
        lines->add(line);
        // Only one line feed is consumed, so a second one in a row yields an empty line, while one
        // at the very end adds none.
        if (next < n && units[next] == LINE_FEED)
            ++next;
        start = next;
    }
}

} // orbalune
