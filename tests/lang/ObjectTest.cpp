/*
 * Checks the reference count kept in lang::Object and the lang::Ptr handles that drive it. The
 * node type raises sm_live in its constructors and lowers it in its destructor, so a test can read
 * how many objects exist after a handle is copied, reassigned or dropped. The fixture zeroes that
 * shared counter before a test and expects zero again afterwards, when the handles local to the
 * test body are already gone.
 */
#include "lang/Object.h"
#include "lang/Ptr.h"
#include <gtest/gtest.h>

namespace
{

/** Counts its live instances; may hold another node. */
class Node :
    public lang::Object
{
public:
    static int sm_live;

    Node()
    {
        ++sm_live;
    }

    // Counts the copy as well; the destructor runs for copies too and would otherwise take sm_live
    // below zero.
    Node(const Node& other) :
        lang::Object(other)
    {
        ++sm_live;
    }

    Node& operator=(const Node&) = default;

    ~Node() override
    {
        --sm_live;
    }

    lang::Ptr<Node> m_next;
};

int Node::sm_live = 0;

class Leaf :
    public Node
{
};

class ObjectTest :
    public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from zero even if an earlier test failed and left objects behind.
        Node::sm_live = 0;
    }

    void TearDown() override
    {
        EXPECT_EQ(Node::sm_live, 0) << "objects leaked or deleted twice";
    }
};

TEST_F(ObjectTest, CountStartsAtZeroAndCopiesTakeNothingOfIt)
{
    lang::Ptr<Node> a = new Node;
    lang::Ptr<Node> b = a;
    EXPECT_EQ(a->referenceCount(), 2);

    // The copy lives on the stack with no handle to it, so its count is 0 although its source has
    // 2.
    Node copy(*a);
    EXPECT_EQ(copy.referenceCount(), 0);

    // Assignment leaves both counts as they are.
    lang::Ptr<Node> c = new Node;
    *c = *a;
    EXPECT_EQ(a->referenceCount(), 2);
    EXPECT_EQ(c->referenceCount(), 1);
    copy = *a;
    EXPECT_EQ(copy.referenceCount(), 0);
}

TEST_F(ObjectTest, ReleaseDeletesExactlyAtZero)
{
    Node* n = new Node;
    n->addReference();
    n->addReference();
    // The count goes from 2 to 1 here and to 0 at the next release, which deletes the node; n
    // dangles after that.
    n->release();
    EXPECT_EQ(Node::sm_live, 1);
    EXPECT_EQ(n->referenceCount(), 1);
    n->release();
    EXPECT_EQ(Node::sm_live, 0);
}

TEST_F(ObjectTest, ObjectWithoutHoldersIsNeverDeletedByCounting)
{
    Node local;
    EXPECT_EQ(Node::sm_live, 1);
    EXPECT_EQ(local.referenceCount(), 0);
}

TEST_F(ObjectTest, HandleIsOnePointerWide)
{
    EXPECT_EQ(sizeof(lang::Ptr<Node>), sizeof(Node*));
}

TEST_F(ObjectTest, HandlesAddAndReleaseOverTheirLifetime)
{
    lang::Ptr<Node> empty;
    EXPECT_TRUE(empty.ptr() == nullptr);
    EXPECT_FALSE(empty);

    Node* raw = new Node;
    {
        lang::Ptr<Node> a(raw);
        EXPECT_EQ(raw->referenceCount(), 1);
        {
            lang::Ptr<Node> b(a);
            lang::Ptr<Node> c;
            c = a;
            EXPECT_EQ(raw->referenceCount(), 3);
        }
        EXPECT_EQ(raw->referenceCount(), 1);
        a = nullptr;
        EXPECT_EQ(Node::sm_live, 0);
        EXPECT_TRUE(a.ptr() == nullptr);
    }
}

TEST_F(ObjectTest, SelfAssignmentOfTheOnlyReferenceKeepsTheObject)
{
    lang::Ptr<Node> a = new Node;
    lang::Ptr<Node>& alias = a;
    // The count is 1, so releasing the old object before adding a reference to the new one would
    // delete the very object being assigned.
    a = alias;
    ASSERT_EQ(Node::sm_live, 1);
    EXPECT_EQ(a->referenceCount(), 1);

    a = a.ptr();
    ASSERT_EQ(Node::sm_live, 1);
    EXPECT_EQ(a->referenceCount(), 1);
}

TEST_F(ObjectTest, AssigningAnObjectKeptAliveOnlyByTheOldOneKeepsIt)
{
    lang::Ptr<Node> head = new Node;
    head->m_next = new Node;
    Node* second = head->m_next;
    ASSERT_EQ(second->referenceCount(), 1);

    // The first node dies during the assignment and takes its handle to the
    // second node with it; the second node must survive that.
    head = head->m_next;
    EXPECT_EQ(Node::sm_live, 1);
    EXPECT_EQ(head.ptr(), second);
    EXPECT_EQ(second->referenceCount(), 1);
}

TEST_F(ObjectTest, ReleasingTheLastHandleReleasesTheChain)
{
    lang::Ptr<Node> head = new Node;
    head->m_next = new Node;
    head->m_next->m_next = new Node;
    EXPECT_EQ(Node::sm_live, 3);
    // Deleting the first node destroys its m_next, which releases the second node, and so on down
    // to the third.
    head = nullptr;
    EXPECT_EQ(Node::sm_live, 0);
}

TEST_F(ObjectTest, HandleOfDerivedConvertsToHandleOfBase)
{
    lang::Ptr<Leaf> leaf = new Leaf;
    lang::Ptr<Node> node = leaf;
    lang::Ptr<lang::Object> object;
    object = leaf;
    EXPECT_EQ(leaf->referenceCount(), 3);
    leaf = nullptr;
    node = nullptr;
    EXPECT_EQ(Node::sm_live, 1);
    // The last release deletes the whole object through the virtual destructor.
    object = nullptr;
    EXPECT_EQ(Node::sm_live, 0);
}

} // namespace
