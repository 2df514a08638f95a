/*
 * Translates between shader parameter indices and their names through one shared table.
 */
#include "gr/Shader.h"
#include <cstring>

namespace gr
{

// The order must match ParamType, since toString indexes by the enum value and toParamType returns
// the position it finds. A missing entry would leave a null pointer for strcmp.
const char* const PARAM_NAMES[Shader::PARAM_COUNT] =
{
    "NONE",
    "CAMERAP",
    "WORLDTM",
    "VIEWTM",
    "VIEWTMINV",
    "VIEWPROJTM",
    "PROJTM",
    "TOTALTM",
    "BONEWORLDTM",
    "TIME",
    "LIGHTP0", "LIGHTP1", "LIGHTP2", "LIGHTP3", "LIGHTP4", "LIGHTP5", "LIGHTP6", "LIGHTP7",
    "LIGHTC0", "LIGHTC1", "LIGHTC2", "LIGHTC3", "LIGHTC4", "LIGHTC5", "LIGHTC6", "LIGHTC7",
};

Shader::Shader() :
    ContextObject(CLASSID_SHADER)
{
}

Shader::~Shader()
{
}

const char* Shader::toString(ParamType param)
{
    if (param < 0 || param >= PARAM_COUNT)
        return PARAM_NAMES[PARAM_NONE];
    return PARAM_NAMES[param];
}

Shader::ParamType Shader::toParamType(const char* name)
{
    if (name == nullptr)
        return PARAM_NONE;
    for (int i = 0; i < PARAM_COUNT; ++i)
    {
        if (std::strcmp(PARAM_NAMES[i], name) == 0)
            return static_cast<ParamType>(i);
    }
    // An unknown name gives the same result as "NONE", so callers can't tell them apart.
    return PARAM_NONE;
}

} // namespace gr
