// Scenes of nodes: linking order, copies, the pre-order walk, enabling,
// class ids, look-ups and their messages, lookAt, body transforms, lights
// by distance and the printed hierarchy.
#include "SceneTestSupport.h"

#include "hgr/Light.h"
#include "hgr/LightSorter.h"
#include "hgr/Node.h"
#include "hgr/Visual.h"
#include "lang/Exception.h"
#include "lang/Format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgr::Light;
using hgr::Node;
using hgr::Visual;
using hgrtest::RecordingVisual;

namespace
{

// Gives a plain node that has no parent yet. The caller's pointer keeps it alive until it is
// linked.
lang::Ptr<Node> named(const char* name)
{
    lang::Ptr<Node> n = new Node();
    n->setName(name);
    return n;
}

// Lists direct children from the first on, so the result shows linking order with the newest in
// front.
std::vector<std::string> childNames(const Node* parent)
{
    std::vector<std::string> names;
    for (const Node* c = parent->firstChild(); c != nullptr; c = c->getNextSibling())
        names.push_back(c->name().c_str());
    return names;
}

// The start node is also handed to next() as the limit, which is what ends the walk at the edge of
// its subtree instead of going on to siblings.
std::vector<std::string> walk(Node* from)
{
    std::vector<std::string> names;
    for (Node* n = from; n != nullptr; n = n->next(from))
        names.push_back(n->name().c_str());
    return names;
}

/**
 * root
 *   c
 *     c2
 *     c1
 *   b
 *   a
 */
struct Scene
{
    // The scene holds every node by its own pointer, so a test can relink or unlink nodes without
    // deleting them.
    lang::Ptr<Node> root = named("root");
    lang::Ptr<Node> a = named("a");
    lang::Ptr<Node> b = named("b");
    lang::Ptr<Node> c = named("c");
    lang::Ptr<Node> c1 = named("c1");
    lang::Ptr<Node> c2 = named("c2");

    Scene()
    {
        // A new child goes in front of its siblings, so linking a, b, c gives the order c, b, a
        // drawn above.
        a->linkTo(root);
        b->linkTo(root);
        c->linkTo(root);
        c1->linkTo(c);
        c2->linkTo(c);
    }
};

std::string message(const lang::Throwable& e)
{
    return e.getMessage().format().c_str();
}

// Compares by the distance between the two points, not axis by axis.
bool near(const math::float3& a, const math::float3& b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

} // namespace

// Linking puts the newest child first, so a copy that linked children in the order it met them
// would come out reversed. The copy must show the same order at both levels.
TEST(SceneGraph, NewestChildComesFirstAlsoInCopies)
{
    Scene s;
    EXPECT_EQ(childNames(s.root), std::vector<std::string>({"c", "b", "a"}));
    // The id and user data are set so that the checks below can show they stay with the original:
    // the copy has id 0 and no user data.
    s.root->setID(7);
    hgr::Node::UserData data;
    s.root->setUserData(&data);
    // A visual of unknown kind clones to null and is left out of the copy.
    lang::Ptr<RecordingVisual> visual = new RecordingVisual("v", nullptr, nullptr);
    visual->linkTo(s.b);
    lang::Ptr<Node> copy = s.root->clone();
    EXPECT_EQ(childNames(copy), std::vector<std::string>({"c", "b", "a"}));
    EXPECT_EQ(childNames(copy->firstChild()), std::vector<std::string>({"c2", "c1"}));
    // The visual below b is missing from this walk, while b itself and the nodes after it are
    // still copied.
    EXPECT_EQ(walk(copy), std::vector<std::string>({"root", "c", "c2", "c1", "b", "a"}));
    EXPECT_EQ(copy->id(), 0);
    EXPECT_EQ(copy->userData(), nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(s.root->id(), 7);

    // Relinking moves a node; linking below itself is refused.
    s.a->linkTo(s.c);
    // Node a has left the root's list and, as the latest one linked, comes first below c.
    EXPECT_EQ(childNames(s.root), std::vector<std::string>({"c", "b"}));
    EXPECT_EQ(childNames(s.c), std::vector<std::string>({"a", "c2", "c1"}));
    // Either link would close a loop in the tree: c1 is already below c, and a node cannot be its
    // own parent. Walks and depth counts rely on there being none.
    EXPECT_THROW(s.c->linkTo(s.c1), lang::Exception);
    EXPECT_THROW(s.c->linkTo(s.c), lang::Exception);
}

// A walk goes to the first child, then to the next sibling, and climbs when there is neither. The
// node passed to next() is the point above which it may not climb.
TEST(SceneGraph, WalksNeverLeaveTheSubtree)
{
    Scene s;
    const struct
    {
        Node* from;
        std::vector<std::string> visited;
    } cases[] = {
        {s.root, {"root", "c", "c2", "c1", "b", "a"}},
        {s.c, {"c", "c2", "c1"}},
        {s.c2, {"c2"}},
        {s.b, {"b"}},
        {s.a, {"a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(c.from), c.visited) << c.from->name().c_str();
    // Node b has a sibling, a, but the limit is b itself, so the walk ends.
    EXPECT_EQ(s.b->next(s.b), nullptr);
    EXPECT_EQ(s.c2->next(s.root), s.c1.ptr());
    // As the last child of c, c1 has nowhere to go but up, and the walk carries on with c's
    // sibling b.
    EXPECT_EQ(s.c1->next(s.root), s.b.ptr());
    EXPECT_EQ(s.c1->root(), s.root.ptr());
    EXPECT_EQ(s.root->depth(), 0);
    // Depth counts the links up to the root, here c1 to c to root.
    EXPECT_EQ(s.c1->depth(), 2);
    // hasParent looks at all ancestors, not just the direct parent: root is two levels above c1. A
    // node does not count as its own ancestor.
    EXPECT_TRUE(s.c1->hasParent(s.root));
    EXPECT_FALSE(s.c1->hasParent(s.c1));
    EXPECT_FALSE(s.c1->hasParent(s.b));
}

TEST(SceneGraph, EnablingAndClassIds)
{
    Scene s;
    // The change reaches c and everything below it, but neither its parent nor its siblings.
    s.c->setEnabledHierarchy(false);
    for (Node* n : {s.c.ptr(), s.c1.ptr(), s.c2.ptr()})
        EXPECT_FALSE(n->enabled()) << n->name().c_str();
    for (Node* n : {s.root.ptr(), s.a.ptr(), s.b.ptr()})
        EXPECT_TRUE(n->enabled()) << n->name().c_str();

    lang::Ptr<Light> light = new Light();
    lang::Ptr<RecordingVisual> visual = new RecordingVisual("v", nullptr, nullptr);
    EXPECT_EQ(s.root->classId(), Node::NODE_CLASS);
    EXPECT_EQ(light->classId(), Node::LIGHT_CLASS);
    EXPECT_EQ(visual->classId(), Node::VISUAL_CLASS);
    EXPECT_TRUE(visual->enabled());

    // setClassId keeps the enabled bit and the world-bound bit.
    visual->setBoundBoxWorld(math::float3(), math::float3(1.0f, 1.0f, 1.0f));
    // The class id is changed once with the node disabled and once enabled, so a setter that
    // forced the bit either way would be caught.
    visual->setEnabled(false);
    visual->setClassId(Node::PARTICLESYSTEM_CLASS);
    EXPECT_EQ(visual->classId(), Node::PARTICLESYSTEM_CLASS);
    EXPECT_FALSE(visual->enabled());
    EXPECT_TRUE(visual->isBoundWorld());
    visual->setEnabled(true);
    visual->setClassId(Node::CAMERA_CLASS);
    EXPECT_TRUE(visual->enabled());
    EXPECT_TRUE(visual->isBoundWorld());
    // Setting a box in model space takes back the world-space mark set earlier.
    visual->setBoundBox(math::float3(), math::float3(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(visual->isBoundWorld());
}

// The plain look-ups search the whole scene from whichever node they are called on: a finds c1,
// which is in another branch. The FromSubtree forms stay below the node. The find forms by name
// return null when there is no match, while the get forms and find by id throw.
TEST(SceneGraph, LookUpsByNameAndId)
{
    Scene s;
    s.c1->setID(42);
    EXPECT_EQ(s.a->getNodeByName("c1"), s.c1.ptr());
    EXPECT_EQ(s.a->findNodeByName("c"), s.c.ptr());
    EXPECT_EQ(s.a->findNodeByName("c1x"), nullptr);
    EXPECT_EQ(s.c1->findNodeByName("c1x"), nullptr);
    // After the rename the stored name is longer than the one asked for; the checks before it
    // covered the opposite case.
    s.c1->setName("c1x");
    EXPECT_EQ(s.a->findNodeByName("c1"), nullptr) << "a prefix does not match";
    EXPECT_EQ(s.c->findNodeByNameFromSubtree("c2"), s.c2.ptr());
    EXPECT_EQ(s.c->findNodeByNameFromSubtree("a"), nullptr);
    EXPECT_EQ(s.b->find(42), s.c1.ptr());

    // The message names the node where the search began: the root for a search of the whole scene,
    // even when called on c2 or a, and c for the search of its subtree.
    const struct
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and receive the
        // scene as an argument.
        void (*lookUp)(Scene&);
        const char* message;
    } failures[] = {
        {"getNodeByName", [](Scene& sc) { sc.c2->getNodeByName("zz"); },
         "Node named \"zz\" not found in scene \"root\"."},
        {"getNodeByNameFromSubtree", [](Scene& sc) { sc.c->getNodeByNameFromSubtree("a"); },
         "Node named \"a\" not found in scene \"c\"."},
        {"find", [](Scene& sc) { sc.a->find(-5); }, "Node with id \"-5\" not found in scene \"root\"."},
    };
    for (const auto& f : failures)
    {
        try
        {
            f.lookUp(s);
            // Reached only if the look-up did not throw.
            ADD_FAILURE() << f.what << " found something";
        }
        catch (const lang::Exception& e)
        {
            EXPECT_EQ(message(e), f.message) << f.what;
        }
    }
}

// The parent is turned by 0.7 about y, so the eye's own rotation has to cancel that turn. The eye
// stands at (5, 2, 0) in the world, as turning about y leaves (0, 2, 0) alone. The target at (5,
// 2, 10) lies straight along z, hence world axes equal to the unit axes.
TEST(SceneGraph, LookAtKeepsThePositionAndTurnsZToTheTarget)
{
    lang::Ptr<Node> parent = named("parent");
    parent->setTransform(math::float3x4(math::float3x3(math::float3(0.0f, 1.0f, 0.0f), 0.7f),
                                        math::float3(5.0f, 0.0f, 0.0f)));
    lang::Ptr<Node> eye = named("eye");
    eye->linkTo(parent);
    eye->setPosition(math::float3(0.0f, 2.0f, 0.0f));
    lang::Ptr<Node> target = named("target");
    target->setPosition(math::float3(5.0f, 2.0f, 10.0f));

    const math::float3 before = eye->worldTransform().translation();
    eye->lookAt(target);
    const math::float3x4 world = eye->worldTransform();
    EXPECT_TRUE(near(world.translation(), before));
    EXPECT_TRUE(near(world.getColumn(2), math::float3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(near(world.getColumn(0), math::float3(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(near(world.getColumn(1), math::float3(0.0f, 1.0f, 0.0f)));

    // Aiming at the node's own position changes nothing.
    const math::float3x4 local = eye->transform();
    // A target this close gives no usable direction, so the transform has to stay exactly as it
    // was; the comparison is therefore without tolerance.
    eye->lookAt(before + math::float3(1e-6f, 0.0f, 0.0f));
    EXPECT_EQ(eye->transform(), local);
}

TEST(SceneGraph, BodyTransformCentresTheBoundBox)
{
    lang::Ptr<RecordingVisual> v = new RecordingVisual("v", nullptr, nullptr);
    const math::float3x3 turn(math::float3(0.0f, 0.0f, 1.0f), 1.5707964f);
    math::float3x3 scaledTurn = turn;
    // Scaling the columns puts a factor of 2 on each axis while the directions stay those of the
    // turn.
    for (int c = 0; c < 3; ++c)
        scaledTurn.setColumn(c, turn.getColumn(c) * 2.0f);
    v->setTransform(math::float3x4(scaledTurn, math::float3(1.0f, 0.0f, 0.0f)));
    v->setBoundBox(math::float3(2.0f, 0.0f, 0.0f), math::float3(4.0f, 2.0f, 0.0f));
    math::float3x4 toWorld;
    math::float3x4 toModel;
    math::float3x4 fromModel;
    v->getBodyTransform(&toWorld, &toModel, &fromModel);
    // The centre (3, 1, 0) turned by 90 degrees, scaled by 2 and moved by (1, 0, 0).
    EXPECT_TRUE(near(toWorld.translation(), math::float3(-1.0f, 6.0f, 0.0f)));
    // The body's axes have unit length in the world, so the scale of 2 must sit elsewhere: toModel
    // carries its inverse, the 0.5 checked below.
    EXPECT_TRUE(near(toWorld.getColumn(0), math::float3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(near(toModel.translation(), math::float3(3.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(near(toModel.getColumn(0), math::float3(0.5f, 0.0f, 0.0f)));
    // The two matrices undo each other, so the product has no translation and unit axes.
    const math::float3x4 roundTrip = toModel * fromModel;
    EXPECT_TRUE(near(roundTrip.translation(), math::float3()));
    EXPECT_TRUE(near(roundTrip.getColumn(0), math::float3(1.0f, 0.0f, 0.0f)));
    // Each output is optional; a null pointer means the caller does not want it.
    v->getBodyTransform(nullptr, nullptr, nullptr);

    // The bound radius stays when the box becomes infinite.
    v->setBoundRadius(3.0f);
    v->setBoundInfinity();
    EXPECT_EQ(v->boundRadius(), 3.0f);
    EXPECT_EQ(v->boundBoxMax().x, Visual::MAX_BOUND);
    // An infinite box is still a bound that was set, so the visual does not count as unbounded.
    EXPECT_FALSE(v->isUnbounded());
}

TEST(SceneGraph, LightsByDistance)
{
    lang::Ptr<Node> root = named("root");
    lang::Ptr<Light> lights[4];
    const float xs[4] = {10.0f, -2.0f, 5.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        lights[i] = new Light();
        lights[i]->setPosition(math::float3(xs[i], 0.0f, 0.0f));
        lights[i]->linkTo(root);
    }
    // Disabled before collecting, so the light at 1 is skipped although it is the nearest to the
    // origin.
    lights[3]->setEnabled(false);
    hgr::LightSorter sorter;
    // An empty sorter gives an empty list, even when asked for 8.
    EXPECT_EQ(sorter.getLightsByDistance(math::float3(), 8).size(), 0);
    sorter.collectLights(root);
    EXPECT_EQ(sorter.count(), 3);

    // From the origin the distances are 2, 5 and 10 for lights 1, 2 and 0. From x = 9 they are 11,
    // 4 and 1, which reverses the order, and a maximum of 2 then drops light 1.
    const struct
    {
        math::float3 point;
        int max;
        std::vector<Light*> order;
    } cases[] = {
        {math::float3(), 8, {lights[1], lights[2], lights[0]}},
        {math::float3(9.0f, 0.0f, 0.0f), 8, {lights[0], lights[2], lights[1]}},
        {math::float3(9.0f, 0.0f, 0.0f), 2, {lights[0], lights[2]}},
        {math::float3(), 0, {}},
    };
    for (const auto& c : cases)
    {
        const lang::Array<Light*>& got = sorter.getLightsByDistance(c.point, c.max);
        std::vector<Light*> order;
        for (int i = 0; i < got.size(); ++i)
            order.push_back(got[i]);
        EXPECT_EQ(order, c.order);
    }
    // Positions are those of when the lights were added.
    lights[0]->setPosition(math::float3(0.5f, 0.0f, 0.0f));
    // Light 0 now stands at 0.5, nearer than light 1 at distance 2, but the sorter still ranks it
    // by its old distance of 10. To follow moving lights, remove and collect them again.
    EXPECT_EQ(sorter.getLightsByDistance(math::float3(), 1)[0], lights[1].ptr());
    sorter.removeLights();
    EXPECT_EQ(sorter.count(), 0);
    EXPECT_EQ(sorter.lights().size(), 0);
}

TEST(SceneGraph, PrintedHierarchyIndentsEveryLevel)
{
    Scene s;
    // A chain deeper than any fixed line buffer would take.
    Node* tail = s.c1;
    // Holds the nodes of the chain, each linked below the one before, to make the tree 70 levels
    // deeper.
    std::vector<lang::Ptr<Node>> chain;
    for (int i = 0; i < 70; ++i)
    {
        chain.push_back(named(("d" + std::to_string(i)).c_str()));
        chain.back()->linkTo(tail);
        tail = chain.back();
    }
    testsupport::DebugLines sink({""});
    s.c->printHierarchy();
    const std::vector<std::string>& lines = sink.lines();
    // A ruler line, the three nodes c, c2 and c1, and the 70 nodes of the chain.
    ASSERT_EQ(lines.size(), 4u + 70u);
    EXPECT_EQ(lines[0], "---------------------------------------------------------\n");
    EXPECT_EQ(lines[1], "    c\n");
    EXPECT_EQ(lines[2], "        c2\n");
    EXPECT_EQ(lines[3], "        c1\n");
    EXPECT_EQ(lines[4], std::string(12, ' ') + "d0\n");
    // Four spaces per level: c is at level 1, c1 at 2 and d0 at 3, so d69 is at level 72 and
    // starts after 288 spaces.
    EXPECT_EQ(lines.back(), std::string(4 * 72, ' ') + "d69\n");
}

TEST(SceneGraph, UnlinkedNodeNobodyHoldsIsDeleted)
{
    // Static because a local class cannot use the automatic variables of the function around it.
    static int deleted = 0;
    class Counted : public Node
    {
    public:
        ~Counted() override { ++deleted; }
    };
    lang::Ptr<Node> root = named("root");
    // A raw pointer on purpose: after linking, the parent's hold is the only one that keeps the
    // child alive.
    Node* child = new Counted();
    child->linkTo(root);
    Node* grandChild = new Counted();
    grandChild->linkTo(child);
    lang::Ptr<Node> kept = grandChild;
    // Drops the last hold on the child and deletes it, so the pointer must not be used from here
    // on. The grandchild survives because kept still holds it.
    child->unlink();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(root->firstChild(), nullptr);
    EXPECT_EQ(kept->parent(), nullptr) << "a deleted node detaches its children";
    kept = nullptr;
    // With its parent gone, the grandchild had kept as its last holder, so clearing that deletes
    // it as well.
    EXPECT_EQ(deleted, 2);
    // Unlinking a node that has no parent is allowed.
    root->unlink();
}
