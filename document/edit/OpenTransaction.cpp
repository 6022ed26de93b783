#include "document/edit/OpenTransaction.h"

#include <algorithm>

namespace marqo {

namespace {

// Records that may merge have equal keys; records with equal keys need not merge.
uint64_t mergeKey(const EditRecord& record) {
    uint64_t key = static_cast<uint32_t>(record.kind);
    for (uint64_t id : record.targetIds) key = (key ^ id) * 0x9E3779B97F4A7C15ull;
    return key;
}

}  // namespace

void OpenTransaction::clear() {
    records_.clear();
    dropped_.clear();
    droppedCount_ = 0;
    candidates_.clear();
    unchanged_.clear();
}

void OpenTransaction::add(const EditRecord& record) {
    if (auto found = candidates_.find(mergeKey(record)); found != candidates_.end()) {
        const auto& positions = found->second;
        for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
            EditRecord& existing = records_[*it];
            if (!existing.merge(record)) continue;
            if (existing.isUnchanged()) unchanged_.push_back(*it);
            dropUnchanged();
            return;
        }
    }
    records_.push_back(record);
    dropped_.push_back(false);
    index(records_.size() - 1);
    // Kept until the next merge, even when it changes nothing.
    if (records_.back().isUnchanged()) unchanged_.push_back(records_.size() - 1);
}

bool OpenTransaction::empty() const {
    return records_.size() == droppedCount_;
}

Transaction OpenTransaction::toTransaction() {
    compact();
    return Transaction{records_};
}

void OpenTransaction::index(size_t position) {
    candidates_[mergeKey(records_[position])].push_back(position);
}

void OpenTransaction::dropUnchanged() {
    auto positions = std::move(unchanged_);
    unchanged_.clear();
    for (size_t position : positions) {
        // A record listed here may have merged on since and changed again.
        if (!dropped_[position] && records_[position].isUnchanged()) drop(position);
    }
    // Swept once the dropped records are half of all: each costs O(1) over time.
    if (droppedCount_ > 16 && droppedCount_ * 2 > records_.size()) compact();
}

void OpenTransaction::drop(size_t position) {
    dropped_[position] = true;
    ++droppedCount_;
    auto& positions = candidates_[mergeKey(records_[position])];
    if (auto it = std::find(positions.begin(), positions.end(), position); it != positions.end()) {
        positions.erase(it);
    }
}

void OpenTransaction::compact() {
    if (droppedCount_ == 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        if (dropped_[i]) continue;
        if (kept != i) records_[kept] = std::move(records_[i]);
        ++kept;
    }
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(kept), records_.end());
    dropped_.assign(records_.size(), false);
    droppedCount_ = 0;
    candidates_.clear();
    for (size_t i = 0; i < records_.size(); ++i) index(i);
    // Nothing unchanged is left after a sweep that follows dropUnchanged(); the list only holds
    // positions when a sweep comes from toTransaction(), and those are re-found here.
    unchanged_.clear();
    for (size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].isUnchanged()) unchanged_.push_back(i);
    }
}

}  // namespace marqo
