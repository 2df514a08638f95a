/*
 * Simulates a sprite effect and hands it to the renderer of the current platform. Loading fills
 * the description and fetches its texture and shader; reset() then lays out the frame grid and
 * draws new system times. From there update() drops what has ended, launches emissions and
 * particles, moves the particles in world space and sets the bound box. render() clears
 * m_timeSinceDrawn, which update() reads to pause an effect that has not been drawn for over a
 * second. Copies share one description, frame table included, but have their own emissions and
 * clocks.
 */
#include "hgr/ParticleSystem.h"
#include "gr/Context.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ResourceManager.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Debug.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hgr
{

namespace
{

/** Degrees to radians as the descriptions give their angles. */
const float DEG_TO_RAD = 0.0174533f;

/** The longest folder text used to find a description's texture and shader. */
const int MAX_FOLDER = 249;

/** A random index below count (count > 0). */
int randomIndex(int count)
{
    return static_cast<int>(lrand48() % count);
}

/**
 * The slot for a new emission or particle when count of max live: a new
 * one appended (-2) below the limit, else the one the kill policy picks,
 * or -1 for none.
 */
template <class T>
int pickSlot(const lang::Array<T>& items, int max, ParticleSystem::KillType kill)
{
    // A limit of 0 or less never passes this test, and with an empty list the next one gives -1,
    // so randomIndex() is not reached with a count of 0.
    if (items.size() < max)
        return -2;
    if (items.size() == 0)
        return -1;
    switch (kill)
    {
    case ParticleSystem::KILL_OLDEST:
    {
        int oldest = -1;
        float oldestAge = 0.0f;
        for (int i = 0; i < items.size(); ++i)
        {
            // Items of age 0 are never picked. When one step launches more than the limit,
            // newcomers that already fill the list are not replaced by later ones, and -1 is
            // returned.
            if (items[i].age > oldestAge)
            {
                oldest = i;
                oldestAge = items[i].age;
            }
        }
        return oldest;
    }
    case ParticleSystem::KILL_RANDOM:
        return randomIndex(items.size());
    default:
        return -1;
    }
}

/** Removes every item whose life time is positive and not above its age, moving the last into its place. */
template <class T>
void removeEnded(lang::Array<T>& items)
{
    // The index stays put after a removal, because the item moved in from the end has not been
    // tested yet. The order of the list is not kept, so nothing may rely on indices from one
    // update to the next.
    for (int i = 0; i < items.size();)
    {
        const T& item = items[i];
        if (item.lifeTime > 0.0f && item.lifeTime <= item.age)
        {
            const int last = items.size() - 1;
            if (i != last)
                items[i] = items[last];
            items.resize(last);
        }
        else
        {
            ++i;
        }
    }
}

/** Adds rate * dt to the accumulator: below 0 it becomes 0, above max it is capped. */
void accumulate(float& accumulator, const math::Domain& rate, float dt, int max)
{
    // The fraction left over carries on to the next step: a rate of 30 with dt 1/60 adds 0.5, so
    // something is launched every second update.
    accumulator += rate.getRandomFloat() * dt;
    // The negated test also resets a NaN, which would otherwise stay in the accumulator for good.
    if (!(accumulator >= 0.0f))
        accumulator = 0.0f;
    // The cap bounds the launch loops after a long step: rate 100, dt 0.5 and max 20 give 20
    // launches, and the other 30 are dropped rather than put off.
    if (accumulator > static_cast<float>(max))
        accumulator = static_cast<float>(max);
}

/** A colour sample: scalar domains give grey, the others a point. */
math::float3 sampleColor(const math::Domain& domain)
{
    if (domain.getType() == math::Domain::CONSTANT || domain.getType() == math::Domain::RANGE)
    {
        // One sample is used for all three channels; three separate samples of a range would give
        // random tints instead of grey.
        const float v = domain.getRandomFloat();
        return math::float3(v, v, v);
    }
    return domain.getRandomFloat3();
}

lang::String folderOf(const lang::String& path, const lang::String& fileName)
{
    lang::String folder = path.isEmpty() ? lang::String(io::PathName(fileName).parent().toString()) : path;
    if (folder.length() > MAX_FOLDER)
        folder = folder.substring(0, MAX_FOLDER);
    return folder;
}

} // namespace

// The position of a name in these tables is its enumeration value, since toKillType(),
// toAnimationType() and toViewType() cast the index. Reordering a table or its enumeration alone
// would silently change what descriptions mean.
const char* const ParticleSystem::KILL_NAMES[3] = {"NONE", "OLDEST", "RANDOM"};
const char* const ParticleSystem::ANIM_NAMES[3] = {"LOOP", "LIFE", "RANDOM"};
const char* const ParticleSystem::VIEW_NAMES[2] = {"CAMERAUP", "WORLDUP"};

ParticleSystem::ParticleSystem(Description* description) :
    m_description(description)
{
    // The plain number members have no initial values of their own, so this must come before
    // anything reads them.
    clearFields();
    m_userNormalBasis.generateOrthonormalBasisFromZ(m_description->particleUserNormal);
    setClassId(PARTICLESYSTEM_CLASS);
    reset();
}

ParticleSystem::ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* resources,
                               const lang::String& texturePath, const lang::String& shaderPath) :
    m_description(new Description())
{
    clearFields();
    setClassId(PARTICLESYSTEM_CLASS);
    load(context, fileName, resources, texturePath, shaderPath);
}

ParticleSystem::ParticleSystem(const ParticleSystem& other) :
    Visual(other),
    m_description(other.m_description)
{
    // The vertex buffer is not taken over: m_primitive starts at null, so the copy does not share
    // the original's.
    clearFields();
    m_delay = other.m_delay;
    m_parentVelocity = other.m_parentVelocity;
    m_userNormalBasis = other.m_userNormalBasis;
    setClassId(PARTICLESYSTEM_CLASS);
    // A copy starts afresh; restart() would rebuild the basis from the
    // description, so the copied one is put back afterwards.
    reset();
    m_userNormalBasis = other.m_userNormalBasis;
}

ParticleSystem::~ParticleSystem()
{
}

Node* ParticleSystem::clone() const
{
    return new ParticleSystem(*this);
}

void ParticleSystem::clearFields()
{
    m_emissions.clear();
    m_time = 0.0f;
    m_timeSinceDrawn = 0.0f;
    m_emissionAccumulator = 0.0f;
    m_systemStopTime = 0.0f;
    m_systemLifeTime = 0.0f;
    m_delay = 0.0f;
    m_parentVelocity = math::float3();
    m_userNormalBasis = math::float3x3(1.0f);
    m_primitive = nullptr;
}

void ParticleSystem::load(gr::Context* context, const lang::String& fileName, ResourceManager* resources,
                          const lang::String& texturePath, const lang::String& shaderPath)
{
    setName(fileName);
    io::FileInputStream in(fileName);
    load(context, &in, fileName, resources, texturePath, shaderPath);
}

void ParticleSystem::load(gr::Context* context, io::InputStream* in, const lang::String& fileName,
                          ResourceManager* resources, const lang::String& texturePath,
                          const lang::String& shaderPath)
{
    setName(fileName);
    const lang::String textureFolder = folderOf(texturePath, fileName);
    const lang::String shaderFolder = folderOf(shaderPath, fileName);

    // The text is read into the description already held. Copies that share it see the new values
    // too, but only this system is reset below.
    Description* d = m_description;
    d->read(in);
    // Checking comes before any texture or shader is fetched, so a bad description throws without
    // touching the resource manager.
    d->check(fileName);

    if (resources == nullptr)
        resources = DefaultResourceManager::get(context);
    d->texture = resources->getTexture(io::PathName(textureFolder, d->textureName).toString());
    d->shader = resources->getShader(io::PathName(shaderFolder, d->shaderName).toString(), 0);
    if (d->shader != nullptr)
        d->shader->setTexture("BASEMAP", d->texture);
    reset();
}

void ParticleSystem::reset()
{
    refreshCachedValues();
    restart();
}

void ParticleSystem::refreshCachedValues()
{
    Description* d = m_description;
    const int maxEmissions = d->systemMaxEmissions > 0 ? d->systemMaxEmissions : 0;
    const int reserve = maxEmissions < RESERVED_PARTICLES ? maxEmissions : RESERVED_PARTICLES;
    m_emissions.clear();
    // Growing the list and then emptying it is how room is reserved; the emissions themselves are
    // added by update().
    m_emissions.resize(reserve);
    m_emissions.clear();

    const int frames = d->textureFrames;
    int perRow = 1;
    // The grid is square, with the rounded root as its width. 16 frames give 4 per row and a scale
    // of 0.25, so frame 5 lies at column 1, row 1, with offsets 0.25 and 0.25.
    if (frames >= 2)
        perRow = static_cast<int>(std::sqrt(static_cast<float>(frames)) + 0.5f);
    if (perRow < 1)
        perRow = 1;
    d->frameScale = 1.0f / static_cast<float>(perRow);
    const int tabled = frames < 0 ? 0 : (frames < FRAME_TABLE_LIMIT ? frames : FRAME_TABLE_LIMIT);
    // The table belongs to the shared description, so each reset of a copy writes it again from
    // the same frame count.
    d->frameOffsets.resize(2 * tabled);
    for (int i = 0; i < tabled; ++i)
    {
        d->frameOffsets[2 * i] = d->frameScale * static_cast<float>(i % perRow);
        d->frameOffsets[2 * i + 1] = d->frameScale * static_cast<float>(i / perRow);
    }
}

void ParticleSystem::restart()
{
    m_time = 0.0f;
    m_emissionAccumulator = 0.0f;
    // Adding dt to so large a negative number leaves it unchanged, so an effect that has not been
    // drawn since its restart is never paused. The first draw sets 0, and the count starts from
    // there.
    m_timeSinceDrawn = -FLT_MAX;
    m_systemStopTime = m_description->systemStopTime.getRandomFloat();
    m_systemLifeTime = m_description->systemLifeTime.getRandomFloat();
    m_userNormalBasis.generateOrthonormalBasisFromZ(m_description->particleUserNormal);
    m_emissions.clear();
}

void ParticleSystem::setUserNormal(const math::float3& normal)
{
    // Particles copy the basis when they are launched, so those already live keep their old one.
    // restart() goes back to the description's normal.
    m_userNormalBasis.generateOrthonormalBasisFromZ(normal);
}

int ParticleSystem::particles() const
{
    int count = 0;
    for (int i = 0; i < m_emissions.size(); ++i)
        count += m_emissions[i].particles.size();
    return count;
}

// Also used to recycle the slot of a killed emission, whose live particles vanish at once with it.
// The position stays local to the system; initParticle() adds the world transform.
void ParticleSystem::initEmission(Emission& emission)
{
    const Description& d = *m_description;
    emission.age = 0.0f;
    emission.stopTime = d.emissionStopTime.getRandomFloat();
    emission.lifeTime = d.emissionLifeTime.getRandomFloat();
    emission.particleAccumulator = 0.0f;
    emission.position = d.emissionPosition.getRandomFloat3();
    emission.particles.clear();
}

void ParticleSystem::initParticle(Particle& p, const Emission& emission, const math::float3x4& world)
{
    const Description& d = *m_description;
    // The life time comes first because the speeds below are differences multiplied by its
    // inverse: size 1 to 3 over a life of 2 gives a speed of 1 per second. Samples are drawn from
    // one random sequence, so changing their order changes the effect that a given seed produces.
    p.lifeTime = d.particleLifeTime.getRandomFloat();
    // A particle that never ends (life 0 or below) keeps its start values.
    p.inverseLifeTime = p.lifeTime > 0.0f ? 1.0f / p.lifeTime : 0.0f;
    p.age = 0.0f;
    p.elasticity = d.particleSpriteElasticity.getRandomFloat();
    p.rotation = d.particleSpriteRotation.getRandomFloat() * DEG_TO_RAD;
    p.size = d.particleStartSize.getRandomFloat();
    p.sizeSpeed = (d.particleEndSize.getRandomFloat() - p.size) * p.inverseLifeTime;
    const float s0 = d.particleSpriteStartRotationSpeed.getRandomFloat();
    const float s1 = d.particleSpriteEndRotationSpeed.getRandomFloat();
    p.rotationAcceleration = (s1 - s0) * p.inverseLifeTime * DEG_TO_RAD;
    p.rotationSpeed = s0 * DEG_TO_RAD;
    p.frame = d.textureAnimation == ANIM_RANDOM && d.textureFrames > 0 ? randomIndex(d.textureFrames) : 0;
    // Wind is a push at launch, not a lasting force, and turns with the system. The parent
    // velocity is added after the rotation and so is taken in world space.
    p.velocity = world.rotate(d.particleStartVelocity.getRandomFloat3() + d.wind) + m_parentVelocity;
    // The position is fixed in world space here, so particles already launched do not follow when
    // the node moves.
    p.position = world.transform(d.particleStartPosition.getRandomFloat3() + emission.position);
    p.alignmentBasis = m_userNormalBasis;
    // Colour and opacity go linearly from a start sample to an end sample over the life.
    p.color = sampleColor(d.particleStartColor);
    p.alpha = d.particleStartAlpha.getRandomFloat();
    p.colorSpeed = (sampleColor(d.particleEndColor) - p.color) * p.inverseLifeTime;
    p.alphaSpeed = (d.particleEndAlpha.getRandomFloat() - p.alpha) * p.inverseLifeTime;
}

void ParticleSystem::update(float dt)
{
    const Description& d = *m_description;
    // The clock runs on through the delay and through a pause, so the system's stop time can pass
    // while nothing is simulated.
    m_time += dt;
    if (m_time < m_delay)
        return;
    // An effect without live particles is not paused, so it can still launch its first ones. A
    // pause leaves the bound box as the last full update set it.
    if (!d.particleUpdateAlways && m_emissions.size() > 0 && m_timeSinceDrawn > 1.0f && particles() > 0)
        return;
    m_timeSinceDrawn += dt;

    // Removal comes before launching so that the freed slots count against the limits. An item
    // that reaches its life time during an update stays until the next one.
    removeEnded(m_emissions);
    for (int i = 0; i < m_emissions.size(); ++i)
        removeEnded(m_emissions[i].particles);

    // A negative stop time means launching never ends, while 0 means it never begins. The delay is
    // subtracted, so the stop time counts from the end of the delay.
    if (m_systemStopTime < 0.0f || m_systemStopTime > m_time - m_delay)
    {
        accumulate(m_emissionAccumulator, d.systemRate, dt, d.systemMaxEmissions);
        while (m_emissionAccumulator >= 1.0f)
        {
            const int slot = pickSlot(m_emissions, d.systemMaxEmissions, d.systemLimitKill);
            if (slot == -2)
            {
                m_emissions.add(Emission());
                Emission& added = m_emissions[m_emissions.size() - 1];
                // Room for the emission's particles, within the bound for all emissions together.
                const int share = RESERVED_PARTICLES / (d.systemMaxEmissions > 0 ? d.systemMaxEmissions : 1);
                const int room = d.emissionMaxParticles < share ? d.emissionMaxParticles : share;
                if (room > 0)
                {
                    added.particles.resize(room);
                    added.particles.clear();
                }
                initEmission(added);
            }
            else if (slot >= 0)
            {
                initEmission(m_emissions[slot]);
            }
            // One is taken off even when no slot was found; otherwise the loop would not end. A
            // launch refused by the kill policy is lost, not postponed.
            m_emissionAccumulator -= 1.0f;
        }
    }

    const float gravityStep = dt * d.gravity;
    // Without a usable frame rate the frame time becomes so long that the test in the particle
    // loop fails for ordinary ages, and the frame chosen at launch stays.
    const float frameTime = d.textureFrameRate > FLT_MIN ? 1.0f / d.textureFrameRate : FLT_MAX;
    const int frames = d.textureFrames;
    // The box starts inside out, so the first particle sets both corners.
    math::float3 boxMin(MAX_BOUND, MAX_BOUND, MAX_BOUND);
    math::float3 boxMax(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND);
    const math::float3x4 world = worldTransform();

    for (int e = 0; e < m_emissions.size(); ++e)
    {
        Emission& emission = m_emissions[e];
        emission.age += dt;
        lang::Array<Particle>& list = emission.particles;
        // The age already includes this step. Past its stop time an emission launches nothing
        // more, but its particles go on moving until they end or the emission itself is removed.
        if (emission.stopTime < 0.0f || emission.age < emission.stopTime)
        {
            accumulate(emission.particleAccumulator, d.emissionRate, dt, d.emissionMaxParticles);
            while (emission.particleAccumulator >= 1.0f)
            {
                const int slot = pickSlot(list, d.emissionMaxParticles, d.emissionLimitKill);
                if (slot == -2)
                {
                    list.add(Particle());
                    initParticle(list[list.size() - 1], emission, world);
                }
                else if (slot >= 0)
                {
                    initParticle(list[slot], emission, world);
                }
                emission.particleAccumulator -= 1.0f;
            }
        }

        for (int i = 0; i < list.size(); ++i)
        {
            Particle& p = list[i];
            // True when this step crosses a frame boundary: at 10 frames per second, age 0.09 and
            // dt 0.02 reach 0.11, past 0.1, while age 0.02 does not. It needs the age from before
            // the step, so it must stay above the line that adds dt.
            if (frameTime <= std::fmod(p.age, frameTime) + dt && frames > 0)
            {
                switch (d.textureAnimation)
                {
                case ANIM_LOOP:
                    p.frame = (p.frame + 1) % frames;
                    break;
                case ANIM_LIFE:
                {
                    // Endless particles stay on the first frame; the index stays within the frames.
                    const float f = static_cast<float>(frames) * p.age * p.inverseLifeTime;
                    // 8 frames, a life of 2 and an age of 0.5 give frame 2. The upper limit
                    // matters because the age can reach the life time before the particle is
                    // removed.
                    p.frame = f >= 0.0f ? (f < static_cast<float>(frames) ? static_cast<int>(f) : frames - 1) : 0;
                    break;
                }
                case ANIM_RANDOM:
                    p.frame = randomIndex(frames);
                    break;
                default:
                    break;
                }
            }
            // Particles launched in this update take the full step too. Size, colour, opacity and
            // rotation use the speeds from before the step, whereas gravity changes the velocity
            // before the position uses it; swapping those lines would alter the paths.
            p.age += dt;
            p.rotation += dt * p.rotationSpeed;
            p.size += dt * p.sizeSpeed;
            p.rotationSpeed += dt * p.rotationAcceleration;
            p.color += p.colorSpeed * dt;
            p.alpha += dt * p.alphaSpeed;
            p.velocity.y += gravityStep;
            p.position += p.velocity * dt;
            // A size that shrinks past 0 becomes negative, and without the absolute value it would
            // pull the box inwards.
            const float extent = std::fabs(p.size);
            for (int k = 0; k < 3; ++k)
            {
                if (p.position[k] - extent < boxMin[k])
                    boxMin[k] = p.position[k] - extent;
                if (p.position[k] + extent > boxMax[k])
                    boxMax[k] = p.position[k] + extent;
            }
        }
    }
    setBoundBoxWorld(boxMin, boxMax);
}

void ParticleSystem::render(gr::Context* context, Camera* camera, int priority)
{
    gr::Shader* shader = m_description->shader;
    // A system whose description was never loaded has nothing to draw with.
    if (shader == nullptr || shader->priority() != priority)
        return;
    if (m_emissions.size() == 0)
        return;
    // Cleared before the platform is chosen, so an effect counts as drawn, and keeps being
    // simulated, even where no renderer exists.
    m_timeSinceDrawn = 0.0f;
    switch (context->platform())
    {
    case gr::Context::PLATFORM_DX:
        renderDX(context, camera);
        break;
    case gr::Context::PLATFORM_N3D:
        renderN3D(context, camera);
        break;
    case gr::Context::PLATFORM_GLES2:
        renderGLES2(context, camera);
        break;
    default:
        lang::Debug::printf("Particle systems used but ParticleSystem::render() not implemented on this platform!\n");
        break;
    }
}

void ParticleSystem::getShaders(lang::Array<gr::Shader*>& out)
{
    if (m_description->shader != nullptr)
        out.add(m_description->shader);
}

void ParticleSystem::computeBound()
{
}

ParticleSystem::KillType ParticleSystem::toKillType(const char* name)
{
    // The comparison is exact, capitals included. An unknown name gives the not-set value rather
    // than an error, and name must not be null.
    for (int i = 0; i < 3; ++i)
    {
        if (std::strcmp(KILL_NAMES[i], name) == 0)
            return static_cast<KillType>(i);
    }
    return KILL_NOTSET;
}

ParticleSystem::AnimationType ParticleSystem::toAnimationType(const char* name)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::strcmp(ANIM_NAMES[i], name) == 0)
            return static_cast<AnimationType>(i);
    }
    return ANIM_NOTSET;
}

ParticleSystem::ViewType ParticleSystem::toViewType(const char* name)
{
    for (int i = 0; i < 2; ++i)
    {
        if (std::strcmp(VIEW_NAMES[i], name) == 0)
            return static_cast<ViewType>(i);
    }
    return VIEW_NOTSET;
}

int ParticleSystem::log2i(int n)
{
    int count = 0;
    // 9 goes to 4, 2 and 1, which gives 3. For 1, 0 and negative numbers the loop does not run and
    // the result is 0.
    while (n > 1)
    {
        n >>= 1;
        ++count;
    }
    return count;
}

} // hgr
