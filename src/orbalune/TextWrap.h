#ifndef ORBALUNE_TEXTWRAP_H
#define ORBALUNE_TEXTWRAP_H

#include <functional>

#include "lang/Array.h"

namespace orbalune
{

/**
 * Wrapping of a UTF-16 text into lines no wider than a maximum: words end
 * at line feeds, spaces, hyphens (which stay with their word) and
 * zero-width spaces; a word wider than a whole line is broken at the last
 * unit that still fits, at least one character a line, never inside a
 * surrogate pair. A line feed always ends a line and belongs to neither.
 */
class TextWrap
{
public:
    /** The units [begin, end) of one line. */
    struct Line
    {
        int begin = 0;
        int end = 0;
    };

    /** The width in pixels of count units from begin. */
    typedef std::function<int(int begin, int count)> Measure;

    /** The lines of units[0, n) and the widest line's width. */
    static void wrap(const unsigned short* units, int n, float maxWidth, const Measure& measure,
                     lang::Array<Line>* lines, int* widest);
};

} // orbalune

#endif // ORBALUNE_TEXTWRAP_H
