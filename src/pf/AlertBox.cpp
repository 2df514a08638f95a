#include "pf/AlertBox.h"
#include "pf/AlertBoxImpl.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include <exception>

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
    try
    {
        m_impl->show(this, title, message, type, listener);
        return 0;
    }
    catch (const lang::Throwable& error)
    {
        lang::Debug::printf("AlertBox: %s\n", error.getMessage().format().c_str());
    }
    catch (const std::exception& error)
    {
        lang::Debug::printf("AlertBox: %s\n", error.what());
    }
    return -1;
}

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
