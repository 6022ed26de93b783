// Every test of this executable runs at scale factor 2: GTK reads GDK_SCALE once, when it starts,
// so it is set before main, ahead of any test.
#include <cstdlib>

namespace {

const bool kScaleSet = setenv("GDK_SCALE", "2", 1) == 0;

}  // namespace
