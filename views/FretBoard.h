#pragma once
// The guitar neck of the 3D view: fret wires with their fret-path beams, the strings in their
// colours, inlay dots, fret numbers, the lanes between the wires, one camera weight per fret, the
// chord name of the chord being played, flares on the wires that bound it and one FretBoardEvent
// per sounding note. The chord views report sounding and coming notes; every frame `update` turns
// them into light through the highlight envelopes.
//
// x runs along the neck from the nut, z across the strings (string i at (i + 1) x stringsDistance),
// y along the time axis. Frets are 1-based: fret f lies between wires f - 1 and f.
//
// A string index outside the board's strings (a note on a string the track lacks) is clamped into
// the table by stringZ and stringColor; strings past the seventh take the colour of string
// (i mod 7). `build` makes the whole new board aside and swaps it in at the end, so a build that
// throws (a missing key or material) leaves the previous board whole.
//
// Thread safety: rendering thread only (the view's frame and scene tasks); no locks.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Matrix4f.h"
#include "engine/core/Vector4f.h"

namespace brisel {
class Animator;
class Node;
}  // namespace brisel

namespace marqo {

struct AppContext;
class CameraHighlight;
class Fret;
class FretBoard;
class FretNumber;
class GhostNote;
class Lane;
class Note;
class NoteView3d;
class TimeZoomController;

// Half a turn about the x axis: text laid in the XZ plane then reads from the player's side.
brisel::Matrix4f halfTurnAboutX();

// One sounding note held on the fretboard: brightens its string and drives its note view.
class FretBoardEvent {
  public:
    FretBoardEvent(FretBoard* board, int64_t startMs, int64_t endMs, std::weak_ptr<Note> note);

    void build(FretBoard& board, const std::shared_ptr<brisel::Node>& parent,
               const std::shared_ptr<TimeZoomController>& timeZoom);
    void update(int64_t nowMs, AppContext& appContext);
    void stop();

    int64_t startMs = 0;
    int64_t endMs = 0;
    std::shared_ptr<NoteView3d> noteView;
    std::weak_ptr<Note> note;
    std::weak_ptr<brisel::Node> node;
    FretBoard* board = nullptr;
};

class FretBoard {
  public:
    // The most frets a board has; a configured count outside 1 .. kMaxFrets is clamped with one
    // warning.
    static constexpr int64_t kMaxFrets = 64;

    // Reads the fret count and sizes; a missing or non-numeric key throws.
    FretBoard(std::shared_ptr<AppContext> appContext, std::shared_ptr<brisel::Animator> animator);

    void build(const std::shared_ptr<brisel::Node>& parent, int stringCount,
               const std::shared_ptr<TimeZoomController>& timeZoom);
    void update(int64_t nowMs);

    void addNoteEvent(int64_t startMs, int64_t endMs, const std::shared_ptr<Note>& note);
    void addGhostNote(int kind, int64_t startMs, int string, int fret);
    void createChordName(const std::shared_ptr<brisel::Node>& parent, const std::wstring& name, int fret);
    void clearChordName();
    void addBarLine(const std::shared_ptr<brisel::Node>& parent, bool measure, float y);
    // For a camera fixed on a fret: per wire index, the frets whose spaces lie wholly within
    // +-6 x (width / height) of that fret's middle; an entry no fret fits keeps its earlier value.
    // Redraws the debug box when one is shown.
    void updateCameraRanges(float width, float height);
    // Marks what a camera fixed on `fret` shows with a translucent box over the neck. Before the
    // first updateCameraRanges (or the first build) only the fret is kept, and the next
    // updateCameraRanges draws the box. A missing "marqo3d.fretboard.debug.cam" throws.
    void showDebugCamera(int fret);
    // Nothing for a string the board does not have or whose node is gone.
    void setStringBrightness(int string, float factor);

    std::pair<float, float> fretSpan(int fret) const;
    float fretCenter(int fret) const;
    float fretSize(int fret) const;
    float positionAt(double fret) const;
    // The height and colour of a string, clamped into the board's strings (0 and white without
    // strings).
    float stringZ(int string) const;
    brisel::Vector4f stringColor(int string) const;

    std::shared_ptr<AppContext> appContext;
    std::shared_ptr<TimeZoomController> timeZoom;
    std::shared_ptr<brisel::Node> root;
    std::shared_ptr<brisel::Node> debugCameraNode;
    int debugCameraFret = 0;
    std::shared_ptr<brisel::Node> eventRoot;
    std::shared_ptr<brisel::Animator> animator;
    std::vector<float> fretPositions{0.0F};
    std::vector<float> stringPositions;
    int64_t numFrets = 1;
    double firstFretSize = 0;
    double fretSizeFactor = 0;
    std::vector<brisel::Vector4f> stringColors;
    std::vector<std::weak_ptr<brisel::Node>> stringNodes;
    std::vector<std::shared_ptr<Fret>> frets;
    std::vector<std::shared_ptr<FretNumber>> fretNumbers;
    std::vector<std::shared_ptr<Lane>> lanes;
    std::vector<std::shared_ptr<CameraHighlight>> cameraHighlights;
    float topZ = 0;
    float bottomZ = 0;
    std::vector<std::pair<int, int>> cameraRanges;
    std::list<std::shared_ptr<FretBoardEvent>> events;
    std::list<std::shared_ptr<GhostNote>> ghostNotes;
    std::wstring chordName;
    int chordFret = -1;
    std::weak_ptr<brisel::Node> chordNode;

  private:
    void lightFret(size_t index, int64_t nowMs, int64_t distanceMs);
};

}  // namespace marqo
