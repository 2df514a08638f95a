// Physics objects: creating boxes, circles and polygons with their records
// and script tables, removing them, and the object registry's look-ups.
//
// Every create call checks all of its input before it changes anything: a
// refused call leaves no record, body or table behind. The world refuses
// creations and removals while it steps (inside the contact callbacks);
// those are script errors here rather than a null body or a body whose
// record is gone.
#include "orbalune/GameLua.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "lang/Debug.h"
#include "orbalune/PhysicsChecks.h"
#include "orbalune/ResourcePort.h"

namespace orbalune
{

namespace
{

// Angular damping of every body, and of projectile circles and polygons.
const float ANGULAR_DAMPING = 1.0f;
const float PROJECTILE_ANGULAR_DAMPING = 2.0f;

// Boxes and polygons need an area the physics library can take the mass
// of (it asserts on less); far below anything a level uses.
const float SMALLEST_AREA = 1e-4f;

// The z order that makes a circle a ghost.
const float GHOST_Z_ORDER = 999.0f;

/**
 * The convex hull the physics library makes of a vertex list: vertices
 * closer than half the linear slop are welded, then the hull is wrapped
 * from the right-most point; collinear points are dropped. Returns the
 * hull's vertex count (into hull, at most b2_maxPolygonVertices), or 0
 * when the wrap does not close within the list's size.
 */
int libraryHull(const b2Vec2* vertices, int count, b2Vec2* hull)
{
    b2Vec2 ps[b2_maxPolygonVertices];
    int n = 0;
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < n; ++j)
        {
            if (b2DistanceSquared(vertices[i], ps[j]) < weld)
            {
                unique = false;
                break;
            }
        }
        if (unique)
            ps[n++] = vertices[i];
    }
    if (n < 3)
        return n;

    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i)
    {
        const float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y))
        {
            i0 = i;
            x0 = x;
        }
    }

    int m = 0;
    int ih = i0;
    for (;;)
    {
        if (m >= n)
            return 0;
        hull[m] = ps[ih];
        int ie = 0;
        for (int j = 1; j < n; ++j)
        {
            if (ie == ih)
            {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[ih];
            const b2Vec2 v = ps[j] - ps[ih];
            const float c = b2Cross(r, v);
            if (c < 0.0f)
                ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
                ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0)
            break;
    }
    return m;
}

/** The signed area of a polygon, as the physics library sums it from its first vertex. */
float hullArea(const b2Vec2* v, int n)
{
    float area = 0.0f;
    const b2Vec2 s = v[0];
    for (int i = 0; i < n; ++i)
    {
        const b2Vec2 p2 = v[i] - s;
        const b2Vec2 p3 = (i + 1 < n ? v[i + 1] : v[0]) - s;
        area += 0.5f * b2Cross(p2, p3);
    }
    return area;
}

b2PolygonShape boxShape(float width, float height)
{
    b2PolygonShape shape;
    shape.SetAsBox(width * 0.5f, height * 0.5f);
    return shape;
}

b2CircleShape circleShape(float radius)
{
    b2CircleShape shape;
    shape.m_p.Set(0.0f, 0.0f);
    shape.m_radius = radius;
    return shape;
}

b2PolygonShape polygonShape(const lang::Array<math::float2>& vertices)
{
    b2Vec2 points[b2_maxPolygonVertices];
    const int count = vertices.size();
    for (int i = 0; i < count; ++i)
        points[i].Set(vertices[i].x, vertices[i].y);
    b2PolygonShape shape;
    shape.Set(points, count);
    return shape;
}

/**
 * A script error unless a new dynamic body with this shape as its one
 * fixture gets a mass and a rotational inertia about its centre the solver
 * can carry. The result is computed in the physics library's own float
 * steps (b2Body::ResetMassData: the centre as the mass-weighted sum over
 * the mass, then the inertia moved from the origin to the centre), so that
 * what is checked is what the solver gets: a small shape far from the
 * body's origin loses its inertia to that subtraction even when its mass
 * is ordinary.
 */
void checkMass(const char* function, const b2Shape& shape, float density)
{
    b2MassData fixture;
    shape.ComputeMass(&fixture, density);
    // A new body has no other fixture: its sums are this fixture's.
    const float mass = fixture.mass;
    b2Vec2 centre = fixture.mass * fixture.center;
    if (mass > 0.0f)
        centre *= 1.0f / mass;
    const float inertia = fixture.I - mass * b2Dot(centre, centre);
    if (!(mass >= physics::SMALLEST_MASS) || !(inertia >= physics::SMALLEST_INERTIA))
        physics::scriptError(function, "the object's mass or rotational inertia is too small for the physics world");
}

b2Body* makeBody(b2World* world, GameLua::RenderObjectData* record, float x, float y, const b2Shape& shape,
                 float density, float friction, float restitution)
{
    b2BodyDef def;
    def.type = density == 0.0f ? b2_staticBody : b2_dynamicBody;
    def.position.Set(x, y);
    def.angle = 0.0f;
    def.linearDamping = 0.0f;
    def.angularDamping = ANGULAR_DAMPING;
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.enabled = true;
    b2Body* body = world->CreateBody(&def);

    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = density;
    fixture.friction = friction;
    fixture.restitution = restitution;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(record);
    body->CreateFixture(&fixture);
    return body;
}

/** The checks every create call shares. */
void checkCommon(const char* function, float density, float friction, float restitution)
{
    if (density < 0.0f)
        physics::scriptError(function, "density must not be negative");
    if (friction < 0.0f)
        physics::scriptError(function, "friction must not be negative");
    if (restitution < 0.0f)
        physics::scriptError(function, "restitution must not be negative");
}

void checkBoxSize(const char* function, float width, float height)
{
    if (!(width > 0.0f) || !(height > 0.0f))
        physics::scriptError(function, "width and height must be positive");
    if (width * height < SMALLEST_AREA)
        physics::scriptError(function, "the box has no area");
}

} // namespace

void GameLua::requireUnlocked(const char* function) const
{
    if (m_world->IsLocked())
        physics::scriptError(function, "the physics world is stepping; change objects and joints in removeBlocks");
}

b2Body* GameLua::createBox(RenderObjectData* record, const lang::String&, float x, float y, float width,
                           float height, float density, float friction, float restitution)
{
    return makeBody(m_world, record, x, y, boxShape(width, height), density, friction, restitution);
}

b2Body* GameLua::createCircle(RenderObjectData* record, const lang::String&, float x, float y, float radius,
                              float density, float friction, float restitution)
{
    return makeBody(m_world, record, x, y, circleShape(radius), density, friction, restitution);
}

b2Body* GameLua::createPolygon(RenderObjectData* record, const lang::String&, float x, float y, float, float,
                               float density, float friction, float restitution)
{
    return makeBody(m_world, record, x, y, polygonShape(m_vertices), density, friction, restitution);
}

namespace
{

/** The vertex list's polygon is one the physics library builds as given (its hull), or a script error. */
void checkPolygon(const char* function, const lang::Array<math::float2>& vertices)
{
    const int count = vertices.size();
    if (count < 3 || count > b2_maxPolygonVertices)
        physics::scriptError(function, "a polygon needs 3 to 8 vertices");
    b2Vec2 points[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i)
    {
        physics::requireFinite(function, {vertices[i].x, vertices[i].y});
        points[i].Set(vertices[i].x, vertices[i].y);
    }
    b2Vec2 hull[b2_maxPolygonVertices];
    const int n = libraryHull(points, count, hull);
    if (n < 3)
        physics::scriptError(function, "the polygon's vertices have no convex hull of 3 or more points");
    if (hullArea(hull, n) < SMALLEST_AREA)
        physics::scriptError(function, "the polygon has no area");
}

} // namespace

/** What a create call asks for; shape 0 box, 1 circle, 2 polygon (from the vertex list). */
struct GameLua::ObjectRequest
{
    enum Shape
    {
        BOX,
        CIRCLE,
        POLYGON
    };

    const char* function;
    Shape shape;
    const lang::String& name;
    const lang::String& sprite;
    float x, y;
    float width, height;        // boxes and polygons
    float radius;               // circles
    float density, friction, restitution;
    bool collidable;
    bool projectile;
    float zOrder;
};

void GameLua::createObject(const ObjectRequest& request)
{
    const char* const fn = request.function;
    const bool circle = request.shape == ObjectRequest::CIRCLE;
    requireUnlocked(fn);
    physics::requireFinite(fn, {request.x, request.y, request.width, request.height, request.radius, request.density, request.friction,
                                request.restitution, request.zOrder});
    if (request.shape == ObjectRequest::BOX)
        checkBoxSize(fn, request.width, request.height);
    if (circle && !(request.radius > 0.0f))
        physics::scriptError(fn, "the radius must be positive");
    checkCommon(fn, request.density, request.friction, request.restitution);
    if (request.shape == ObjectRequest::POLYGON)
        checkPolygon(fn, m_vertices);
    // Density 0 makes a static body, which has no mass by design.
    if (request.density != 0.0f)
    {
        if (request.shape == ObjectRequest::BOX)
            checkMass(fn, boxShape(request.width, request.height), request.density);
        else if (circle)
            checkMass(fn, circleShape(request.radius), request.density);
        else
            checkMass(fn, polygonShape(m_vertices), request.density);
    }
    lua::LuaTable world = m_objectsTable.getTable("world");

    destroyObject(request.name);
    std::unique_ptr<RenderObjectData> record(new RenderObjectData());
    RenderObjectData* r = record.get();
    static const char* const TYPES[] = {"box", "circle", "polygon"};
    switch (request.shape)
    {
    case ObjectRequest::BOX:
        r->body = createBox(r, request.name, request.x, request.y, request.width, request.height, request.density, request.friction,
                            request.restitution);
        break;
    case ObjectRequest::CIRCLE:
        r->body = createCircle(r, request.name, request.x, request.y, request.radius, request.density, request.friction,
                               request.restitution);
        break;
    case ObjectRequest::POLYGON:
        r->body = createPolygon(r, request.name, request.x, request.y, request.width, request.height, request.density, request.friction,
                                request.restitution);
        break;
    }
    // Projectile circles and polygons turn slower; boxes keep the usual damping.
    if (request.projectile && request.shape != ObjectRequest::BOX)
        r->body->SetAngularDamping(PROJECTILE_ANGULAR_DAMPING);

    lua::LuaTable table(getLuaState());
    table.setString("name", request.name);
    table.setString("sprite", request.sprite);
    table.setString("type", TYPES[request.shape]);
    table.setNumber("x", request.x);
    table.setNumber("y", request.y);
    if (circle)
    {
        table.setNumber("radius", request.radius);
    }
    else
    {
        table.setNumber("width", request.width);
        table.setNumber("height", request.height);
    }
    table.setNumber("angle", 0.0f);
    table.setNumber("density", request.density);
    table.setNumber("friction", request.friction);
    table.setNumber("restitution", request.restitution);
    table.setNumber("mass", r->body->GetMass());
    table.setNumber("xVel", 0.0f);
    table.setNumber("yVel", 0.0f);
    table.setNumber("z_order", request.zOrder);

    r->name = request.name;
    r->spriteName = request.sprite;
    r->radius = circle ? request.radius : -1.0f;
    r->zOrder = request.zOrder;
    r->drawPosition = math::float2(request.x, request.y);
    r->projectile = request.projectile;
    r->collidable = circle ? true : request.collidable;
    r->rolls = circle;
    r->ghost = circle && std::trunc(request.zOrder) == GHOST_Z_ORDER;
    if (request.sprite.length() > 0)
    {
        r->sprite = m_resources->getSprite(request.sprite);
        if (r->sprite == nullptr && request.shape == ObjectRequest::POLYGON)
            lang::Debug::printf("Sprite not found: %s\n", request.sprite.c_str());
    }
    finishObject(record.release(), table, world);
}

void GameLua::createBoxLua(const lang::String& name, const lang::String& sprite, float x, float y, float width,
                           float height, float density, float friction, float restitution, bool collidable,
                           bool projectile, float zOrder)
{
    createObject({"createBox", ObjectRequest::BOX, name, sprite, x, y, width, height, 0.0f, density, friction,
                  restitution, collidable, projectile, zOrder});
}

void GameLua::createCircleLua(const lang::String& name, const lang::String& sprite, float x, float y,
                              float radius, float density, float friction, float restitution, bool projectile,
                              float zOrder)
{
    createObject({"createCircle", ObjectRequest::CIRCLE, name, sprite, x, y, 0.0f, 0.0f, radius, density, friction,
                  restitution, true, projectile, zOrder});
}

void GameLua::createPolygonLua(const lang::String& name, const lang::String& sprite, float x, float y,
                               float width, float height, float density, float friction, float restitution,
                               bool collidable, bool projectile, float zOrder)
{
    createObject({"createPolygon", ObjectRequest::POLYGON, name, sprite, x, y, width, height, 0.0f, density, friction,
                  restitution, collidable, projectile, zOrder});
}

void GameLua::finishObject(RenderObjectData* record, lua::LuaTable& objectTable, lua::LuaTable& world)
{
    const b2Vec2 position = record->body->GetPosition();
    for (PoseSnapshot& snapshot : record->history)
    {
        snapshot.x = position.x;
        snapshot.y = position.y;
        snapshot.angle = 0.0f;
    }
    record->table = objectTable;
    // Registered before the table is stored: a failing store leaves the
    // object complete and removable rather than a body without a record.
    m_objects.put(record->name, record);
    world.setTable(record->name, objectTable);
}

void GameLua::destroyObject(const lang::String& name)
{
    RenderObjectData* record = getObject(name);
    if (record != nullptr)
    {
        // Destroys the body's physics joints with it.
        m_world->DestroyBody(record->body);
        m_objects.remove(name);
        delete record;
    }
    dropJointsOf(name);
}

void GameLua::removeObject(const lang::String& name)
{
    requireUnlocked("removeObject");
    destroyObject(name);

    // Destroy links: the first end's removal starts the second end's timer.
    for (int i = 0; i < m_timedJoints.size();)
    {
        const jointData& link = m_timedJoints[i];
        if (link.end1 == name || link.end2 == name)
        {
            lua::LuaTable jointsTable = m_objectsTable.getTable("joints");
            if (link.end1 == name)
            {
                RenderObjectData* second = getObject(link.end2);
                if (second != nullptr)
                {
                    second->destroyTimerActive = true;
                    second->destroyTimer =
                        jointsTable.isTable(link.name) ? jointsTable.getTable(link.name).getNumber("destroyTimer") : 0.0f;
                }
            }
            jointsTable.remove(link.name);
            m_timedJoints.remove(i);
            continue;
        }
        ++i;
    }
}

void GameLua::clearPhysicsObjects()
{
    requireUnlocked("loadLevel");
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        m_world->DestroyBody(it.value()->body);
        delete it.value();
    }
    m_objects.clear();
    m_joints.clear();
    m_timedJoints.clear();
}

GameLua::RenderObjectData* GameLua::getObject(const lang::String& name) const
{
    return m_objects.get(name);
}

b2Body* GameLua::getBody(const lang::String& name) const
{
    RenderObjectData* record = getObject(name);
    return record != nullptr ? record->body : nullptr;
}

lang::String GameLua::getBodyName(const b2Body* body) const
{
    for (ObjectTable::Iterator it = m_objects.begin(); it; ++it)
    {
        if (it.value()->body == body)
            return it.key();
    }
    return lang::String();
}

void GameLua::clearVertices()
{
    m_vertices.resize(0);
}

void GameLua::addVertex(float x, float y)
{
    m_vertices.add(math::float2(x, y));
}

} // orbalune
