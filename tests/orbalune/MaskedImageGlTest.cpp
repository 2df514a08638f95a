// The masked-image batch: culling on the screen borders, placement and
// base texture coordinates, and one draw per (base, mask) image pair.

#include "orbalune/DrawingTestSupport.h"

#include "game/Sprite.h"
#include "gr/RenderState2D.h"
#include "orbalune/MaskedImage.h"

namespace
{

const unsigned WHITE = 0xFFFFFFFFu;
const unsigned GREY = 0xFF808080u;
const unsigned TEAL = 0xFF008080u;

class MaskedImages :
    public drawingtest::DrawingHost
{
protected:
    void SetUp() override
    {
        DrawingHost::SetUp();
        addSheet("mask", {{"SHAPE", 64, 64, 32, 32, WHITE}});
        addSheet("base1", {{"B1", 16, 16, 0, 0, GREY}});
        addSheet("base2", {{"B2", 16, 16, 0, 0, TEAL}});
        shape = resources->registry->getSprite("SHAPE");
        base1 = resources->registry->getSpriteSheet("base1")->getImage();
        base2 = resources->registry->getSpriteSheet("base2")->getImage();
        batch = host->maskedImage();
        // The state the world drawing sets for the shape: its pivot, no rotation.
        gr::RenderState2D& rs = device->getRenderState2D();
        rs = gr::RenderState2D();
        rs.px = 32.0f;
        rs.py = 32.0f;
    }

    game::Sprite* shape = nullptr;
    gr::Image* base1 = nullptr;
    gr::Image* base2 = nullptr;
    orbalune::MaskedImage* batch = nullptr;
};

// With scales that make clip-space positions exact, a shape
// whose right edge lies on the left border (largest X -1) is kept, one
// whose left edge lies on the right border (smallest X 1) is not.
TEST_F(MaskedImages, CullingOnTheBorders)
{
    gr::RenderState2D& rs = device->getRenderState2D();
    rs.sx = 3.75f;                          // X = x / 64 - 1 for a screen x of x pixels
    rs.sy = 1.25f;                          // Y = 1 - y / 128
    struct Case
    {
        float x;
        float y;
        bool kept;
    };
    const Case cases[] = {
        {-32.0f, 100.0f, true},             // largest X exactly -1
        {-32.5f, 100.0f, false},
        {160.0f, 100.0f, false},            // smallest X exactly 1: (160 - 32) / 64 - 1
        {159.5f, 100.0f, true},
        {50.0f, -32.0f, false},             // smallest Y exactly 1: 1 - (-32 + 32) / 128
        {50.0f, -31.5f, true},
        {50.0f, 288.0f, true},              // largest Y exactly -1: 1 - (288 - 32) / 128
        {50.0f, 288.5f, false},
        {50.0f, 100.0f, true},
    };
    for (const Case& c : cases)
    {
        batch->add(c.x, c.y, base1, shape);
        EXPECT_EQ(batch->vertices(), c.kept ? 6 : 0) << c.x << ", " << c.y;
        if (c.kept)
        {
            float minX = 2, maxX = -2;
            for (int i = 0; i < 6; ++i)
            {
                minX = std::min(minX, batch->positions(0)[i].x);
                maxX = std::max(maxX, batch->positions(0)[i].x);
            }
            EXPECT_TRUE(maxX >= -1.0f && minX < 1.0f) << c.x;
        }
        recorder.clear();
        batch->render();
        EXPECT_EQ(recorder.count("glDrawArrays") + recorder.count("glDrawElements"), c.kept ? 1 : 0) << c.x;
    }
    // A batch to which nothing was added draws nothing.
    recorder.clear();
    batch->render();
    EXPECT_EQ(recorder.total(), 0);
}

// The 64 x 64 shape at (100, 100) covers pixels 68 to 132 in both
// directions, in the base image's colour, and the base coordinates of its
// top-left corner are 68 su, 68 sv (the base image fills its texture: su = 1/16).
TEST_F(MaskedImages, PlacementAndBaseCoordinates)
{
    batch->add(100.0f, 100.0f, base1, shape);
    ASSERT_EQ(batch->groups(), 1);
    EXPECT_FLOAT_EQ(batch->baseCoordinates(0)[0].x, 68.0f / 16.0f);
    EXPECT_FLOAT_EQ(batch->baseCoordinates(0)[0].y, 68.0f / 16.0f);
    EXPECT_FLOAT_EQ(batch->baseCoordinates(0)[5].x, 132.0f / 16.0f);
    EXPECT_FLOAT_EQ(batch->maskCoordinates(0)[0].x, 0.0f);
    EXPECT_FLOAT_EQ(batch->maskCoordinates(0)[5].x, 1.0f);
    device->clear(0xFF000000u, true, true, false);
    batch->render();
    device->present();
    int left, top, right, bottom;
    findColour(GREY, &left, &top, &right, &bottom);
    EXPECT_EQ(left, 68);
    EXPECT_EQ(top, 68);
    EXPECT_EQ(right, 132);
    EXPECT_EQ(bottom, 132);
    EXPECT_EQ(countColour(GREY), 64 * 64);
    EXPECT_EQ(batch->groups(), 0);
}

// Shapes over two base images are drawn each with its own base texture,
// one draw a pair in order of first use, however they interleave.
TEST_F(MaskedImages, OneDrawPerImagePair)
{
    batch->add(50.0f, 50.0f, base1, shape);
    batch->add(150.0f, 50.0f, base2, shape);
    batch->add(250.0f, 50.0f, base1, shape);
    batch->add(350.0f, 50.0f, base2, shape);
    ASSERT_EQ(batch->groups(), 2);
    EXPECT_EQ(batch->baseImage(0), base1);
    EXPECT_EQ(batch->baseImage(1), base2);
    device->clear(0xFF000000u, true, true, false);
    recorder.clear();
    batch->render();
    device->present();
    EXPECT_EQ(drawnTextures(), (std::vector<double>{textureOf("base1"), textureOf("base2")}));
    EXPECT_EQ(pixel(50, 50), GREY);
    EXPECT_EQ(pixel(150, 50), TEAL);
    EXPECT_EQ(pixel(250, 50), GREY);
    EXPECT_EQ(pixel(350, 50), TEAL);

    // One pair: one draw for all its shapes.
    for (int i = 0; i < 5; ++i)
        batch->add(50.0f + 80.0f * static_cast<float>(i), 200.0f, base2, shape);
    recorder.clear();
    batch->render();
    EXPECT_EQ(recorder.count("glDrawArrays") + recorder.count("glDrawElements"), 1);
}

// In the world drawing, textured static objects over two base images
// keep their own images.
TEST_F(MaskedImages, WorldDrawingKeepsEachObjectsImages)
{
    run("createBox('a', 'SHAPE', 5, 5, 1, 1, 0, 0, 0, true, false, 0) setTexture('a', 'base1')"
        "createBox('b', 'SHAPE', 15, 5, 1, 1, 0, 0, 0, true, false, 0) setTexture('b', 'base2')");
    device->clear(0xFF000000u, true, true, false);
    recorder.clear();
    run("drawGameNative()");
    device->present();
    EXPECT_EQ(drawnTextures().size(), 2u);
    EXPECT_EQ(pixel(100, 100), GREY);
    EXPECT_EQ(pixel(300, 100), TEAL);
}

} // namespace
