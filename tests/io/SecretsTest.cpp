/*
 * Checks how io::Secrets picks each setting: an environment variable wins over a key file, and the
 * key file over the value built in. The fixture unsets the variables around each test, so a test
 * begins with the built-in values and adds just the overrides it needs. hexOf makes binary keys
 * comparable as text, and failureOf turns a thrown lang::Exception into its message.
 */
#include "io/Secrets.h"

#include "lang/Exception.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
    // clear unsets exactly these names, so a variable that a test sets has to be listed here or it
    // would stay set for the tests that follow.
    const char* const VARIABLES[] = {"ORBALUNE_CONTENT_KEY", "ORBALUNE_SAVE_KEY", "ORBALUNE_ANALYTICS_KEY_FREE",
                                     "ORBALUNE_ANALYTICS_KEY_PREMIUM", "ORBALUNE_KEY_FILE"};

    // Each test starts from the build's values and leaves the environment as it found it.
    class SecretsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { clear(); }
        void TearDown() override { clear(); }
        static void clear()
        {
            for (const char* v : VARIABLES)
                unsetenv(v);
        }
    };

    std::string hexOf(const lang::Array<unsigned char>& key)
    {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (int i = 0; i < key.size(); ++i)
        {
            // High half first and in lower case, so a key given in upper-case digits comes back in
            // lower case; the expected text for KEY_B is written that way.
            out += digits[key[i] >> 4];
            out += digits[key[i] & 15];
        }
        return out;
    }

    // Takes a plain function pointer, so the lambdas passed here must not capture anything.
    std::string failureOf(void (*call)())
    {
        try
        {
            call();
        }
        catch (const lang::Exception& e)
        {
            return e.getMessage().format().c_str();
        }
        return "";
    }

    const std::string KEY_A = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    const std::string KEY_B = "F0E1D2C3B4A5968778695A4B3C2D1E0FF0E1D2C3B4A5968778695A4B3C2D1E0F";
} // namespace

TEST_F(SecretsTest, BuildValuesAreWellFormedAndDistinct)
{
    lang::Array<unsigned char> content = io::Secrets::contentKey();
    lang::Array<unsigned char> save = io::Secrets::saveKey();
    ASSERT_EQ(32, content.size());
    ASSERT_EQ(32, save.size());
    EXPECT_NE(hexOf(content), hexOf(save));
    EXPECT_EQ(20, io::Secrets::analyticsKey(false).length());
    EXPECT_EQ(20, io::Secrets::analyticsKey(true).length());
    // One side is a std::string, so the texts are compared; two C strings would be compared by
    // address.
    EXPECT_NE(std::string(io::Secrets::analyticsKey(false).c_str()), io::Secrets::analyticsKey(true).c_str());
}

TEST_F(SecretsTest, EnvironmentOverridesEachSettingAlone)
{
    std::string buildSave = hexOf(io::Secrets::saveKey());
    setenv("ORBALUNE_CONTENT_KEY", KEY_A.c_str(), 1);
    EXPECT_EQ(KEY_A, hexOf(io::Secrets::contentKey()));
    EXPECT_EQ(buildSave, hexOf(io::Secrets::saveKey()));
    setenv("ORBALUNE_SAVE_KEY", KEY_B.c_str(), 1);
    // saveKey was already called above with the built-in value, so this also shows that an earlier
    // result is not kept.
    EXPECT_EQ("f0e3ece1482b9c0a49125ad1ee0d56cc0d4bf9c076b1b61eb7742a40e9cf57b4", hexOf(io::Secrets::saveKey()));
    setenv("ORBALUNE_ANALYTICS_KEY_PREMIUM", "ABCDEFGHIJ0123456789", 1);
    EXPECT_STREQ("ABCDEFGHIJ0123456789", io::Secrets::analyticsKey(true).c_str());
}

TEST_F(SecretsTest, KeyFileOverridesWhatItNamesAndTheEnvironmentWins)
{
    testsupport::TempDir dir;
    std::string path = dir.file("keys.conf");
    {
        // The inner block closes the file, which writes it out before a key is read from it.
        std::ofstream out(path);
        out << "# test keys\n  saveKey =  " << KEY_A << "  \r\n\nanalyticsKeyFree = FREEFREEFREEFREE0000\n";
    }
    std::string buildContent = hexOf(io::Secrets::contentKey());
    setenv("ORBALUNE_KEY_FILE", path.c_str(), 1);
    EXPECT_EQ(KEY_A, hexOf(io::Secrets::saveKey()));
    EXPECT_STREQ("FREEFREEFREEFREE0000", io::Secrets::analyticsKey(false).c_str());
    EXPECT_EQ(buildContent, hexOf(io::Secrets::contentKey()));
    setenv("ORBALUNE_SAVE_KEY", KEY_B.c_str(), 1);
    EXPECT_EQ("f0e3ece1482b9c0a49125ad1ee0d56cc0d4bf9c076b1b61eb7742a40e9cf57b4", hexOf(io::Secrets::saveKey()));
}

TEST_F(SecretsTest, MalformedValuesNameTheSettingButNeverTheValue)
{
    struct Case
    {
        const char* variable;
        const char* value;
        void (*call)();
        const char* message;
    };
    // Each row breaks one rule: too few hex digits, a digit that is not hex, lower-case letters,
    // and 19 characters where 20 are needed.
    const Case cases[] = {
        {"ORBALUNE_CONTENT_KEY", "00112233", [] { io::Secrets::contentKey(); },
         "Malformed setting contentKey in ORBALUNE_CONTENT_KEY"},
        {"ORBALUNE_SAVE_KEY", "zz0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         [] { io::Secrets::saveKey(); }, "Malformed setting saveKey in ORBALUNE_SAVE_KEY"},
        {"ORBALUNE_ANALYTICS_KEY_FREE", "abcdefghij0123456789", [] { io::Secrets::analyticsKey(false); },
         "Malformed setting analyticsKeyFree in ORBALUNE_ANALYTICS_KEY_FREE"},
        {"ORBALUNE_ANALYTICS_KEY_PREMIUM", "ABCDEFGHIJ012345678", [] { io::Secrets::analyticsKey(true); },
         "Malformed setting analyticsKeyPremium in ORBALUNE_ANALYTICS_KEY_PREMIUM"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variable);
        setenv(c.variable, c.value, 1);
        std::string message = failureOf(c.call);
        EXPECT_EQ(c.message, message);
        EXPECT_EQ(std::string::npos, message.find(c.value));
        unsetenv(c.variable);
    }
}

TEST_F(SecretsTest, UnreadableKeyFileFails)
{
    setenv("ORBALUNE_KEY_FILE", "/nonexistent/keys.conf", 1);
    // With no save key in the environment the file is needed, and a file that cannot be read is an
    // error and not a fall back to the built-in key.
    EXPECT_EQ("Cannot read the key file named by ORBALUNE_KEY_FILE", failureOf([] { io::Secrets::saveKey(); }));
}
