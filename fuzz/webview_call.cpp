// A page's script call text, which comes from whatever page the web view
// shows, parsed into a function name and string arguments.
#include <cstddef>
#include <cstdint>

#include "lang/String.h"
#include "pf/WebViewLuaObserver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const lang::String text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    lua::WebViewLuaObserver::CallDescription call = lua::WebViewLuaObserver::parseCall(text);
    if (call.valid)
    {
        // Whatever was parsed is made of the text's own bytes.
        if (call.name.length() > text.length())
            __builtin_trap();
        for (int i = 0; i < call.arguments.size(); ++i)
            if (call.arguments[i].length() > text.length())
                __builtin_trap();
    }
    return 0;
}
