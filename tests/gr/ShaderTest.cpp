/*
 * Checks that parameter names and ParamType values convert both ways, and that anything without a
 * match becomes "NONE".
 */
#include "gr/Shader.h"

#include <gtest/gtest.h>

namespace
{

using gr::Shader;

TEST(ShaderTest, ParameterNames)
{
    struct Case
    {
        const char* name;
        Shader::ParamType param;
    };
    // The light parameters are two runs of eight consecutive values: LIGHTP7 is 17, LIGHTC0
    // follows at 18, and LIGHTC7 is 18 + 7 = 25.
    const Case cases[] =
    {
        {"NONE", Shader::PARAM_NONE},
        {"CAMERAP", Shader::PARAM_CAMERAP},
        {"WORLDTM", Shader::PARAM_WORLDTM},
        {"PROJTM", Shader::PARAM_PROJTM},
        {"TIME", Shader::PARAM_TIME},
        {"LIGHTP0", Shader::PARAM_LIGHTP0},
        {"LIGHTP7", static_cast<Shader::ParamType>(17)},
        {"LIGHTC0", static_cast<Shader::ParamType>(18)},
        {"LIGHTC7", static_cast<Shader::ParamType>(25)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shader::toParamType(c.name), c.param);
        EXPECT_STREQ(Shader::toString(c.param), c.name);
    }
    // Unknown, lower-case and partial names are "NONE".
    for (const char* name : {"none", "worldtm", "LIGHTP", "LIGHTC8", "", "BASEMAP"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Shader::toParamType(name), Shader::PARAM_NONE);
    }
    EXPECT_EQ(Shader::toParamType(nullptr), Shader::PARAM_NONE);
    // 26 is one past LIGHTC7, the highest value in the table.
    EXPECT_STREQ(Shader::toString(static_cast<Shader::ParamType>(26)), "NONE");
}

} // namespace
