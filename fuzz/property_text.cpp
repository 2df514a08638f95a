// Arbitrary bytes parsed as property text; every pair is read back through
// every typed getter. Failures must be io::IOException.
#include "io/IOException.h"
#include "io/PropertyParser.h"
#include "lang/String.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    // Each typed getter has its own try block, so a refusal by one does not keep the others from
    // running on the same key. An io::IOException from hasKey or getString leaves this function
    // and ends the loop over the remaining keys.
    void readAs(const io::PropertyParser& parser, const char* key)
    {
        try { parser.getInt(key); } catch (const io::IOException&) {}
        try { parser.getFloat(key); } catch (const io::IOException&) {}
        try { parser.getFloat2(key); } catch (const io::IOException&) {}
        try { parser.getFloat3(key); } catch (const io::IOException&) {}
        try { parser.getFloat4(key); } catch (const io::IOException&) {}
        try { parser.getBoolean(key); } catch (const io::IOException&) {}
        parser.hasKey(key);
        parser.getString(key);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(INT_MAX))
        return 0;
    try
    {
        const io::PropertyParser parser(lang::String(reinterpret_cast<const char*>(data), static_cast<int>(size)),
                                        "fuzz");
        std::vector<std::string> keys;
        // The keys are copied out before any getter runs, so the walk over the parser is over by
        // then.
        for (io::PropertyParser::ConstIterator it = parser.begin(); it != parser.end(); ++it)
            keys.push_back(it.key());
        for (const std::string& key : keys)
            readAs(parser, key.c_str());
        // Reached even when the text holds no pairs, so empty input exercises the getters too.
        readAs(parser, "absent key");
    }
    catch (const io::IOException&)
    {
    }
    return 0;
}
