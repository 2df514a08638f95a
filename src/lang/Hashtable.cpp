#include "lang/Hashtable.h"
#include <climits>

namespace lang
{

namespace
{

const int s_primes[] = {
    37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403
};

} // namespace

int Hashtable_getLargerInt(int n)
{
    for (int prime : s_primes)
    {
        if (prime > n)
            return prime;
    }
    // Beyond the table the count grows linearly and stays odd. The sum is
    // formed in 64 bits so that an absurd n cannot overflow.
    const long long next = (static_cast<long long>(n) + 129403) | 1;
    return next > INT_MAX ? INT_MAX : static_cast<int>(next);
}

} // lang
