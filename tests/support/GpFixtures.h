#pragma once
// The small Guitar Pro files that unit tests import (tests/fixtures/gp, made by
// make_gp_fixtures.sh there; MakeGpFixtures.cpp says what each holds).

#include <filesystem>

namespace marqo::testing {

inline std::filesystem::path gpFixture(const char* name) {
    return std::filesystem::path(SV_SOURCE_DIR) / "tests" / "fixtures" / "gp" / name;
}

}  // namespace marqo::testing
