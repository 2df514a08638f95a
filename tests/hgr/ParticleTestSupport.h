#ifndef TESTS_HGR_PARTICLETESTSUPPORT_H
#define TESTS_HGR_PARTICLETESTSUPPORT_H

// Description texts made by the tests: a complete, valid effect of one
// emission with one endless white particle at the origin, and any key
// replaced or left out.
#include "hgr/ParticleSystem.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hgrtest
{

/** A key whose value is ABSENT is left out of the text. */
const char* const ABSENT = "<absent>";

typedef std::vector<std::pair<std::string, std::string>> Keys;

inline const Keys& baseKeys()
{
    static const Keys keys = {
        {"systemMaxEmissions", "1"},
        {"systemLimitKill", "NONE"},
        {"systemRate", "CONSTANT 1000"},
        {"systemStopTime", "CONSTANT -1"},
        {"systemLifeTime", "CONSTANT -1"},
        {"emissionMaxParticles", "1"},
        {"emissionLimitKill", "NONE"},
        {"emissionRate", "CONSTANT 1000"},
        {"emissionStopTime", "CONSTANT -1"},
        {"emissionLifeTime", "CONSTANT -1"},
        {"emissionPosition", "POINT 0 0 0"},
        {"particleLifeTime", "CONSTANT -1"},
        {"particleStartVelocity", "POINT 0 0 0"},
        {"particleStartPosition", "POINT 0 0 0"},
        {"particleStartSize", "CONSTANT 1"},
        {"particleEndSize", "CONSTANT 1"},
        {"particleStartAlpha", "CONSTANT 1"},
        {"particleEndAlpha", "CONSTANT 1"},
        {"particleStartColor", "POINT 1 1 1"},
        {"particleEndColor", "POINT 1 1 1"},
        {"particleSpriteElasticity", "CONSTANT 0"},
        {"particleSpriteRotation", "CONSTANT 0"},
        {"particleSpriteStartRotationSpeed", "CONSTANT 0"},
        {"particleSpriteEndRotationSpeed", "CONSTANT 0"},
        {"gravity", "0"},
        {"wind", "0 0 0"},
        {"textureFrameRate", "0"},
        {"textureFrames", "1"},
        {"textureAnimation", "LOOP"},
        {"textureView", "CAMERAUP"},
        {"particleUpdateAlways", "false"},
        {"textureName", "white.tga"},
        {"shaderName", "sprite-alpha"},
    };
    return keys;
}

inline std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/** The base text with the given keys (any case) replaced, added or left out. */
inline std::string descriptionText(const Keys& changes = {})
{
    std::map<std::string, std::string> changed;
    for (const auto& c : changes)
        changed[lower(c.first)] = c.second;
    std::string text = "-- made by the tests\n";
    for (const auto& k : baseKeys())
    {
        auto it = changed.find(lower(k.first));
        const std::string value = it != changed.end() ? it->second : k.second;
        if (it != changed.end())
            changed.erase(it);
        if (value != ABSENT)
            text += k.first + " = " + value + "\n";
    }
    for (const auto& c : changed)
    {
        if (c.second != ABSENT)
            text += c.first + " = " + c.second + "\n";
    }
    return text;
}

/** A memory stream with a name, as a file's stream would have. */
class NamedStream :
    public io::ByteArrayInputStream
{
public:
    NamedStream(const std::string& text, const char* name) :
        io::ByteArrayInputStream(text.data(), static_cast<int>(text.size()))
    {
        setName(name);
    }
};

/** A stream over the text named name. */
inline std::unique_ptr<io::ByteArrayInputStream> textStream(const std::string& text, const char* name = "fx.prt")
{
    return std::unique_ptr<io::ByteArrayInputStream>(new NamedStream(text, name));
}

/** A description read (and checked) from the text. */
inline lang::Ptr<hgr::ParticleSystem::Description> readDescription(const std::string& text, bool check = true)
{
    lang::Ptr<hgr::ParticleSystem::Description> d = new hgr::ParticleSystem::Description();
    d->read(textStream(text).get());
    if (check)
        d->check("fx.prt");
    return d;
}

/** What write() gives for the description. */
inline std::string writtenText(const hgr::ParticleSystem::Description& d)
{
    io::ByteArrayOutputStream out(256);
    d.write(&out);
    const lang::Array<unsigned char>& bytes = out.array();
    return std::string(reinterpret_cast<const char*>(bytes.size() > 0 ? &bytes[0] : nullptr),
                       static_cast<size_t>(bytes.size()));
}

/** The message of the io::IOException that reading (and checking) the text throws, or "" when none. */
inline std::string readFailure(const std::string& text, bool check = true)
{
    try
    {
        readDescription(text, check);
    }
    catch (const io::IOException& e)
    {
        return e.getMessage().format().c_str();
    }
    return "";
}

} // namespace hgrtest

#endif // TESTS_HGR_PARTICLETESTSUPPORT_H
