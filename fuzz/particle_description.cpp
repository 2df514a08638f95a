// Arbitrary bytes read as a particle-system description. What reads and
// checks is written, read and checked again, and written once more: the
// two written texts must be equal. A small enough effect is then run for a
// few steps. Every failure must be io::IOException.
#include "hgr/ParticleSystem.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/IOException.h"
#include "lang/Ptr.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

std::string written(const hgr::ParticleSystem::Description& d)
{
    io::ByteArrayOutputStream out(1024);
    d.write(&out);
    const lang::Array<unsigned char>& bytes = out.array();
    return std::string(reinterpret_cast<const char*>(bytes.size() > 0 ? &bytes[0] : nullptr),
                       static_cast<size_t>(bytes.size()));
}

lang::Ptr<hgr::ParticleSystem::Description> readChecked(const void* data, size_t size)
{
    lang::Ptr<hgr::ParticleSystem::Description> d = new hgr::ParticleSystem::Description();
    io::ByteArrayInputStream in(data, static_cast<int>(size));
    d->read(&in);
    d->check("fuzz");
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT_MAX / 2))
        return 0;
    lang::Ptr<hgr::ParticleSystem::Description> first;
    try
    {
        first = readChecked(data, size);
    }
    catch (const io::IOException&)
    {
        return 0;
    }
    const std::string text = written(*first);
    // What the writer gives must read and check without failing.
    lang::Ptr<hgr::ParticleSystem::Description> second = readChecked(text.data(), text.size());
    if (written(*second) != text)
        std::abort();

    const long long slots = static_cast<long long>(first->systemMaxEmissions) * first->emissionMaxParticles;
    if (slots <= 4096)
    {
        srand48(1);
        lang::Ptr<hgr::ParticleSystem> system = new hgr::ParticleSystem(first);
        for (int i = 0; i < 4; ++i)
            system->update(0.25f);
        if (system->particles() > slots)
            std::abort();
    }
    return 0;
}
