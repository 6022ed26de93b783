/*
 * Puts three standard streams into different error states, checks that opening the console makes
 * them good again, and that closing it leaves std::cout good.
 */
#include "win32/window/Console.h"

#include <gtest/gtest.h>

#include <iostream>

namespace nimbwin {
namespace {

TEST(Console, OpeningClearsFailedStandardStreams) {
    std::cout.setstate(std::ios::badbit);
    std::wcerr.setstate(std::ios::failbit);
    std::cin.setstate(std::ios::eofbit);
    allocConsole();
    EXPECT_TRUE(std::cout.good());
    EXPECT_TRUE(std::wcerr.good());
    EXPECT_TRUE(std::cin.good());
    freeConsole();
    EXPECT_TRUE(std::cout.good());  // closing leaves the process's streams alone
}

}  // namespace
}  // namespace nimbwin
