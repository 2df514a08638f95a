// Particle-system descriptions: reading with every failure message,
// checking with every rule, and the written template read back.
#include "ParticleTestSupport.h"

#include "math/Domain.h"

#include <gtest/gtest.h>

#include <cstring>

using hgr::ParticleSystem;
using hgrtest::ABSENT;
using hgrtest::descriptionText;
using hgrtest::readDescription;
using hgrtest::readFailure;

namespace
{

// One row of a table: how the standard description is altered and what the reader or the checker
// then says.
struct FailureCase
{
    // Keys given here replace the standard ones, and ABSENT takes a key out of the text
    // altogether.
    hgrtest::Keys changes;
    // The whole message, compared exactly. An empty string means that the description must pass.
    const char* message;
};

} // namespace

// Each row spoils one key of an otherwise good description, so the message can only come from that
// key.
TEST(ParticleSystemDescription, ReadingFailsWithTheMessageOfTheKeyAndTheSet)
{
    // Messages give the keys in lower case, whatever the text uses. The wording depends on the
    // kind of value: an absent integer or number key says "parse number", an absent boolean "parse
    // boolean", and the remaining kinds "read value". A domain needs all its numbers, so RANGE 1
    // fails for want of a second one and SPHERE 0 0 0 1 x because the fifth is no number.
    const FailureCase cases[] = {
        // Integer, number and boolean keys fail through the property parser.
        {{{"systemMaxEmissions", ABSENT}}, "Failed to parse number, no key systemmaxemissions in \"fx.prt\""},
        {{{"textureFrames", "2.5"}}, "Failed to parse integer textureframes from \"fx.prt\" (number is not integer)"},
        {{{"textureFrameRate", ABSENT}}, "Failed to parse number, no key textureframerate in \"fx.prt\""},
        {{{"particleUpdateAlways", "maybe"}}, "Failed to parse boolean particleupdatealways from \"fx.prt\""},
        {{{"particleUpdateAlways", ABSENT}}, "Failed to parse boolean, no key particleupdatealways in \"fx.prt\""},
        {{{"particleAlignedToUserNormal", "sometimes"}},
         "Failed to parse boolean particlealignedtousernormal from \"fx.prt\""},
        // Domains.
        {{{"emissionPosition", "SQUARE 1 2"}},
         "Invalid value domain type string in variable emissionposition in file fx.prt"},
        {{{"particleLifeTime", "RANGE 1"}}, "Failed to parse value domain particlelifetime in file fx.prt"},
        {{{"particleStartVelocity", "SPHERE 0 0 0 1 x"}},
         "Failed to parse value domain particlestartvelocity in file fx.prt"},
        // Vectors, the optional one included when present.
        {{{"wind", "1 x 0"}}, "Failed to parse 3-vector wind in file fx.prt"},
        {{{"wind", "1 2 ."}}, "Failed to parse 3-vector wind in file fx.prt"},
        {{{"emissionRate", "CONSTANT"}}, "Failed to parse value domain emissionrate in file fx.prt"},
        {{{"emissionPosition", "POINT 1 2"}}, "Failed to parse value domain emissionposition in file fx.prt"},
        {{{"particleUserNormal", "0 1"}}, "Failed to parse 3-vector particleusernormal in file fx.prt"},
        // Enumerations are exact and upper case.
        {{{"emissionLimitKill", "oldest"}}, "Failed to read KillType emissionlimitkill from fx.prt"},
        {{{"systemLimitKill", "ALL"}}, "Failed to read KillType systemlimitkill from fx.prt"},
        {{{"textureAnimation", "Loop"}}, "Failed to read AnimationType textureanimation from fx.prt"},
        {{{"textureView", "SIDEUP"}}, "Failed to read ViewType textureview from fx.prt"},
        // Absent domains, vectors, enumerations and texts.
        {{{"systemStopTime", ABSENT}}, "Failed to read value, no key systemstoptime in \"fx.prt\""},
        {{{"particleSpriteEndRotationSpeed", ABSENT}},
         "Failed to read value, no key particlespriteendrotationspeed in \"fx.prt\""},
        {{{"wind", ABSENT}}, "Failed to read value, no key wind in \"fx.prt\""},
        {{{"textureView", ABSENT}}, "Failed to read value, no key textureview in \"fx.prt\""},
        {{{"shaderName", ABSENT}}, "Failed to read value, no key shadername in \"fx.prt\""},
    };
    // All rows run even when one fails, and the text printed with a failure shows which
    // description was read.
    for (const FailureCase& c : cases)
    {
        const std::string text = descriptionText(c.changes);
        // With false the description is only read and not checked, so no rule about its values can
        // get in the way.
        EXPECT_EQ(readFailure(text, false), c.message) << text;
    }
    // An empty domain value (the last line, so that nothing follows it).
    EXPECT_EQ(readFailure(descriptionText({{"systemRate", ABSENT}}) + "systemRate =", false),
              "Failed to value domain type string from variable systemrate in file fx.prt");
}

TEST(ParticleSystemDescription, ShortStreamFailsToRead)
{
    // A stream that promises more than it delivers.
    class ShortStream : public io::InputStream
    {
    public:
        // Delivers nothing, although available promises 10 bytes. The reader must notice the
        // difference instead of parsing an empty or unfilled buffer.
        int read(void*, int) override { return 0; }
        bool seek(int, SeekMode) override { return false; }
        int available() const override { return 10; }
        // The reader takes the name in its message from here.
        lang::String toString() const override { return "short.prt"; }
    } in;
    ParticleSystem::Description d;
    try
    {
        // Reading must throw; if it returns, the line after it ends the test with a failure.
        d.read(&in);
        FAIL() << "no exception";
    }
    catch (const io::IOException& e)
    {
        EXPECT_STREQ(e.getMessage().format().c_str(), "Failed to read particle system short.prt");
    }
}

TEST(ParticleSystemDescription, KeysAnyCaseDomainsAnyCaseOptionalKeysAndSurplusNumbers)
{
    // One text gathers what the reader tolerates: domain types in lower or mixed case, eight
    // numbers where a box takes six, a stray word after the one number of CONSTANT, and two keys
    // left out that may be missing.
    std::string text = descriptionText({{"systemRate", "range 1 2"},
                                        {"emissionPosition", "Box 1 2 3 4 5 6 7 8"},
                                        {"particleStartSize", "CONSTANT 3 garbage"},
                                        {"particleAlignedToUserNormal", ABSENT},
                                        {"particleUserNormal", ABSENT}});
    // Three keys of different kinds, an emission limit, a frame count and a text, are rewritten in
    // capitals to show that the case of a key does not matter.
    for (const char* key : {"systemMaxEmissions", "textureFrames", "shaderName"})
    {
        // The key is brought to lower case and then raised letter by letter: systemMaxEmissions
        // becomes systemmaxemissions and then SYSTEMMAXEMISSIONS. The length stays the same.
        const std::string upper = hgrtest::lower(key);
        std::string shouted;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, and plain char may be signed.
        for (char c : upper)
            shouted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Replaces the first place where the key stands in the text. If the key were not there,
        // find would give npos and replace would throw, so a renamed key cannot go unnoticed.
        text.replace(text.find(key), std::strlen(key), shouted);
    }
    lang::Ptr<ParticleSystem::Description> d = readDescription(text);
    // These three values come from the standard description; they arrive only if the shouted keys
    // were recognised.
    EXPECT_EQ(d->systemMaxEmissions, 1);
    EXPECT_EQ(d->textureFrames, 1);
    EXPECT_EQ(d->shaderName, "sprite-alpha");
    EXPECT_EQ(d->systemRate.getType(), math::Domain::RANGE);
    EXPECT_EQ(d->systemRate.getParameter(0), 1.0f);
    EXPECT_EQ(d->systemRate.getParameter(1), 2.0f);
    EXPECT_EQ(d->emissionPosition.getType(), math::Domain::BOX);
    // A box has six numbers, at index 0 to 5, so index 5 holds the 6 and the surplus 7 and 8 are
    // dropped.
    EXPECT_EQ(d->emissionPosition.getParameter(5), 6.0f);
    EXPECT_EQ(d->emissionPosition.getParameter(6), 0.0f) << "numbers beyond the type's count are ignored";
    // Reading stops after the one number that CONSTANT takes, so the word behind it does no harm.
    EXPECT_EQ(d->particleStartSize.getParameter(0), 3.0f);
    // Without its key the flag is false, and the normal below it keeps the upward direction of a
    // new description.
    EXPECT_FALSE(d->particleAlignedToUserNormal);
    EXPECT_EQ(d->particleUserNormal, math::float3(0.0f, 1.0f, 0.0f));
    // The enumerations come from the standard text, where they are spelled in capitals; unlike
    // keys and domain types they are not accepted in any other case.
    EXPECT_EQ(d->systemLimitKill, ParticleSystem::KILL_NONE);
    EXPECT_EQ(d->textureAnimation, ParticleSystem::ANIM_LOOP);
    EXPECT_EQ(d->textureView, ParticleSystem::VIEW_CAMERAUP);

    // The same two optional keys, now present: their values win over the defaults, and yes counts
    // as true.
    lang::Ptr<ParticleSystem::Description> given =
        readDescription(descriptionText({{"particleAlignedToUserNormal", "yes"}, {"particleUserNormal", "1 0 0"}}));
    EXPECT_TRUE(given->particleAlignedToUserNormal);
    EXPECT_EQ(given->particleUserNormal, math::float3(1.0f, 0.0f, 0.0f));
}

// Here the text reads without error and the values themselves are judged. Each refused row breaks
// one rule, so its message shows which one applied.
TEST(ParticleSystemDescription, CheckingAppliesEveryRuleInOrder)
{
    // Limits are tested on both sides: 10922 passes, 0 and 10923 do not; a frame rate of 0 or 100
    // passes, -1 and 100.5 do not. A rotation of RANGE 0 0 still clashes with elasticity although
    // it can only yield zero, while an end rotation speed alone does not clash. Frame counts must
    // be squares of a positive integer: 2147395600 is 46340 * 46340, the largest square an int can
    // hold, so the test for squares must not overflow there.
    const FailureCase cases[] = {
        {{{"systemMaxEmissions", "10922"}, {"emissionMaxParticles", "10922"}}, ""},
        {{{"systemMaxEmissions", "0"}},
         "Invalid value in \"fx.prt\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
        {{{"systemMaxEmissions", "10923"}},
         "Invalid value in \"fx.prt\": SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
        {{{"emissionMaxParticles", "0"}}, "Invalid value in \"fx.prt\": MaxParticles=0 (out-of-range, max is 10922)"},
        {{{"emissionMaxParticles", "10923"}},
         "Invalid value in \"fx.prt\": MaxParticles=10923 (out-of-range, max is 10922)"},
        // Elasticity excludes rotation (start rotation and start speed) and the user normal.
        {{{"particleSpriteElasticity", "CONSTANT 0.1"}, {"particleSpriteRotation", "CONSTANT 10"}},
         "Invalid combination in \"fx.prt\": Sprite rotation and elasticity are mutually exclusive"},
        {{{"particleSpriteElasticity", "CONSTANT 0.1"}, {"particleSpriteStartRotationSpeed", "CONSTANT 5"}},
         "Invalid combination in \"fx.prt\": Sprite rotation and elasticity are mutually exclusive"},
        {{{"particleSpriteElasticity", "RANGE 0 1"}, {"particleSpriteRotation", "RANGE 0 0"}},
         "Invalid combination in \"fx.prt\": Sprite rotation and elasticity are mutually exclusive"},
        {{{"particleSpriteElasticity", "CONSTANT 0.1"}, {"particleSpriteEndRotationSpeed", "CONSTANT 5"}}, ""},
        {{{"particleSpriteRotation", "CONSTANT 10"}}, ""},
        {{{"particleSpriteElasticity", "CONSTANT 0.1"}, {"particleAlignedToUserNormal", "true"}},
         "Invalid combination in \"fx.prt\": particleAlignedToUserNormal and elasticity are mutually exclusive"},
        {{{"textureFrameRate", "0"}}, ""},
        {{{"textureFrameRate", "100"}}, ""},
        {{{"textureFrameRate", "100.5"}}, "Invalid value in \"fx.prt\": textureFrameRate=100.5 (out-of-range 0-100)"},
        {{{"textureFrameRate", "-1"}}, "Invalid value in \"fx.prt\": textureFrameRate=-1 (out-of-range 0-100)"},
        {{{"textureFrames", "4"}}, ""},
        {{{"textureFrames", "9"}}, ""},
        {{{"textureFrames", "16"}}, ""},
        {{{"textureFrames", "25"}}, ""},
        {{{"textureFrames", "2147395600"}}, ""},
        {{{"textureFrames", "2"}}, "Invalid value in \"fx.prt\": TextureFrames=2 (not square of integer)"},
        {{{"textureFrames", "8"}}, "Invalid value in \"fx.prt\": TextureFrames=8 (not square of integer)"},
        {{{"textureFrames", "0"}}, "Invalid value in \"fx.prt\": TextureFrames=0 (not square of integer)"},
        {{{"textureFrames", "-4"}}, "Invalid value in \"fx.prt\": TextureFrames=-4 (not square of integer)"},
    };
    for (const FailureCase& c : cases)
    {
        const std::string text = descriptionText(c.changes);
        // With true the checker runs after the reader. An empty result means that both were
        // content.
        EXPECT_EQ(readFailure(text, true), c.message) << text;
    }
}

// The reader refuses unknown words, so an enumeration that is not set can only come from code. The
// test therefore reads a good description and then unsets one field at a time.
TEST(ParticleSystemDescription, CheckingRefusesEnumerationsNotSet)
{
    lang::Ptr<ParticleSystem::Description> d = readDescription(descriptionText());
    struct Step
    {
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*unset)(ParticleSystem::Description&);
        const char* message;
    };
    // The messages are pinned as they are, with two spaces after "value" and with textureView
    // reported as particleView.
    const Step steps[] = {
        {[](ParticleSystem::Description& x) { x.systemLimitKill = ParticleSystem::KILL_NOTSET; },
         "Invalid value  in \"fx.prt\": systemLimitKill invalid"},
        {[](ParticleSystem::Description& x) { x.emissionLimitKill = ParticleSystem::KILL_NOTSET; },
         "Invalid value  in \"fx.prt\": emissionLimitKill invalid"},
        {[](ParticleSystem::Description& x) { x.textureAnimation = ParticleSystem::ANIM_NOTSET; },
         "Invalid value  in \"fx.prt\": textureAnimation invalid"},
        {[](ParticleSystem::Description& x) { x.textureView = ParticleSystem::VIEW_NOTSET; },
         "Invalid value  in \"fx.prt\": particleView invalid"},
    };
    for (const Step& step : steps)
    {
        // Every step starts from a newly read description. If they shared one, the field unset
        // first would go on failing and hide the later rules.
        lang::Ptr<ParticleSystem::Description> copy = readDescription(descriptionText());
        step.unset(*copy);
        try
        {
            // A description does not need to know its file; the name passed here is the one that
            // appears in the message.
            copy->check("fx.prt");
            ADD_FAILURE() << "passed: " << step.message;
        }
        catch (const io::IOException& e)
        {
            EXPECT_STREQ(e.getMessage().format().c_str(), step.message);
        }
    }

    // A new description: its kill policies are not set and its user normal points up.
    ParticleSystem::Description fresh;
    // A description that was never read must not pass for a usable one, so its enumerations start
    // at values that the checker refuses.
    EXPECT_EQ(fresh.systemLimitKill, ParticleSystem::KILL_NOTSET);
    EXPECT_EQ(fresh.textureAnimation, ParticleSystem::ANIM_NOTSET);
    EXPECT_EQ(fresh.textureView, ParticleSystem::VIEW_NOTSET);
    EXPECT_EQ(fresh.particleUserNormal, math::float3(0.0f, 1.0f, 0.0f));
}

// Goes from text to description to text and back again. Comparing the two written texts covers
// every field the writer puts out, without listing them.
TEST(ParticleSystemDescription, WrittenTemplateReadsBackEqual)
{
    // Differs from the standard description in most kinds of value: several domain types with
    // their different number counts, enumerations, flags, fractions, negative numbers and a name
    // with a folder.
    const std::string source = descriptionText({{"systemMaxEmissions", "12"},
                                                {"systemLimitKill", "RANDOM"},
                                                {"systemRate", "RANGE 0.5 2.25"},
                                                {"emissionLimitKill", "OLDEST"},
                                                {"emissionPosition", "SPHERE 1 2 3 0.5 4"},
                                                {"particleStartVelocity", "CYLINDER 0 0 0 0 1 0 0.25 1"},
                                                {"particleStartPosition", "TRIANGLE 0 0 0 1 0 0 0 1 0"},
                                                {"particleStartColor", "BOX_2D 0 0 1 1"},
                                                {"particleUserNormal", "0 0 -1"},
                                                {"particleAlignedToUserNormal", "true"},
                                                {"particleUpdateAlways", "true"},
                                                {"gravity", "-9.8"},
                                                {"wind", "1.5 0 -2"},
                                                {"textureFrameRate", "12.5"},
                                                {"textureFrames", "16"},
                                                {"textureAnimation", "RANDOM"},
                                                {"textureView", "WORLDUP"},
                                                {"textureName", "sparks/fire.png"}});
    lang::Ptr<ParticleSystem::Description> first = readDescription(source);
    const std::string written = hgrtest::writtenText(*first);
    lang::Ptr<ParticleSystem::Description> second = readDescription(written);
    // Equal texts alone would also result if the writer lost a value the same way both times, so a
    // few fields are compared with the source values afterwards.
    EXPECT_EQ(hgrtest::writtenText(*second), written);
    EXPECT_EQ(second->emissionPosition.getType(), math::Domain::SPHERE);
    // Index 4 is the last of the five numbers of SPHERE, the outer radius, so the whole list came
    // through in order.
    EXPECT_EQ(second->emissionPosition.getParameter(4), 4.0f);
    EXPECT_EQ(second->systemLimitKill, ParticleSystem::KILL_RANDOM);
    EXPECT_EQ(second->textureName, "sparks/fire.png");
    EXPECT_EQ(second->wind, math::float3(1.5f, 0.0f, -2.0f));

    // The header, line for line, and the shape of the entries.
    const std::string header =
        "-- \n"
        "-- Particle systems are heavily based on concept of 'domains'. \n"
        "-- 'Domains' are source ranges for various random \n"
        "-- values needed by particle systems. \n"
        "-- Domains can be sources for scalar values,  \n"
        "-- 2D and 3D vectors used in the simulation. \n"
        "-- \n"
        "-- For example by saying that some particle effect has \n"
        "-- particle initial position domain set as 'Sphere with \n"
        "-- radius 4' means that the initial positions of new  \n"
        "-- particles are randomized inside sphere which has radius 4. \n"
        "-- If in turn the particle initial velocity domain \n"
        "-- is set as Point {-50,0,0} then all particles get \n"
        "-- initial velocity of -50 along negative X-axis. \n"
        "-- \n"
        "-- With various domains it is easy to make pretty much \n"
        "-- any kind of particle effect. For example rain \n"
        "-- could be done by setting position box above sky, \n"
        "-- and then velocity Point(0,-1,0) and Gravity=-9.8. \n"
        "-- In addition, ParticleSpriteElasticity could be \n"
        "-- set above 0 (say, 0.1) to stretch particle bitmap \n"
        "-- along movement speed - the system is very flexible. \n"
        "-- \n"
        "-- CONSTANT x              -- CONSTANT -1 means infinity if only positive values are expected \n"
        "-- RANGE begin end \n"
        "-- POINT x y z \n"
        "-- SPHERE x y z inradius outradius \n"
        "-- LINE x1 y1 z1 x2 y2 z2 \n"
        "-- BOX minx miny minz maxx maxy maxz \n"
        "-- CYLINDER x1 y1 z1 x2 y2 z2 inradius outradius \n"
        "-- DISK ox oy oz nx ny nz inradius outradius \n"
        "-- RECTANGLE ox oy oz ux uy uz vx vy vz \n"
        "-- TRIANGLE vx0 vy0 vz0 vx1 vy1 vz1 vx2 vy2 vz2 \n"
        "-- \n"
        "-- .. where: \n"
        "-- inradius    = min radius in which particles are born \n"
        "-- outradius   = max radius in which particles are born \n"
        "-- x1 y1 z1    = start Point coordinates \n"
        "-- x2 y2 z2    = end Point coordinates \n"
        "-- ox oy oz    = origin coordinates \n"
        "-- nx ny nz    = plane normal coordinates \n"
        "-- ux uy uz    = vector from origin to 'horizontal' edge \n"
        "-- vx vy vz    = vector from origin to 'vertical' edge \n"
        "-- vx0 vy0 vz0 = first vertex of Triangle \n"
        "-- vx1 vy1 vz1 = second vertex of Triangle \n"
        "-- vx2 vy2 vz2 = third vertex of Triangle \n"
        "--\n"
        "\n";
    // Compares only the first header.size() characters, so this holds when the text starts with
    // the header. Trailing spaces count; a failure prints the first 200 characters.
    EXPECT_EQ(written.compare(0, header.size(), header), 0) << written.substr(0, 200);
    // Samples from the body, looked for anywhere and not in sequence. The leading line feed ties
    // each one to the start of a line. Domains are written with a space before the line feed, as
    // in "RANGE 0.5 2.25 ", while plain numbers, vectors and enumerations that are set end without
    // one.
    for (const char* piece : {
             "\n-- Domains can be sources for scalar values,  \n",
             "\n-- radius 4' means that the initial positions of new  \n",
             "\n-- CONSTANT x              -- CONSTANT -1 means infinity if only positive values are expected \n",
             "\n-- vx2 vy2 vz2 = third vertex of Triangle \n--\n\n"
             "-----------------------\n-- System properties --\n-----------------------\n"
             "\n-- Maximum number of simultaneous emissions\nsystemMaxEmissions = 12\n",
             "\nsystemLimitKill = RANDOM\n",
             "\nsystemRate = RANGE 0.5 2.25 \n",
             "\nsystemLifeTime = CONSTANT -1 \n\n"
             "----------------------------------\n-- Particle emission properties --\n"
             "----------------------------------\n",
             "\nparticleAlignedToUserNormal = true\n",
             "\nparticleUserNormal = 0 0 -1\n",
             "\nparticleStartColor = BOX_2D 0 0 1 1 \n",
             "\n-- Particle bitmap animation --\n",
             "\ntextureFrameRate = 12.5\n",
             "\n-- Gravity affecting particles (m/s^2)\ngravity = -9.8\n",
         })
    {
        EXPECT_NE(written.find(piece), std::string::npos) << piece;
    }
    // Wind is the last entry, and nothing may follow its line feed.
    const std::string tail = "\n-- Wind affecting particles (m/s)\nwind = 1.5 0 -2\n";
    // The sizes are unsigned, so with a shorter text the subtraction below would wrap around to a
    // huge position and substr would throw.
    ASSERT_GT(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
}

TEST(ParticleSystemDescription, WritingKeepsEveryValueReadable)
{
    // Enumerations not set are written empty (the reader refuses them);
    // an infinite number is written as the largest float.
    ParticleSystem::Description fresh;
    // Writing needs neither a read nor a check beforehand: a description that was never filled in
    // can be written as well.
    const std::string blank = hgrtest::writtenText(fresh);
    EXPECT_NE(blank.find("\nsystemLimitKill = \n"), std::string::npos);
    EXPECT_NE(blank.find("\ntextureAnimation = \n"), std::string::npos);
    EXPECT_NE(blank.find("\ntextureView = \n"), std::string::npos);
    // A domain that was never set has a type of its own, written as NONE with no numbers after it.
    EXPECT_NE(blank.find("\nsystemRate = NONE \n"), std::string::npos);
    // Only the fact that reading fails matters here, not which of the unset values is met first.
    EXPECT_NE(readFailure(blank, false), "");

    // 1e39 is above the largest float, about 3.4e38, so the value that is read becomes infinite
    // instead of failing.
    lang::Ptr<ParticleSystem::Description> huge = readDescription(descriptionText({{"gravity", "1e39"}}));
    const std::string written = hgrtest::writtenText(*huge);
    // The largest float at six significant digits. Rounded this way it lies slightly below the
    // true maximum, so reading it again gives a finite number.
    EXPECT_NE(written.find("\ngravity = 3.40282e+38\n"), std::string::npos);
    // The capped value makes the written text acceptable again, which an infinity written out as a
    // word would put at risk.
    EXPECT_EQ(readFailure(written), "");
}

TEST(ParticleSystemDescription, EmptyNamesAreWrittenAndReadBackEmpty)
{
    // An empty text value stays on its line: the entries after it are still
    // read, from the source and from what the writer makes of it.
    lang::Ptr<ParticleSystem::Description> first =
        readDescription(descriptionText({{"textureName", ""}, {"shaderName", ""}, {"gravity", "-2.5"}}));
    // An empty text is a valid value, unlike a missing key, which the reader refuses.
    EXPECT_EQ(first->textureName, "");
    EXPECT_EQ(first->shaderName, "");
    const std::string written = hgrtest::writtenText(*first);
    // The space after the equals sign is written even when nothing follows it, the same shape as
    // for an enumeration that is not set.
    EXPECT_NE(written.find("\nshaderName = \n"), std::string::npos);
    lang::Ptr<ParticleSystem::Description> second = readDescription(written);
    EXPECT_EQ(second->textureName, "");
    EXPECT_EQ(second->shaderName, "");
    // Gravity would be lost or wrong if an empty name had swallowed the line after it, so its
    // value shows that the entries stayed apart.
    EXPECT_EQ(second->gravity, -2.5f);
    // A second round changes nothing more, so a file with empty names can be read and written any
    // number of times.
    EXPECT_EQ(hgrtest::writtenText(*second), written);
}
