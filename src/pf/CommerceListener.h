#ifndef PF_COMMERCELISTENER_H
#define PF_COMMERCELISTENER_H

#include "lang/String.h"
#include "pf/Commerce.h"

namespace pf
{

/** Receives the results of in-app payments (nothing calls it on this platform). */
class CommerceListener
{
public:
    enum PaymentStatus
    {
        PAYMENT_SUCCESS = 0,
        PAYMENT_FAILED = 1,
        PAYMENT_CANCELLED = 2,
    };

    enum PaymentProviderStatus
    {
        PROVIDER_AVAILABLE = 0,
        PROVIDER_UNAVAILABLE = 1,
    };

    virtual ~CommerceListener() = default;
    virtual void paymentFinished(const lang::String& product, PaymentStatus status, Commerce::CommerceError error) = 0;
    virtual void initFinished(PaymentProviderStatus status) = 0;
};

} // pf

#endif // PF_COMMERCELISTENER_H
