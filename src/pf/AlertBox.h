#ifndef PF_ALERTBOX_H
#define PF_ALERTBOX_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class AlertBoxImpl;
class AlertBoxListener;

/**
 * A native alert dialog shown by the Java side. show() returns at once; the
 * answer arrives later on the renderer thread through the listener, so an
 * alert shown with a listener, and the listener, must live until then.
 */
class AlertBox :
    public lang::Object
{
public:
    /** Button layouts; the captions go to Java in the order listed. */
    enum AlertBoxType
    {
        TYPE_OK = 0,                 // "Ok"
        TYPE_OKCANCEL = 1,           // "Ok", "Cancel"
        TYPE_ABORTRETRYIGNORE = 2,   // "Abort", "Retry", "Ignore"
        TYPE_YESNO = 3,              // "Yes", "No"
        TYPE_RETRYCANCEL = 4,        // "Retry", "Cancel"
    };

    enum AlertBoxResult
    {
        RESULT_OK = 1,
        RESULT_CANCEL = 2,
        RESULT_ABORT = 3,
        RESULT_RETRY = 4,
        RESULT_IGNORE = 5,
        RESULT_YES = 6,
        RESULT_NO = 7,
    };

    AlertBox();
    ~AlertBox() override;

    /**
     * Hands the dialog to Java: 0 once it is shown, -1 when the Java side
     * could not show it (no renderer, missing method, a Java exception).
     */
    int show(const lang::String& title, const lang::String& message, int type, AlertBoxListener* listener);

    /** The answer for the button index (0-2, caption order) of a layout. */
    static int resultOf(int type, int button);

private:
    lang::Ptr<AlertBoxImpl> m_impl;
};

} // pf

#endif // PF_ALERTBOX_H
