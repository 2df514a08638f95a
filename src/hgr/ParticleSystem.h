#ifndef HGR_PARTICLESYSTEM_H
#define HGR_PARTICLESYSTEM_H

#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/Domain.h"
#include "math/float3.h"
#include "math/float3x3.h"

namespace gr
{
class Context;
class Primitive;
class Shader;
class Texture;
class VertexFormat;
}

namespace io
{
class InputStream;
class OutputStream;
class PropertyParser;
}

namespace hgr
{

class Camera;
class ResourceManager;

/**
 * A visual that emits, moves and draws many small textured sprites. The
 * system launches emissions (emitters) at a rate; each emission sits at its
 * own random position and launches particles at its own rate; each particle
 * lives, moves under gravity and wind, grows or shrinks, spins or stretches
 * along its velocity, fades between colours and steps through the frames
 * of an animated texture. Everything about an effect is written in a
 * description (property text, mostly random-value domains) that every copy
 * of a system shares.
 *
 * Random numbers come from the C library's lrand48, directly and through
 * math::Domain. Renderer thread only.
 */
class ParticleSystem :
    public Visual
{
public:
    /** What happens when a new emission or particle is due and the limit is reached. */
    enum KillType
    {
        KILL_NONE = 0,
        KILL_OLDEST = 1,
        KILL_RANDOM = 2,
        KILL_NOTSET = 3
    };

    /** How a particle's texture frame is chosen. */
    enum AnimationType
    {
        ANIM_LOOP = 0,
        ANIM_LIFE = 1,
        ANIM_RANDOM = 2,
        ANIM_NOTSET = 3
    };

    /** How a sprite's up direction is found. */
    enum ViewType
    {
        VIEW_CAMERAUP = 0,
        VIEW_WORLDUP = 1,
        VIEW_NOTSET = 2
    };

    static const char* const KILL_NAMES[3];
    static const char* const ANIM_NAMES[3];
    static const char* const VIEW_NAMES[2];

    /**
     * The particle counts up to which room is reserved up front (for all
     * emissions together) and up to which the vertex buffer is sized at
     * first; beyond them the lists and the buffer grow with the live
     * particles.
     */
    static constexpr int RESERVED_PARTICLES = 65536;
    /** The frame count up to which the frame offsets are kept in a table; beyond it they come from the grid. */
    static constexpr int FRAME_TABLE_LIMIT = 4096;

    /**
     * One effect: limits, rates, life times, the domains the emissions and
     * particles draw their start values from, forces, texture animation and
     * the texture and shader. Read from property text, checked, completed
     * by a system's load() and then shared read-only.
     */
    class Description :
        public lang::Object
    {
    public:
        int systemMaxEmissions;
        math::Domain systemRate;
        math::Domain systemStopTime;
        math::Domain systemLifeTime;
        int emissionMaxParticles;
        math::Domain emissionRate;
        math::Domain emissionStopTime;
        math::Domain emissionLifeTime;
        math::Domain emissionPosition;
        math::Domain particleLifeTime;
        math::Domain particleStartVelocity;
        math::Domain particleStartPosition;
        math::Domain particleStartSize;
        math::Domain particleEndSize;
        math::Domain particleStartAlpha;
        math::Domain particleEndAlpha;
        math::Domain particleStartColor;
        math::Domain particleEndColor;
        math::Domain particleSpriteElasticity;
        math::Domain particleSpriteRotation;
        math::Domain particleSpriteStartRotationSpeed;
        math::Domain particleSpriteEndRotationSpeed;
        float gravity;
        math::float3 wind;
        float textureFrameRate;
        int textureFrames;
        lang::String textureName;
        lang::String shaderName;
        lang::Ptr<gr::Texture> texture;
        lang::Ptr<gr::Shader> shader;
        AnimationType textureAnimation;
        ViewType textureView;
        KillType emissionLimitKill;
        KillType systemLimitKill;
        bool particleUpdateAlways;
        bool particleAlignedToUserNormal;
        math::float3 particleUserNormal;
        /** 1 / frames per row of the texture's frame grid. */
        float frameScale;
        /** u, v of each frame (up to FRAME_TABLE_LIMIT frames). */
        lang::Array<float> frameOffsets;

        /** Empty: counts 0, domains NONE, enumerations and kill policies not set, user normal (0, 1, 0). */
        Description();
        ~Description() override;

        /** Reads the description text of the stream; failures throw io::IOException. */
        void read(io::InputStream* in);
        /** Validates; name is the {0} of every message. Failures throw io::IOException. */
        void check(const lang::String& name) const;
        /** Writes the commented description text with the current values. */
        void write(io::OutputStream* out) const;

        /** The offsets (u, v) of frame i of the grid. */
        void getFrameOffset(int frame, float* u, float* v) const;

        static void read(io::PropertyParser& parser, lang::String& value, const char* key);
        static void read(io::PropertyParser& parser, float& value, const char* key);
        static void read(io::PropertyParser& parser, bool& value, const char* key);
        static void read(io::PropertyParser& parser, int& value, const char* key);
        static void read(io::PropertyParser& parser, math::float3& value, const char* key);
        static void read(io::PropertyParser& parser, AnimationType& value, const char* key);
        static void read(io::PropertyParser& parser, KillType& value, const char* key);
        static void read(io::PropertyParser& parser, ViewType& value, const char* key);
        static void read(io::PropertyParser& parser, math::Domain& value, const char* key);
        static void readOpt(io::PropertyParser& parser, bool& value, const char* key, bool defaultValue);
        static void readOpt(io::PropertyParser& parser, math::float3& value, const char* key,
                            const math::float3& defaultValue);

        static void write(io::OutputStream* out, const math::float3& value, const lang::String& key,
                          const lang::String& help);
        static void write(io::OutputStream* out, const char* value, const lang::String& key,
                          const lang::String& help);
        static void write(io::OutputStream* out, float value, const lang::String& key, const lang::String& help);
        static void write(io::OutputStream* out, bool value, const lang::String& key, const lang::String& help);
        static void write(io::OutputStream* out, int value, const lang::String& key, const lang::String& help);
        static void write(io::OutputStream* out, const math::Domain& value, const lang::String& key,
                          const lang::String& help);
        static void writeDescription(io::OutputStream* out, const lang::String& help);
        static void write(io::OutputStream* out, const char* text);
    };

    /** One live particle. */
    class Particle
    {
    public:
        float age = 0.0f;
        float lifeTime = 0.0f;
        /** 1 / life time, or 0 for a particle that never ends. */
        float inverseLifeTime = 0.0f;
        float rotation = 0.0f;
        float elasticity = 0.0f;
        float size = 0.0f;
        float sizeSpeed = 0.0f;
        math::float3 color;
        float alpha = 0.0f;
        math::float3 colorSpeed;
        float alphaSpeed = 0.0f;
        float rotationSpeed = 0.0f;
        float rotationAcceleration = 0.0f;
        int frame = 0;
        math::float3 velocity;
        math::float3 position;
        math::float3x3 alignmentBasis;
    };

    /** One live emitter. */
    class Emission
    {
    public:
        float age = 0.0f;
        float stopTime = 0.0f;
        float lifeTime = 0.0f;
        float particleAccumulator = 0.0f;
        math::float3 position;
        lang::Array<Particle> particles;
    };

    /** A system sharing a loaded description. */
    explicit ParticleSystem(Description* description);

    /** A system with a new description loaded from the file (see load). */
    ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* resources,
                   const lang::String& texturePath, const lang::String& shaderPath);

    /** Shares the description; takes the delay, parent velocity and user normal; starts afresh. */
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    Node* clone() const override;

    /**
     * Reads and checks the description file (io::FileInputStream), gets the
     * texture and the shader (from resources, or the default manager when
     * null) and binds the texture as the shader's "BASEMAP", then reset().
     * The texture and shader names are relative to texturePath and
     * shaderPath, or to the file's folder when those are empty.
     */
    void load(gr::Context* context, const lang::String& fileName, ResourceManager* resources,
              const lang::String& texturePath, const lang::String& shaderPath);
    /** load() with the description text read from in; fileName names it. */
    void load(gr::Context* context, io::InputStream* in, const lang::String& fileName, ResourceManager* resources,
              const lang::String& texturePath, const lang::String& shaderPath);

    /** refreshCachedValues(), then restart(). */
    void reset();
    /** Starts the effect over: time 0, no emissions, new system stop and life times. */
    void restart();
    /** Reserves the lists and lays out the texture's frame grid. */
    void refreshCachedValues();
    /** Advances the simulation by dt seconds. */
    void update(float dt);

    /** Draws through the platform's renderer when the shader's priority is priority. */
    void render(gr::Context* context, Camera* camera, int priority) override;
    /** Appends the description's shader (none when it has none). */
    void getShaders(lang::Array<gr::Shader*>& out) override;
    /** Nothing: update() sets the bound. */
    void computeBound() override;

    /** Camera-facing quads with projected positions, diffuse colour and texture coordinates. */
    void renderGLES2(gr::Context* context, Camera* camera);
    /** The same with pre-transformed positions. */
    void renderDX(gr::Context* context, Camera* camera);
    /** Indexed quads in camera space with 16-bit positions and texture coordinates. */
    void renderN3D(gr::Context* context, Camera* camera);

    /** The number of live particles of all emissions. */
    int particles() const;
    void setDelay(float delay)                              {m_delay = delay;}
    void setParentVelocity(const math::float3& velocity)    {m_parentVelocity = velocity;}
    void setUserNormal(const math::float3& normal);

    Description* description() const                       {return m_description;}
    const lang::Array<Emission>& emissions() const          {return m_emissions;}
    float time() const                                      {return m_time;}
    float timeSinceDrawn() const                            {return m_timeSinceDrawn;}
    float emissionAccumulator() const                       {return m_emissionAccumulator;}
    float systemStopTime() const                            {return m_systemStopTime;}
    float systemLifeTime() const                            {return m_systemLifeTime;}
    float delay() const                                     {return m_delay;}
    const math::float3x3& userNormalBasis() const           {return m_userNormalBasis;}
    /** The vertex buffer of the platform renderers (null before the first draw). */
    gr::Primitive* primitive() const                        {return m_primitive;}

    static KillType toKillType(const char* name);
    static AnimationType toAnimationType(const char* name);
    static ViewType toViewType(const char* name);
    /** How many times n can be halved while it is greater than 1. */
    static int log2i(int n);

private:
    lang::Ptr<Description> m_description;
    lang::Array<Emission> m_emissions;
    float m_time;
    float m_timeSinceDrawn;
    float m_emissionAccumulator;
    float m_systemStopTime;
    float m_systemLifeTime;
    float m_delay;
    math::float3 m_parentVelocity;
    math::float3x3 m_userNormalBasis;
    lang::Ptr<gr::Primitive> m_primitive;

    void clearFields();
    void initEmission(Emission& emission);
    void initParticle(Particle& particle, const Emission& emission, const math::float3x4& world);
    /** The vertex buffer of the format with room for the live particles. */
    gr::Primitive* getPrimitive(gr::Context* context, const gr::VertexFormat& format, int verticesPerParticle,
                                int indicesPerParticle, bool dynamic);

    ParticleSystem& operator=(const ParticleSystem&) = delete;
};

} // hgr

#endif // HGR_PARTICLESYSTEM_H
