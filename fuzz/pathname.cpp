// io::PathName over arbitrary text: the input is split at its first zero
// byte into a base and a name. Every construction must give parts inside
// the object's own buffer or throw io::IOException.
#include "io/IOException.h"
#include "io/PathName.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{

void check(const io::PathName& p)
{
    const char* parts[] = {p.toString(), p.drive(), p.directory(), p.basename(), p.extension()};
    const char* begin = reinterpret_cast<const char*>(&p);
    const char* end = begin + sizeof(p);
    for (const char* part : parts)
    {
        if (part < begin || part >= end)
            __builtin_trap();
        const size_t length = strnlen(part, end - part);
        if (part + length >= end)
            __builtin_trap();
    }
    // The parts put together are the path without its folded bits.
    const std::string joined = std::string(p.drive()) + p.directory() + p.basename() + p.extension();
    if (joined != p.toString())
        __builtin_trap();
    if (strchr(p.toString(), '\\') != nullptr)
        __builtin_trap();
    io::PathName copy(p);
    if (strcmp(copy.toString(), p.toString()) != 0)
        __builtin_trap();
    p.filename();
    try
    {
        p.parent();
    }
    catch (const io::IOException&)
    {
    }
}

template <class F>
void attempt(F construct)
{
    try
    {
        check(construct());
    }
    catch (const io::IOException&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string base = input.substr(0, split);
    const std::string name = split == std::string::npos ? std::string() : input.substr(split + 1);
    const lang::String baseText(base.data(), (int)base.size());
    const lang::String nameText(name.data(), (int)name.size());

    attempt([&] { return io::PathName(base.c_str()); });
    attempt([&] { return io::PathName(baseText); });
    attempt([&] { return io::PathName(base.c_str(), name.c_str()); });
    attempt([&] { return io::PathName(baseText, nameText); });
    io::PathName::staysInside(nameText);
    return 0;
}
