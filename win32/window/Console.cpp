/*
 * Makes the C streams unbuffered and keeps the C++ streams tied to them, so output from both
 * appears in the order it was written.
 */
#include "win32/window/Console.h"

#include <cstdio>
#include <iostream>

namespace nimbwin {

void allocConsole() {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::ios_base::sync_with_stdio(true);
    std::wcout.clear();
    std::cout.clear();
    std::wcerr.clear();
    std::cerr.clear();
    std::wcin.clear();
    std::cin.clear();
}

void freeConsole() {}

}  // namespace nimbwin
