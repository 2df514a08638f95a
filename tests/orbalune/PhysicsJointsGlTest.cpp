// Joints: what each kind makes from its description (defaults, anchors,
// lengths, the script table), refused descriptions that leave nothing
// behind, changing motors, limits and springs, reversing motors at their
// limits, destroy links and destroying joints, one joint to a name, and
// how springs and rigid distance joints behave over time.
#include "orbalune/PhysicsTestSupport.h"

#include <cmath>

#include "lang/Math.h"

using physicstest::PhysicsHost;

namespace
{
    // Frames below are counted in this thirtieth of a second, so 60 frames are 2 s and 150 are 5
    // s.
    const float STEP = 1.0f / 30.0f;

    // Body a has density 0 and is static at the origin; b is a 1 by 1 box of density 1, so its
    // mass is 1. Their centres are 3 and 4 apart along the axes, which makes the distance exactly
    // 5, and without gravity nothing moves by itself.
    const char* const TWO_BODIES =
        "setWorldGravity(0, 0)"
        "createBox('a', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)"
        "createBox('b', '', 3, 4, 1, 1, 1, 0, 0, true, false, 0)";
}

// The description gives only a type, a name and the ends, so everything else checked here is a
// default: coordType 0, both anchors at the body origins, 4 Hz and damping ratio 0.5. The values
// are compared in three places: the physics joint, the host's record and the script table.
TEST_F(PhysicsHost, ADistanceJointBetweenTheOriginsHasTheirDistanceAsLength)
{
    run(TWO_BODIES);
    run("createJoint({type = 1, name = 'rope', end1 = 'a', end2 = 'b'})");
    // An assertion and not an expectation, because the next line reads element 0.
    ASSERT_EQ(host->joints().size(), 1);
    const orbalune::GameLua::jointData& record = host->joints()[0];
    ASSERT_EQ(record.joint->GetType(), e_distanceJoint);
    // A static_cast checks nothing at run time, so the type has to be asserted before the joint is
    // used as a distance joint.
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(record.joint);
    EXPECT_NEAR(joint->GetLength(), 5.0f, 1e-5f);
    EXPECT_EQ(joint->GetLocalAnchorA(), b2Vec2(0, 0));
    EXPECT_EQ(joint->GetLocalAnchorB(), b2Vec2(0, 0));
    EXPECT_EQ(joint->GetBodyA(), body("a"));
    EXPECT_EQ(joint->GetBodyB(), body("b"));
    EXPECT_FALSE(joint->GetCollideConnected());
    EXPECT_EQ(std::string(record.end1.c_str()), "a");
    EXPECT_EQ(std::string(record.end2.c_str()), "b");
    EXPECT_EQ(record.frequency, 4.0f);
    EXPECT_EQ(record.dampingRatio, 0.5f);

    lua::LuaTable t = host->getTable("objects").getTable("joints").getTable("rope");
    struct Key
    {
        const char* key;
        float value;
    };
    // The end points are the world positions of the two origins, (0, 0) and (3, 4). A distance
    // joint's collideConnected is read back as a number, while the hinge and the weld further down
    // are asked for a boolean.
    for (const Key& k : {Key{"type", 1}, Key{"coordType", 0}, Key{"x1", 0}, Key{"y1", 0}, Key{"x2", 3}, Key{"y2", 4},
                         Key{"frequency", 4}, Key{"dampingRatio", 0.5f}, Key{"collideConnected", 0}})
        EXPECT_EQ(t.getNumber(k.key), k.value) << k.key;
    EXPECT_EQ(std::string(t.getString("end2").c_str()), "b");

    // The spring: stiffness m*w^2 and damping 2*m*z*w for the mass along
    // the axis (b alone moves, along its centre line: its mass).
    const float omega = 2.0f * lang::Math::PI * 4.0f;
    // With 4 Hz omega is about 25.13, so the stiffness is about 631.7 and the damping, at ratio
    // 0.5 and mass 1, equals omega.
    EXPECT_NEAR(joint->GetStiffness(), 1.0f * omega * omega, 1e-2f);
    EXPECT_NEAR(joint->GetDamping(), 2.0f * 1.0f * 0.5f * omega, 1e-3f);
    // A spring must leave the length practically unbounded both ways. A rigid joint is told from
    // it by equal minimum and maximum lengths, as the spring test below checks at frequency 0.
    EXPECT_LE(joint->GetMinLength(), b2_linearSlop);
    EXPECT_GT(joint->GetMaxLength(), 1e30f);
}

// The same two bodies are joined under each coordType: 0 ignores points and takes the origins, 1
// takes world points from the call's arguments, 2 takes points in each body's own frame from the
// description.
TEST_F(PhysicsHost, DistanceJointAnchorsByCoordType)
{
    struct Case
    {
        const char* description;
        // Empty, or four numbers with a trailing comma, since the text is pasted in front of the
        // description table in the call.
        const char* extra;              // the 6th to 9th arguments
        int coordType;
        b2Vec2 localA, localB;
        float length;
        // These are in the coordinates the joint was described in: world points for coordType 0
        // and 1, body points for 2.
        float x1, y1, x2, y2;           // the table's end points
    };
    // A fractional coordType goes to the nearest kind, so 1.49 is 1 and 1.5 is 2. In the second
    // case b stands at (3, 4), so the world point (3, 5) is (0, 1) on b, and the anchors are (2,
    // 5) apart. In the third the anchors lie at (0.5, 0) and (3, 3) in the world, which are (2.5,
    // 3) apart.
    const Case cases[] = {
        {"{type = 1, coordType = 0.49}", "", 0, {0, 0}, {0, 0}, 5, 0, 0, 3, 4},
        {"{type = 1, coordType = 1.49}", "1, 0, 3, 5,", 1, {1, 0}, {0, 1}, std::sqrt(4.0f + 25.0f), 1, 0, 3, 5},
        {"{type = 1, coordType = 1.5, x1 = 0.5, y1 = 0, x2 = 0, y2 = -1}", "", 2, {0.5f, 0}, {0, -1},
         std::sqrt(2.5f * 2.5f + 9.0f), 0.5f, 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        // A fresh host for each case, so that element 0 of the joint list is this case's joint.
        restart();
        run(TWO_BODIES);
        // The name and ends are added to the table afterwards, which keeps the case texts short.
        // Behind five unused zeros the table is the sixth argument, or the tenth when the four
        // points stand before it, and the call has to find it in both places.
        run(std::string("d = ") + c.description + " d.name = 'j' d.end1 = 'a' d.end2 = 'b' createJoint(0, 0, 0, 0, 0, " +
            c.extra + " d)");
        ASSERT_EQ(host->joints().size(), 1);
        EXPECT_EQ(host->joints()[0].coordType, c.coordType);
        b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(host->joints()[0].joint);
        EXPECT_NEAR(joint->GetLocalAnchorA().x, c.localA.x, 1e-5f);
        EXPECT_NEAR(joint->GetLocalAnchorA().y, c.localA.y, 1e-5f);
        EXPECT_NEAR(joint->GetLocalAnchorB().x, c.localB.x, 1e-5f);
        EXPECT_NEAR(joint->GetLocalAnchorB().y, c.localB.y, 1e-5f);
        EXPECT_NEAR(joint->GetLength(), c.length, 1e-4f);
        lua::LuaTable t = host->getTable("objects").getTable("joints").getTable("j");
        // The table holds the rounded kind, not the fraction the script passed.
        EXPECT_EQ(t.getNumber("coordType"), static_cast<float>(c.coordType));
        EXPECT_NEAR(t.getNumber("x1"), c.x1, 1e-5f);
        EXPECT_NEAR(t.getNumber("y1"), c.y1, 1e-5f);
        EXPECT_NEAR(t.getNumber("x2"), c.x2, 1e-5f);
        EXPECT_NEAR(t.getNumber("y2"), c.y2, 1e-5f);
    }
    // coordType 1 reads its four points: a missing one is the binding's error.
    restart();
    run(TWO_BODIES);
    EXPECT_NE(failure("createJoint({type = 1, coordType = 1, end1 = 'a', end2 = 'b'})").find("Excepted type"),
              std::string::npos);
    // The error comes before a joint is recorded, so the list of the fresh host is still empty.
    EXPECT_EQ(host->joints().size(), 0);
}

// Three joints of different kinds may hold the same pair of bodies, because only the name has to
// be unique. The hinge and slider descriptions leave out motor, limits and strengths, which shows
// that their defaults differ by kind.
TEST_F(PhysicsHost, HingesAndSlidersTakeTheirKindsDefaults)
{
    run(TWO_BODIES);
    run("createJoint({type = 3, name = 'hinge', end1 = 'a', end2 = 'b', worldAxisX = 1})"
        "createJoint({type = 4, name = 'slider', end1 = 'a', end2 = 'b', worldAxisX = 1})"
        "createJoint({type = 2, name = 'weld', end1 = 'a', end2 = 'b', x1 = 1, y1 = 0, x2 = 1, y2 = 0,"
        " collideConnected = true})");
    // Records keep the order of creation, which the indices below depend on.
    ASSERT_EQ(host->joints().size(), 3);
    b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(host->joints()[0].joint);
    b2PrismaticJoint* slider = static_cast<b2PrismaticJoint*>(host->joints()[1].joint);
    b2WeldJoint* weld = static_cast<b2WeldJoint*>(host->joints()[2].joint);
    // The casts above are unchecked; these assertions stop the test before a call that belongs to
    // one kind reaches a joint of another.
    ASSERT_EQ(hinge->GetType(), e_revoluteJoint);
    ASSERT_EQ(slider->GetType(), e_prismaticJoint);
    ASSERT_EQ(weld->GetType(), e_weldJoint);

    EXPECT_FALSE(hinge->IsMotorEnabled());
    EXPECT_FALSE(hinge->IsLimitEnabled());
    EXPECT_EQ(hinge->GetMotorSpeed(), 0.0f);
    EXPECT_EQ(hinge->GetMaxMotorTorque(), 10000.0f);
    // The range from 0 to pi is stored even though the limit is off, so a script that only
    // switches the limit on gets this range.
    EXPECT_EQ(hinge->GetLowerLimit(), 0.0f);
    EXPECT_EQ(hinge->GetUpperLimit(), lang::Math::PI);
    EXPECT_EQ(hinge->GetAnchorA(), b2Vec2(0, 0));

    // Unlike a hinge, a slider starts with motor and limit on. At speed 0 the motor acts as a
    // brake of up to 10000 that holds the slider until a script gives it a speed.
    EXPECT_TRUE(slider->IsMotorEnabled());
    EXPECT_TRUE(slider->IsLimitEnabled());
    EXPECT_EQ(slider->GetMotorSpeed(), 0.0f);
    EXPECT_EQ(slider->GetMaxMotorForce(), 10000.0f);
    EXPECT_EQ(slider->GetLowerLimit(), 0.0f);
    EXPECT_EQ(slider->GetUpperLimit(), 5.0f);
    // The axis is given in the world and stored in a's frame; a is not turned, so both are (1, 0).
    EXPECT_EQ(slider->GetLocalAxisA(), b2Vec2(1, 0));

    // The weld's anchor is the midpoint of the two points on the bodies.
    EXPECT_NEAR(weld->GetAnchorA().x, 2.5f, 1e-5f);
    // The points are (1, 0) on each body, which in the world are (1, 0) and (4, 4), so their
    // midpoint is (2.5, 2). They count as body points although the description names no coordType.
    EXPECT_NEAR(weld->GetAnchorA().y, 2.0f, 1e-5f);
    EXPECT_TRUE(weld->GetCollideConnected());

    lua::LuaTable joints = host->getTable("objects").getTable("joints");
    lua::LuaTable h = joints.getTable("hinge");
    EXPECT_FALSE(h.getBoolean("motor") || h.getBoolean("limit") || h.getBoolean("backAndForth"));
    EXPECT_EQ(h.getNumber("upperLimit"), lang::Math::PI);
    EXPECT_EQ(h.getNumber("maxTorque"), 10000.0f);
    // The hinge description did not mention this key, so the host has written the default into the
    // table itself.
    EXPECT_TRUE(h.isBoolean("collideConnected"));
    lua::LuaTable s = joints.getTable("slider");
    EXPECT_TRUE(s.getBoolean("motor") && s.getBoolean("limit") && s.getBoolean("backAndForth"));
    EXPECT_EQ(s.getNumber("upperLimit"), 5.0f);
    EXPECT_EQ(s.getNumber("worldAxisX"), 1.0f);
    // The description gave only worldAxisX; the missing component is stored as 0.
    EXPECT_EQ(s.getNumber("worldAxisY"), 0.0f);
    EXPECT_TRUE(joints.getTable("weld").getBoolean("collideConnected"));
}

// Each description is wrong in one respect, and the message must say which. All cases run in one
// world, so a joint or record left by one of them would also spoil the counts of those after it.
TEST_F(PhysicsHost, RefusedJointDescriptionsLeaveNothingBehind)
{
    struct Case
    {
        const char* description;
        // A part of the expected message, not the whole text.
        const char* message;
    };
    // The type must be a whole number, so 2.5 is refused, whereas a fractional coordType is
    // rounded. A missing type is reported like 0. A slider with only lowerLimit = 6 is refused
    // because it is compared with the default upper limit of 5, and the slider without an axis has
    // no direction to move in.
    const Case cases[] = {
        {"{type = 0, end1 = 'a', end2 = 'b'}", "type must be 1 to 5"},
        {"{type = 6, end1 = 'a', end2 = 'b'}", "type must be 1 to 5"},
        {"{type = 2.5, end1 = 'a', end2 = 'b'}", "type must be 1 to 5"},
        {"{end1 = 'a', end2 = 'b'}", "type must be 1 to 5"},
        {"{type = 1, coordType = 3, end1 = 'a', end2 = 'b'}", "coordType must be 0, 1 or 2"},
        {"{type = 1, coordType = -1, end1 = 'a', end2 = 'b'}", "coordType must be 0, 1 or 2"},
        {"{type = 1, coordType = 0/0, end1 = 'a', end2 = 'b'}", "coordType"},
        {"{type = 3, end1 = 'a', end2 = 'nobody'}", "existing objects"},
        {"{type = 5, end1 = 'nobody', end2 = 'b'}", "existing objects"},
        {"{type = 3, end1 = 'a', end2 = 'a'}", "two different objects"},
        {"{type = 4, end1 = 'a', end2 = 'b'}", "axis"},
        {"{type = 4, end1 = 'a', end2 = 'b', worldAxisX = 1, lowerLimit = 6}", "lower limit is above"},
        {"{type = 3, end1 = 'a', end2 = 'b', lowerLimit = 1, upperLimit = -1}", "lower limit is above"},
        {"{type = 3, end1 = 'a', end2 = 'b', x1 = 1/0}", "finite"},
        {"{type = 3, end1 = 'a', end2 = 'b', motorSpeed = 0/0}", "finite"},
        {"{type = 1, end1 = 'a', end2 = 'b', frequency = -1}", "must not be negative"},
        {"{type = 1, end1 = 'a', end2 = 'b', dampingRatio = 1/0}", "finite"},
        {"{type = 5, end1 = 'a', end2 = 'b', destroyTimer = 0/0}", "finite"},
    };
    run(TWO_BODIES);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        // The helper returns the script error as text, and an empty text when the call worked, so
        // an accepted description fails the search for the message.
        const std::string message = failure(std::string("createJoint(") + c.description + ")");
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(host->world()->GetJointCount(), 0);
        EXPECT_EQ(host->joints().size() + host->timedJoints().size(), 0);
        // The descriptions carry no name, so there is no key to look up; counting the entries
        // finds a leftover under whatever key it was stored.
        EXPECT_EQ(number("(function() local n = 0 for _ in _G.pairs(objects.joints) do n = n + 1 end return n end)()"),
                  0.0f);
    }
    // "objects"."joints" is read before anything is made.
    run("objects.joints = nil");
    EXPECT_NE(failure("createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b'})").find("Tried to get value joints"),
              std::string::npos);
    // A joint made before the table was read would still be in the world here, with no record
    // through which to destroy it.
    EXPECT_EQ(host->world()->GetJointCount(), 0);
    EXPECT_EQ(host->joints().size(), 0);
}

// A type 5 joint is a link between names: it makes no physics joint and is kept in a list of its
// own. It is directed, so that removing the first end starts the destroy timer of the second, and
// not the other way round.
TEST_F(PhysicsHost, DestroyLinksStartTimersAndAreDestroyedByName)
{
    run(TWO_BODIES);
    // The links run a to b, c to a and b to c, so a is the first end of l1 and the second end of
    // l2, and l3 does not involve it.
    run("createBox('c', '', 9, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createJoint({type = 5, name = 'l1', end1 = 'a', end2 = 'b', destroyTimer = 2.5})"
        "createJoint({type = 5, name = 'l2', end1 = 'c', end2 = 'a'})"
        "createJoint({type = 5, name = 'l3', end1 = 'b', end2 = 'c'})");
    EXPECT_EQ(host->world()->GetJointCount(), 0);
    ASSERT_EQ(host->timedJoints().size(), 3);
    // l2 gave no destroyTimer, so its table shows the default of 1.
    EXPECT_EQ(number("objects.joints.l2.destroyTimer"), 1.0f);

    // Removing a's first end starts b's timer; a as a second end (l2) just goes.
    run("removeObject('a')");
    EXPECT_TRUE(object("b")->destroyTimerActive);
    // The timer takes the 2.5 of l1, the link that started it.
    EXPECT_EQ(object("b")->destroyTimer, 2.5f);
    EXPECT_FALSE(object("c")->destroyTimerActive);
    // Only l3 is left: both links that named a went with it, whichever end it was.
    ASSERT_EQ(host->timedJoints().size(), 1);
    EXPECT_FALSE(boolean("objects.joints.l1 ~= nil or objects.joints.l2 ~= nil"));

    // A link is not changed by "setJointParameters"; "destroyJoint" drops its table and record.
    run("setJointParameters({name = 'l3', destroyTimer = 9}) destroyJoint('l3') destroyJoint('l3')");
    EXPECT_EQ(host->timedJoints().size(), 0);
    EXPECT_FALSE(boolean("objects.joints.l3 ~= nil"));
    // Destroying a link by name is not the loss of its first end, so c's timer stays off.
    EXPECT_FALSE(object("c")->destroyTimerActive);
}

// A joint exists three times: in the physics world, in the host's list and in the script's table.
// Each way of getting rid of it, by a new joint of the same name, by destroyJoint or by removing
// an end, has to clear all three.
TEST_F(PhysicsHost, DestroyingAJointRemovesItsPhysicsJointRecordAndTable)
{
    run(TWO_BODIES);
    run("createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b'})"
        "createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b'})");
    // The second joint under the name released the first.
    ASSERT_EQ(host->joints().size(), 1);
    EXPECT_EQ(host->world()->GetJointCount(), 1);
    EXPECT_EQ(host->joints()[0].joint->GetType(), e_distanceJoint);
    run("destroyJoint('j')");
    EXPECT_EQ(host->joints().size(), 0);
    EXPECT_FALSE(boolean("objects.joints.j ~= nil"));
    // A name already destroyed, or one that was not used at all, is passed over without an error.
    run("destroyJoint('j') destroyJoint('j') destroyJoint('nothing')");
    EXPECT_EQ(host->world()->GetJointCount(), 0);
    // Removing an end drops the joints that name it.
    run("createJoint({type = 3, name = 'k', end1 = 'a', end2 = 'b'}) removeObject('b')");
    // The removed body was only the second end, which is enough for a physics joint to go.
    EXPECT_EQ(host->world()->GetJointCount(), 0);
    EXPECT_EQ(host->joints().size(), 0);
    EXPECT_FALSE(boolean("objects.joints.k ~= nil"));
}

// Physics joints and destroy links live in separate lists but share one set of names, so the cases
// replace joints within each list and across the two in both directions.
TEST_F(PhysicsHost, ANameHoldsOneJointAndTheFramesRunOnAfterItGoes)
{
    struct Case
    {
        const char* first;
        const char* second;
        // Counts only the joint named j: 1 for a physics joint, 0 for a destroy link, which has
        // none.
        int physicsJoints; // after the second
    };
    const Case cases[] = {
        {"{type = 3, name = 'j', end1 = 'a', end2 = 'b'}", "{type = 1, name = 'j', end1 = 'b', end2 = 'c'}", 1},
        {"{type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1}", "{type = 2, name = 'j', end1 = 'a', end2 = 'c'}", 1},
        {"{type = 1, name = 'j', end1 = 'a', end2 = 'b'}", "{type = 5, name = 'j', end1 = 'b', end2 = 'c'}", 0},
        {"{type = 5, name = 'j', end1 = 'a', end2 = 'b'}", "{type = 3, name = 'j', end1 = 'b', end2 = 'c'}", 1},
        {"{type = 5, name = 'j', end1 = 'a', end2 = 'b'}", "{type = 5, name = 'j', end1 = 'b', end2 = 'c'}", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.second);
        restart();
        run(TWO_BODIES);
        // The joint called other is made first and must outlast everything done to j; it accounts
        // for the one extra joint in the counts below.
        run(std::string("createBox('c', '', 6, 0, 1, 1, 1, 0, 0, true, false, 0)"
                        "updates = 0 function update() updates = updates + 1 end"
                        " createJoint({type = 3, name = 'other', end1 = 'a', end2 = 'c'})"
                        " createJoint(") + c.first + ") createJoint(" + c.second + ")");
        EXPECT_EQ(host->joints().size() + host->timedJoints().size(), 2u);
        EXPECT_EQ(host->world()->GetJointCount(), c.physicsJoints + 1);
        // In each case the first joint ends at b and the second at c, so this tells which
        // description the table holds.
        EXPECT_EQ(std::string(host->getTable("objects").getTable("joints").getTable("j").getString("end2").c_str()), "c");
        // A frame runs over the lists right after the replacement, where a record still pointing
        // to the released joint would be used.
        EXPECT_NO_THROW(frame(STEP));

        run("destroyJoint('j')");
        EXPECT_EQ(host->joints().size() + host->timedJoints().size(), 1u);
        EXPECT_EQ(host->world()->GetJointCount(), 1);
        EXPECT_FALSE(boolean("objects.joints.j ~= nil"));
        for (int i = 0; i < 3; ++i)
            EXPECT_NO_THROW(frame(STEP));
        // One frame before the joint was destroyed and three after it make four; a frame that
        // broke off before calling the script's update would leave the count short.
        EXPECT_EQ(number("updates"), 4.0f);
        EXPECT_TRUE(boolean("objects.joints.other ~= nil"));
    }
}

// A change is checked as a whole before it is applied, and it then reaches both the physics joint
// and the script table. The joints are changed in place, so the pointers taken at the start stay
// good throughout.
TEST_F(PhysicsHost, JointParametersChangeTheJointAndItsTable)
{
    run(TWO_BODIES);
    run("createJoint({type = 3, name = 'hinge', end1 = 'a', end2 = 'b', limit = true, lowerLimit = 0, upperLimit = 5})"
        "createJoint({type = 4, name = 'slider', end1 = 'a', end2 = 'b', worldAxisX = 1})"
        "createJoint({type = 2, name = 'weld', end1 = 'a', end2 = 'b'})");
    b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(host->joints()[0].joint);
    b2PrismaticJoint* slider = static_cast<b2PrismaticJoint*>(host->joints()[1].joint);

    // Both limits in one call: 0..5 to 10..15 never passes through lower > upper.
    for (const char* name : {"hinge", "slider"})
        run(std::string("setJointParameters({name = '") + name +
            "', motor = true, motorSpeed = -3, maxTorque = 77, limit = false, lowerLimit = 10, upperLimit = 15})");
    EXPECT_TRUE(hinge->IsMotorEnabled());
    EXPECT_EQ(hinge->GetMotorSpeed(), -3.0f);
    EXPECT_EQ(hinge->GetMaxMotorTorque(), 77.0f);
    // Switching the limit off in the same call does not stop the new range from being stored.
    EXPECT_FALSE(hinge->IsLimitEnabled());
    EXPECT_EQ(hinge->GetLowerLimit(), 10.0f);
    EXPECT_EQ(hinge->GetUpperLimit(), 15.0f);
    // The one key maxTorque sets the torque of a hinge and the force of a slider.
    EXPECT_EQ(slider->GetMaxMotorForce(), 77.0f);
    EXPECT_EQ(slider->GetLowerLimit(), 10.0f);
    EXPECT_EQ(slider->GetUpperLimit(), 15.0f);
    lua::LuaTable h = host->getTable("objects").getTable("joints").getTable("hinge");
    EXPECT_EQ(h.getNumber("motorSpeed"), -3.0f);
    EXPECT_EQ(h.getNumber("lowerLimit"), 10.0f);
    EXPECT_FALSE(h.getBoolean("limit"));

    // One limit alone keeps the other; a final lower above upper is refused, nothing changed.
    run("setJointParameters({name = 'hinge', upperLimit = 12})");
    EXPECT_EQ(hinge->GetLowerLimit(), 10.0f);
    EXPECT_EQ(hinge->GetUpperLimit(), 12.0f);
    // The other limit is 12 by now, so a lower limit of 13 is refused. The motorSpeed in the same
    // call is valid by itself and yet must not be applied either.
    EXPECT_NE(failure("setJointParameters({name = 'hinge', motorSpeed = 9, lowerLimit = 13})").find("lower limit"),
              std::string::npos);
    EXPECT_EQ(hinge->GetMotorSpeed(), -3.0f);
    EXPECT_EQ(hinge->GetLowerLimit(), 10.0f);
    // The table handle taken earlier reads the live table, so this also shows that the refused
    // call left the script's side alone.
    EXPECT_EQ(h.getNumber("motorSpeed"), -3.0f);
    EXPECT_NE(failure("setJointParameters({name = 'slider', motorSpeed = 0/0})").find("finite"), std::string::npos);
    // Wrongly typed values do not count; welds and unknown names change nothing.
    run("setJointParameters({name = 'hinge', motor = 1, motorSpeed = true})"
        "setJointParameters({name = 'weld', motor = true}) setJointParameters({name = 'none', motor = false})");
    EXPECT_TRUE(hinge->IsMotorEnabled());
    // The value true is not a number, so it is passed over and the old speed stays.
    EXPECT_EQ(hinge->GetMotorSpeed(), -3.0f);
    EXPECT_NE(failure("setJointParameters('hinge')").find("Excepted type"), std::string::npos);
}

// The motor turns round only if motor and limit are both on, the joint is outside its range and
// the speed carries it further out.
TEST_F(PhysicsHost, CheckingLimitsReversesAMotorPastItsLimit)
{
    struct Case
    {
        const char* what;
        int type;
        bool motor, limit;
        float speed;
        // Set straight on the body, 1.0 being well outside the range of -0.5 to 0.5.
        float position;     // the joint angle or translation
        float speedAfter;
    };
    // The third case is the reason for looking at the direction: a joint that is already on its
    // way back is still outside for a while, and reversing at every check would send it out again.
    const Case cases[] = {
        {"hinge above its upper limit", 3, true, true, 2, 1.0f, -2},
        {"hinge below its lower limit, turning down", 3, true, true, -2, -1.0f, 2},
        {"hinge above, turning down already", 3, true, true, -2, 1.0f, -2},
        {"hinge within its limits", 3, true, true, 2, 0.2f, 2},
        {"hinge without motor", 3, false, true, 2, 1.0f, 2},
        {"hinge without limit", 3, true, false, 2, 1.0f, 2},
        {"slider above its upper limit", 4, true, true, 2, 1.0f, -2},
        {"slider below its lower limit", 4, true, true, -2, -1.0f, 2},
        {"slider without motor", 4, false, true, 2, 1.0f, 2},
        {"slider without limit", 4, true, false, 2, 1.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        restart();
        // Both boxes stand at the origin, so the joint starts at angle and translation 0, and b's
        // transform set below is the joint's position itself.
        run("setWorldGravity(0, 0) createBox('a', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)"
            "createBox('b', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
        char text[256];
        std::snprintf(text, sizeof(text),
                      "createJoint({type = %d, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, motor = %s,"
                      " limit = %s, motorSpeed = %g, lowerLimit = -0.5, upperLimit = 0.5})",
                      c.type, c.motor ? "true" : "false", c.limit ? "true" : "false", static_cast<double>(c.speed));
        run(text);
        if (c.type == 3)
            body("b")->SetTransform(b2Vec2(0, 0), c.position);
        else
            body("b")->SetTransform(b2Vec2(c.position, 0), 0.0f);
        // No frame runs between moving b and this check, so the solver cannot push it back into
        // the range first. The unknown name must pass without an error.
        run("checkJointLimits('j') checkJointLimits('other')");
        b2Joint* joint = host->joints()[0].joint;
        const float speed = c.type == 3 ? static_cast<b2RevoluteJoint*>(joint)->GetMotorSpeed()
                                        : static_cast<b2PrismaticJoint*>(joint)->GetMotorSpeed();
        EXPECT_EQ(speed, c.speedAfter);
    }
}

TEST_F(PhysicsHost, AMotorCheckedEveryFrameSwingsBetweenItsLimits)
{
    // At 2 radians per second the full range of 1 radian takes half a second, about 15 frames, so
    // the 150 frames leave ample room for the four reversals asked for.
    run("setWorldGravity(0, 0) createBox('a', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)"
        "createBox('arm', '', 2, 0, 3, 0.5, 1, 0, 0, true, false, 0)"
        "createJoint({type = 3, name = 'swing', end1 = 'a', end2 = 'arm', motor = true, motorSpeed = 2,"
        " limit = true, lowerLimit = -0.5, upperLimit = 0.5})");
    b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(host->joints()[0].joint);
    float lowest = 0.0f;
    float highest = 0.0f;
    int reversals = 0;
    float speed = hinge->GetMotorSpeed();
    for (int i = 0; i < 150; ++i)
    {
        frame(STEP);
        // Checked after the frame, so that it judges the angle which the step has just reached.
        run("checkJointLimits('swing')");
        lowest = std::min(lowest, hinge->GetJointAngle());
        highest = std::max(highest, hinge->GetJointAngle());
        if (hinge->GetMotorSpeed() != speed)
        {
            ++reversals;
            speed = hinge->GetMotorSpeed();
        }
    }
    EXPECT_GE(reversals, 4);
    EXPECT_GT(highest, 0.45f);
    EXPECT_LT(lowest, -0.45f);
    // A frame at full speed turns the arm by about 0.067, so it may pass a limit slightly before
    // the check reverses it, but not by 0.1.
    EXPECT_LT(highest, 0.6f);
    EXPECT_GT(lowest, -0.6f);
}

TEST_F(PhysicsHost, ASpringOscillatesAboutItsLengthAndFrequencyZeroHoldsIt)
{
    // b hangs from the static a on a distance joint of rest length 5, is
    // pulled 1 further and let go, with no gravity.
    run(TWO_BODIES);
    // The rest length is fixed at 5 when the joint is made, so the move has to come second. (3.6,
    // 4.8) lies in the same direction at distance 6, which stretches the spring by 1 without
    // turning it.
    run("createJoint({type = 1, name = 'spring', end1 = 'a', end2 = 'b', dampingRatio = 0.05})"
        "setPosition('b', 3.6, 4.8)");
    b2DistanceJoint* spring = static_cast<b2DistanceJoint*>(host->joints()[0].joint);
    const float rest = spring->GetLength();
    ASSERT_NEAR(rest, 5.0f, 1e-5f);
    std::vector<float> lengths;
    for (int i = 0; i < 60; ++i)
    {
        frame(STEP);
        // Kept with its sign, because the crossings below are found by the change of sign.
        lengths.push_back(spring->GetCurrentLength() - rest);
    }
    // It swings through the rest length again and again, half a period
    // apart (the solver's soft step runs a little below 4 Hz and damps
    // strongly at this step), and comes to rest there.
    std::vector<size_t> crossings;
    float largest = 0.0f;
    for (size_t i = 1; i < lengths.size(); ++i)
    {
        if ((lengths[i - 1] < 0) != (lengths[i] < 0))
            crossings.push_back(i);
        largest = std::max(largest, std::fabs(lengths[i]));
    }
    // The loop below reads the first four crossings.
    ASSERT_GE(crossings.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
    {
        // At exactly 4 Hz half a period is 0.125 s, or 3.75 frames, so a whole count of frames can
        // only be held to a range.
        const size_t halfPeriod = crossings[i] - crossings[i - 1];   // in steps of 1/30 s
        EXPECT_GE(halfPeriod, 3u);      // below 5 Hz
        EXPECT_LE(halfPeriod, 6u);      // above 2.5 Hz
    }
    // A damped spring must not swing wider than the 1 it was pulled out by.
    EXPECT_LE(largest, 1.0f);
    EXPECT_LT(std::fabs(lengths.back()), 0.01f);

    // Frequency 0: rigid at the rest length, against a pull.
    run("setJointParameters({name = 'spring', frequency = 0}) setPosition('b', 3, 4) setVelocity('b', 0, 0)"
        "setWorldGravity(0, 30)");
    float worst = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        frame(STEP);
        worst = std::max(worst, std::fabs(spring->GetCurrentLength() - rest));
    }
    EXPECT_LT(worst, 0.1f);
    // Rigid means that the length has no play at all, in contrast to the wide open range of a
    // spring.
    EXPECT_EQ(spring->GetMinLength(), spring->GetMaxLength());
    EXPECT_EQ(number("objects.joints.spring.frequency"), 0.0f);

    // And back to a spring, which now stretches under the pull.
    run("setJointParameters({name = 'spring', frequency = 1, dampingRatio = 1}) setSleeping('b', false)");
    for (int i = 0; i < 60; ++i)
        frame(STEP);
    // Hanging straight down at 1 Hz, b would stretch the spring by 30 / (2 pi)^2, about 0.76. The
    // bound of 0.2 is lower because b may still be swinging, yet it is above the 0.1 allowed to
    // the rigid joint.
    EXPECT_GT(spring->GetCurrentLength() - rest, 0.2f);
}
