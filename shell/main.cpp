// Entry point. Until the windowed shell exists, the program starts, says who it is and ends.
#include "foundation/base/Log.h"
#include "foundation/base/ProductStrings.h"

int main() {
    marqo::logInfo(marqo::getProductName() + " " + marqo::getVersionStringWithDate());
    marqo::logInfo("the windowed program is not built yet; libraries, tests and tools are.");
    return 0;
}
