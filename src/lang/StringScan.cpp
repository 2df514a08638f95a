#include "lang/String.h"
#include "lang/Character.h"
#include <cfloat>
#include <cmath>
#include <limits>

namespace lang
{

namespace
{

/** Scales of the first 18 fraction digits; later digits scale by repeated multiplication by 0.1. */
const double s_fractionScale[18] = {
    1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9,
    1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18,
};

/** A "." with no digit before or after it. */
const int s_errorNoDigits = 623;

/** An exponent letter (and optional sign) not followed by a digit. */
const int s_errorNoExponentDigits = 648;

inline bool isDigit(char c)
{
    return Character::isDigit(static_cast<unsigned char>(c));
}

inline bool isWhitespace(char c)
{
    return Character::isWhitespace(static_cast<unsigned char>(c));
}

inline bool overflows(double v)
{
    return std::fabs(v) >= DBL_MAX;
}

inline double infinity(double sign)
{
    return sign < 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

/** The final result, or the signed infinity when its magnitude reaches the largest double. */
inline double finish(double sign, double value)
{
    const double result = sign * value;
    return overflows(result) ? infinity(sign) : result;
}

/**
 * The scan position. Moving on first looks at the following byte: at the
 * terminator the scan ends with the end position left on the current byte,
 * otherwise both move to the next byte.
 */
class Cursor
{
public:
    Cursor(const char* text, const char** end) :
        m_p(text),
        m_end(end)
    {
    }

    char current() const    {return *m_p;}
    char following() const  {return m_p[1];}

    /** False, without moving, when the following byte is the terminator. */
    bool moveOn()
    {
        if (m_p[1] == 0)
            return false;
        ++m_p;
        if (m_end != nullptr)
            *m_end = m_p;
        return true;
    }

private:
    const char* m_p;
    const char** m_end;
};

} // namespace

double String::scanDouble(const char* text, const char** end, int* err)
{
    if (err != nullptr)
        *err = 0;
    if (end != nullptr)
        *end = text;
    if (*text == 0)
        return 0.0;

    Cursor cur(text, end);

    while (isWhitespace(cur.current()))
    {
        if (!cur.moveOn())
            return 0.0;
    }

    double sign = 1.0;
    if (cur.current() == '-' || cur.current() == '+')
    {
        sign = cur.current() == '-' ? -1.0 : 1.0;
        if (!cur.moveOn())
            return 0.0;
    }

    double value = 0.0;
    bool intDigits = false;
    while (isDigit(cur.current()))
    {
        intDigits = true;
        value += cur.current() - '0';
        if (cur.following() == 0)
            return finish(sign, value);
        if (isDigit(cur.following()))
        {
            value *= 10.0;
            if (overflows(value))
                return infinity(sign);
        }
        cur.moveOn();
    }

    bool fracDigits = false;
    if (cur.current() == '.')
    {
        if (!cur.moveOn())
            return intDigits ? finish(sign, value) : 0.0;
        if (!isDigit(cur.current()))
        {
            if (!intDigits)
            {
                if (err != nullptr)
                    *err = s_errorNoDigits;
                return 0.0;
            }
        }
        else
        {
            double scale = 0.0;
            int k = 0;
            while (isDigit(cur.current()))
            {
                fracDigits = true;
                scale = k < 18 ? s_fractionScale[k] : scale * 0.1;
                ++k;
                value += (cur.current() - '0') * scale;
                if (!cur.moveOn())
                    return finish(sign, value);
            }
        }
    }

    const char c = cur.current();
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D')
    {
        // Text that ends inside an exponent drops the mantissa.
        if (!cur.moveOn())
            return 0.0;
        double expSign = 1.0;
        if (cur.current() == '-' || cur.current() == '+')
        {
            expSign = cur.current() == '-' ? -1.0 : 1.0;
            if (!cur.moveOn())
                return 0.0;
        }
        if (!isDigit(cur.current()))
        {
            if (err != nullptr)
                *err = s_errorNoExponentDigits;
            return 0.0;
        }
        double exponent = 0.0;
        for (;;)
        {
            exponent += cur.current() - '0';
            if (cur.following() == 0)
                break;
            if (isDigit(cur.following()))
            {
                exponent *= 10.0;
                if (overflows(exponent))
                    return infinity(sign);
            }
            cur.moveOn();
            if (!isDigit(cur.current()))
                break;
        }
        const double power = std::pow(10.0, expSign * exponent);
        if (overflows(power))
            return infinity(sign);
        return finish(sign, value * power);
    }

    if (intDigits || fracDigits)
        return finish(sign, value);
    return 0.0;
}

} // namespace lang
