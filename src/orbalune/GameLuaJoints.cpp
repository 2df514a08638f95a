// Joints between game objects: distance joints (ropes and springs), welds,
// hinges and sliders with motors and limits, and destroy links, which tie
// an object's removal to another's destroy timer without a physics joint.
//
// A description is checked whole before anything is made: a refused one
// leaves no record, joint or table.
#include "orbalune/GameLua.h"

#include <cmath>

#include "lang/Math.h"
#include "orbalune/DistanceSpring.h"
#include "orbalune/PhysicsChecks.h"

namespace orbalune
{

namespace
{

// Keeps three things in step for a named joint: the Box2D joint, its record in m_joints, and the
// script's entry in the "joints" table. A destroy link has only a record in m_timedJoints and a
// script entry. createJoint checks a description, makes the joint, removes the earlier holder of
// the name and only then stores the new one; changeJoint alters a live joint and mirrors each
// change into its script entry. The limit, spring and publishing passes then walk m_joints and use
// the joint in each record. The values below are the script's "type" numbers, and createJoint
// loops from the first to the last, so they must stay without gaps.
enum JointKind
{
    KIND_DISTANCE = 1,
    KIND_WELD = 2,
    KIND_REVOLUTE = 3,
    KIND_PRISMATIC = 4,
    KIND_DESTROY_LINK = 5
};

// Defaults of the description.
const float DEFAULT_FREQUENCY = 4.0f;
// With the default frequency, this is what a distance joint gets when its description leaves the
// spring keys out.
const float DEFAULT_DAMPING_RATIO = 0.5f;
const float DEFAULT_MAX_TORQUE = 10000.0f;
const float DEFAULT_PRISMATIC_UPPER = 5.0f;
const float DEFAULT_DESTROY_TIMER = 1.0f;

/** The description's lenient reads: a value counts only when it has the key's type. */
struct Description
{
    // A reference, not a copy, so the table must outlive the Description.
    const lua::LuaTable& table;

    // A value of another type gives the fallback instead of an error. An infinite or NaN number
    // still comes through, which is why callers pass their results to requireFinite.
    float number(const char* key, float fallback) const
    {
        return table.isNumber(key) ? table.getNumber(key) : fallback;
    }
    bool boolean(const char* key, bool fallback) const
    {
        return table.isBoolean(key) ? table.getBoolean(key) : fallback;
    }
};

/** "coordType" rounded to the nearest integer, halves up; false when it is no usable number. */
bool roundedCoordType(const lua::LuaTable& description, int* out)
{
    // A missing coordType counts as 0.
    const float given = Description{description}.number("coordType", 0.0f);
    // 1.4 gives floor(1.9) = 1, 1.5 gives floor(2.0) = 2, and -0.5 gives 0.
    return physics::truncateToInt(std::floor(given + 0.5f), out);
}

/** The motor and limit settings of a hinge or slider. */
struct MotorAndLimit
{
    bool motor;
    float motorSpeed;
    // For a slider this same value is the largest motor force.
    float maxTorque;
    bool limit;
    float lower;
    float upper;
    // Only carried from the description to the script table; no joint definition takes it.
    bool backAndForth;
};

// defaultOn stands in for motor, limit and backAndForth alike: hinges pass false and sliders true.
MotorAndLimit readMotorAndLimit(const char* fn, const Description& d, bool defaultOn, float defaultUpper)
{
    MotorAndLimit m;
    m.motor = d.boolean("motor", defaultOn);
    m.motorSpeed = d.number("motorSpeed", 0.0f);
    m.maxTorque = d.number("maxTorque", DEFAULT_MAX_TORQUE);
    m.limit = d.boolean("limit", defaultOn);
    m.lower = d.number("lowerLimit", 0.0f);
    m.upper = d.number("upperLimit", defaultUpper);
    m.backAndForth = d.boolean("backAndForth", defaultOn);
    // Must come before the comparison below: with a NaN limit, lower > upper is false and the pair
    // would pass.
    physics::requireFinite(fn, {m.motorSpeed, m.maxTorque, m.lower, m.upper});
    // Checked even when the limit is switched off. Equal limits pass, but an upperLimit of -1 with
    // no lowerLimit is refused, since the lower one defaults to 0.
    if (m.lower > m.upper)
        physics::scriptError(fn, "the lower limit is above the upper limit");
    return m;
}

/** The four end-point keys of a joint's table. */
void writePoints(lua::LuaTable& table, float x1, float y1, float x2, float y2)
{
    table.setNumber("x1", x1);
    table.setNumber("x2", x2);
    table.setNumber("y1", y1);
    table.setNumber("y2", y2);
}

/** The motor and limit keys of a hinge's or slider's table. */
void writeMotorAndLimit(lua::LuaTable& table, const MotorAndLimit& m)
{
    table.setBoolean("motor", m.motor);
    table.setNumber("motorSpeed", m.motorSpeed);
    table.setNumber("maxTorque", m.maxTorque);
    table.setBoolean("limit", m.limit);
    table.setNumber("lowerLimit", m.lower);
    table.setNumber("upperLimit", m.upper);
    table.setBoolean("backAndForth", m.backAndForth);
}

// Zero is allowed for both values. The finite check comes first because a NaN would pass the
// comparisons with zero.
void requireSpring(const char* fn, float frequency, float dampingRatio)
{
    physics::requireFinite(fn, {frequency, dampingRatio});
    if (frequency < 0.0f || dampingRatio < 0.0f)
        physics::scriptError(fn, "frequency and damping ratio must not be negative");
}

// Hinges and sliders alike: the joint's position along its freedom and its
// largest motor effort under one name each.
float positionOf(b2RevoluteJoint& j)                 {return j.GetJointAngle();}
float positionOf(b2PrismaticJoint& j)                {return j.GetJointTranslation();}
void setMaxMotor(b2RevoluteJoint& j, float torque)   {j.SetMaxMotorTorque(torque);}
void setMaxMotor(b2PrismaticJoint& j, float force)   {j.SetMaxMotorForce(force);}

/** The motor turns back at the limit it runs against, when both motor and limit are on. */
template <class J>
void reverseAtLimit(J& joint)
{
    if (!joint.IsLimitEnabled() || !joint.IsMotorEnabled())
        return;
    const float s = joint.GetMotorSpeed();
    const float q = positionOf(joint);
    // The sign of the speed is tested along with the position, so a joint still past its limit is
    // not turned twice. With an upper limit of 5, speed 2 at 5.01 becomes -2; at the next call the
    // joint may still be at 5.01, but a negative speed is compared only with the lower limit. A
    // speed of 0 stays as it is.
    if ((s > 0.0f && q >= joint.GetUpperLimit()) || (s < 0.0f && q <= joint.GetLowerLimit()))
        joint.SetMotorSpeed(-s);
}

/** The keys "setJointParameters" gives a hinge or slider, read and checked before any change. */
struct MotorChanges
{
    // These flags tell an absent key from one given as 0 or false. Where a flag is false its value
    // is not applied, except that finalLimits fills in a missing limit from the joint.
    bool hasMotor, hasSpeed, hasTorque, hasLimit, hasLower, hasUpper;
    bool motor, limit;
    float speed, torque, lower, upper;
};

/**
 * Applies the changes in the order of their keys, writing each into the
 * joint's script table. Both limits go in one call: two calls could pass
 * through a lower limit above the upper (moving 0..5 to 10..15).
 */
template <class J>
void applyMotorChanges(J& joint, const MotorChanges& c, lua::LuaTable& table)
{
    if (c.hasMotor)
    {
        joint.EnableMotor(c.motor);
        table.setBoolean("motor", c.motor);
    }
    if (c.hasSpeed)
    {
        joint.SetMotorSpeed(c.speed);
        table.setNumber("motorSpeed", c.speed);
    }
    if (c.hasTorque)
    {
        setMaxMotor(joint, c.torque);
        table.setNumber("maxTorque", c.torque);
    }
    if (c.hasLimit)
    {
        joint.EnableLimit(c.limit);
        table.setBoolean("limit", c.limit);
    }
    // SetLimits needs both values even when one key was given, so finalLimits must have run on c
    // first. The table receives only the limits that were given.
    if (c.hasLower || c.hasUpper)
        joint.SetLimits(c.lower, c.upper);
    if (c.hasLower)
        table.setNumber("lowerLimit", c.lower);
    if (c.hasUpper)
        table.setNumber("upperLimit", c.upper);
}

/** The final limits of a change: the ones given, else the joint's; a lower above the upper is refused. */
template <class J>
void finalLimits(const char* fn, J& joint, MotorChanges& c)
{
    // For a joint with limits 0..5, an upperLimit of 3 alone gives 0..3, while a lowerLimit of 8
    // alone gives 8..5 and is refused.
    if (!c.hasLower)
        c.lower = joint.GetLowerLimit();
    if (!c.hasUpper)
        c.upper = joint.GetUpperLimit();
    // Tested only when a limit was given, so a change to the motor alone is not refused over
    // limits.
    if ((c.hasLower || c.hasUpper) && c.lower > c.upper)
        physics::scriptError(fn, "the lower limit is above the upper limit");
}

} // namespace

// Tells whether createJoint will read its worldPoints argument. When this is true the caller must
// pass four floats, because the distance case reads them without a null check. An unusable
// coordType gives false here and is reported by createJoint itself.
bool GameLua::jointTakesWorldPoints(const lua::LuaTable& description)
{
    int coordType = 0;
    return Description{description}.number("type", 0.0f) == KIND_DISTANCE &&
           roundedCoordType(description, &coordType) && coordType == 1;
}

// worldPoints holds x and y for end1, then x and y for end2; it may be null when
// jointTakesWorldPoints is false.
void GameLua::createJoint(const lua::LuaTable& description, const float* worldPoints)
{
    const char* const fn = "createJoint";
    // Box2D cannot create or destroy joints during a world step, so this comes before any other
    // work.
    requireUnlocked(fn);
    const Description d{description};
    const float type = d.number("type", 0.0f);
    const lang::String name = description.getString("name");
    const lang::String end1 = description.getString("end1");
    const lang::String end2 = description.getString("end2");
    int coordType = 0;
    if (!roundedCoordType(description, &coordType))
        physics::scriptError(fn, "coordType must be a finite number");

    int kind = 0;
    // The number is compared with each kind, not cast: 2.5 or NaN matches none and leaves kind at
    // 0, where a cast would turn 2.5 into a weld.
    for (int k = KIND_DISTANCE; k <= KIND_DESTROY_LINK; ++k)
    {
        if (type == static_cast<float>(k))
            kind = k;
    }
    if (kind == 0)
        physics::scriptError(fn, "the joint type must be 1 to 5");
    // Only distance joints choose their anchors by coordType; the other kinds just store the
    // rounded value.
    if (kind == KIND_DISTANCE && (coordType < 0 || coordType > 2))
        physics::scriptError(fn, "coordType must be 0, 1 or 2");
    RenderObjectData* objectA = getObject(end1);
    RenderObjectData* objectB = getObject(end2);
    if (objectA == nullptr || objectB == nullptr)
        physics::scriptError(fn, "end1 and end2 must name existing objects");
    if (objectA == objectB)
        physics::scriptError(fn, "a joint needs two different objects");

    // What the points mean depends on the kind. A distance joint uses them only with coordType 2,
    // as local anchors; a weld uses both; a hinge or slider is placed by x1, y1 alone; a destroy
    // link only writes them to its table.
    const float x1 = d.number("x1", 0.0f);
    const float y1 = d.number("y1", 0.0f);
    const float x2 = d.number("x2", 0.0f);
    const float y2 = d.number("y2", 0.0f);
    physics::requireFinite(fn, {x1, y1, x2, y2});
    const bool collideConnected = d.boolean("collideConnected", false);
    if (worldPoints != nullptr)
        physics::requireFinite(fn, {worldPoints[0], worldPoints[1], worldPoints[2], worldPoints[3]});

    lua::LuaTable jointsTable = m_objectsTable.getTable("joints");
    // Filled on its own and attached to "joints" at the very end, so a refusal in one of the cases
    // below leaves the script's tables as they were.
    lua::LuaTable table(getLuaState());
    table.setString("name", name);
    table.setString("end1", end1);
    table.setString("end2", end2);
    table.setNumber("type", type);
    table.setNumber("coordType", static_cast<float>(coordType));

    b2Body* a = objectA->body;
    b2Body* b = objectB->body;
    jointData record;
    record.name = name;
    record.end1 = end1;
    record.end2 = end2;
    record.coordType = coordType;

    switch (kind)
    {
    case KIND_DISTANCE:
    {
        const float frequency = d.number("frequency", DEFAULT_FREQUENCY);
        const float dampingRatio = d.number("dampingRatio", DEFAULT_DAMPING_RATIO);
        requireSpring(fn, frequency, dampingRatio);
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        b2Vec2 pA;
        b2Vec2 pB;
        if (coordType == 0)
        {
            // coordType 0 ties the two body origins together, hence the zero local anchors.
            pA = a->GetPosition();
            pB = b->GetPosition();
            def.localAnchorA.SetZero();
            def.localAnchorB.SetZero();
        }
        else if (coordType == 1)
        {
            // The offsets from the bodies' origins, not turned into their frames.
            pA.Set(worldPoints[0], worldPoints[1]);
            pB.Set(worldPoints[2], worldPoints[3]);
            def.localAnchorA = pA - a->GetPosition();
            def.localAnchorB = pB - b->GetPosition();
        }
        else
        {
            def.localAnchorA.Set(x1, y1);
            def.localAnchorB.Set(x2, y2);
            pA = a->GetWorldPoint(def.localAnchorA);
            pB = b->GetWorldPoint(def.localAnchorB);
        }
        // The length is the gap between the two end points at creation: (0, 0) and (3, 4) give 5.
        def.length = (pB - pA).Length();
        def.collideConnected = collideConnected;
        // With coordType 2 the table starts with the local points as given, otherwise with the
        // world points worked out above.
        if (coordType == 2)
        {
            writePoints(table, x1, y1, x2, y2);
        }
        else
        {
            writePoints(table, pA.x, pA.y, pB.x, pB.y);
        }
        table.setNumber("frequency", frequency);
        table.setNumber("dampingRatio", dampingRatio);
        // Stored as 1 or 0 here, while welds, hinges and sliders store a boolean, so scripts see a
        // different type for distance joints.
        table.setNumber("collideConnected", collideConnected ? 1.0f : 0.0f);
        b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_world->CreateJoint(&def));
        // The spring is set on the finished joint, not through the definition. The record keeps
        // both values so that updateDistanceSprings can pass them on again and changeJoint can
        // fall back on them.
        applyDistanceSpring(*joint, frequency, dampingRatio);
        record.joint = joint;
        record.frequency = frequency;
        record.dampingRatio = dampingRatio;
        break;
    }
    case KIND_WELD:
    {
        b2WeldJointDef def;
        // Each point is taken in its own body's frame and the weld sits halfway between them in
        // the world: (2, 0) and (4, 0) give (3, 0).
        const b2Vec2 anchor = 0.5f * (a->GetWorldPoint(b2Vec2(x1, y1)) + b->GetWorldPoint(b2Vec2(x2, y2)));
        def.Initialize(a, b, anchor);
        def.collideConnected = collideConnected;
        writePoints(table, x1, y1, x2, y2);
        table.setBoolean("collideConnected", collideConnected);
        record.joint = m_world->CreateJoint(&def);
        break;
    }
    case KIND_REVOLUTE:
    {
        // Motor and limit are off unless asked for; the default range is 0 to PI, in radians.
        const MotorAndLimit m = readMotorAndLimit(fn, d, false, lang::Math::PI);
        b2RevoluteJointDef def;
        // Initialize works out both bodies' local anchors from this single world point, so x2, y2
        // do not move the pivot.
        def.Initialize(a, b, a->GetWorldPoint(b2Vec2(x1, y1)));
        def.enableMotor = m.motor;
        def.motorSpeed = m.motorSpeed;
        def.maxMotorTorque = m.maxTorque;
        def.enableLimit = m.limit;
        def.lowerAngle = m.lower;
        def.upperAngle = m.upper;
        def.collideConnected = collideConnected;
        writeMotorAndLimit(table, m);
        writePoints(table, x1, y1, x2, y2);
        table.setBoolean("collideConnected", collideConnected);
        record.joint = m_world->CreateJoint(&def);
        break;
    }
    case KIND_PRISMATIC:
    {
        // Unlike a hinge, a slider has its motor and limit on by default, with a range of 0 to 5.
        const MotorAndLimit m = readMotorAndLimit(fn, d, true, DEFAULT_PRISMATIC_UPPER);
        const float axisX = d.number("worldAxisX", 0.0f);
        const float axisY = d.number("worldAxisY", 0.0f);
        physics::requireFinite(fn, {axisX, axisY});
        const b2Vec2 axis(axisX, axisY);
        // A zero axis gives no direction to slide along. Both parts default to 0, so a description
        // without an axis is refused here.
        if (!(axis.Length() > b2_epsilon))
            physics::scriptError(fn, "the slide axis must have a length");
        b2PrismaticJointDef def;
        def.Initialize(a, b, a->GetWorldPoint(b2Vec2(x1, y1)), axis);
        def.enableLimit = m.limit;
        def.lowerTranslation = m.lower;
        def.upperTranslation = m.upper;
        def.enableMotor = m.motor;
        def.motorSpeed = m.motorSpeed;
        def.maxMotorForce = m.maxTorque;
        def.collideConnected = collideConnected;
        writeMotorAndLimit(table, m);
        writePoints(table, x1, y1, x2, y2);
        table.setNumber("worldAxisX", axisX);
        table.setNumber("worldAxisY", axisY);
        table.setBoolean("collideConnected", collideConnected);
        record.joint = m_world->CreateJoint(&def);
        break;
    }
    default:
    {
        // No Box2D joint is made for a destroy link. The timer goes into the script table, not
        // into the record.
        const float timer = d.number("destroyTimer", DEFAULT_DESTROY_TIMER);
        physics::requireFinite(fn, {timer});
        writePoints(table, x1, y1, x2, y2);
        table.setNumber("destroyTimer", timer);
        break;
    }
    }

    // A name identifies one joint: the one that held it goes, as "destroyJoint" takes it.
    destroyJointLua(name);
    // Destroy links need a list of their own because the code that walks m_joints uses
    // record.joint without a null check. Either record is added only after destroyJointLua, which
    // searches by name and could otherwise take the new one.
    if (kind == KIND_DESTROY_LINK)
        m_timedJoints.add(record);
    else
        m_joints.add(record);
    // Must follow destroyJointLua, which removes the entry under this name and would take the new
    // table with it.
    jointsTable.setTable(name, table);
}

// Changes a live joint in place. An unknown name, a weld or a destroy link is passed over without
// an error, and keys of the wrong type count as absent.
void GameLua::changeJoint(const lua::LuaTable& changes)
{
    const char* const fn = "setJointParameters";
    const lang::String name = changes.getString("name");
    jointData* record = nullptr;
    // The pointer found here leads into m_joints, so nothing may be added or removed while it is
    // in use.
    for (int i = 0; i < m_joints.size() && record == nullptr; ++i)
    {
        if (m_joints[i].name == name)
            record = &m_joints[i];
    }
    if (record == nullptr)
        return;
    b2Joint* joint = record->joint;
    const b2JointType type = joint->GetType();
    if (type != e_revoluteJoint && type != e_prismaticJoint && type != e_distanceJoint)
        return;

    lua::LuaTable table = m_objectsTable.getTable("joints").getTable(name);
    if (type == e_distanceJoint)
    {
        const bool hasFrequency = changes.isNumber("frequency");
        const bool hasDamping = changes.isNumber("dampingRatio");
        // A key that was not given keeps its recorded value, so changing the frequency alone
        // leaves the damping as it was. The pair is checked before the record or the joint is
        // touched.
        const float frequency = hasFrequency ? changes.getNumber("frequency") : record->frequency;
        const float dampingRatio = hasDamping ? changes.getNumber("dampingRatio") : record->dampingRatio;
        requireSpring(fn, frequency, dampingRatio);
        record->frequency = frequency;
        record->dampingRatio = dampingRatio;
        applyDistanceSpring(*static_cast<b2DistanceJoint*>(joint), frequency, dampingRatio);
        if (hasFrequency)
            table.setNumber("frequency", frequency);
        if (hasDamping)
            table.setNumber("dampingRatio", dampingRatio);
        return;
    }

    MotorChanges c;
    c.hasMotor = changes.isBoolean("motor");
    c.hasSpeed = changes.isNumber("motorSpeed");
    c.hasTorque = changes.isNumber("maxTorque");
    c.hasLimit = changes.isBoolean("limit");
    c.hasLower = changes.isNumber("lowerLimit");
    c.hasUpper = changes.isNumber("upperLimit");
    c.motor = changes.getBoolean("motor");
    c.limit = changes.getBoolean("limit");
    // Absent numbers become 0 so that one finite check can cover all four. finalLimits later
    // replaces the 0 of an absent limit with the joint's own.
    c.speed = c.hasSpeed ? changes.getNumber("motorSpeed") : 0.0f;
    c.torque = c.hasTorque ? changes.getNumber("maxTorque") : 0.0f;
    c.lower = c.hasLower ? changes.getNumber("lowerLimit") : 0.0f;
    c.upper = c.hasUpper ? changes.getNumber("upperLimit") : 0.0f;
    physics::requireFinite(fn, {c.speed, c.torque, c.lower, c.upper});
    if (type == e_revoluteJoint)
    {
        b2RevoluteJoint& hinge = *static_cast<b2RevoluteJoint*>(joint);
        // Must run before applyMotorChanges: it can refuse the limits, and by then the motor
        // settings would already have changed.
        finalLimits(fn, hinge, c);
        applyMotorChanges(hinge, c, table);
    }
    else
    {
        b2PrismaticJoint& slider = *static_cast<b2PrismaticJoint*>(joint);
        finalLimits(fn, slider, c);
        applyMotorChanges(slider, c, table);
    }
}

// Looks at the joint's position at the moment of the call, so a motor keeps swinging between its
// limits only if this is called again and again. Joints other than hinges and sliders are left
// alone.
void GameLua::checkJointLimits(const lang::String& name)
{
    for (int i = 0; i < m_joints.size(); ++i)
    {
        if (!(m_joints[i].name == name))
            continue;
        b2Joint* joint = m_joints[i].joint;
        if (joint->GetType() == e_revoluteJoint)
            reverseAtLimit(*static_cast<b2RevoluteJoint*>(joint));
        else if (joint->GetType() == e_prismaticJoint)
            reverseAtLimit(*static_cast<b2PrismaticJoint*>(joint));
    }
}

// Stops at the first match, as a name belongs to one joint. An unknown name does nothing, which
// createJoint relies on when it clears a name that may be free.
void GameLua::destroyJointLua(const lang::String& name)
{
    requireUnlocked("destroyJoint");
    for (int i = 0; i < m_joints.size(); ++i)
    {
        if (m_joints[i].name == name)
        {
            m_objectsTable.getTable("joints").remove(name);
            // Comes before the record is removed, since the record holds the pointer.
            m_world->DestroyJoint(m_joints[i].joint);
            m_joints.remove(i);
            return;
        }
    }
    for (int i = 0; i < m_timedJoints.size(); ++i)
    {
        if (m_timedJoints[i].name == name)
        {
            // A destroy link has no physics joint, so only the script entry and the record go.
            m_objectsTable.getTable("joints").remove(name);
            m_timedJoints.remove(i);
            return;
        }
    }
}

// Removes records and script entries but does not call DestroyJoint. It fits the removal of an
// object's body, because Box2D destroys a body's joints along with it; used alone, it would leave
// joints in the world with no record to reach them. Destroy links in m_timedJoints are not
// touched.
void GameLua::dropJointsOf(const lang::String& name)
{
    for (int i = 0; i < m_joints.size();)
    {
        if (m_joints[i].end1 == name || m_joints[i].end2 == name)
        {
            m_objectsTable.getTable("joints").remove(m_joints[i].name);
            // Removal puts another record into slot i, so i stays put and that record is tested
            // next.
            m_joints.remove(i);
            continue;
        }
        ++i;
    }
}

// Passes on the frequency and damping ratio last set by the script, taken from the record and not
// read back from the joint.
void GameLua::updateDistanceSprings()
{
    for (int i = 0; i < m_joints.size(); ++i)
    {
        const jointData& record = m_joints[i];
        if (record.joint->GetType() == e_distanceJoint)
            refreshDistanceSpring(*static_cast<b2DistanceJoint*>(record.joint), record.frequency, record.dampingRatio);
    }
}

// Overwrites the end points in the script tables with the current world anchors. A hinge, or a
// distance joint with coordType 2, that was described in local points therefore shows world points
// after the first call, while its coordType entry stays the same. Destroy links are not in
// m_joints and keep the points they were given.
void GameLua::publishJoints()
{
    if (m_joints.size() == 0)
        return;
    lua::LuaTable jointsTable = m_objectsTable.getTable("joints");
    for (int i = 0; i < m_joints.size(); ++i)
    {
        const jointData& record = m_joints[i];
        // Welds keep the end points their description gave.
        if (record.joint->GetType() == e_weldJoint)
            continue;
        const b2Vec2 a = record.joint->GetAnchorA();
        const b2Vec2 b = record.joint->GetAnchorB();
        lua::LuaTable entry = jointsTable.getTable(record.name);
        entry.setNumber("x1", a.x);
        entry.setNumber("y1", a.y);
        entry.setNumber("x2", b.x);
        entry.setNumber("y2", b.y);
    }
}

} // orbalune
