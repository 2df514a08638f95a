#include "lang/Object.h"
#include "lang/Ptr.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

class Counted :
    public lang::Object
{
public:
    explicit Counted(int* deletions) :
        m_deletions(deletions)
    {
    }

    ~Counted() override
    {
        ++*m_deletions;
    }

private:
    int* m_deletions;
};

// The audio thread and the renderer thread hold the same clips: handles made
// and dropped on both at once must neither lose a count nor delete early.
TEST(ObjectThreadTest, HandlesOnTwoThreadsKeepTheCountExact)
{
    int deletions = 0;
    lang::Ptr<Counted> shared = new Counted(&deletions);

    auto work = [&shared]()
    {
        for (int i = 0; i < 100000; ++i)
        {
            lang::Ptr<Counted> copy = shared;
            lang::Ptr<Counted> other;
            other = copy;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(shared->referenceCount(), 1);
    EXPECT_EQ(deletions, 0);
    shared = nullptr;
    EXPECT_EQ(deletions, 1);
}

} // namespace
