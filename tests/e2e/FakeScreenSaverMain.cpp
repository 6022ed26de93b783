// The screen saver and logind of the end-to-end test's own bus (tests/support/FakeScreenSaver.h):
// "fake_screensaver ADDRESS" prints "ready" once it owns both names, and when its standard input
// ends prints what it was asked and what is still held:
//   inhibits=N uninhibits=N active=N locks=N held=N
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/support/FakeScreenSaver.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fake_screensaver BUS-ADDRESS\n";
        return 2;
    }
    marqo::testing::FakeScreenSaver service(argv[1]);
    if (!service.ready()) {
        std::cerr << "fake_screensaver: could not own the names on " << argv[1] << "\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    std::cout << "inhibits=" << service.inhibits() << " uninhibits=" << service.uninhibits()
              << " active=" << service.activeInhibits() << " locks=" << service.sleepLocksTaken()
              << " held=" << service.sleepLocksHeld() << std::endl;
    return 0;
}
