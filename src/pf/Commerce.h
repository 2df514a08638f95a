#ifndef PF_COMMERCE_H
#define PF_COMMERCE_H

namespace pf
{

/** The names of in-app payment failures; there is no payment service on this platform. */
class Commerce
{
public:
    enum CommerceError
    {
        ERROR_NONE = 0,
        ERROR_UNKNOWN = 1,
    };

    Commerce() = delete;
};

} // pf

#endif // PF_COMMERCE_H
