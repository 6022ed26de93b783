/*
 * Builds a run of measure indexes and widens it, keeping the last index at or above the first.
 */
#include "document/model/Section.h"

#include <algorithm>

namespace marqo {

std::shared_ptr<Section> Section::create(const std::string& name, uint64_t first, uint64_t last) {
    auto section = std::make_shared<Section>();
    section->name = name;
    section->firstMeasure = first;
    // A last of 3 with a first of 5 gives 5 to 5.
    section->lastMeasure = std::max(first, last);
    return section;
}

void Section::includeMeasure(uint64_t index) {
    firstMeasure = std::min(firstMeasure, index);
    lastMeasure = std::max(lastMeasure, index);
}

}  // namespace marqo
