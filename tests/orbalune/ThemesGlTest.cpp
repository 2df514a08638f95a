// Themes: reading a theme from the block table, the layers' tiling and
// parallax (read back through a marked column), the ground, drifting theme
// sprites, the sprite functions and their guards.

#include "orbalune/DrawingTestSupport.h"

#include "gr/EGL_RenderBatcher.h"

namespace
{

const unsigned SKY = 0xFF2040C0u;
const unsigned HILL = 0xFF00A000u;
const unsigned MARK = 0xFFFF00FFu;
const unsigned FRONT = 0xFFA05000u;
const unsigned DOT = 0xFFFFFF00u;
const unsigned GROUND = 0xFF604020u;       // groundColor 96, 64, 32

class Themes :
    public drawingtest::DrawingHost
{
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        // A 300-pixel layer sprite standing on the ground line, marked at column 10.
        addSheet("hill", {{"HILL", 300, 20, 0, 20, HILL, 10, MARK}});
        addSheet("front", {{"FRONT", 100, 30, 0, 20, FRONT}});
        addSheet("dot", {{"DOT", 10, 10, 5, 5, DOT}});
        run("blockTable = {themes = {"
            " plain = {color = {r = 32, g = 64, b = 192}, groundColor = {r = 96, g = 64, b = 32},"
            "  bgLayers = {{'sky', 'HILL'}, {'half', 'HILL', 0.5}, {'once', 'HILL', 0.5, 1, false, 40}},"
            "  fgLayers = {{'front', 'FRONT'}}},"
            " bare = {color = {r = 1, g = 2, b = 3}, groundColor = {r = 96, g = 64, b = 32}, bgLayers = {}, fgLayers = {}},"
            " broken = {color = {r = 1, g = 2, b = 3}, groundColor = {r = 96, g = 64, b = 32},"
            "  bgLayers = {{'none', 'NO_SUCH'}, {'flat', 'HILL', 1, 0}, {'neg', 'HILL', 1, -2}, {'nan', 'HILL', 0/0, 0/0}},"
            "  fgLayers = {{'none', 'NO_SUCH'}, {'flat', 'FRONT', 1, 0}}},"
            "}}"
            "minWorldScale = 1 setWorldScale(1) setTheme('plain')");
    }

    // The screen columns of row y that show the mark.
    std::vector<int> marks(int y) const
    {
        std::vector<int> out;
        for (int x = 0; x < W; ++x)
            if (pixel(x, y) == MARK)
                out.push_back(x);
        return out;
    }

    // The quads the call leaves in the 2D batch (before it is drawn).
    int quads(const std::string& code)
    {
        device->clear(0xFF000000u, true, true, false);
        run(code);
        const int n = static_cast<gr::EGL_Context*>(device.ptr())->getBatcher()->vertices() / 6;
        device->present();
        return n;
    }
};

// A layer of name and sprite only: tiled, parallax 1, scale 1, x offset 4,
// its sprite's width and pivot from the resources.
TEST_F(Themes, ReadsLayersWithTheirDefaults)
{
    ASSERT_EQ(host->backgroundLayers().size(), 3);
    ASSERT_EQ(host->foregroundLayers().size(), 1);
    const orbalune::GameLua::ThemeLayerData& sky = host->backgroundLayers()[0];
    EXPECT_STREQ(sky.name.c_str(), "sky");
    EXPECT_STREQ(sky.spriteName.c_str(), "HILL");
    EXPECT_TRUE(sky.tiled);
    EXPECT_EQ(sky.parallax, 1.0f);
    EXPECT_EQ(sky.scale, 1.0f);
    EXPECT_EQ(sky.xOffset, 4.0f);
    EXPECT_EQ(sky.spriteWidth, 300.0f);
    EXPECT_EQ(sky.scrollOffset, 0.0f);
    const orbalune::GameLua::ThemeLayerData& once = host->backgroundLayers()[2];
    EXPECT_FALSE(once.tiled);
    EXPECT_EQ(once.parallax, 0.5f);
    EXPECT_EQ(once.xOffset, 40.0f);
    const orbalune::GameLua::ThemeLayerData& front = host->foregroundLayers()[0];
    EXPECT_EQ(front.spriteHeight, 30.0f);
    EXPECT_EQ(front.pivotY, 20.0f);
    EXPECT_EQ(failure("setTheme('nothing')").find("Tried to get value nothing from table"), 0u);
}

// A tiled 300-pixel layer takes 3 or 4 copies on 480 pixels, the first
// starting left of the screen (the screen's first column is covered); parallax 0.5 moves the mark by half the camera's
// movement, parallax 1 with the world. "drawLayer" ignores parallax and
// the tiled flag.
TEST_F(Themes, TilingAndParallax)
{
    run("setTheme('plain')");
    struct Case
    {
        int layer;
        bool wholeLayer;                    // "drawLayer" instead of the background
        float parallax;
    };
    const Case cases[] = {{0, false, 1.0f}, {1, false, 0.5f}, {1, true, 1.0f}, {2, true, 1.0f}};
    for (const Case& c : cases)
    {
        run("setTheme('plain')");
        // Only the layer under test: the others go by their own scale of 0.
        for (int k = 0; k < 3; ++k)
            if (k != c.layer)
                const_cast<orbalune::GameLua::ThemeLayerData&>(host->backgroundLayers()[k]).scale = 0.0f;
        const std::string draw = c.wholeLayer ? "drawLayer(" + std::to_string(c.layer) + ")" : "drawBackgroundNative()";
        int previous = -1000;
        for (float left : {0.0f, 100.0f, 160.0f, 1000.0f})
        {
            const int n = quads("setTopLeft(" + std::to_string(left) + ", -200) " + draw);
            // 3 or 4 copies from one period left of the screen; the 2D batch
            // drops a first copy that lies wholly left of it.
            EXPECT_TRUE(n >= 2 && n <= 4) << n << " copies at " << left << " of layer " << c.layer;
            EXPECT_EQ(pixel(0, 190), HILL) << left;
            EXPECT_EQ(pixel(100, 150), 0xFF000000u) << left;
            const std::vector<int> m = marks(190);
            ASSERT_FALSE(m.empty()) << left;
            // The mark sits at 10 - (left * p) modulo the 300-pixel period.
            const int expected = ((10 - static_cast<int>(left * c.parallax)) % 300 + 300) % 300;
            EXPECT_EQ(m[0], expected) << "layer " << c.layer << " at " << left;
            for (size_t k = 1; k < m.size(); ++k)
                EXPECT_EQ(m[k] - m[k - 1], 300);
            previous = m[0];
        }
        (void)previous;
    }
    EXPECT_EQ(host->getBGColor(), 0x002040C0u);

    // Drawn once: the layer not tiled, at its x offset less half the camera's x.
    run("setTheme('plain')");
    const_cast<orbalune::GameLua::ThemeLayerData&>(host->backgroundLayers()[0]).scale = 0.0f;
    const_cast<orbalune::GameLua::ThemeLayerData&>(host->backgroundLayers()[1]).scale = 0.0f;
    for (float left : {0.0f, 40.0f})
    {
        EXPECT_EQ(quads("setTopLeft(" + std::to_string(left) + ", -200) drawBackgroundNative()"), 1);
        EXPECT_EQ(marks(190), (std::vector<int>{40 + 10 - static_cast<int>(left * 0.5f)}));
    }
}

// The ground fills from the first foreground layer's lower edge (world
// height 0 without one) to one row below the screen.
TEST_F(Themes, Ground)
{
    run("setTheme('bare')");
    drawFrame("setTopLeft(0, -200) drawForegroundNative()");
    EXPECT_EQ(pixel(10, 199), 0xFF000000u);
    EXPECT_EQ(pixel(10, 200), GROUND);
    EXPECT_EQ(pixel(470, H - 1), GROUND);
    EXPECT_EQ(countColour(GROUND), W * (H - 200));

    run("setTheme('plain')");
    drawFrame("setTopLeft(0, -200) drawForegroundNative()");
    // The front layer stands 20 above and 10 below the ground line.
    EXPECT_EQ(pixel(50, 185), FRONT);
    EXPECT_EQ(pixel(50, 209), FRONT);
    EXPECT_EQ(pixel(50, 210), GROUND);
    EXPECT_EQ(countColour(DOT), 0);
}

// Drifting: speed -20 past the left limit comes back at the right limit;
// speed 0 never moves; foreground sprites never drift. Names find the
// first match; z equal to the background count is the first foreground layer.
TEST_F(Themes, ThemeSprites)
{
    run("createThemeSprite('cloud', 'DOT', -150, -50, 1, 1, 0, -20, 0)"
        "createThemeSprite('still', 'DOT', 30, -50, 1, 1, 0, 0, 0)"
        "createThemeSprite('front', 'DOT', 30, -50, 1, 1, 0, -20, 3)");
    const orbalune::GameLua::ThemeSpriteData& cloud = host->backgroundLayers()[0].sprites[0];
    // Limits: left 4 - 150 - 11 = -157; right 4 + 480 / 1 = 484 (pivot 5, width 10, scale 1).
    float x = -150.0f;
    bool wrapped = false;
    for (int i = 0; i < 10 && !wrapped; ++i)
    {
        const float edge = x - 5.0f;
        run("updateThemeSprite(0.1)");
        if (edge < -157.0f)
        {
            EXPECT_FLOAT_EQ(cloud.x, 489.0f);
            wrapped = true;
        }
        else
        {
            EXPECT_FLOAT_EQ(cloud.x, x - 2.0f);
            x = cloud.x;
        }
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(host->backgroundLayers()[0].sprites[1].x, 30.0f);
    ASSERT_EQ(host->foregroundLayers()[0].sprites.size(), 1);
    EXPECT_EQ(host->foregroundLayers()[0].sprites[0].x, 30.0f);

    run("createThemeSprite('dup', 'DOT', 1, 0, 1, 1, 0, 0, 1) createThemeSprite('dup', 'DOT', 2, 0, 1, 1, 0, 0, 1)"
        "modifyThemeSprite('dup', 7, 8, 2, 2, 0.5, 1) removeThemeSprite('nobody', 1)");
    ASSERT_EQ(host->backgroundLayers()[1].sprites.size(), 2);
    EXPECT_EQ(host->backgroundLayers()[1].sprites[0].x, 7.0f);
    EXPECT_EQ(host->backgroundLayers()[1].sprites[0].scaleX, 2.0f);
    EXPECT_EQ(host->backgroundLayers()[1].sprites[1].x, 2.0f);
    run("removeThemeSprite('dup', 1)");
    ASSERT_EQ(host->backgroundLayers()[1].sprites.size(), 1);
    EXPECT_EQ(host->backgroundLayers()[1].sprites[0].x, 2.0f);

    // Drawn with its layer: the pivot at ((phys x - left q) ws, (phys y - top) ws).
    run("setTheme('plain') createThemeSprite('sun', 'DOT', 100, -50, 1, 1, 0, 0, 1)");
    const_cast<orbalune::GameLua::ThemeLayerData&>(host->backgroundLayers()[0]).scale = 0.0f;
    drawFrame("setTopLeft(40, -200) drawBackgroundNative()");
    int l, t, r, b;
    findColour(DOT, &l, &t, &r, &b);
    EXPECT_EQ(l, 100 - 20 - 5);
    EXPECT_EQ(t, 150 - 5);
    drawFrame("setTopLeft(40, -200) drawLayer(1)");
    findColour(DOT, &l, &t, &r, &b);
    EXPECT_EQ(l, 100 - 40 - 5);
}

// Layers whose sprite is missing or whose scale or the world scale is not
// positive are skipped without a hang; bad sprite names and layer numbers
// are script errors.
TEST_F(Themes, Guards)
{
    run("setTheme('broken')");
    // Only the ground rectangles of the foreground calls are drawn.
    EXPECT_EQ(quads("setTopLeft(0, -200) drawBackgroundNative() drawForegroundNative()"
                    "drawLayer(0) drawLayer(1) drawLayer(2) drawLayer(3) drawLayer(4) drawLayer(5)"),
              3);
    EXPECT_EQ(countColour(HILL) + countColour(FRONT), 0);
    run("setTheme('plain')");
    EXPECT_EQ(quads("setWorldScale(0) drawBackgroundNative() drawForegroundNative() drawLayer(0) drawLayer(3)"), 2);
    EXPECT_EQ(quads("setWorldScale(-1) drawBackgroundNative() drawLayer(1)"), 0);
    EXPECT_EQ(quads("setWorldScale(0/0) drawBackgroundNative() drawLayer(1)"), 0);
    run("setWorldScale(1)");

    struct Refusal
    {
        const char* call;
        const char* message;
    };
    const Refusal refusals[] = {
        {"createThemeSprite('x', 'NO_SUCH', 0, 0, 1, 1, 0, 0, 0)", "no sprite NO_SUCH"},
        {"createThemeSprite('x', 'DOT', 0, 0, 1, 1, 0, 0, 4)", "outside the theme's layers"},
        {"createThemeSprite('x', 'DOT', 0, 0, 1, 1, 0, 0, -1)", "outside the theme's layers"},
        {"modifyThemeSprite('x', 0, 0, 1, 1, 0, 0/0)", "outside the theme's layers"},
        {"removeThemeSprite('x', 1e30)", "outside the theme's layers"},
        {"drawLayer(9)", "outside the theme's layers"},
    };
    for (const Refusal& r : refusals)
        EXPECT_NE(failure(r.call).find(r.message), std::string::npos) << r.call;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(host->backgroundLayers()[k].sprites.size(), 0);

    // Over a minimum world scale of 0 the right limit is infinite: no wrap.
    run("minWorldScale = 0 setWorldScale(1) createThemeSprite('far', 'DOT', 1e6, 0, 1, 1, 0, 20, 0)"
        "updateThemeSprite(1)");
    EXPECT_EQ(host->backgroundLayers()[0].sprites[0].x, 1e6f + 20.0f);
}

} // namespace
