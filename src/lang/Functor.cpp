/*
 * Holds one heap callable and deletes it, if present, on destruction.
 */
#include "lang/Functor.h"

namespace lang
{

Functor::Functor(FuncBase* func) :
    m_func(func)
{
}

Functor::~Functor()
{
    delete m_func;
}

} // lang
