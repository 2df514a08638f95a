/*
 * Forwards a dialog request to the implementation, turning a failure caught by the guard into -1,
 * and maps the button index that comes back later to a result code.
 */
#include "pf/AlertBox.h"
#include "pf/AlertBoxImpl.h"
#include "pf/Report.h"

namespace pf
{

AlertBox::AlertBox() :
    m_impl(new AlertBoxImpl)
{
}

AlertBox::~AlertBox()
{
}

int AlertBox::show(const lang::String& title, const lang::String& message, int type, AlertBoxListener* listener)
{
    const bool shown = Report::guarded("AlertBox", "unknown exception while showing",
                                       [&] { m_impl->show(this, title, message, type, listener); });
    return shown ? 0 : -1;
}

// An index outside the layout counts as its last button: TYPE_YESNO with 2 gives RESULT_NO.
// TYPE_OK and unknown types give RESULT_OK whatever the index.
int AlertBox::resultOf(int type, int button)
{
    switch (type)
    {
    case TYPE_OKCANCEL:
        return button == 0 ? RESULT_OK : RESULT_CANCEL;
    case TYPE_ABORTRETRYIGNORE:
        return button == 0 ? RESULT_ABORT : button == 1 ? RESULT_RETRY : RESULT_IGNORE;
    case TYPE_YESNO:
        return button == 0 ? RESULT_YES : RESULT_NO;
    case TYPE_RETRYCANCEL:
        return button == 0 ? RESULT_RETRY : RESULT_CANCEL;
    default:
        return RESULT_OK;
    }
}

} // pf
