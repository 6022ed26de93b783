#include "document/model/Uuid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace marqo {

std::string makeRandomUuid() {
    // Boost's random_generator takes its bytes straight from the system (getrandom or
    // /dev/urandom) and sets the version-4 and RFC 4122 variant bits.
    boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

}  // namespace marqo
