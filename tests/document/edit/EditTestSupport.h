#pragma once
// Documents and log capture shared by the history and edit-operation tests.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/Document.h"
#include "tests/document/model/ModelBuilders.h"
#include "tests/support/LogCapture.h"

namespace marqo::testing {

// A shared document (begin times filled) with headers of the given lengths and one track.
inline std::shared_ptr<Document> makeSharedDocument(const std::vector<int64_t>& lengths,
                                                    int64_t tabOffset = 0) {
    auto doc = makeDocument(lengths, tabOffset);
    doc->prepareForSharing();
    return doc;
}

inline std::vector<int64_t> lengthsOf(const std::shared_ptr<Document>& doc) {
    std::vector<int64_t> out;
    for (const auto& header : doc->measureHeaders) out.push_back(header->lenMs.load());
    return out;
}

inline std::vector<int64_t> beginsOf(const std::shared_ptr<Document>& doc) {
    std::vector<int64_t> out;
    for (const auto& header : doc->measureHeaders) out.push_back(header->getBeginMs());
    return out;
}

// The begins as the time model derives them from the offset and the lengths.
inline std::vector<int64_t> expectedBeginsOf(const std::shared_ptr<Document>& doc) {
    std::vector<int64_t> out;
    int64_t at = doc->tabBegOffsetMs.load();
    for (const auto& header : doc->measureHeaders) {
        out.push_back(at);
        at += header->lenMs.load();
    }
    return out;
}

}  // namespace marqo::testing
