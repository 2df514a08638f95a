#ifndef PF_ALERTBOXLISTENER_H
#define PF_ALERTBOXLISTENER_H

namespace pf
{

class AlertBox;

/** Receives the answer of an alert shown with it (renderer thread). */
class AlertBoxListener
{
public:
    virtual ~AlertBoxListener() = default;

    /** result is an AlertBox::AlertBoxResult. */
    virtual void onAlertResult(AlertBox* alert, int result) = 0;
};

} // pf

#endif // PF_ALERTBOXLISTENER_H
