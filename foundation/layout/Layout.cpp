#include "foundation/layout/Layout.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "foundation/base/Limits.h"

namespace nimblayout {
namespace {

// Truncates toward zero into a whole pixel; values beyond the int range (a huge scale or
// area) saturate instead of being undefined, NaN gives 0.
std::int64_t trunc(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    if (value >= kMax) return std::numeric_limits<int>::max();
    if (value <= kMin) return std::numeric_limits<int>::min();
    return static_cast<std::int64_t>(value);
}

using Value = std::optional<std::int64_t>;

struct Span {
    std::int64_t first;
    std::int64_t second;
};

// One axis from its resolved edges: the first edge (left/top), the second (right/bottom),
// the centre and the size. The first edge is F, else S - W, else C - W/2; the second S, else
// F + W, else C + W/2 (W/2 truncated toward zero).
// An axis these rules leave open gets a defined result: with no position at all the first
// edge is the parent's start (0), so a lone size W spans 0..W; an edge still missing then
// equals the other one (no extent), and with only a centre both sit on it.
Span resolveAxis(Value first, Value second, Value centre, Value size) {
    if (!first && !second && !centre) first = 0;
    Value a = first              ? first
              : (second && size) ? *second - *size
              : (centre && size) ? *centre - *size / 2
                                 : Value();
    Value b = second             ? second
              : (first && size)  ? *first + *size
              : (centre && size) ? *centre + *size / 2
                                 : Value();
    if (!a && !b) a = b = centre;
    if (!a) a = b;
    if (!b) b = a;
    return {*a, *b};
}

// Marks a widget in progress while it is computed; a failure other than a cycle clears the
// mark again, so that the next run reports that failure and not a cycle that is not there.
class InProgress {
  public:
    explicit InProgress(Widget& widget) : widget_(widget) { widget_.inProgress = true; }
    ~InProgress() {
        if (!keepOnUnwind_) widget_.inProgress = false;
    }
    void keepOnUnwind() { keepOnUnwind_ = true; }

  private:
    Widget& widget_;
    bool keepOnUnwind_ = false;
};

}  // namespace

double Layout::getEdge(Edge edge) const {
    switch (edge) {
        case Edge::left:
            return 0.0;
        case Edge::top:
            return 0.0;
        case Edge::right:
            return width;
        case Edge::width:
            return width;
        case Edge::bottom:
            return height;
        case Edge::height:
            return height;
        case Edge::vCenter:
            return width / 2;
        case Edge::hCenter:
            return height / 2;
    }
    return 0.0;
}

std::shared_ptr<Widget> Layout::find(const std::string& id) const {
    auto it = widgets.find(id);
    if (it == widgets.end() || !it->second) throw ObjectNotFound(id);
    return it->second;
}

void Layout::compute() {
    for (auto& [id, widget] : widgets) {
        if (widget) widget->computed = false;
    }
    for (auto& [id, widget] : widgets) {
        if (widget && !widget->computed) computeWidget(*widget, 0);
    }
}

void Layout::computeWidget(Widget& widget, int chain) {
    if (widget.inProgress) throw CircularLayout(widget.id);
    if (chain >= marqo::limits::kLayoutMaxReferenceChain) throw ReferenceChainTooLong(widget.id);
    InProgress mark(widget);
    try {
        std::array<Value, kEdgeCount> v;
        for (int e = 0; e < kEdgeCount; ++e) {
            if (!widget.anchors[e]) continue;
            const Anchor& a = *widget.anchors[e];
            if (a.pixels) {
                v[e] = trunc(*a.pixels * scale);
            } else if (a.widgetId) {
                std::shared_ptr<Widget> other = find(*a.widgetId);
                if (!other->computed) computeWidget(*other, chain + 1);
                v[e] = trunc(static_cast<double>(trunc(a.offset * scale)) +
                             a.factor * other->getEdge(a.edge.value()));
            } else {
                v[e] =
                    trunc(a.factor * getEdge(a.edge.value()) + static_cast<double>(trunc(a.offset * scale)));
            }
        }
        auto at = [&](Edge e) { return v[static_cast<int>(e)]; };
        Span x = resolveAxis(at(Edge::left), at(Edge::right), at(Edge::vCenter), at(Edge::width));
        Span y = resolveAxis(at(Edge::top), at(Edge::bottom), at(Edge::hCenter), at(Edge::height));
        widget.left = static_cast<double>(x.first);
        widget.right = static_cast<double>(x.second);
        widget.top = static_cast<double>(y.first);
        widget.bottom = static_cast<double>(y.second);
    } catch (const CircularLayout&) {
        mark.keepOnUnwind();  // the widgets on a cycle stay marked: later runs fail the same way
        throw;
    }
    widget.computed = true;
    widget.inProgress = false;
    mark.keepOnUnwind();
    widget.applyGeometry(*this);
}

}  // namespace nimblayout
