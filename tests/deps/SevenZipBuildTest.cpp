// The 7z decoder's CRC, which checks every archive we open, is the standard
// CRC-32 once its table is built.
#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include "7zCrc.h"
}

TEST(SevenZipBuild, CrcMatchesTheStandardCheckValue)
{
    CrcGenerateTable();
    const char* text = "123456789";
    EXPECT_EQ(CrcCalc(text, std::strlen(text)), 0xCBF43926u);
    EXPECT_EQ(CrcCalc("", 0), 0u);
}
