#ifndef LANG_FUNCBASE_H
#define LANG_FUNCBASE_H

namespace lang
{

/**
 * A cloneable callable: a member function bound to an object, with its
 * stored argument values. The concrete callables are Func1, Func2 and Func3.
 * Callables are not reference-counted; they are owned through a Functor.
 */
class FuncBase
{
public:
    /** Invokes the stored call. */
    virtual void operator()() = 0;

    /** Returns a new heap copy of the same concrete callable. */
    virtual FuncBase* clone() const = 0;

    /** Releases what the concrete callable holds (never the bound object). */
    virtual ~FuncBase()
    {
    }
};

} // lang

#endif // LANG_FUNCBASE_H
