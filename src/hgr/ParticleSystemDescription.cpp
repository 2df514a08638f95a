// Reading, checking and writing of particle-system descriptions: property
// text of a key, an equals sign and a value a line, "--" starting a
// comment, most values random-value domains.
#include "hgr/ParticleSystem.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "io/PropertyParser.h"
#include "lang/ByteTempBuffer.h"
#include "lang/Float.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace hgr
{

namespace
{

/** The largest number of emissions and of particles an emission may have. */
const int MAX_LIMIT = 10922;

// Every error in this file ends here, as an IOException. It does not return, so callers such as
// required() can go on below a failed test without a branch of their own.
[[noreturn]] void fail(const lang::Format& message)
{
    lang::throwError(io::IOException(message));
}

/**
 * One number of a list, after white space: false when none can be read
 * there (a malformed number, other text, or the end of the value).
 */
bool parseNumber(const char*& p, float* value)
{
    // q only looks ahead: after white space, one sign and one point there must be a digit. So
    // "-.5" goes on to the parser, while "nan", "inf", a bare "-" and the end of the text are
    // refused before it is called.
    const char* q = p;
    while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n')
        ++q;
    if (*q == '-' || *q == '+')
        ++q;
    if (*q == '.')
        ++q;
    if (*q < '0' || *q > '9')
        return false;
    int err = 0;
    // Parsing starts again from p and not from q, because the sign and the point that q stepped
    // over belong to the number.
    const char* end = p;
    *value = lang::Float::parse(p, &end, &err);
    if (err != 0)
        return false;
    // A number that runs to the end of the text leaves the scan on its last character.
    if (*end != 0 && end[1] == 0 && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n')
        ++end;
    // p moves only on success; a failed call leaves it where it was. The step to the terminator
    // above matters for short lists: with "1 2" and three numbers wanted, the third call finds the
    // end and returns false instead of reading the 2 once more.
    p = end;
    return true;
}

/** The value of a key the reader requires; absent keys fail naming key and set. */
const char* required(io::PropertyParser& parser, const char* key)
{
    // A null result is what counts as an absent key. An empty value is not refused here, so
    // callers that need content must test for it themselves.
    const char* value = parser.getString(key);
    if (value == nullptr)
        fail(lang::Format("Failed to read value, no key {0} in \"{1}\"", key, parser.name()));
    return value;
}

/** Three numbers one after the other. */
math::float3 parseVector(io::PropertyParser& parser, const char* key)
{
    // The numbers are parted by white space. Fewer than three is an error, but text after the
    // third is not looked at, so "1 2 3 4" gives (1, 2, 3).
    const char* p = required(parser, key);
    float v[3];
    for (float& x : v)
    {
        // p is passed by reference, so each call carries on where the one before it stopped.
        if (!parseNumber(p, &x))
            fail(lang::Format("Failed to parse 3-vector {0} in file {1}", key, parser.name()));
    }
    return math::float3(v[0], v[1], v[2]);
}

/**
 * A number as the writer gives it ("%g"), kept readable: infinities become
 * the largest float of their sign and NaN becomes 0.
 */
float writable(float value)
{
    // Needed so that read() can take the text back: parseNumber() wants a digit after the sign and
    // would refuse the "nan" or "inf" that "%g" prints.
    if (std::isnan(value))
        return 0.0f;
    // With "%g" the largest float comes out as 3.40282e+38, rounded down, so it is still a finite
    // float when it is read again.
    if (std::isinf(value))
        return value > 0.0f ? FLT_MAX : -FLT_MAX;
    return value;
}

// The pattern must take exactly one double. "%g" keeps six significant digits, so 0.1234567 is
// written as 0.123457, and a description that is written and read again may differ slightly. The
// longest such numbers take about a dozen characters, well within the buffer.
lang::String formatted(const char* pattern, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), pattern, value);
    return lang::String(buffer);
}

// Gives the "key = value" form that the property parser reads. The value goes out as it is,
// without quoting, so it must not contain a line break.
void writeLine(io::OutputStream* out, const lang::String& key, const lang::String& value)
{
    const lang::String line = key + " = " + value + "\n";
    out->write(line.c_str(), line.length());
}

// Written at the top of each description by write(), which adds the line ends. Each entry has to
// begin with "--", or the reader would take it for a property. The parameter lists show the order
// in which the numbers of a domain are written and read, so they should change together with
// math::Domain.
const char* const HEADER[] = {
    "-- ",
    "-- Particle systems are heavily based on concept of 'domains'. ",
    "-- 'Domains' are source ranges for various random ",
    "-- values needed by particle systems. ",
    "-- Domains can be sources for scalar values,  ",
    "-- 2D and 3D vectors used in the simulation. ",
    "-- ",
    "-- For example by saying that some particle effect has ",
    "-- particle initial position domain set as 'Sphere with ",
    "-- radius 4' means that the initial positions of new  ",
    "-- particles are randomized inside sphere which has radius 4. ",
    "-- If in turn the particle initial velocity domain ",
    "-- is set as Point {-50,0,0} then all particles get ",
    "-- initial velocity of -50 along negative X-axis. ",
    "-- ",
    "-- With various domains it is easy to make pretty much ",
    "-- any kind of particle effect. For example rain ",
    "-- could be done by setting position box above sky, ",
    "-- and then velocity Point(0,-1,0) and Gravity=-9.8. ",
    "-- In addition, ParticleSpriteElasticity could be ",
    "-- set above 0 (say, 0.1) to stretch particle bitmap ",
    "-- along movement speed - the system is very flexible. ",
    "-- ",
    "-- CONSTANT x              -- CONSTANT -1 means infinity if only positive values are expected ",
    "-- RANGE begin end ",
    "-- POINT x y z ",
    "-- SPHERE x y z inradius outradius ",
    "-- LINE x1 y1 z1 x2 y2 z2 ",
    "-- BOX minx miny minz maxx maxy maxz ",
    "-- CYLINDER x1 y1 z1 x2 y2 z2 inradius outradius ",
    "-- DISK ox oy oz nx ny nz inradius outradius ",
    "-- RECTANGLE ox oy oz ux uy uz vx vy vz ",
    "-- TRIANGLE vx0 vy0 vz0 vx1 vy1 vz1 vx2 vy2 vz2 ",
    "-- ",
    "-- .. where: ",
    "-- inradius    = min radius in which particles are born ",
    "-- outradius   = max radius in which particles are born ",
    "-- x1 y1 z1    = start Point coordinates ",
    "-- x2 y2 z2    = end Point coordinates ",
    "-- ox oy oz    = origin coordinates ",
    "-- nx ny nz    = plane normal coordinates ",
    "-- ux uy uz    = vector from origin to 'horizontal' edge ",
    "-- vx vy vz    = vector from origin to 'vertical' edge ",
    "-- vx0 vy0 vz0 = first vertex of Triangle ",
    "-- vx1 vy1 vz1 = second vertex of Triangle ",
    "-- vx2 vy2 vz2 = third vertex of Triangle ",
    "--",
};

// Writes a heading between two rows of dashes, with an empty line in front unless it is the first
// section. The headings passed in start with "--" themselves, so that all three lines are comments
// to the reader.
void writeSection(io::OutputStream* out, const char* heading, bool first)
{
    if (!first)
        ParticleSystem::Description::write(out, "\n");
    // The row is as long as the heading: "-- System properties --" has 23 characters and gets 23
    // dashes.
    const lang::String dashes = lang::String().append(static_cast<int>(std::strlen(heading)), '-');
    const lang::String text = dashes + "\n" + heading + "\n" + dashes + "\n";
    ParticleSystem::Description::write(out, text.c_str());
}

// Uses the enumerator as an index into its table of names, whose size N is taken from the array
// type. The enumerators must therefore count up from 0 in the order of the table. A value outside
// it gives an empty name instead of a read past the array.
template <class T, int N>
const char* nameOf(const char* const (&names)[N], T value)
{
    const int i = static_cast<int>(value);
    return i >= 0 && i < N ? names[i] : "";
}

/** An enumeration by its exact name; no match stores the not-set value and fails naming the type. */
template <class T>
void readName(io::PropertyParser& parser, T& value, const char* key, T (*lookUp)(const char*), T notSet,
              const char* typeName)
{
    value = lookUp(required(parser, key));
    if (value == notSet)
        fail(lang::Format(lang::String("Failed to read ") + typeName + " {0} from {1}", key, parser.name()));
}

} // namespace

// A fresh description does not pass check(): the two limits and textureFrames are 0, and
// systemLimitKill, textureAnimation and textureView are not set. They have to be filled in by
// read() or by hand first. With frameScale 0 and no table, getFrameOffset() gives (0, 0) for each
// frame.
ParticleSystem::Description::Description() :
    systemMaxEmissions(0),
    emissionMaxParticles(0),
    gravity(0.0f),
    textureFrameRate(0.0f),
    textureFrames(0),
    textureAnimation(ANIM_NOTSET),
    textureView(VIEW_NOTSET),
    emissionLimitKill(KILL_NONE),
    systemLimitKill(KILL_NOTSET),
    particleUpdateAlways(false),
    particleAlignedToUserNormal(false),
    particleUserNormal(0.0f, 1.0f, 0.0f),
    frameScale(0.0f)
{
}

ParticleSystem::Description::~Description()
{
}

// Loads the whole stream into memory, hands the text to a PropertyParser and then fetches the
// fields key by key, the type of the field choosing the read() overload. An error throws at once,
// so fields before the bad key already have their new values and later ones keep the old. Ranges
// and combinations are not tested here; that is the work of check(), which the caller has to call.
// The frame table and frameScale are not touched.
void ParticleSystem::Description::read(io::InputStream* in)
{
    const lang::String name = in->toString();
    const int size = in->available();
    // The largest int is refused as well as negative sizes, because size + 1 below would overflow.
    if (size < 0 || size == 0x7FFFFFFF)
        fail(lang::Format("Failed to read particle system {0}", name));
    // One byte more than the stream holds, for the terminating zero.
    lang::ByteTempBuffer buffer(size + 1);
    char* text = buffer.ptr();
    int got = 0;
    // A stream may deliver less than was asked for, say 600 and then 400 of 1000 bytes, so reading
    // goes on until the size is reached. A result of 0 or less ends the loop, which would
    // otherwise spin forever at an early end.
    while (got < size)
    {
        const int n = in->read(text + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Text that was cut short is an error; parsed as it is, it could lose keys or the end of a
    // number.
    if (got != size)
        fail(lang::Format("Failed to read particle system {0}", name));
    // The string for the parser is built from a plain char pointer, so the text must end in a
    // zero.
    text[size] = 0;

    io::PropertyParser parser{lang::String(text), name};
    // The keys are asked for in lower case while write() spells them in mixed case, as in
    // systemMaxEmissions. Reading back a written description thus relies on the parser not telling
    // the two apart.
    read(parser, systemMaxEmissions, "systemmaxemissions");
    read(parser, systemRate, "systemrate");
    read(parser, systemStopTime, "systemstoptime");
    read(parser, systemLifeTime, "systemlifetime");
    read(parser, emissionMaxParticles, "emissionmaxparticles");
    read(parser, emissionRate, "emissionrate");
    read(parser, emissionStopTime, "emissionstoptime");
    read(parser, emissionLifeTime, "emissionlifetime");
    read(parser, emissionPosition, "emissionposition");
    // This key and the next may be left out. Their defaults are the values the constructor sets,
    // and should stay the same in both places.
    readOpt(parser, particleAlignedToUserNormal, "particlealignedtousernormal", false);
    readOpt(parser, particleUserNormal, "particleusernormal", math::float3(0.0f, 1.0f, 0.0f));
    read(parser, particleLifeTime, "particlelifetime");
    read(parser, particleStartVelocity, "particlestartvelocity");
    read(parser, particleStartPosition, "particlestartposition");
    read(parser, particleStartSize, "particlestartsize");
    read(parser, particleEndSize, "particleendsize");
    read(parser, particleStartAlpha, "particlestartalpha");
    read(parser, particleEndAlpha, "particleendalpha");
    read(parser, particleStartColor, "particlestartcolor");
    read(parser, particleEndColor, "particleendcolor");
    read(parser, particleSpriteElasticity, "particlespriteelasticity");
    read(parser, particleSpriteRotation, "particlespriterotation");
    read(parser, particleSpriteStartRotationSpeed, "particlespritestartrotationspeed");
    read(parser, particleSpriteEndRotationSpeed, "particlespriteendrotationspeed");
    read(parser, gravity, "gravity");
    read(parser, wind, "wind");
    read(parser, textureFrameRate, "textureframerate");
    read(parser, textureFrames, "textureframes");
    read(parser, textureAnimation, "textureanimation");
    read(parser, textureView, "textureview");
    read(parser, emissionLimitKill, "emissionlimitkill");
    read(parser, systemLimitKill, "systemlimitkill");
    read(parser, particleUpdateAlways, "particleupdatealways");
    read(parser, textureName, "texturename");
    read(parser, shaderName, "shadername");
}

// Throws at the first rule that is broken and changes nothing; name serves only the messages.
// Because of the order, a description with several errors reports just the first.
void ParticleSystem::Description::check(const lang::String& name) const
{
    // Rotation counts as off only when the start angle and the start speed are both of type
    // CONSTANT with value 0. The type is tested, not just the numbers, so "RANGE 0 0" counts as
    // rotation although it can give nothing but 0. The type test also comes first so that
    // parameter 0 is read as the constant's value.
    const bool rotation = !(particleSpriteRotation.getType() == math::Domain::CONSTANT &&
                            particleSpriteRotation.getParameter(0) == 0.0f &&
                            particleSpriteStartRotationSpeed.getType() == math::Domain::CONSTANT &&
                            particleSpriteStartRotationSpeed.getParameter(0) == 0.0f);
    // Same rule as for rotation: "CONSTANT 0" switches elasticity off, any other domain leaves it
    // on.
    const bool elasticity = !(particleSpriteElasticity.getType() == math::Domain::CONSTANT &&
                              particleSpriteElasticity.getParameter(0) == 0.0f);

    if (systemMaxEmissions < 1 || systemMaxEmissions > MAX_LIMIT)
    {
        fail(lang::Format("Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})", name,
                          systemMaxEmissions, MAX_LIMIT));
    }
    // The range test relies on KILL_NONE being the first enumerator and KILL_NOTSET the last. A
    // new kill type has to go between them.
    if (systemLimitKill < KILL_NONE || systemLimitKill >= KILL_NOTSET)
        fail(lang::Format("Invalid value  in \"{0}\": systemLimitKill invalid", name));
    if (emissionMaxParticles < 1 || emissionMaxParticles > MAX_LIMIT)
    {
        fail(lang::Format("Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", name,
                          emissionMaxParticles, MAX_LIMIT));
    }
    if (emissionLimitKill < KILL_NONE || emissionLimitKill >= KILL_NOTSET)
        fail(lang::Format("Invalid value  in \"{0}\": emissionLimitKill invalid", name));
    // An elastic sprite takes its up direction from the particle velocity, as the help text in
    // write() says, which leaves no room for a rotation or a user normal that would set the
    // direction too.
    if (elasticity)
    {
        if (rotation)
        {
            fail(lang::Format("Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive",
                              name));
        }
        if (particleAlignedToUserNormal)
        {
            fail(lang::Format(
                "Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are mutually exclusive",
                name));
        }
    }
    // Written as a negated range so that NaN is refused: both comparisons are false for it, while
    // a test for below 0 or above 100 would let it through.
    if (!(textureFrameRate >= 0.0f && textureFrameRate <= 100.0f))
        fail(lang::Format("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", name, textureFrameRate));
    // The frames fill an n by n grid, so the count must be a square. Adding 0.5 rounds to the
    // nearest integer: 16 gives root 4 and passes, 12 gives 3.46, root 3, and fails since 9 is not
    // 12. A count of 0 or less skips the square root, which has no real result for negative
    // numbers.
    const unsigned root =
        textureFrames > 0 ? static_cast<unsigned>(std::sqrt(static_cast<float>(textureFrames)) + 0.5f) : 0u;
    // The product is unsigned because for counts near the largest int the root is 46341, whose
    // square 2147488281 no longer fits an int.
    if (textureFrames <= 0 || root * root != static_cast<unsigned>(textureFrames))
    {
        fail(lang::Format("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", name,
                          textureFrames));
    }
    // Like the kill types, ANIM_LOOP must stay first and ANIM_NOTSET last for this test to hold.
    if (textureAnimation < ANIM_LOOP || textureAnimation >= ANIM_NOTSET)
        fail(lang::Format("Invalid value  in \"{0}\": textureAnimation invalid", name));
    if (textureView < VIEW_CAMERAUP || textureView >= VIEW_NOTSET)
        fail(lang::Format("Invalid value  in \"{0}\": particleView invalid", name));
}

// Writes the header and then five sections, each property with its help text as a comment. The
// order is meant for people: read() finds values by key, so properties may be moved freely, but a
// key renamed here must be renamed there too. Values are not checked before writing, and the frame
// table and frameScale are not written.
void ParticleSystem::Description::write(io::OutputStream* out) const
{
    for (const char* line : HEADER)
    {
        write(out, line);
        write(out, "\n");
    }
    write(out, "\n");

    writeSection(out, "-- System properties --", true);
    write(out, systemMaxEmissions, "systemMaxEmissions", "Maximum number of simultaneous emissions");
    // Enumerations go out by name through nameOf(), since read() looks them up by name and would
    // not accept the number.
    write(out, nameOf(KILL_NAMES, systemLimitKill), "systemLimitKill",
          "How emission limit is maintained, kill: NONE, OLDEST, RANDOM");
    write(out, systemRate, "systemRate", "Number of new emissions / second");
    write(out, systemStopTime, "systemStopTime", "Time after no more new emissions are launched");
    write(out, systemLifeTime, "systemLifeTime", "Lifetime of the whole system");

    writeSection(out, "-- Particle emission properties --", false);
    write(out, emissionMaxParticles, "emissionMaxParticles", "Maximum number of particles simultanously");
    write(out, nameOf(KILL_NAMES, emissionLimitKill), "emissionLimitKill",
          "How max particle limit is maintained: kill NONE, OLDEST, RANDOM");
    write(out, emissionRate, "emissionRate", "Number of new particles / second launched by each emission");
    write(out, emissionStopTime, "emissionStopTime", "Time after no more new particles are emitted");
    write(out, emissionLifeTime, "emissionLifeTime", "Lifetime of particle emitter");
    write(out, emissionPosition, "emissionPosition", "Pivot point for the emissions");

    writeSection(out, "-- Particle properties --", false);
    write(out, particleLifeTime, "particleLifeTime", "Particle life time in seconds");
    write(out, particleAlignedToUserNormal, "particleAlignedToUserNormal",
          "If true then particles are aligned by user normal specified by the application instead of the camera");
    write(out, particleUserNormal, "particleUserNormal",
          "If particle is aligned to user normal, this is the default value if normal is not specified by the "
          "application");
    write(out, particleUpdateAlways, "particleUpdateAlways",
          "If true then particles are updated even though they are not visible. Note: Normally this should be set "
          "to false");
    write(out, particleStartPosition, "particleStartPosition", "Volume in which the particles are born");
    write(out, particleStartVelocity, "particleStartVelocity",
          "Domain for velocity vector values. This works the same way as with position, but instead of randomizing "
          "initial positions for the particles this time velocity vectors are randomized so that the length and "
          "direction of the velocity is randomized from the specified domain when the velocity vector is "
          "considered to start at origin.");
    write(out, particleStartSize, "particleStartSize", "Start size of particle");
    write(out, particleEndSize, "particleEndSize", "Life time end size of particle");
    write(out, particleStartAlpha, "particleStartAlpha", "Start opacity of particle");
    write(out, particleEndAlpha, "particleEndAlpha", "End opacity of particle");
    write(out, particleStartColor, "particleStartColor", "Start color (R,G,B in range 0-1) of particle");
    write(out, particleEndColor, "particleEndColor", "End color (R,G,B in range 0-1) of particle");
    write(out, particleSpriteElasticity, "particleSpriteElasticity",
          "Particle sprite elasticity wrt particle velocity, set Constant(0) to disable (note that elasticity and "
          "rotation are mutually exclusive)");
    write(out, particleSpriteRotation, "particleSpriteRotation",
          "Particle sprite initial rotation (degrees) (note that elasticity and rotation are mutually exclusive)");
    write(out, particleSpriteStartRotationSpeed, "particleSpriteStartRotationSpeed",
          "Particle sprite initial rotation speed (degrees/sec)");
    write(out, particleSpriteEndRotationSpeed, "particleSpriteEndRotationSpeed",
          "Particle sprite end rotation speed (degrees/sec)");

    writeSection(out, "-- Particle bitmap animation --", false);
    write(out, nameOf(VIEW_NAMES, textureView), "textureView",
          "View mode: CAMERAUP, WORLDUP. View mode defines are particles rotated when camera rotates along Z-axis. "
          "If view mode is WORLDUP, then particle 'up' direction is the same as world Y-axis. If view mode is "
          "CAMERAUP, then particle 'up' direction is the same as camera Y-axis. Note: View mode does not affect if "
          "ParticleSpriteElasticity is set as it particle sprite elasticity defines the 'up' direction based on "
          "particle velocity");
    // c_str() picks the const char* overload, which writes the text unchanged.
    write(out, textureName.c_str(), "textureName", "Texture bitmap file name");
    write(out, nameOf(ANIM_NAMES, textureAnimation), "textureAnimation",
          "Method of selecting which frame to display: LOOP plays back animation in Constant frame rate "
          "(TextureFramerate). LIFE starts from first frame and gradually animates until end-of-life. RANDOM "
          "selects random frame in interval defined by TextureFramerate");
    write(out, shaderName.c_str(), "shaderName", "Shader name used to render particles");
    write(out, textureFrameRate, "textureFrameRate", "Playback rate if TextureAnimation is LOOP");
    write(out, textureFrames, "textureFrames", "Number of frames embedded to texture (nxn grid)");

    writeSection(out, "-- Forces affecting particles --", false);
    write(out, gravity, "gravity", "Gravity affecting particles (m/s^2)");
    write(out, wind, "wind", "Wind affecting particles (m/s)");
}

// Gives the texture offset of a frame, from the table if it has an entry and otherwise worked out
// from frameScale, the size of one grid cell. u and v must both point to valid floats, as they are
// written on either path.
void ParticleSystem::Description::getFrameOffset(int frame, float* u, float* v) const
{
    // The table holds u and v in turn, so it covers size() / 2 frames: 8 entries serve frames 0 to
    // 3. Negative frames must not index it and go on to the grid.
    if (frame >= 0 && frame < frameOffsets.size() / 2)
    {
        *u = frameOffsets[2 * frame];
        *v = frameOffsets[2 * frame + 1];
        return;
    }
    // Beyond the table (or before any layout): the place in the grid.
    const int perRow = frameScale > 0.0f ? static_cast<int>(1.0f / frameScale + 0.5f) : 1;
    // Negative frames count as frame 0. With frameScale 0.25 there are 4 cells per row, so frame 6
    // is in column 2 of row 1 and gives u 0.5 and v 0.25. The frame is not wrapped at the end of
    // the grid: frame 16 would give v 1.0.
    const int f = frame > 0 ? frame : 0;
    *u = frameScale * static_cast<float>(f % perRow);
    *v = frameScale * static_cast<float>(f / perRow);
}

void ParticleSystem::Description::read(io::PropertyParser& parser, lang::String& value, const char* key)
{
    value = required(parser, key);
}

// Unlike strings, vectors, names and domains, this does not go through required(); how an absent
// or malformed number is handled is left to the parser. The same holds for the bool and int
// overloads.
void ParticleSystem::Description::read(io::PropertyParser& parser, float& value, const char* key)
{
    value = parser.getFloat(key);
}

void ParticleSystem::Description::read(io::PropertyParser& parser, bool& value, const char* key)
{
    value = parser.getBoolean(key);
}

void ParticleSystem::Description::read(io::PropertyParser& parser, int& value, const char* key)
{
    value = parser.getInt(key);
}

void ParticleSystem::Description::read(io::PropertyParser& parser, math::float3& value, const char* key)
{
    value = parseVector(parser, key);
}

// The not-set enumerator passed to readName() must be what the lookup function returns for an
// unknown name, as it is the sole sign of failure. The kill and view types work the same way.
void ParticleSystem::Description::read(io::PropertyParser& parser, AnimationType& value, const char* key)
{
    readName(parser, value, key, &toAnimationType, ANIM_NOTSET, "AnimationType");
}

void ParticleSystem::Description::read(io::PropertyParser& parser, KillType& value, const char* key)
{
    readName(parser, value, key, &toKillType, KILL_NOTSET, "KillType");
}

void ParticleSystem::Description::read(io::PropertyParser& parser, ViewType& value, const char* key)
{
    readName(parser, value, key, &toViewType, VIEW_NOTSET, "ViewType");
}

// Reads a type word followed by as many numbers as that type has, for example "SPHERE 0 0 0 1 2".
// Too few numbers are an error, further text is ignored. If a number fails, value already has the
// new type and the parameters read so far.
void ParticleSystem::Description::read(io::PropertyParser& parser, math::Domain& value, const char* key)
{
    const char* text = required(parser, key);
    char word[256];
    const char* p = text;
    // Copies the type word into the buffer, whose size is passed along, and sets p to where the
    // numbers are to be read from.
    if (lang::String::scanString(text, word, static_cast<int>(sizeof(word)), &p) == 0)
        fail(lang::Format("Failed to value domain type string from variable {0} in file {1}", key, parser.name()));
    // Makes the type word independent of case, so "sphere" works like "SPHERE". The names of
    // enumerations get no such treatment here.
    const lang::String upper = lang::String(word).toUpperCase();
    const math::Domain::DomainType type = math::Domain::toDomainType(upper.c_str());
    if (type == math::Domain::DOMAIN_TYPE_COUNT)
        fail(lang::Format("Invalid value domain type string in variable {0} in file {1}", key, parser.name()));
    // The type goes in before the parameters, because it decides how many there are and what each
    // one means.
    value.setType(type);
    const int count = math::Domain::getParameterCount(type);
    for (int i = 0; i < count; ++i)
    {
        float x = 0.0f;
        if (!parseNumber(p, &x))
            fail(lang::Format("Failed to parse value domain {0} in file {1}", key, parser.name()));
        value.setParameter(i, x);
    }
}

// The default stands in for an absent key only. A key that is present goes through the parser even
// if its value is malformed.
void ParticleSystem::Description::readOpt(io::PropertyParser& parser, bool& value, const char* key,
                                          bool defaultValue)
{
    value = parser.hasKey(key) ? parser.getBoolean(key) : defaultValue;
}

void ParticleSystem::Description::readOpt(io::PropertyParser& parser, math::float3& value, const char* key,
                                          const math::float3& defaultValue)
{
    // A vector that is present but malformed still fails in parseVector() and does not fall back
    // to the default.
    value = parser.hasKey(key) ? parseVector(parser, key) : defaultValue;
}

// The three numbers are parted by single spaces, the form parseVector() reads. Each one goes
// through writable(), so a NaN in one component does not spoil the line.
void ParticleSystem::Description::write(io::OutputStream* out, const math::float3& value, const lang::String& key,
                                        const lang::String& help)
{
    writeDescription(out, help);
    writeLine(out, key,
              formatted("%g", writable(value.x)) + " " + formatted("%g", writable(value.y)) + " " +
                  formatted("%g", writable(value.z)));
}

// Without this overload a char pointer would convert to bool, and names would be written as
// "true".
void ParticleSystem::Description::write(io::OutputStream* out, const char* value, const lang::String& key,
                                        const lang::String& help)
{
    writeDescription(out, help);
    writeLine(out, key, value);
}

void ParticleSystem::Description::write(io::OutputStream* out, float value, const lang::String& key,
                                        const lang::String& help)
{
    writeDescription(out, help);
    writeLine(out, key, formatted("%g", writable(value)));
}

void ParticleSystem::Description::write(io::OutputStream* out, bool value, const lang::String& key,
                                        const lang::String& help)
{
    writeDescription(out, help);
    writeLine(out, key, value ? "true" : "false");
}

void ParticleSystem::Description::write(io::OutputStream* out, int value, const lang::String& key,
                                        const lang::String& help)
{
    writeDescription(out, help);
    // The longest int, -2147483648, takes 11 characters and the terminating zero, so 16 bytes are
    // enough.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    writeLine(out, key, buffer);
}

void ParticleSystem::Description::write(io::OutputStream* out, const math::Domain& value, const lang::String& key,
                                        const lang::String& help)
{
    writeDescription(out, help);
    lang::String text = lang::String(value.toString()) + " ";
    const int count = math::Domain::getParameterCount(value.getType());
    // The numbers follow in index order, the same order in which read() sets them. Each brings its
    // own space, so the line ends in one; that does no harm, since read() stops after the last
    // parameter.
    for (int i = 0; i < count; ++i)
        text += formatted("%g ", writable(value.getParameter(i)));
    writeLine(out, key, text);
}

// Sets each property apart with an empty line and puts its help text above it. The help must be a
// single line, as the "--" covers only the first and the rest would be read as properties.
void ParticleSystem::Description::writeDescription(io::OutputStream* out, const lang::String& help)
{
    const lang::String text = "\n-- " + help + "\n";
    out->write(text.c_str(), text.length());
}

// Writes the text without its terminating zero and adds no line end; callers bring their own.
void ParticleSystem::Description::write(io::OutputStream* out, const char* text)
{
    out->write(text, static_cast<int>(std::strlen(text)));
}

} // hgr
