// Physics objects: what a create call makes (body, fixture, record, script
// table), the refused inputs that leave nothing behind, replacing a name,
// moving, querying and configuring, the world settings and the camera.
#include "orbalune/PhysicsTestSupport.h"

#include <cmath>

#include "lang/Math.h"

using physicstest::PhysicsHost;

namespace
{
    // A full turn; the rotation test uses it to state the angles that setRotation brings back into
    // one turn from 0.
    const float TWO_PI = lang::Math::PI + lang::Math::PI;
    const float STEP_TIME = 1.0f / 30.0f;

    // Counts the bodies of the physics world itself, so a body left behind without a registered
    // object is noticed even though a look-up by name finds nothing.
    int bodyCount(orbalune::GameLua* host)
    {
        return host->world()->GetBodyCount();
    }
}

// One object of each shape is followed through everything a create call fills in. The script
// table, the record, the body and its fixture must agree, and they must lead to one another.
TEST_F(PhysicsHost, CreatesObjectsWithTheirBodiesRecordsAndTables)
{
    // The vertex list is shared by the polygon calls, so it is cleared before the wedge's three
    // corners are added. The wedge's density of 0 makes it static.
    run("createBox('crate', 'crateSprite', 2, 3, 4, 2, 0.5, 0.6, 0.1, true, false, 3)"
        "createCircle('ball', '', -1, 1, 0.5, 2, 0.3, 0.2, false, 5)"
        "clearVertices() addVertex(0, 0) addVertex(2, 0) addVertex(0, 2)"
        "createPolygon('wedge', 'w', 5, 5, 9, 9, 0, 0.4, 0, false, false, 1)");

    struct Case
    {
        const char* name;
        const char* type;
        // A radius of -1 stands for a shape without one, and the record of a box or polygon holds
        // that same -1.
        float x, y, density, friction, restitution, zOrder, radius, mass;
        b2BodyType bodyType;
        bool collidable, rolls;
    };
    // The crate's mass is 4 * 2 * 0.5 = 4. The ball's is its density 2 times pi * 0.5^2, about
    // 1.571. The wedge is static and has mass 0.
    const Case cases[] = {
        {"crate", "box", 2, 3, 0.5f, 0.6f, 0.1f, 3, -1, 4, b2_dynamicBody, true, false},
        {"ball", "circle", -1, 1, 2, 0.3f, 0.2f, 5, 0.5f, 2 * lang::Math::PI * 0.25f, b2_dynamicBody, true, true},
        {"wedge", "polygon", 5, 5, 0, 0.4f, 0, 1, -1, 0, b2_staticBody, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        orbalune::GameLua::RenderObjectData* record = object(c.name);
        ASSERT_NE(record, nullptr);
        lua::LuaTable t = worldEntry(c.name);
        EXPECT_EQ(std::string(t.getString("name").c_str()), c.name);
        EXPECT_EQ(std::string(t.getString("type").c_str()), c.type);
        // Compared exactly, since the number is stored as it was given; the mass below is
        // calculated and needs a tolerance.
        EXPECT_EQ(t.getNumber("x"), c.x);
        EXPECT_EQ(t.getNumber("y"), c.y);
        EXPECT_EQ(t.getNumber("angle"), 0.0f);
        EXPECT_EQ(t.getNumber("density"), c.density);
        EXPECT_EQ(t.getNumber("friction"), c.friction);
        EXPECT_EQ(t.getNumber("restitution"), c.restitution);
        EXPECT_NEAR(t.getNumber("mass"), c.mass, 1e-4f);
        EXPECT_EQ(t.getNumber("z_order"), c.zOrder);
        EXPECT_TRUE(t.isNumber("xVel") && t.isNumber("yVel"));
        // Only a circle's table has a radius, and only the other shapes have a width; the sign of
        // the expected radius tells them apart.
        EXPECT_EQ(t.isNumber("radius"), c.radius > 0);
        EXPECT_EQ(t.isNumber("width"), c.radius < 0);

        // The record is the fixture's user data and holds the same table.
        b2Body* b = record->body;
        EXPECT_EQ(b, body(c.name));
        EXPECT_EQ(std::string(host->getBodyName(b).c_str()), c.name);
        ASSERT_NE(b->GetFixtureList(), nullptr);
        EXPECT_EQ(b->GetFixtureList()->GetNext(), nullptr);
        // The fixture carries the bare address of the record, which is how code that starts from a
        // body finds its object. The record must therefore stay where it is for as long as the
        // fixture exists.
        EXPECT_EQ(reinterpret_cast<orbalune::GameLua::RenderObjectData*>(b->GetFixtureList()->GetUserData().pointer),
                  record);
        EXPECT_EQ(record->table.getRef() != 0, true);
        // A value written through the record's handle and read through the world's entry shows
        // that both refer to one table and not to a copy.
        record->table.setNumber("probe", 7.0f);
        EXPECT_EQ(t.getNumber("probe"), 7.0f);

        EXPECT_EQ(b->GetType(), c.bodyType);
        EXPECT_EQ(b->GetPosition(), b2Vec2(c.x, c.y));
        EXPECT_EQ(b->GetLinearDamping(), 0.0f);
        EXPECT_EQ(b->GetAngularDamping(), 1.0f);
        EXPECT_FALSE(b->IsBullet());
        EXPECT_EQ(b->GetFixtureList()->GetFriction(), c.friction);
        EXPECT_EQ(b->GetFixtureList()->GetRestitution(), c.restitution);
        // These are the physics library's default filter bits, and the wedge has them too although
        // it is not collidable: that property is held in the record, not in the filter.
        EXPECT_EQ(b->GetFixtureList()->GetFilterData().categoryBits, 1);
        EXPECT_EQ(b->GetFixtureList()->GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(record->radius, c.radius);
        EXPECT_EQ(record->collidable, c.collidable);
        EXPECT_EQ(record->rolls, c.rolls);
        EXPECT_EQ(record->zOrder, c.zOrder);
        EXPECT_EQ(record->drawPosition, math::float2(c.x, c.y));
        // The whole history is filled with the starting pose, so no slot holds an earlier or a
        // zero position.
        for (const auto& h : record->history)
        {
            EXPECT_EQ(h.x, c.x);
            EXPECT_EQ(h.y, c.y);
            EXPECT_EQ(h.angle, 0.0f);
        }
        EXPECT_EQ(record->material, 0);
        EXPECT_EQ(record->sprite, nullptr);
        EXPECT_EQ(record->texture, nullptr);
        EXPECT_FALSE(record->hasPendingVelocity || record->wasAwake || record->drawOnTop || record->destroyTimerActive);
    }
    EXPECT_EQ(std::string(object("crate")->spriteName.c_str()), "crateSprite");
    EXPECT_EQ(host->getBody("nothing"), nullptr);
    // A null body is allowed here and gives an empty name.
    EXPECT_EQ(host->getBodyName(nullptr).length(), 0);
}

// Two effects depend on the shape. A circle with a z order of 999 or more is a ghost, and the flag
// before the z order doubles the angular damping of circles and polygons; a box shows neither.
TEST_F(PhysicsHost, GhostsAndProjectileDampingFollowTheCreateArguments)
{
    struct Case
    {
        const char* call;
        bool ghost;
        float angularDamping;
    };
    // 998.9 is not rounded up to a ghost, and 999.5 shows that the bound is a minimum and not one
    // special value. The box and the polygon at 999 with the flag set show which effect each shape
    // leaves out.
    const Case cases[] = {
        {"createCircle('o', '', 0, 0, 1, 1, 0, 0, false, 999)", true, 1.0f},
        {"createCircle('o', '', 0, 0, 1, 1, 0, 0, false, 999.5)", true, 1.0f},
        {"createCircle('o', '', 0, 0, 1, 1, 0, 0, false, 998.9)", false, 1.0f},
        {"createCircle('o', '', 0, 0, 1, 1, 0, 0, true, 1)", false, 2.0f},
        {"createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, true, 999)", false, 2.0f},
        {"createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, true, 999)", false, 1.0f},
    };
    // Added once for the only polygon case; the circles made before it do not use up the list.
    run("addVertex(0, 0) addVertex(1, 0) addVertex(1, 1)");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Each call reuses the name o, so it replaces the object of the case before it.
        run(c.call);
        EXPECT_EQ(object("o")->ghost, c.ghost);
        EXPECT_EQ(body("o")->GetAngularDamping(), c.angularDamping);
    }
}

// A create call must check everything before it makes anything. After an error there is no object
// under the name and no additional body in the world.
TEST_F(PhysicsHost, RefusedCreationsLeaveNothingBehind)
{
    struct Case
    {
        const char* setup;
        const char* call;
        const char* message;
    };
    // The loop from 0 to 8 adds nine points, one above the largest count. A triangle 100 wide and
    // 0.000001 high has a hull but too little area. The box of height -2 has density 0, so sizes
    // are checked for static objects as well.
    const Case cases[] = {
        {"addVertex(0, 0) addVertex(1, 0)", "createPolygon('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)", "3 to 8 vertices"},
        {"for i = 0, 8 do addVertex(_G.math.cos(i), _G.math.sin(i)) end", "createPolygon('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)", "3 to 8 vertices"},
        {"addVertex(0, 0) addVertex(1, 1) addVertex(2, 2)", "createPolygon('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)", "convex hull"},
        // Welded into two points: closer together than half the linear slop.
        {"addVertex(0, 0) addVertex(0.01, 0) addVertex(1, 0)", "createPolygon('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)", "convex hull"},
        {"addVertex(0, 0) addVertex(100, 0) addVertex(50, 0.000001)", "createPolygon('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)", "no area"},
        {"addVertex(0, 0) addVertex(1, 0) addVertex(0/0, 1)", "createPolygon('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)", "finite"},
        {"", "createBox('p', '', 1/0, 0, 1, 1, 1, 0, 0, true, false, 0)", "finite"},
        {"", "createBox('p', '', 0, 0, 0/0, 1, 1, 0, 0, true, false, 0)", "finite"},
        {"", "createBox('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, -1/0)", "finite"},
        {"", "createBox('p', '', 0, 0, 0, 1, 1, 0, 0, true, false, 0)", "positive"},
        {"", "createBox('p', '', 0, 0, 1, -2, 0, 0, 0, true, false, 0)", "positive"},
        {"", "createBox('p', '', 0, 0, 0.001, 0.001, 1, 0, 0, true, false, 0)", "no area"},
        {"", "createBox('p', '', 0, 0, 1, 1, -1, 0, 0, true, false, 0)", "density"},
        {"", "createCircle('p', '', 0, 0, 0, 1, 0, 0, false, 0)", "positive"},
        {"", "createCircle('p', '', 0, 0, -1, 1, 0, 0, false, 0)", "positive"},
        {"", "createCircle('p', '', 0, 0, 1, 1, 0/0, 0, false, 0)", "finite"},
        // Finite but beyond what the world's float arithmetic holds.
        {"", "createCircle('p', '', 0, 0, 3e38, 1, 0, 0, false, 0)", "no larger than 1e7"},
        {"", "createBox('p', '', 0, 0, 1e30, 1e30, 1, 0, 0, true, false, 0)", "no larger than 1e7"},
        {"", "createBox('p', '', 0, 0, 1, 1, 1e38, 0, 0, true, false, 0)", "no larger than 1e7"},
        {"objects.world = 3", "createCircle('p', '', 0, 0, 1, 1, 0, 0, false, 0)", "Tried to get value world"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The world table and the vertex list are reset before the setup runs, so that a setup
        // which replaces objects.world itself still takes effect.
        run(std::string("objects.world = {} clearVertices() ") + c.setup);
        // Counted after the setup and before the call, so that only the call can change it.
        const int bodies = bodyCount(host.ptr());
        const std::string message = failure(c.call);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(object("p"), nullptr);
        EXPECT_EQ(bodyCount(host.ptr()), bodies);
        run("objects.world = {}");
    }
    // The registry must be empty too, which also covers an object stored under some other name.
    EXPECT_TRUE(host->objects().size() == 0);
}

// The solver divides by mass and by rotational inertia, so a dynamic object needs enough of both.
// The cases lie on either side of these two bounds, and the accepted ones are then stepped to show
// that the bounds are high enough.
TEST_F(PhysicsHost, MassesTooSmallForTheSolverAreRefusedAndTheRestKeepTheWorldFinite)
{
    // A ground, a box resting on it and the object 't' dropped onto the box:
    // each case is either refused, leaving nothing behind, or the whole
    // world stays finite for 400 steps.
    struct Case
    {
        const char* setup;
        const char* call;
        bool refused;
        // For most accepted cases this welds t to the resting box, which ties a very light body to
        // one of mass 1.
        const char* then; // run when the object was made
    };
    // Welded at t's centre, (12.2, 13).
    const char* const WELD = "createJoint({type = 2, name = 'w', end1 = 'rest', end2 = 't', x1 = 0.2, y1 = -1.5})";
    // The square has a mass of about 0.01 and an inertia of about 1.7e-5 about its centre, but
    // about 20000 about the body's origin. Floats of that size are about 0.002 apart, so the small
    // part is lost when the offset is subtracted again.
    const char* const SMALL_SQUARE_FAR_OFF =
        "addVertex(1000, 1000) addVertex(1000.1, 1000) addVertex(1000.1, 1000.1) addVertex(1000, 1000.1)";
    // Mass and inertia count separately. The circle of radius 0.004 has mass 5.0e-5, more than the
    // accepted box of density 1e-5, and is refused for its inertia of about 4.0e-10. The smallest
    // accepted box has mass 1e-4 and inertia about 1.7e-9. The unit square 50 units off keeps its
    // inertia, as floats near 5100 are only about 0.0005 apart.
    const Case cases[] = {
        {"", "createBox('t', '', 12.2, 13, 1, 1, 1e-30, 0.6, 0, true, false, 0)", true, WELD},
        // A normal box, a subnormal mass.
        {"", "createBox('t', '', 12.2, 13, 1, 1, 1e-39, 0.6, 0, true, false, 0)", true, ""},
        {"", "createCircle('t', '', 12.2, 13, 1e-10, 1, 0.5, 0, false, 0)", true, ""},
        {"", "createCircle('t', '', 12.2, 13, 0.004, 1, 0.5, 0, false, 0)", true, ""},
        {"", "createBox('t', '', 12.2, 13, 1, 1, 1e-20, 0.6, 0, true, false, 0)", true, WELD},
        // An ordinary mass whose inertia the move from the body's origin to its centre cancels.
        {SMALL_SQUARE_FAR_OFF, "createPolygon('t', '', -988, -987, 1, 1, 1, 0.6, 0, true, false, 0)", true, ""},
        // The smallest box, just above both floors.
        {"", "createBox('t', '', 12.2, 13, 0.01, 0.01, 1, 0.6, 0, true, false, 0)", false, WELD},
        {"", "createCircle('t', '', 12.2, 13, 0.01, 1, 0.5, 0, false, 0)", false, WELD},
        {"", "createBox('t', '', 12.2, 13, 1, 1, 1e-5, 0.6, 0, true, false, 0)", false, WELD},
        {"addVertex(50, 50) addVertex(51, 50) addVertex(51, 51) addVertex(50, 51)",
         "createPolygon('t', '', -38, -37, 1, 1, 1, 0.6, 0, true, false, 0)", false, ""},
        // Static: no mass by design.
        {"", "createCircle('t', '', 12.2, 13, 1e-6, 0, 0.5, 0, false, 0)", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        restart();
        // The ground's top is at y = 15 and the resting box reaches from 14 to 15, so it starts in
        // contact. An object of height 1 at y = 13 ends at 13.5 and falls half a unit onto it; y
        // grows downwards here.
        run(std::string("blockTable = {damageFactors = {}} scoreTable = {blocks = {score = 0}}"
                        "function plinkCollision() end function blockCollision() end"
                        " createBox('ground', '', 12, 15.5, 24, 1, 0, 0.6, 0, true, false, 0)"
                        "createBox('rest', '', 12, 14.5, 1, 1, 1, 0.6, 0, true, false, 0)") +
            c.setup);
        const std::string message = failure(c.call);
        if (c.refused)
        {
            EXPECT_NE(message.find("mass or rotational inertia is too small"), std::string::npos) << message;
            // The message must begin with the name of the function that was called, which is the
            // text before the first bracket.
            EXPECT_EQ(message.find(std::string(c.call).substr(0, std::string(c.call).find('('))), 0u) << message;
            EXPECT_EQ(object("t"), nullptr);
            // The ground and the resting box only.
            EXPECT_EQ(bodyCount(host.ptr()), 2);
            EXPECT_FALSE(boolean("objects.world.t ~= nil"));
        }
        else
        {
            ASSERT_EQ(message, "");
            ASSERT_NE(object("t"), nullptr);
            // The text is empty for the cases that add no joint.
            run(c.then);
        }
        // About 13 s of simulation, run for refused cases as well, since a refused call must not
        // disturb the other two bodies.
        for (int i = 0; i < 400; ++i)
            frame(STEP_TIME);
        for (b2Body* b = host->world()->GetBodyList(); b; b = b->GetNext())
        {
            EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y) &&
                        std::isfinite(b->GetAngle()) && std::isfinite(b->GetLinearVelocity().x))
                << reinterpret_cast<orbalune::GameLua::RenderObjectData*>(b->GetFixtureList()->GetUserData().pointer)
                       ->name.c_str();
        }
        // The script table is checked besides the body, because scripts read positions from there.
        EXPECT_TRUE(std::isfinite(worldEntry("rest").getNumber("x")) && std::isfinite(worldEntry("rest").getNumber("y")));
        // The box still rests on the ground.
        EXPECT_NEAR(body("rest")->GetPosition().y, 14.5f, 0.2f);
    }
}

// Scripts may add vertices in either direction and in any order, inner points included. Only the
// hull counts, and making a polygon does not empty the list.
TEST_F(PhysicsHost, PolygonsTakeThePhysicsLibrarysHullOfTheVertexList)
{
    // Clockwise and out of order: the hull is the same square; a second
    // polygon without clearing the list has the same shape.
    run("addVertex(0, 0) addVertex(0, 2) addVertex(2, 2) addVertex(1, 1) addVertex(2, 0)"
        "createPolygon('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createPolygon('b', '', 5, 0, 1, 1, 1, 0, 0, true, false, 0)");
    for (const char* name : {"a", "b"})
    {
        const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(body(name)->GetFixtureList()->GetShape());
        // The fifth point, (1, 1), lies inside the square and is dropped.
        EXPECT_EQ(shape->m_count, 4) << name;
        // The 2 by 2 square at density 1 has mass 4; the width and height of 1 in the call do not
        // scale the vertices.
        EXPECT_NEAR(body(name)->GetMass(), 4.0f, 1e-4f) << name;
        EXPECT_NEAR(shape->m_radius, 0.1f, 1e-6f);
    }
}

// Creating an object under a used name removes the old body first, and in the physics library a
// joint cannot outlive its body. The joints of the old object must therefore leave the host's list
// and the script table at the same time.
TEST_F(PhysicsHost, AnExistingNameReplacesTheObjectAndTheJointsThatWentWithIt)
{
    run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('b', '', 3, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('c', '', 6, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createJoint({type = 3, name = 'hinge', end1 = 'a', end2 = 'b'})"
        "createJoint({type = 1, name = 'rope', end1 = 'b', end2 = 'c'})"
        "createJoint({type = 5, name = 'link', end1 = 'a', end2 = 'c'})");
    // The link is not among these two, as a destroy link has no physics joint.
    ASSERT_EQ(host->world()->GetJointCount(), 2);
    orbalune::GameLua::RenderObjectData* before = object("a");
    (void)before;

    run("createCircle('a', '', 10, 10, 1, 1, 0, 0, false, 0)");
    EXPECT_EQ(bodyCount(host.ptr()), 3);
    // Only the rope is left; it joins b and c and does not touch the replaced body.
    EXPECT_EQ(host->world()->GetJointCount(), 1);
    ASSERT_EQ(host->joints().size(), 1);
    EXPECT_EQ(std::string(host->joints()[0].name.c_str()), "rope");
    EXPECT_FALSE(boolean("objects.joints.hinge ~= nil"));
    EXPECT_TRUE(boolean("objects.joints.rope ~= nil"));
    // Destroy links hold only names: the link stays for the new object.
    EXPECT_EQ(host->timedJoints().size(), 1);
    EXPECT_EQ(std::string(worldEntry("a").getString("type").c_str()), "circle");
    EXPECT_EQ(body("a")->GetPosition(), b2Vec2(10, 10));
    // Every fixture's user data is a live record.
    for (b2Body* b = host->world()->GetBodyList(); b; b = b->GetNext())
    {
        auto* record = reinterpret_cast<orbalune::GameLua::RenderObjectData*>(b->GetFixtureList()->GetUserData().pointer);
        // Checked from the body to the record and back. A fixture still holding the address of the
        // replaced record would fail here.
        EXPECT_EQ(record, host->getObject(record->name));
        EXPECT_EQ(record->body, b);
    }
}

// A script's move is a jump: the body, the script table, the drawn pose and the whole pose history
// take the new place at once, without waiting for a frame.
TEST_F(PhysicsHost, MovingAndTurningSetTheBodyTheTableAndTheDrawnPose)
{
    run("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0) setPosition('o', 4, -2)");
    EXPECT_EQ(body("o")->GetPosition(), b2Vec2(4, -2));
    EXPECT_EQ(worldEntry("o").getNumber("x"), 4.0f);
    EXPECT_EQ(worldEntry("o").getNumber("y"), -2.0f);
    EXPECT_EQ(object("o")->drawPosition, math::float2(4, -2));
    // With an old position left in one slot, the history would still lead back to where the object
    // was.
    for (const auto& h : object("o")->history)
        EXPECT_EQ(math::float2(h.x, h.y), math::float2(4, -2));

    struct Case
    {
        float given;
        float stored;
    };
    // Angles are brought into the turn that starts at 0: -0.5 becomes about 5.783 and 7 becomes
    // about 0.717, while 0 stays 0.
    const Case cases[] = {{-0.5f, TWO_PI - 0.5f}, {7.0f, 7.0f - TWO_PI}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        // Called on the host directly, so the float does not pass through script text and lose
        // digits.
        host->setRotation("o", c.given);
        EXPECT_NEAR(body("o")->GetAngle(), c.stored, 1e-5f);
        EXPECT_NEAR(worldEntry("o").getNumber("angle"), c.stored, 1e-5f);
        EXPECT_NEAR(object("o")->drawAngle, c.stored, 1e-5f);
        EXPECT_NEAR(number("getAngle('o')"), c.stored, 1e-5f);
        for (const auto& h : object("o")->history)
            EXPECT_NEAR(h.angle, c.stored, 1e-5f);
    }
    // Turning must not move the object.
    EXPECT_EQ(body("o")->GetPosition(), b2Vec2(4, -2));

    // Unknown names: nothing happens, and the queries answer zeros.
    run("setPosition('none', 1, 1) setRotation('none', 1) setVelocity('none', 1, 1) setAngularVelocity('none', 1)"
        "applyImpulse('none', 1, 1, 0, 0) applyForce('none', 1, 1, 0, 0) setSleeping('none', true)"
        "setSprite('none', 's') setMaterial('none', 'wood') setTexture('none', 's') setObjectParameter('none', 2, 0)"
        "wx, wy = getWorldPoint('none', 3, 4) lx, ly = getLocalPoint('none', 3, 4)");
    EXPECT_EQ(number("getAngle('none')"), 0.0f);
    // The sum is enough to check four zeros here, since an unknown name gives 0 for each
    // coordinate.
    EXPECT_EQ(number("wx + wy + lx + ly"), 0.0f);
}

TEST_F(PhysicsHost, WorldAndLocalPointsFollowTheBodysFrame)
{
    // The angle goes into the script with six decimals, an error well below the tolerance of 1e-5.
    // The world point found first is fed back into getLocalPoint, so the two calls must undo each
    // other.
    run("createBox('o', '', 2, 1, 1, 1, 1, 0, 0, true, false, 0) setRotation('o', " +
        std::to_string(lang::Math::PI / 2) + ")"
        "wx, wy = getWorldPoint('o', 1, 0) lx, ly = getLocalPoint('o', wx, wy)");
    // A quarter turn takes the local point (1, 0) to (0, 1), and the body's position (2, 1) moves
    // it to (2, 2).
    EXPECT_NEAR(number("wx"), 2.0f, 1e-5f);
    EXPECT_NEAR(number("wy"), 2.0f, 1e-5f);
    EXPECT_NEAR(number("lx"), 1.0f, 1e-5f);
    EXPECT_NEAR(number("ly"), 0.0f, 1e-5f);
}

// Every call is made on a static and on a dynamic body, and only the dynamic one may react. The
// later parts cover sleeping, changing the body's type and refused numbers, and they go on with
// the same two bodies.
TEST_F(PhysicsHost, VelocitiesImpulsesAndForcesMoveOnlyBodiesThatCanMove)
{
    run("setWorldGravity(0, 0)"
        "createBox('still', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)"
        "createBox('free', '', 5, 0, 1, 1, 1, 0, 0, true, false, 0)");
    EXPECT_EQ(worldEntry("still").getNumber("mass"), 0.0f);

    struct Case
    {
        const char* call;
        b2Vec2 freeVelocity;
        float freeSpin;
    };
    // The %s is filled with each body's name in turn. The impulse acts at (5, 0), the centre of
    // the free box, so it adds no spin, and with mass 1 an impulse of 2 gives a speed of 2.
    const Case cases[] = {
        {"setVelocity('%s', 3, -4)", b2Vec2(3, -4), 0},
        {"setAngularVelocity('%s', 2)", b2Vec2(0, 0), 2},
        {"applyImpulse('%s', 2, 0, 5, 0)", b2Vec2(2, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        for (const char* name : {"still", "free"})
        {
            // Both velocities are cleared first, so that a case does not start with the motion of
            // the one before it.
            body(name)->SetLinearVelocity(b2Vec2(0, 0));
            body(name)->SetAngularVelocity(0);
            char text[128];
            std::snprintf(text, sizeof(text), c.call, name);
            run(text);
        }
        EXPECT_EQ(body("still")->GetLinearVelocity(), b2Vec2(0, 0));
        EXPECT_EQ(body("still")->GetAngularVelocity(), 0.0f);
        EXPECT_NEAR(body("free")->GetLinearVelocity().x, c.freeVelocity.x, 1e-5f);
        EXPECT_NEAR(body("free")->GetLinearVelocity().y, c.freeVelocity.y, 1e-5f);
        EXPECT_NEAR(body("free")->GetAngularVelocity(), c.freeSpin, 1e-5f);
    }

    // A force acts over the next step and wakes a sleeping body.
    run("setSleeping('free', true)");
    EXPECT_FALSE(body("free")->IsAwake());
    // Putting a body to sleep also clears its velocity; the 2 left by the impulse is gone.
    EXPECT_EQ(body("free")->GetLinearVelocity(), b2Vec2(0, 0));
    run("applyForce('free', 30, 0, 5, 0)");
    EXPECT_TRUE(body("free")->IsAwake());
    frame(1.0f / 30.0f);
    // A force of 30 on mass 1 for a thirtieth of a second gives a speed of 1. Unlike an impulse it
    // shows only after the step.
    EXPECT_NEAR(body("free")->GetLinearVelocity().x, 1.0f, 1e-4f);

    // The physics library wakes a sleeping body given a velocity (its
    // callers act on awake bodies); a zero velocity leaves it asleep.
    run("setSleeping('free', true) setVelocity('free', 0, 0)");
    EXPECT_FALSE(body("free")->IsAwake());
    run("setVelocity('free', 1, 0)");
    EXPECT_TRUE(body("free")->IsAwake());

    // A static box made dynamic by its parameter 2 now moves.
    run("setObjectParameter('still', 2, 1) setVelocity('still', 1, 0)");
    EXPECT_EQ(body("still")->GetType(), b2_dynamicBody);
    EXPECT_EQ(body("still")->GetLinearVelocity(), b2Vec2(1, 0));
    run("setObjectParameter('still', 2, 0)");
    // The parameter works both ways: 1 makes the body dynamic and 0 makes it static again.
    EXPECT_EQ(body("still")->GetType(), b2_staticBody);

    // Numbers the world cannot hold are refused before they reach it: the
    // world steps on with every body where it was.
    const b2Vec2 at = body("free")->GetPosition();
    // The state is kept here for comparison after the refused calls.
    const b2Vec2 v = body("free")->GetLinearVelocity();
    for (const char* call : {"applyForce('free', 3e38, 0, 5, 0)", "applyImpulse('free', 0, 0/0, 5, 0)",
                             "setVelocity('free', 1e20, 0)", "setAngularVelocity('free', -1/0)",
                             "setPosition('free', 1e20, 0)", "setRotation('free', 0/0)"})
        EXPECT_NE(failure(call).find("finite numbers no larger than 1e7"), std::string::npos) << call;
    EXPECT_EQ(body("free")->GetPosition(), at);
    EXPECT_EQ(body("free")->GetLinearVelocity(), v);
    // A force is only used up in a step, so one that had been let through would first show after
    // this frame.
    frame(STEP_TIME);
    EXPECT_TRUE(std::isfinite(body("free")->GetPosition().x));
}

// Each setter changes its own property or nothing: a name or number it does not know leaves the
// earlier value. The cases build on one another, so their order matters.
TEST_F(PhysicsHost, ConfiguringAnObjectChangesOnlyWhatItNames)
{
    run("createBox('o', 'first', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
    struct MaterialCase
    {
        const char* name;
        int id;
    };
    // Exact names only; anything else keeps the previous material.
    const MaterialCase materials[] = {{"wood", 1}, {"Wood", 1}, {"woods", 1}, {"rock", 2}, {"light", 3},
                                      {"snow", 7}, {"immovable", 7}, {"", 7}};
    // The unknown names follow a known one with a different id than 0, which shows that they keep
    // the material and do not reset it.
    for (const MaterialCase& m : materials)
    {
        host->setMaterial("o", m.name);
        EXPECT_EQ(object("o")->material, m.id) << m.name;
    }

    struct ParameterCase
    {
        float parameter, value;
        // Both expectations describe the object after the case, including what earlier cases have
        // left.
        bool drawOnTop;
        float userValue;
    };
    // The parameter number is cut to a whole number, so 1.7 is 1 and 5.9 is 5. For parameter 1 the
    // value is cut as well: 1.9 counts as 1 and switches drawing on top on, 2 switches it off.
    // Parameter 5 stores the value uncut. Not a number and 1e30 cannot become an int, so they must
    // be turned away before the conversion.
    const ParameterCase parameters[] = {
        {1.7f, 1, true, 0}, {1, 2, false, 0}, {1, 1.9f, true, 0}, {3, 1, true, 0}, {5, 2.5f, true, 2.5f},
        {5.9f, -1, true, -1}, {0.0f / 0.0f, 1, true, -1}, {1e30f, 1, true, -1},
    };
    for (const ParameterCase& p : parameters)
    {
        host->setObjectParameter("o", p.parameter, p.value);
        EXPECT_EQ(object("o")->drawOnTop, p.drawOnTop) << p.parameter;
        // Parameter 5 sets the whole array and not a single slot.
        for (float v : object("o")->userValues)
            EXPECT_EQ(v, p.userValue) << p.parameter;
    }

    // Without a sprite registry every look-up finds nothing; the sprite name stays.
    run("setSprite('o', 'other') setTexture('o', 'sheet')");
    EXPECT_EQ(object("o")->sprite, nullptr);
    EXPECT_EQ(object("o")->texture, nullptr);
    EXPECT_EQ(std::string(object("o")->spriteName.c_str()), "first");
    EXPECT_EQ(std::string(worldEntry("o").getString("sprite").c_str()), "first");
}

// The settings are written by script calls and read back from the host, and refused values must
// leave the last good ones in place.
TEST_F(PhysicsHost, WorldAndCameraSettingsAreStored)
{
    // The smallest scale is a script global and not an argument, and it is set before the call
    // that sets the scale.
    run("setPhysicsEnabled(true) setPhysicsSimulationScale(0.5) setWorldGravity(1, -3) setTopLeft(10, -20)"
        "minWorldScale = 0.25 setWorldScale(2) setEditing(true) setLevelLimits(-3.7, 0, 12.9, 0)"
        "setMaxTranslation(3)");
    EXPECT_TRUE(boolean("isPhysicsEnabled()"));
    EXPECT_EQ(host->getPhysicsSimulationScale(), 0.5f);
    EXPECT_EQ(host->world()->GetGravity(), b2Vec2(1, -3));
    EXPECT_EQ(host->getTopLeftX(), 10.0f);
    EXPECT_EQ(host->getTopLeftY(), -20.0f);
    EXPECT_EQ(host->getWorldScale(), 2.0f);
    EXPECT_EQ(host->getMinWorldScale(), 0.25f);
    EXPECT_TRUE(host->isEditing());
    // Level limits are cut towards zero: -3.7 becomes -3, where rounding down would give -4, and
    // 12.9 becomes 12.
    EXPECT_EQ(host->getLevelLeft(), -3);
    EXPECT_EQ(host->getLevelRight(), 12);
    EXPECT_EQ(b2_maxTranslation, 3.0f);
    // The library compares squared lengths, so the square is a variable of its own and must change
    // together with the limit.
    EXPECT_EQ(b2_maxTranslationSquared, 9.0f);
    run("setPhysicsEnabled(false)");
    EXPECT_FALSE(boolean("isPhysicsEnabled()"));

    for (const char* call : {"setMaxTranslation(0/0)", "setWorldGravity(1/0, 0)", "setLevelLimits(0/0, 0, 1, 0)",
                             "setLevelLimits(0, 0, 1e30, 0)", "setWorldGravity(0, 3e38)"})
        EXPECT_NE(failure(call).find(std::string(call).substr(0, std::string(call).find('('))), std::string::npos)
            << call;
    // The refused calls included a new translation limit and new level limits; the values from the
    // start of the test still stand.
    EXPECT_EQ(b2_maxTranslation, 3.0f);
    EXPECT_EQ(host->getLevelRight(), 12);
}

// At a speed of 1000 a frame would move the body by about 33.3, which is more than each of the
// three limits, so the distance moved equals the limit.
TEST_F(PhysicsHost, TheLargestTranslationClampsABodysMovePerStep)
{
    run("setWorldGravity(0, 0) createCircle('fast', '', 0, 0, 0.5, 1, 0, 0, false, 0) setVelocity('fast', 1000, 0)");
    struct Case
    {
        float limit;
        float move;
    };
    // The limit goes up and then down again, so a new value must take effect in both directions.
    for (const Case& c : {Case{3.0f, 3.0f}, Case{20.0f, 20.0f}, Case{2.0f, 2.0f}})
    {
        SCOPED_TRACE(c.limit);
        host->setMaxTranslation(c.limit);
        const float before = body("fast")->GetPosition().x;
        // The library scales the velocity down when it clamps a move, so the full speed is given
        // back before each case.
        body("fast")->SetLinearVelocity(b2Vec2(1000, 0));
        frame(1.0f / 30.0f);
        EXPECT_NEAR(body("fast")->GetPosition().x - before, c.move, 1e-3f);
    }
}

TEST_F(PhysicsHost, TheLargestTranslationMustBeFiniteAndPositive)
{
    // 0 would freeze every body and a negative limit move fast ones backwards.
    run("setMaxTranslation(3)");
    // Minus zero compares equal to zero and must be refused like it. -1e-30 has a square too small
    // for a float, so the test must look at the sign of the value itself and not at its square.
    for (const char* value : {"0/0", "1/0", "-1/0", "0", "-0", "-2", "-1e-30"})
    {
        SCOPED_TRACE(value);
        const std::string message = failure(std::string("setMaxTranslation(") + value + ")");
        EXPECT_EQ(message.find("setMaxTranslation: "), 0u) << message;
        EXPECT_EQ(b2_maxTranslation, 3.0f);
        // Neither the limit nor its square may change on a refused value, as the two would
        // otherwise disagree.
        EXPECT_EQ(b2_maxTranslationSquared, 9.0f);
    }
    run("setMaxTranslation(0.5)");
    EXPECT_EQ(b2_maxTranslation, 0.5f);
    // A limit below 1 is valid, and its square is then the smaller of the two numbers.
    EXPECT_EQ(b2_maxTranslationSquared, 0.25f);
}

// The body and the record go, but the entry in objects.world stays, unlike a destroyed joint's
// entry in objects.joints. Removing the name a second time does nothing.
TEST_F(PhysicsHost, RemovingAnObjectLeavesItsScriptEntryToTheScripts)
{
    run("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0) removeObject('o') removeObject('o')");
    EXPECT_EQ(object("o"), nullptr);
    EXPECT_EQ(bodyCount(host.ptr()), 0);
    EXPECT_TRUE(boolean("objects.world.o ~= nil"));
}

// Clearing takes away everything that stands in the world at once, but not the settings or the
// vertex list.
TEST_F(PhysicsHost, ClearingTheObjectsEmptiesTheWorldTheRegistryAndBothJointLists)
{
    run("createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('b', '', 3, 0, 1, 1, 1, 0, 0, true, false, 0)"
        "createJoint({type = 3, name = 'hinge', end1 = 'a', end2 = 'b'})"
        "createJoint({type = 5, name = 'link', end1 = 'a', end2 = 'b'})"
        "addVertex(0, 0) setMaxTranslation(3)");
    host->clearPhysicsObjects();
    EXPECT_EQ(bodyCount(host.ptr()), 0);
    EXPECT_EQ(host->world()->GetJointCount(), 0);
    EXPECT_EQ(host->objects().size(), 0);
    // The hinge and the link are in different lists, and both lists must be empty.
    EXPECT_EQ(host->joints().size() + host->timedJoints().size(), 0);
    // Settings and the vertex list stay; new objects take the old names.
    EXPECT_EQ(b2_maxTranslation, 3.0f);
    // Only two vertices are added here. Together with the (0, 0) from before the clearing they are
    // the three a polygon needs; had the list been emptied, the call would be refused.
    run("addVertex(1, 0) addVertex(0, 1) createPolygon('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
    EXPECT_NE(object("a"), nullptr);
    // An update after the clearing shows that nothing it runs through still refers to a removed
    // object.
    host->update(1.0f / 30.0f);
}
