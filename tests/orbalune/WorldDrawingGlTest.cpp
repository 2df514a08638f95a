// The world drawing and the 2D primitives of the script host, drawn into
// the pbuffer and read back; the GL recorder gives the draws in order.

#include "orbalune/DrawingTestSupport.h"

#include <algorithm>
#include <cmath>

#include "gr/RenderState2D.h"
#include "orbalune/MaskedImage.h"

namespace
{

using drawingtest::DrawingHost;

const unsigned RED = 0xFFFF0000u;
const unsigned GREEN = 0xFF00FF00u;
const unsigned BLUE = 0xFF0000FFu;
const unsigned WHITE = 0xFFFFFFFFu;
const unsigned YELLOW = 0xFFFFFF00u;
const unsigned CYAN = 0xFF00FFFFu;
const unsigned MAGENTA = 0xFFFF00FFu;
const unsigned GREY = 0xFF808080u;
const unsigned ORANGE = 0xFFFF8000u;
const unsigned PURPLE = 0xFF8000FFu;
const unsigned BLACK = 0xFF000000u;

struct Box
{
    int left, top, right, bottom;
};

class WorldDrawing :
    public DrawingHost
{
protected:
    Box boxOf(unsigned colour) const
    {
        Box b{};
        findColour(colour, &b.left, &b.top, &b.right, &b.bottom);
        return b;
    }
};

// Every colour channel of the primitives is held within 0..255 after
// scaling, so no channel spills into its neighbour; in-range calls keep
// their values. The background colour has no alpha.
TEST_F(WorldDrawing, ColoursAreClampedPerChannel)
{
    struct Case
    {
        const char* call;
        unsigned expected;                  // read back at (20, 20); the surface is opaque
    };
    const Case cases[] = {
        {"drawRect(1, 0, 0.5, 1, 0, 0, 40, 40, false)", 0xFFFF007Fu},
        {"drawRect(2, -1, 0.2, 1, 0, 0, 40, 40, false)", 0xFFFF0033u},
        {"drawRect(0/0, 3, 0, 1, 0, 0, 40, 40, false)", 0xFF00FF00u},
        {"drawRect(0, 0, 1, 5, 0, 0, 40, 40, false)", 0xFF0000FFu},
        {"drawRectLines(20, 20, 30, 30, 0, 9, -2, 1.0, 1)", 0xFFFF00FFu},
        {"drawLine2D(0, 20, 40, 20, 3, 300, 128, -40, 255)", 0xFFFF8000u},
        {"drawLine2D(0, 20, 40, 20, 3, 12.9, 0/0, 1e12, 999)", 0xFF0C00FFu},
    };
    for (const Case& c : cases)
    {
        drawFrame(c.call);
        EXPECT_EQ(pixel(20, 20), c.expected) << c.call;
    }

    struct Background
    {
        const char* call;
        unsigned expected;
    };
    const Background backgrounds[] = {
        {"setBGColor(300, -5, 127.9)", 0x00FF007Fu},
        {"setBGColor(12, 34, 56)", 0x000C2238u},
        {"setBGColor(0/0, 256, -0.5)", 0x0000FF00u},
    };
    for (const Background& b : backgrounds)
    {
        run(b.call);
        EXPECT_EQ(host->getBGColor(), b.expected) << b.call;
    }
}

// "drawRect" with keepState true draws under the script's translation and
// scale; with false in plain screen pixels. "drawRectLines" draws its four
// one-pixel lines.
TEST_F(WorldDrawing, RectanglesAndOutlines)
{
    drawFrame("setRenderState(100, 50, 2, 2) drawRect(1, 0, 0, 1, 10, 10, 20, 20, true)");
    Box kept = boxOf(RED);
    EXPECT_EQ(kept.left, 220);
    EXPECT_EQ(kept.top, 120);
    EXPECT_EQ(kept.right, 240);
    EXPECT_EQ(kept.bottom, 140);

    drawFrame("setRenderState(100, 50, 2, 2) drawRect(1, 0, 0, 1, 10, 10, 20, 20, false)");
    Box plain = boxOf(RED);
    EXPECT_EQ(plain.left, 10);
    EXPECT_EQ(plain.top, 10);
    EXPECT_EQ(plain.right, 20);
    EXPECT_EQ(plain.bottom, 20);

    recorder.clear();
    drawFrame("drawRect(0, 0, 0, 1, 0, 0, 1, 1, false) drawRectLines(10, 20, 110, 70, 0, 1, 1, 1, 1)");
    const std::vector<std::uint32_t> outline = pixels();
    // The same four lines straight through the device, one pixel wide.
    device->clear(BLACK, true, true, false);
    device->drawLine2D(WHITE, 10, 20, 110, 20, 1);
    device->drawLine2D(WHITE, 10, 20, 10, 70, 1);
    device->drawLine2D(WHITE, 110, 20, 110, 70, 1);
    device->drawLine2D(WHITE, 10, 70, 110, 70, 1);
    device->present();
    EXPECT_TRUE(outline == pixels());
    EXPECT_EQ(std::count(outline.begin(), outline.end(), WHITE), 100 + 100 + 2 * 49 + 1);
    EXPECT_EQ(outline[static_cast<size_t>(21 * W + 60)], BLACK);
    EXPECT_EQ(outline[static_cast<size_t>(45 * W + 60)], BLACK);
}

// "setRenderState" writes pairs: translation, scale, the rotation (matrix
// and angle), then the pivot; a lone third or sixth number is ignored.
TEST_F(WorldDrawing, SetRenderStateByArgumentCount)
{
    struct Case
    {
        const char* args;
        float tx, ty, sx, sy, rotation, px, py;
    };
    const Case cases[] = {
        {"", 7, 8, 3, 4, 0.5f, 1, 2},
        {"9", 7, 8, 3, 4, 0.5f, 1, 2},
        {"10, 11", 10, 11, 3, 4, 0.5f, 1, 2},
        {"10, 11, 12", 10, 11, 3, 4, 0.5f, 1, 2},
        {"10, 11, 12, 13", 10, 11, 12, 13, 0.5f, 1, 2},
        {"10, 11, 12, 13, 1.25", 10, 11, 12, 13, 1.25f, 1, 2},
        {"10, 11, 12, 13, 1.25, 14", 10, 11, 12, 13, 1.25f, 1, 2},
        {"10, 11, 12, 13, 1.25, 14, 15", 10, 11, 12, 13, 1.25f, 14, 15},
    };
    for (const Case& c : cases)
    {
        run("setRenderState(7, 8, 3, 4, 0.5, 1, 2)");
        run(std::string("setRenderState(") + c.args + ")");
        const gr::RenderState2D& rs = device->getRenderState2D();
        EXPECT_EQ(rs.tx, c.tx) << c.args;
        EXPECT_EQ(rs.ty, c.ty) << c.args;
        EXPECT_EQ(rs.sx, c.sx) << c.args;
        EXPECT_EQ(rs.sy, c.sy) << c.args;
        EXPECT_EQ(rs.rotation, c.rotation) << c.args;
        EXPECT_EQ(rs.m00, static_cast<float>(std::cos(static_cast<double>(c.rotation)))) << c.args;
        EXPECT_EQ(rs.m01, static_cast<float>(std::sin(static_cast<double>(c.rotation)))) << c.args;
        EXPECT_EQ(rs.m10, -rs.m01) << c.args;
        EXPECT_EQ(rs.m11, rs.m00) << c.args;
        EXPECT_EQ(rs.px, c.px) << c.args;
        EXPECT_EQ(rs.py, c.py) << c.args;
    }
}

// "drawTexturedRect" repeats the sprite's sheet across the rectangle, fixed
// to the world: moving the camera by one stripe's width moves the pattern
// with it. An unknown name draws nothing and leaves the default state.
TEST_F(WorldDrawing, TexturedRectStaysWithTheWorld)
{
    // Two stripes of 8 pixels: red then blue, a 16-pixel period.
    addSheet("stripes", {{"STRIPE_A", 8, 8, 0, 0, RED}, {"STRIPE_B", 8, 8, 0, 0, BLUE}});
    drawFrame("setTopLeft(0, 0) drawTexturedRect('STRIPE_A', 0, 0, 64, 32, false)");
    const unsigned first = pixel(2, 2);
    EXPECT_TRUE(first == RED || first == BLUE);
    EXPECT_EQ(pixel(2 + 16, 2), first);
    EXPECT_NE(pixel(2 + 8, 2), first);
    drawFrame("setTopLeft(8, 0) drawTexturedRect('STRIPE_A', 0, 0, 64, 32, false)");
    EXPECT_EQ(pixel(2, 2), pixel(2 + 16, 2));
    EXPECT_NE(pixel(2, 2), first);

    run("setRenderState(5, 5, 2, 2)");
    drawFrame("drawTexturedRect('NO_SUCH_SPRITE', 0, 0, 64, 32, false)");
    EXPECT_EQ(pixel(2, 2), BLACK);
    EXPECT_EQ(device->getRenderState2D().sx, 1.0f);
    EXPECT_EQ(device->getRenderState2D().tx, 0.0f);
}

// Two "startNewTrajectory" calls bring the base back to 0 with group A
// emptied; group B keeps its points and is drawn. Trail numbers outside
// the current group are refused and write nothing.
TEST_F(WorldDrawing, TrajectoriesSwitchGroups)
{
    addSheet("trail", {{"TRAIL_WHITE_1", 4, 4, 2, 2, WHITE}, {"TRAIL_WHITE_2", 4, 4, 2, 2, YELLOW},
                       {"TRAIL_WHITE_3", 4, 4, 2, 2, CYAN}, {"PLINK_SPECIAL", 4, 4, 2, 2, MAGENTA}});
    run("addToTrajectory(1, 10, 10) addPuffToTrajectory(3, 20, 20)");
    EXPECT_EQ(host->trajectory(0, false).size(), 1);
    EXPECT_EQ(host->trajectory(2, true).size(), 1);
    run("startNewTrajectory()");
    EXPECT_EQ(host->trajectoryBase(), 3);
    run("addToTrajectory(1, 100, 50) addToTrajectory(1, 110, 50) addToTrajectory(1, 120, 50)"
        " addToTrajectory(1, 130, 50) addPuffToTrajectory(2, 200, 50)");
    run("startNewTrajectory()");
    EXPECT_EQ(host->trajectoryBase(), 0);
    EXPECT_EQ(host->trajectory(0, false).size(), 0);
    EXPECT_EQ(host->trajectory(2, true).size(), 0);
    EXPECT_EQ(host->trajectory(3, false).size(), 4);
    EXPECT_EQ(host->trajectory(4, true).size(), 1);

    drawFrame("drawGameNative()");
    // The dots cycle through the three trail sprites, starting again at the first.
    EXPECT_EQ(pixel(100, 50), WHITE);
    EXPECT_EQ(pixel(110, 50), YELLOW);
    EXPECT_EQ(pixel(120, 50), CYAN);
    EXPECT_EQ(pixel(130, 50), WHITE);
    EXPECT_EQ(pixel(200, 50), MAGENTA);

    struct Refusal
    {
        const char* call;
    };
    const Refusal refusals[] = {{"addToTrajectory(0, 1, 1)"}, {"addToTrajectory(7, 1, 1)"},
                                {"addPuffToTrajectory(-2, 1, 1)"}, {"addPuffToTrajectory(0/0, 1, 1)"},
                                {"addToTrajectory(1e30, 1, 1)"}};
    for (const Refusal& r : refusals)
        EXPECT_NE(failure(r.call).find("outside the current group"), std::string::npos) << r.call;
    run("startNewTrajectory()");
    EXPECT_NE(failure("addToTrajectory(4, 1, 1)").find("outside the current group"), std::string::npos);
    EXPECT_EQ(failure("addToTrajectory(3, 1, 1)"), "");
    int points = 0;
    for (int k = 0; k < orbalune::GameLua::TRAIL_LISTS; ++k)
        points += host->trajectory(k, false).size() + host->trajectory(k, true).size();
    EXPECT_EQ(points, 1);
}

// One scene with an object of each kind: the draws come in the order of
// the passes (static plain, masked, moving, trails, shots and objects on
// top, foreground, world particles), and overlapping objects show which
// lies on top.
TEST_F(WorldDrawing, PassOrderAndOverlap)
{
    addSheet("static", {{"S_PLAIN", 40, 40, 20, 20, RED}});
    addSheet("mask", {{"S_MASKED", 20, 20, 10, 10, WHITE}});
    addSheet("base", {{"BASE", 16, 16, 0, 0, GREY}});
    addSheet("moving", {{"M", 30, 30, 15, 15, GREEN}});
    addSheet("z49", {{"Z49", 10, 10, 5, 5, ORANGE}});
    addSheet("trail", {{"TRAIL_WHITE_1", 20, 20, 10, 10, WHITE}, {"TRAIL_WHITE_2", 20, 20, 10, 10, WHITE},
                       {"TRAIL_WHITE_3", 20, 20, 10, 10, WHITE}, {"PLINK_SPECIAL", 20, 20, 10, 10, WHITE}});
    addSheet("shot", {{"SHOT", 10, 10, 5, 5, BLUE}});
    addSheet("top", {{"TOP", 30, 30, 15, 15, YELLOW}});
    addSheet("z5", {{"Z5", 20, 20, 10, 10, CYAN}});
    addSheet("ghost", {{"GHOST", 10, 10, 5, 5, MAGENTA}});
    addSheet("part", {{"PART", 6, 6, 3, 3, PURPLE}});

    // Listed foreground first, so that order in the registry cannot explain the result.
    run("createCircle('ghost', 'GHOST', 15, 10, 0.5, 0, 0, 0, false, 999)"
        "createBox('z5', 'Z5', 15, 3, 1, 1, 1, 0, 0, true, false, 5)"
        "createBox('top', 'TOP', 15, 3, 1, 1, 1, 0, 0, true, false, 0) setObjectParameter('top', 1, 1)"
        "createCircle('shot', 'SHOT', 5, 5, 0.25, 1, 0, 0, true, 0)"
        "createBox('z49', 'Z49', 20, 3, 1, 1, 1, 0, 0, true, false, 4.9)"
        "createBox('moving', 'M', 5, 5, 1, 1, 1, 0, 0, true, false, 0)"
        "createBox('masked', 'S_MASKED', 10, 10, 1, 1, 0, 0, 0, true, false, 0) setTexture('masked', 'base')"
        "createBox('plain', 'S_PLAIN', 5, 5, 1, 1, 0, 0, 0, true, false, 0)"
        "addToTrajectory(1, 100, 100) startNewTrajectory() addPuffToTrajectory(1, 300, 300)"
        "particleTable = {particles = {spark = {sprites = {'PART'}, sheet = 'part', lifeTime = 5,"
        "  randomizeBirthPosition = false, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1}}}"
        "_G.particles.addParticles('spark', 1, 400, 100, 0, 0, 0, true, false)");

    recorder.clear();
    drawFrame("drawGameNative()");
    const std::vector<double> drawn = drawnTextures();
    const std::vector<std::vector<std::string>> passes = {
        {"static"}, {"base"}, {"moving", "z49"}, {"trail"}, {"shot", "top"}, {"z5", "ghost"}, {"part"}};
    std::vector<double> expected;
    size_t at = 0;
    for (const std::vector<std::string>& pass : passes)
    {
        std::vector<double> want;
        for (const std::string& sheet : pass)
            want.push_back(textureOf(sheet));
        ASSERT_LE(at + want.size(), drawn.size());
        std::vector<double> got(drawn.begin() + static_cast<long>(at), drawn.begin() + static_cast<long>(at + want.size()));
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "pass of " << pass[0];
        at += want.size();
    }
    EXPECT_EQ(at, drawn.size());

    // At (100, 100): static (40) under moving (30) under the trail dot (20) under the shot (10).
    EXPECT_EQ(pixel(100 - 18, 100), RED);
    EXPECT_EQ(pixel(100 - 13, 100), GREEN);
    EXPECT_EQ(pixel(100 - 8, 100), WHITE);
    EXPECT_EQ(pixel(100, 100), BLUE);
    // At (300, 60): the object on top (30) under the foreground object (20).
    EXPECT_EQ(pixel(300 - 13, 60), YELLOW);
    EXPECT_EQ(pixel(300, 60), CYAN);
    // The ghost covers twice its size around the same point (its filtered
    // edge rows blend with the transparent border).
    const Box ghost = boxOf(MAGENTA);
    EXPECT_NEAR(ghost.left, 290, 1);
    EXPECT_NEAR(ghost.top, 190, 1);
    EXPECT_NEAR(ghost.right, 310, 1);
    EXPECT_NEAR(ghost.bottom, 210, 1);
    // The masked object's shape in the base image's colour.
    const Box masked = boxOf(GREY);
    EXPECT_EQ(masked.left, 190);
    EXPECT_EQ(masked.top, 190);
    EXPECT_EQ(masked.right, 210);
    EXPECT_EQ(masked.bottom, 210);
}

// A world particle's pivot lands at ((x - left) * ws, (y - top) * ws), at
// its scale times the world scale.
TEST_F(WorldDrawing, WorldParticlesFollowTheCamera)
{
    addSheet("part", {{"PART", 4, 4, 2, 2, PURPLE}});
    struct Case
    {
        float left, top, ws, scale;
    };
    const Case cases[] = {{0, 0, 1, 1}, {50, -20, 2, 1}, {-30, 10, 1.5f, 2}, {100, 40, 0.5f, 4}};
    for (const Case& c : cases)
    {
        restart();
        addSheet("part", {{"PART", 4, 4, 2, 2, PURPLE}});
        const std::string s = std::to_string(c.scale);
        run("particleTable = {particles = {p = {sprites = {'PART'}, sheet = 'part', lifeTime = 5,"
            " randomizeBirthPosition = false, minScaleBegin = " + s + ", maxScaleBegin = " + s +
            ", minScaleEnd = 1, maxScaleEnd = 1}}}"
            "_G.particles.addParticles('p', 1, 200, 120, 0, 0, 0, true, false)"
            "setTopLeft(" + std::to_string(c.left) + ", " + std::to_string(c.top) + ") setWorldScale(" +
            std::to_string(c.ws) + ")");
        drawFrame("drawGameNative()");
        const Box b = boxOf(PURPLE);
        const float cx = (200 - c.left) * c.ws;
        const float cy = (120 - c.top) * c.ws;
        const float half = 2 * c.scale * c.ws;
        EXPECT_NEAR(b.left, cx - half, 1) << c.left;
        EXPECT_NEAR(b.right, cx + half, 1) << c.left;
        EXPECT_NEAR(b.top, cy - half, 1) << c.left;
        EXPECT_NEAR(b.bottom, cy + half, 1) << c.left;
    }
}

} // namespace
