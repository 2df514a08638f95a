#include "io/AES.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Each test runs in a process of its own, so the objects made here are the
// first of the process: several threads race to build the shared tables
// (as the renderer thread and a download worker could) and every one of them
// must find them complete.
TEST(AESThreadTest, ConcurrentFirstObjectsSeeCompleteTables)
{
    static const unsigned char key[32] = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
        16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 };
    static const unsigned char plain[16] = {
        0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff };
    static const unsigned char expected[16] = {
        0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf, 0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89 };

    const int threadCount = 8;
    std::atomic<int> ready(0);
    std::atomic<int> correct(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < threadCount)
                std::this_thread::yield();
            AES aes;
            aes.SetParameters(256, 128);
            aes.StartEncryption(key);
            unsigned char out[16];
            aes.EncryptBlock(plain, out);
            aes.StartDecryption(key);
            unsigned char back[16];
            aes.DecryptBlock(out, back);
            if (std::equal(out, out + 16, expected) && std::equal(back, back + 16, plain))
                correct.fetch_add(1);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(threadCount, correct.load());
    EXPECT_TRUE(CreateAESTables(false));
}
