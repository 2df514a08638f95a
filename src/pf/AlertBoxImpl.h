#ifndef PF_ALERTBOXIMPL_H
#define PF_ALERTBOXIMPL_H

#include "lang/Object.h"
#include "lang/String.h"

namespace pf
{

class AlertBox;
class AlertBoxListener;

/** The Java side of AlertBox: the renderer's "showAlert". */
class AlertBoxImpl :
    public lang::Object
{
public:
    /** Calls Java; Java failures throw lang::Exception. */
    void show(AlertBox* alert, const lang::String& title, const lang::String& message, int type,
              AlertBoxListener* listener);
};

} // pf

#endif // PF_ALERTBOXIMPL_H
