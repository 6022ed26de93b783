// The collecting transaction against the plain form of its rule: walk the records from the
// newest to the oldest, merge into the first that takes the incoming record, then remove every
// record whose old and new values are equal; else append. Random drags over a few targets
// exercise the index, the marking of dropped records and their sweeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "document/edit/OpenTransaction.h"
#include "document/model/PcmTrack.h"

namespace marqo {
namespace {

void plainAdd(std::vector<EditRecord>& records, const EditRecord& record) {
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->merge(record)) {
            std::erase_if(records, [](const EditRecord& r) { return r.isUnchanged(); });
            return;
        }
    }
    records.push_back(record);
}

struct Flat {
    int32_t kind;
    uint64_t target;
    long long oldValue;
    long long newValue;
    bool operator==(const Flat&) const = default;
};

std::vector<Flat> flatten(const std::vector<EditRecord>& records) {
    std::vector<Flat> out;
    for (const auto& r : records) {
        out.push_back({r.kind, r.targetIds.at(0), *editValueAs<long long>(r.oldValue),
                       *editValueAs<long long>(r.newValue)});
    }
    return out;
}

TEST(OpenTransactionTest, AgreesWithThePlainRuleOnRandomDrags) {
    std::vector<std::shared_ptr<Object>> targets;
    for (int i = 0; i < 60; ++i) targets.push_back(PcmTrack::create());
    const auto noop = [](const std::shared_ptr<Object>&, const std::shared_ptr<EditValueBase>&) {};

    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        OpenTransaction open;
        std::vector<EditRecord> plain;
        // The value each (kind, target) holds now, as a drag would read it.
        std::vector<long long> current(2 * targets.size(), 0);
        for (int step = 0; step < 2000; ++step) {
            const auto kind = static_cast<int32_t>(random() % 2);
            const size_t t = random() % targets.size();
            long long& value = current[kind * targets.size() + t];
            // Mostly a drag move continuing the value; now and then a stale old value.
            const long long oldValue = random() % 8 == 0 ? static_cast<long long>(random() % 3) : value;
            const long long newValue = static_cast<long long>(random() % 3);
            EditRecord record(kind, targets[t], EditValue<long long>::make(oldValue),
                              EditValue<long long>::make(newValue), noop);
            value = newValue;
            open.add(record);
            plainAdd(plain, record);
            if (random() % 500 == 0) {
                ASSERT_EQ(flatten(open.toTransaction().records), flatten(plain));
            }
        }
        ASSERT_EQ(flatten(open.toTransaction().records), flatten(plain));
        EXPECT_EQ(open.empty(), plain.empty());
    }
}

TEST(OpenTransactionTest, DragBackToTheStartOfManyValuesLeavesNothing) {
    std::vector<std::shared_ptr<Object>> targets;
    for (int i = 0; i < 1000; ++i) targets.push_back(PcmTrack::create());
    const auto noop = [](const std::shared_ptr<Object>&, const std::shared_ptr<EditValueBase>&) {};
    OpenTransaction open;
    for (long long from : {0LL, 1LL}) {
        for (const auto& target : targets) {
            open.add(EditRecord(1, target, EditValue<long long>::make(from),
                                EditValue<long long>::make(1 - from), noop));
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_TRUE(open.toTransaction().records.empty());
}

}  // namespace
}  // namespace marqo
