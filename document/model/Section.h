#pragma once
// A named run of measures (a marker of the tablature file). Owned by the document; headers
// point at it weakly. Built at import and not changed afterwards.

#include <cstdint>
#include <memory>
#include <string>

namespace marqo {

class Section {
  public:
    // firstMeasure = first, lastMeasure = max(first, last).
    static std::shared_ptr<Section> create(const std::string& name, uint64_t first, uint64_t last);

    // Widens the range so that it holds header index `index`.
    void includeMeasure(uint64_t index);

    uint64_t firstMeasure = 0;
    uint64_t lastMeasure = 0;
    // The marker text of the tablature file.
    std::string name;
};

}  // namespace marqo
