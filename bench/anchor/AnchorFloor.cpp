// The floor of the frame-time figure: the reference scene's world stepped
// by the project's Box2D alone, Step(1/30, 10, 10) and ClearForces per
// frame, each frame timed. Prints the median frame in milliseconds and the
// awake dynamic bodies and touching contacts at the end:
//   floor n=<N> frames=<F> physics=<ms> awake=<n> contacts=<n>
#include "box2d/box2d.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

const float BOX = 2.5f;
const int PER_ROW = 40;
const float FRICTION = 0.6f;
// The game's angular damping of every body.
const float ANGULAR_DAMPING = 1.0f;

struct Rect
{
    float x, y, w, h;
};
const Rect PIT[] = {{75.0f, 97.5f, 150.0f, 5.0f}, {2.5f, 47.5f, 5.0f, 95.0f}, {147.5f, 47.5f, 5.0f, 95.0f}};

void addBody(b2World& world, b2BodyType type, float x, float y, float angle, float w, float h, float density)
{
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    def.angle = angle;
    def.angularDamping = ANGULAR_DAMPING;
    b2PolygonShape shape;
    shape.SetAsBox(w * 0.5f, h * 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = density;
    fixture.friction = FRICTION;
    fixture.restitution = 0.0f;
    world.CreateBody(&def)->CreateFixture(&fixture);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s BOXES FRAMES\n", argv[0]);
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const int frames = std::atoi(argv[2]);
    if (n < 0 || frames <= 0)
    {
        std::fprintf(stderr, "boxes must be 0 or more, frames 1 or more\n");
        return 2;
    }
    b2_maxTranslation = 20.0f;
    b2_maxTranslationSquared = 400.0f;
    b2World world(b2Vec2(0.0f, 200.0f));
    for (const Rect& r : PIT)
        addBody(world, b2_staticBody, r.x, r.y, 0.0f, r.w, r.h, 0.0f);
    for (int k = 0; k < n; ++k)
    {
        const int r = k / PER_ROW;
        const int c = k % PER_ROW;
        addBody(world, b2_dynamicBody, 12.5f + 3.125f * c + 1.5625f * (r % 2), 10.0f + 3.125f * r,
                0.1f * static_cast<float>((k % 5) - 2), BOX, BOX, 1.0f);
    }
    std::vector<double> ms;
    ms.reserve(frames);
    for (int f = 0; f < frames; ++f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(1.0f / 30.0f, 10, 10);
        world.ClearForces();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    int awake = 0;
    for (const b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext())
        awake += b->GetType() == b2_dynamicBody && b->IsAwake() ? 1 : 0;
    int contacts = 0;
    for (const b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext())
        contacts += c->IsTouching() ? 1 : 0;
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    std::printf("floor n=%d frames=%d physics=%.4f awake=%d contacts=%d\n", n, frames, ms[ms.size() / 2], awake,
                contacts);
    return 0;
}
