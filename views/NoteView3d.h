#pragma once
// One note in the 3D view: a body on its fret (or a bar along the string for an open string),
// its technique marks (palm-mute or dead-note cross, hammer-on or pull-off arrow, harmonic marks),
// a sustain trail behind it along the time axis and a slide-in ribbon before it. The look is
// decided once by `create`; afterwards the owner can only recolour the body and draw the trail in
// as the note plays. The nodes belong to the parent's subtree; the view keeps weak references.
//
// Thread safety: rendering thread only; the document is read without locks while shown.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vector4f.h"
#include "views/SustainShape.h"

namespace brisel {
class Node;
}

namespace marqo {

struct AppContext;
class FretBoard;
class Note;
class TimeZoomController;

class NoteView3d : public std::enable_shared_from_this<NoteView3d> {
  public:
    enum class MuteKind { palm, dead };

    // A missing material or mesh throws out of it.
    static std::shared_ptr<NoteView3d> create(const std::shared_ptr<AppContext>& context,
                                              const std::shared_ptr<Note>& note, bool palmMarks,
                                              const std::shared_ptr<brisel::Node>& parent,
                                              FretBoard& fretBoard, std::pair<int, int> chordFrets,
                                              std::pair<int, int> openSpan,
                                              const std::shared_ptr<TimeZoomController>& timeZoom);

    void setColor(const brisel::Vector4f& colour);
    // t: the fraction of the note already played; draws the trails back and moves the body along
    // their shape.
    void consumeSustain(float t);
    // (dz, dx) of the trail at fraction t.
    std::pair<float, float> sustainOffset(float t, bool withTremolo) const;

    float sustainLength() const { return shape.sustainLength; }
    float halfSize() const { return shape.halfSize; }
    const std::optional<float>& slideDx() const { return shape.slideDx; }

    std::shared_ptr<AppContext> context;
    std::weak_ptr<brisel::Node> group;
    std::weak_ptr<brisel::Node> body;
    std::vector<std::weak_ptr<brisel::Node>> sustainGroups;
    std::weak_ptr<Note> note;

  private:
    struct Build {
        FretBoard& board;
        std::pair<int, int> chordFrets;
        std::pair<int, int> openSpan;
        std::shared_ptr<TimeZoomController> timeZoom;
    };
    void build(const Build& in);
    void addEmptyString(const brisel::Vector4f& colour, float x0, float x1, float z);
    void addBody(const brisel::Vector4f& colour, float x, float z, float size);
    void addMuteMark(MuteKind kind, float x, float z, float s);
    void addLegatoMark(float x, float z);
    void addHarmonicMark(const std::optional<brisel::Vector4f>& colour, float x, float z, float s);
    void addSustain(const brisel::Vector4f& colour, float x, float z, const TimeZoomController& timeZoom);
    void addSlideIn(const brisel::Vector4f& colour, float x, float z, float xFrom,
                    const TimeZoomController& timeZoom);
    std::shared_ptr<brisel::Node> markNode(const std::string& material, const wchar_t* mesh);

    SustainShape shape;
    bool palmMarks_ = false;
};

}  // namespace marqo
