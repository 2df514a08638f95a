#include "lang/Throwable.h"
#include "lang/Debug.h"
#include <cstdio>

namespace lang
{

Throwable::Throwable()
{
}

Throwable::Throwable(const Format& msg) :
    m_msg(msg)
{
    // Expanded even though the trace prints nothing here: a malformed
    // pattern must fail where the exception is made, not where it is shown.
    char buf[256];
    m_msg.format(buf, static_cast<int>(sizeof(buf)));
    Debug::printf("Created Throwable( \"%s\" )\n", buf);
}

void Throwable::showExceptionDialog() const
{
    const String text = m_msg.format();
    printf("EXCEPTION: %s\n", text.c_str());
}

} // namespace lang
