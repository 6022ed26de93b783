#include "foundation/base/TimeZone.h"

#include <cstdlib>
#include <ctime>

namespace marqo {

void settleTimeZone() {
    setenv("TZ", ":/etc/localtime", 0);  // a TZ of the user's own stays
    tzset();
}

}  // namespace marqo
