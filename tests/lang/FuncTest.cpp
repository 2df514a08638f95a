/*
 * Runs member functions through stored callables and through callFunc, and checks what the target
 * received. Target writes its calls to a string or keeps argument addresses, while Fragile counts
 * live objects, so a leaked or doubly released argument shows as a wrong number. Fragile's
 * counters are static and shared by the tests, so a test sets copiesLeft before it copies.
 */
#include "lang/Func1.h"
#include "lang/Func2.h"
#include "lang/Func3.h"
#include "lang/Functor.h"
#include "lang/String.h"
#include "lang/callFunc.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{

/** A target whose members record what they were called with. */
class Target
{
public:
    virtual ~Target()
    {
    }

    virtual void run()
    {
        calls += "base;";
    }

    // Parameters by value: a member that changes its copy must not change
    // the stored argument.
    void one(lang::String s)
    {
        calls += std::string(s.c_str()) + ";";
        s = "changed";
    }

    void two(lang::String a, lang::String b)
    {
        calls += std::string(a.c_str()) + "," + b.c_str() + ";";
        a = "changed";
        b = "changed";
    }

    void twoByRef(const lang::String& a, const lang::String& b)
    {
        // Only the addresses are kept; the strings may be gone once the call returns, so these are
        // for comparing, not for reading.
        lastA = &a;
        lastB = &b;
    }

    std::string calls;
    const lang::String* lastA = nullptr;
    const lang::String* lastB = nullptr;
};

class Derived : public Target
{
public:
    void run() override
    {
        calls += "derived;";
    }
};

/** An argument whose copy can be made to fail, counting live copies. */
struct Fragile
{
    static int live;
    // Copies that still succeed; the next one throws. Negative: never throws.
    static int copiesLeft;

    Fragile()
    {
        ++live;
    }

    // Declaring this constructor also suppresses the implicit move, so moving an argument on
    // counts as a copy. The throw comes before the increment because no destructor runs for an
    // object whose constructor failed.
    Fragile(const Fragile&)
    {
        if (copiesLeft == 0)
            throw std::runtime_error("copy failed");
        if (copiesLeft > 0)
            --copiesLeft;
        ++live;
    }

    ~Fragile()
    {
        --live;
    }
};

int Fragile::live = 0;
int Fragile::copiesLeft = -1;

class FragileTarget
{
public:
    void take(Fragile, Fragile)
    {
    }
};

typedef lang::Func1<void, void (Target::*)(), Target*> RunCall;
typedef lang::Func2<void, void (Target::*)(lang::String), Target*, lang::String> One;
typedef lang::Func3<void, void (Target::*)(lang::String, lang::String), Target*, lang::String, lang::String> Two;

} // namespace

TEST(FuncTest, Func1ResolvesVirtualMemberOnTheObject)
{
    Derived d;
    RunCall f(&Target::run, &d);
    f();
    EXPECT_EQ("derived;", d.calls);
}

TEST(FuncTest, StoredArgumentsSurviveCallsAndCloning)
{
    Target t;
    lang::FuncBase* original = new Two(&Target::two, &t, lang::String("a long first argument"), lang::String("b"));
    lang::FuncBase* one = new One(&Target::one, &t, lang::String("x"));

    lang::FuncBase* clone = original->clone();
    lang::FuncBase* oneClone = one->clone();
    (*original)();
    // The originals go before their clones are called, so a clone that shared their arguments
    // would read freed memory.
    delete original;
    delete one;
    (*clone)();
    (*oneClone)();
    (*oneClone)();
    delete clone;
    delete oneClone;

    EXPECT_EQ("a long first argument,b;a long first argument,b;x;x;", t.calls);
}

TEST(FuncTest, CallFuncHandsCopiesEvenToReferenceParameters)
{
    Target t;
    lang::String a("first");
    lang::String b("second");
    lang::callFunc(&Target::twoByRef, &t, a, b);
    EXPECT_NE(&a, t.lastA);
    EXPECT_NE(&b, t.lastB);
    EXPECT_STREQ("first", a.c_str());
    EXPECT_STREQ("second", b.c_str());
}

TEST(FuncTest, FunctorOwnsAndInvokesItsCallable)
{
    Fragile::copiesLeft = -1;
    FragileTarget target;
    {
        lang::Functor f(new lang::Func3<void, void (FragileTarget::*)(Fragile, Fragile), FragileTarget*, Fragile, Fragile>(
            &FragileTarget::take, &target, Fragile(), Fragile()));
        // The two temporaries died at the end of the declaration, so the two left are the
        // callable's stored arguments. The call below adds by-value copies that are gone again
        // when it returns.
        EXPECT_EQ(2, Fragile::live);
        f();
        EXPECT_EQ(2, Fragile::live);
    }
    EXPECT_EQ(0, Fragile::live);

    lang::Functor empty(nullptr);
    EXPECT_EQ(nullptr, empty.function());
}

TEST(FuncTest, FailedCloneReleasesWhatItBuilt)
{
    typedef lang::Func3<void, void (FragileTarget::*)(Fragile, Fragile), FragileTarget*, Fragile, Fragile> Take;
    FragileTarget target;
    Fragile::copiesLeft = -1;
    Take f(&FragileTarget::take, &target, Fragile(), Fragile());
    ASSERT_EQ(2, Fragile::live);

    // The first argument is copied, the second copy fails: the first copy
    // and the clone's memory must go again (the leak checker sees the memory).
    Fragile::copiesLeft = 1;
    // The first copy takes live from 2 to 3 and copiesLeft to 0, the second throws, and unwinding
    // brings live back to 2.
    EXPECT_THROW(f.clone(), std::runtime_error);
    Fragile::copiesLeft = -1;
    EXPECT_EQ(2, Fragile::live);
}
