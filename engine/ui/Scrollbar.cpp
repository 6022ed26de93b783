/*
 * Turns a value range into a draggable thumb on a track, along either axis. `thumbLength` and
 * `thumbOffset` map the range to pixels for both drawing and hit testing, and `drag` inverts that
 * mapping. Changes of position go through the `position` setter, which clamps them and notifies
 * observers. The scene nodes are made by the first `arrange` and held weakly; a new position
 * reaches the thumb node at the next `arrange`.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>

#include "engine/core/Matrix4f.h"
#include "engine/resources/MeshBuilder.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"

namespace briselui {
namespace {

// A setter that only stores.
template <class T>
void bindStored(brisel::Property<T>& accessor, T& stored) {
    // Captures a reference to the storage, which must therefore live as long as the accessor.
    accessor.bind([&stored]() -> const T& { return stored; },
                  [&stored](const T& value) -> const T& {
                      stored = value;
                      return stored;
                  });
}

// A diagonal matrix of the scale with the translation.
brisel::Matrix4f scaled(float sx, float sy, float tx, float ty, float tz) {
    brisel::Matrix4f m;
    m.m[0] = sx;
    m.m[5] = sy;
    m.m[10] = 1;
    m.setTranslation(tx, ty, tz);
    return m;
}

}  // namespace

scrollbar::scrollbar(std::uint64_t id, axis along) : control(id), along_(along) {
    bindStored(thumbMaterial, thumbMaterial_);
    bindStored(thumbHoverMaterial, thumbHoverMaterial_);
    bindStored(trackMaterial, trackMaterial_);
    bindStored(trackHoverMaterial, trackHoverMaterial_);
    bindStored(thumbMesh, thumbMesh_);
    bindStored(trackMesh, trackMesh_);
    // The bounds clamp the position through its own setter, so observers hear of a position the
    // new bounds move, and of nothing else.
    maximum.bind([this]() -> const double& { return maximum_; },
                 [this](const double& value) -> const double& {
                     maximum_ = value;
                     // With a range of 0 to 10 and position 8, setting the maximum to 5 moves the
                     // position to 5 and notifies once; setting it to 9 notifies nobody.
                     position = maximum_ < position_ ? maximum_ : position_ < minimum_ ? minimum_ : position_;
                     return maximum_;
                 });
    minimum.bind([this]() -> const double& { return minimum_; },
                 [this](const double& value) -> const double& {
                     minimum_ = value;
                     position = maximum_ < position_ ? maximum_ : position_ < minimum_ ? minimum_ : position_;
                     return minimum_;
                 });
    position.bind(
        [this]() -> const double& { return position_; },
        [this](const double& value) -> const double& {
            const double clamped = maximum_ < value ? maximum_ : value < minimum_ ? minimum_ : value;
            const double previous = position_;
            position_ = clamped;
            // Stored before notifying, so a callback that reads `position` sees the new value.
            if (clamped != previous) notify(clamped);
            return position_;
        });
    bindStored(page, page_);
    bindStored(minThumbSize, minThumbSize_);

    addObserver = [this](const std::shared_ptr<scrollbar_observer>& observer) {
        observers.emplace_back(observer);
    };
    removeObserver = [this](const std::shared_ptr<scrollbar_observer>& observer) {
        // Expired entries go along with the one asked for, so passing null just purges the dead
        // ones.
        std::erase_if(observers, [&observer](const std::weak_ptr<scrollbar_observer>& entry) {
            const auto live = entry.lock();
            return !live || live == observer;
        });
    };
}

// Locking keeps an observer alive during its callback. One added by a callback first hears the
// next change; one removed meanwhile is still called in this walk if it is alive.
void scrollbar::notify(double value) {
    // A copy, so that a callback may add or remove observers without disturbing the walk.
    const std::vector<std::weak_ptr<scrollbar_observer>> walk = observers;
    bool expired = false;
    for (const auto& entry : walk) {
        if (const auto observer = entry.lock())
            observer->callback(value);
        else
            expired = true;
    }
    if (expired) removeObserver(nullptr);
}

// In mode 0 the bar hides itself when there is nothing to scroll.
bool scrollbar::is_shown() const {
    return mode == 0 ? maximum_ > minimum_ : mode != 1;
}

// Unlike the base class, mode 2 counts as active here.
bool scrollbar::is_active() const {
    return mode == 0 ? is_shown() : mode != 1;
}

// The page's share of the range, at most half the track and at least `minThumbSize`. With a track
// of 200 and a range of 100, page 25 gives 50 and page 80 gives 100. The minimum is applied last,
// so on a short track the thumb can be longer than the track.
float scrollbar::thumbLength(float length) const {
    const double range = maximum_ - minimum_;
    if (range == 0) return length;
    const float t = std::min(length * 0.5f, static_cast<float>(page_ / range) * length);
    return length < t ? length : t < minThumbSize_ ? minThumbSize_ : t;
}

float scrollbar::thumbOffset(float thumb, float length) const {
    const double range = maximum_ - minimum_;
    // An empty or inverted range has no travel (and would divide by zero).
    if (!(range > 0)) return 0;
    const double travel = std::max(static_cast<double>(length) - thumb, 0.0);
    // For range 0 to 100, position 25, track 200 and thumb 50, the travel is 150 and the offset
    // 37.5.
    return static_cast<float>((position_ - minimum_) / range * travel);
}

float scrollbar::length() const {
    return along_ == axis::vertical ? height() : width();
}

float scrollbar::start() const {
    return along_ == axis::vertical ? top() : left();
}

float scrollbar::pointer(float x, float y) const {
    return along_ == axis::vertical ? y : x;
}

void scrollbar::hover(float x, float y) {
    const auto thumb = thumbNode.lock();
    const auto track = trackNode.lock();
    if (!thumb || !track || !is_active()) return;
    const bool inside = left <= x && x <= right && top <= y && y <= bottom;
    thumb->material = inside ? thumbHoverMaterial_ : thumbMaterial_;
    track->material = inside ? trackHoverMaterial_ : trackMaterial_;
}

std::shared_ptr<object> scrollbar::hit_test(float x, float y) {
    // The base call checks the box and the active state and records the press; the rest only
    // decides what the press does.
    std::shared_ptr<object> pressed = control::hit_test(x, y);
    if (!pressed) return pressed;
    const float length = this->length();
    const float thumb = thumbLength(length);
    const float thumbStart = start() + thumbOffset(thumb, length);
    const float m = pointer(x, y);
    // A press beside the thumb moves one page and starts no drag. With the thumb from 37.5 to
    // 87.5, a press at 60 grabs it with a `dragOffset` of 22.5.
    if (m < thumbStart) {
        position = position_ - page_;
    } else if (m > thumbStart + thumb) {
        position = position_ + page_;
    } else {
        dragging = true;
        dragOffset = m - thumbStart;
    }
    return pressed;
}

void scrollbar::drag(float x, float y) {
    if (!dragging) return;
    const float length = this->length();
    const float travel = length - thumbLength(length);
    // A thumb as long as the track or longer (a short track, or one of exactly minThumbSize) has
    // nowhere to go: the drag is ignored rather than dividing by zero or a negative length.
    if (!(travel > 0)) return;
    const float moved = (pointer(x, y) - start()) - dragOffset;
    // With that grab, travel 150 and range 0 to 100, a pointer at 90 has moved 67.5 and gives
    // position 45. Pointers past the track's ends are clamped by the setter.
    position = (maximum_ - minimum_) * moved / travel + minimum_;
}

bool scrollbar::release(float x, float y) {
    // The last drag must come before the flag is cleared, or the release point would be ignored.
    drag(x, y);
    dragging = false;
    return true;
}

void scrollbar::arrange(const std::shared_ptr<brisel::Node>& parent, const rectangle& r) {
    object::arrange(parent, r);

    std::shared_ptr<brisel::Node> own = node.lock();
    // Runs again if the scene has dropped the node. Materials and meshes are handed over only
    // here, so set them before the first `arrange`; a part without a material gets no mesh.
    if (!own) {
        own = brisel::Node::createChild(parent, brisel::Node::kTransparent);
        const auto track = brisel::Node::createChild(own, brisel::Node::kTransparent);
        const auto thumb = brisel::Node::createChild(own, brisel::Node::kTransparent);
        node = own;
        trackNode = track;
        thumbNode = thumb;
        if (!trackMesh_) trackMesh = brisel::MeshBuilder().unitXY(0);
        if (!thumbMesh_) thumbMesh = brisel::MeshBuilder().unitXY(0);
        if (trackMaterial_) {
            track->material = trackMaterial_;
            track->mesh = trackMesh_;
        }
        if (thumbMaterial_) {
            thumb->material = thumbMaterial_;
            thumb->mesh = thumbMesh_;
        }
    }
    own->x = left();
    own->y = top();
    own->z = 0.1f;
    // Repeats the base call's visibility step, which had no node to act on the first time.
    own->setVisible(is_active());

    const float length = this->length();
    const float thumbLen = thumbLength(length);
    const float offset = thumbOffset(thumbLen, length);
    // Sizes come from the stored box, not from `r`, because a hidden bar keeps its old box. The
    // thumb's higher z puts it over the track when nodes are sorted by ascending z.
    if (const auto track = trackNode.lock()) track->localMatrix = scaled(width(), height(), 0, 0, 0.2f);
    if (const auto thumb = thumbNode.lock()) {
        thumb->localMatrix = along_ == axis::vertical ? scaled(width(), thumbLen, 0, offset, 0.3f)
                                                      : scaled(thumbLen, height(), offset, 0, 0.3f);
    }
}

std::shared_ptr<vertical_scrollbar> vertical_scrollbar::create(std::uint64_t id) {
    return std::make_shared<vertical_scrollbar>(id);
}

std::shared_ptr<horisontal_scrollbar> horisontal_scrollbar::create(std::uint64_t id) {
    return std::make_shared<horisontal_scrollbar>(id);
}

}  // namespace briselui
