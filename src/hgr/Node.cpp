/*
 * Keeps a scene tree in which parents hold their first child and each child holds its next sibling
 * through counted pointers, while the links to parent and previous sibling are plain pointers.
 * linkTo() and unlink() change the tree and both go through detach(), which repairs the
 * neighbours' links. Searches, printing and enabling walk the tree with next(), and world
 * transforms are worked out on demand by climbing the parents, so nothing has to be refreshed
 * after a move.
 */
#include "hgr/Node.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr
{

namespace
{

// Names need not be unique: the first match in pre-order wins, so a parent is found before its
// children and a newer sibling before an older one.
Node* findInSubtree(const Node* start, const lang::String& name)
{
    for (const Node* n = start; n != nullptr; n = n->next(start))
    {
        if (n->name() == name)
            return const_cast<Node*>(n);
    }
    return nullptr;
}

[[noreturn]] void throwNotFound(const lang::String& name, const Node* scene)
{
    lang::throwError(lang::Exception(lang::Format("Node named \"{0}\" not found in scene \"{1}\".", name,
                                                  scene->name())));
}

} // namespace

Node::UserData::~UserData()
{
}

Node::Node() :
    m_transform(1.0f),
    m_flags(NODE_ENABLED),
    m_tmIndex(-1),
    m_parent(nullptr),
    m_previous(nullptr),
    m_userData(nullptr),
    m_id(0)
{
}

Node::Node(const Node& other) :
    lang::Object(other),
    m_transform(other.m_transform),
    m_flags(other.m_flags),
    m_tmIndex(other.m_tmIndex),
    m_parent(nullptr),
    m_previous(nullptr),
    m_name(other.m_name),
    m_userData(nullptr),
    m_id(0)
{
    // Linking makes each clone the first child, so going from the last
    // child to the first keeps the order.
    Node* last = other.m_child;
    while (last != nullptr && last->m_next != nullptr)
        last = last->m_next;
    for (Node* child = last; child != nullptr; child = child->m_previous)
    {
        // clone() is virtual, so a child of a derived class is copied as that class and brings its
        // own subtree along.
        Node* copy = child->clone();
        if (copy != nullptr)
            copy->linkTo(this);
    }
}

Node::~Node()
{
    if (m_parent != nullptr)
        detach();
    // Each unlink() moves m_child on to the next sibling, which ends the loop. A child that
    // somebody else still holds lives on as the root of its own tree.
    while (m_child != nullptr)
        m_child->unlink();
}

Node* Node::clone() const
{
    return new Node(*this);
}

void Node::printHierarchy() const
{
    lang::Debug::printf("---------------------------------------------------------\n");
    for (const Node* n = this; n != nullptr; n = n->next(this))
    {
        // depth() counts from the root of the whole tree, not from the node being printed, so a
        // subtree that starts two levels down begins with 8 blanks.
        const lang::String indent = lang::String().append(4 * n->depth(), ' ');
        lang::Debug::printf("%s%s\n", indent.c_str(), n->name().c_str());
    }
}

void Node::linkTo(Node* parent)
{
    // A node below itself would close a ring, and the loops that climb m_parent would never end.
    if (parent == this || (parent != nullptr && parent->hasParent(this)))
        lang::throwError(lang::Exception(lang::Format("Cannot link node \"{0}\" below itself.", m_name)));
    // The old parent's reference may be the last one. This one keeps the node alive between
    // unlink() and the moment the new parent takes hold of it.
    lang::Ptr<Node> self(this);
    unlink();
    if (parent == nullptr)
        return;
    m_parent = parent;
    m_next = parent->m_child;
    if (m_next != nullptr)
        m_next->m_previous = this;
    parent->m_child = this;
}

void Node::unlink()
{
    if (m_parent == nullptr)
        return;
    lang::Ptr<Node> self(this);
    detach();
}

void Node::detach()
{
    // The first assignment below overwrites the pointer that held this node, which could delete
    // it. Callers outside the destructor must therefore hold a reference, as unlink() does.
    lang::Ptr<Node> next = m_next;
    if (m_previous != nullptr)
        m_previous->m_next = next;
    else
        m_parent->m_child = next;
    if (next != nullptr)
        next->m_previous = m_previous;
    m_next = nullptr;
    m_previous = nullptr;
    m_parent = nullptr;
}

math::float3x4 Node::worldTransform() const
{
    math::float3x4 world = m_transform;
    // The parent's matrix goes on the left at each step, so for root R, parent P and node N the
    // result is R * P * N.
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent)
        world = p->m_transform * world;
    return world;
}

void Node::lookAt(const math::float3& target, const math::float3& up)
{
    const math::float3x4 parentInverse =
        m_parent != nullptr ? m_parent->worldTransform().inverse() : math::float3x4(1.0f);
    const math::float3x4 world = worldTransform();
    math::float3 d = target - world.translation();
    const float len2 = d.lengthSquared();
    // The limit is on the squared length, so targets nearer than about 0.00001 are ignored.
    // Written as a negation, the test also turns away NaN, which would otherwise spoil the
    // transform.
    if (!(len2 >= 1e-10f))
        return;
    d = d * (1.0f / std::sqrt(len2));
    math::float3x3 rotation;
    rotation.generateOrthonormalBasisFromZ(d, up);
    // The wanted transform is built in world space; multiplying by the parent's inverse makes it
    // local again, so worldTransform() then gives back this rotation and position.
    m_transform = parentInverse * math::float3x4(rotation, world.translation());
}

void Node::lookAt(const Node* target, const math::float3& up)
{
    lookAt(target->worldTransform().translation(), up);
}

Node* Node::root() const
{
    const Node* n = this;
    while (n->m_parent != nullptr)
        n = n->m_parent;
    return const_cast<Node*>(n);
}

int Node::depth() const
{
    int d = 0;
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent)
        ++d;
    return d;
}

bool Node::hasParent(const Node* n) const
{
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent)
    {
        if (p == n)
            return true;
    }
    return false;
}

Node* Node::next(const Node* limit) const
{
    if (m_child != nullptr)
        return m_child;
    if (this == limit)
        return nullptr;
    if (m_next != nullptr)
        return m_next;
    // With no child and no sibling left, climb until an ancestor has a next sibling. For R with
    // children A and C, and B below A, the order is R, A, B, C: from B the climb reaches A and
    // returns C. Stopping at limit keeps the walk from leaving the subtree.
    for (const Node* p = m_parent; p != nullptr && p != limit; p = p->m_parent)
    {
        if (p->m_next != nullptr)
            return p->m_next;
    }
    return nullptr;
}

void Node::setClassId(NodeClassId id)
{
    // With flags 0x201 and id 144 (0x90) the result is 0x291: the enabled and world bound bits
    // survive.
    m_flags = static_cast<unsigned short>((m_flags & ~NODE_CLASS_MASK) | (id & NODE_CLASS_MASK));
}

void Node::setFlag(unsigned short bits, bool on)
{
    m_flags = static_cast<unsigned short>(on ? (m_flags | bits) : (m_flags & ~bits));
}

void Node::setEnabled(bool enabled)
{
    setFlag(NODE_ENABLED, enabled);
}

void Node::setEnabledHierarchy(bool enabled)
{
    for (Node* n = this; n != nullptr; n = n->next(this))
        n->setEnabled(enabled);
}

Node* Node::getNodeByName(const lang::String& name) const
{
    Node* found = findNodeByName(name);
    if (found == nullptr)
        throwNotFound(name, root());
    return found;
}

Node* Node::getNodeByNameFromSubtree(const lang::String& name)
{
    Node* found = findNodeByNameFromSubtree(name);
    if (found == nullptr)
        throwNotFound(name, this);
    return found;
}

Node* Node::findNodeByName(const lang::String& name) const
{
    return findInSubtree(root(), name);
}

Node* Node::findNodeByNameFromSubtree(const lang::String& name)
{
    return findInSubtree(this, name);
}

// New and copied nodes have id 0 until setID() is called, so ids can repeat; the first match in
// pre-order is returned.
Node* Node::find(int id) const
{
    const Node* start = root();
    for (const Node* n = start; n != nullptr; n = n->next(start))
    {
        if (n->m_id == id)
            return const_cast<Node*>(n);
    }
    lang::throwError(lang::Exception(lang::Format("Node with id \"{0}\" not found in scene \"{1}\".", id,
                                                  start->name())));
}

} // hgr
