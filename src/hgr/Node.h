#ifndef HGR_NODE_H
#define HGR_NODE_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/float3x3.h"
#include "math/float3x4.h"

namespace hgr
{

/**
 * A node of a 3D scene: a local transform (relative to the parent), a
 * name, an id, a class id and an enabled flag. A node owns its children
 * through its first child and the chain of next siblings; the newest child
 * comes first. Every traversal goes in pre-order through next().
 *
 * Scenes are built, changed and drawn on the renderer thread.
 */
class Node :
    public lang::Object
{
public:
    /** The kind of a node, kept in bits 4 to 8 of the flags. */
    enum NodeClassId
    {
        NODE_CLASS = 0,
        CAMERA_CLASS = 16,
        LIGHT_CLASS = 64,
        /** The lowest class id of the visuals. */
        VISUAL_CLASS_FIRST = 96,
        VISUAL_CLASS = 128,
        PARTICLESYSTEM_CLASS = 144,
        /** The highest class id of the visuals. */
        VISUAL_CLASS_LAST = 144
    };

    /** Flag bits. */
    enum Flags
    {
        NODE_ENABLED = 1,
        NODE_CLASS_MASK = 0x1F0,
        /** A visual's bound box is in world space. */
        NODE_BOUNDWORLD = 0x200
    };

    /** Whatever an application attaches to a node (not owned by it). */
    class UserData
    {
    public:
        virtual ~UserData();
    };

    /** Identity transform, enabled, class id 0, no name, id 0. */
    Node();

    /**
     * Copies the transform, the flags, the transform index and the name;
     * id 0, no user data, no parent. The children are cloned and linked in
     * the same order; a child whose clone() gives null is left out.
     */
    Node(const Node& other);

    /** Unlinks the node from its parent and each child from it. */
    ~Node() override;

    /** A new copy of the node with its subtree. */
    virtual Node* clone() const;

    /**
     * Prints a line of dashes, then the name of every node of the subtree,
     * in pre-order, four blanks per ancestor in front (through
     * lang::Debug::printf).
     */
    virtual void printHierarchy() const;

    /**
     * Makes this node the first child of parent, taking it from its old
     * parent first. Linking a node below itself throws lang::Exception.
     */
    void linkTo(Node* parent);

    /** Takes the node out of its parent's children; it is deleted when nobody else holds it. */
    void unlink();

    void setTransform(const math::float3x4& transform)  {m_transform = transform;}
    void setRotation(const math::float3x3& rotation)    {m_transform.setRotation(rotation);}
    void setPosition(const math::float3& position)      {m_transform.setTranslation(position);}
    const math::float3x4& transform() const             {return m_transform;}
    math::float3x3 rotation() const                     {return m_transform.rotation();}
    math::float3 position() const                       {return m_transform.translation();}

    /** The transforms from the root down to this node multiplied, the node's own acting first. */
    math::float3x4 worldTransform() const;

    /**
     * Turns the node so that its z axis points at target (world space),
     * keeping its world position; up gives the roll. A target at the node's
     * own position changes nothing.
     */
    void lookAt(const math::float3& target, const math::float3& up = math::float3(0.0f, 1.0f, 0.0f));
    /** lookAt of the target node's world position. */
    void lookAt(const Node* target, const math::float3& up = math::float3(0.0f, 1.0f, 0.0f));

    Node* parent() const                                {return m_parent;}
    Node* firstChild() const                            {return m_child;}
    Node* getNextSibling() const                        {return m_next;}
    Node* getPreviousSibling() const                    {return m_previous;}
    Node* root() const;
    /** The number of ancestors. */
    int depth() const;
    /** Whether n is an ancestor of this node (not the node itself). */
    bool hasParent(const Node* n) const;

    /**
     * The pre-order successor inside the subtree of limit, or null at the
     * end: starting at r and calling next(r) visits r's whole subtree.
     */
    Node* next(const Node* limit) const;

    /** Replaces bits 4 to 8 by id; the other bits stay. */
    void setClassId(NodeClassId id);
    NodeClassId classId() const                         {return static_cast<NodeClassId>(m_flags & NODE_CLASS_MASK);}
    void setID(int id)                                  {m_id = id;}
    int id() const                                      {return m_id;}
    void setEnabled(bool enabled);
    bool enabled() const                                {return (m_flags & NODE_ENABLED) != 0;}
    /** setEnabled on this node and every node below it. */
    void setEnabledHierarchy(bool enabled);
    void setName(const lang::String& name)              {m_name = name;}
    const lang::String& name() const                    {return m_name;}
    void setUserData(UserData* data)                    {m_userData = data;}
    UserData* userData() const                          {return m_userData;}
    unsigned short flags() const                        {return m_flags;}

    /** The place of the node in the world transforms cached by a camera (-1 until cached). */
    int transformIndex() const                          {return m_tmIndex;}
    void setTransformIndex(int index)                   {m_tmIndex = index;}

    /** The first node of the whole tree with that name; throws lang::Exception when none has it. */
    Node* getNodeByName(const lang::String& name) const;
    /** The first node of this subtree with that name; throws lang::Exception when none has it. */
    Node* getNodeByNameFromSubtree(const lang::String& name);
    /** The first node of the whole tree with that name, or null. */
    Node* findNodeByName(const lang::String& name) const;
    /** The first node of this subtree with that name, or null. */
    Node* findNodeByNameFromSubtree(const lang::String& name);
    /** The first node of the whole tree with that id; throws lang::Exception when none has it. */
    Node* find(int id) const;

protected:
    void setFlag(unsigned short bits, bool on);

private:
    math::float3x4 m_transform;
    unsigned short m_flags;
    int m_tmIndex;
    Node* m_parent;
    lang::Ptr<Node> m_child;
    lang::Ptr<Node> m_next;
    Node* m_previous;
    lang::String m_name;
    UserData* m_userData;
    int m_id;

    /** Takes the node out of its parent's chain without holding it meanwhile. */
    void detach();

    Node& operator=(const Node&) = delete;
};

} // hgr

#endif // HGR_NODE_H
