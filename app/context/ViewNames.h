#pragma once
// The names of the five screens. Each is a command name and also a value of the per-document key
// "view", so a stored view is itself a command line. Inline, so that command names copied from
// them during static initialisation are made after them.

#include <string>

namespace marqo {

struct ViewNames {
    static inline const std::string LIBRARY = "Library";
    static inline const std::string OVERVIEW = "Overview";
    static inline const std::string MARQO25D = "Marqo25d";
    static inline const std::string MARQO2D = "Marqo2d";
    static inline const std::string MARQO3D = "Marqo3d";
};

}  // namespace marqo
