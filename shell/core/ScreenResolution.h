#pragma once
// Display modes of full-screen mode. The program never switches the display mode (an X mode
// change outlives a program that crashes in full-screen mode): full screen is the window
// manager's, at the monitor's own mode. What stays is the choice of the mode nearest to the
// configured size, as a pure function over a list of modes; `setNearest` makes that choice over
// the modes it knows and applies nothing, and `restore` has nothing to restore.
//
// Thread safety: UI thread (the monitor is read through GDK); `nearestMode` is pure.

#include <memory>
#include <optional>
#include <vector>

namespace marqo {

class ScreenResolution {
  public:
    struct Mode {
        int width = 0;
        int height = 0;
        bool operator==(const Mode&) const = default;
    };

    virtual ~ScreenResolution() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;

    // The mode now in force: the size of the monitor the pointer is on (0 x 0 when none).
    static std::shared_ptr<ScreenResolution> capture();
    // The mode nearest to width x height among the modes known (the one in force); applies
    // nothing. Empty when none is known.
    static std::optional<Mode> setNearest(int width, int height);
    // Nothing to restore: the mode was never changed.
    void restore() {}

    // Of `modes`, the one whose pixel area is nearest to width x height; the first listed wins a
    // tie, and a distance beyond the largest 32-bit int never wins. Empty when none qualifies.
    static std::optional<Mode> nearestMode(const std::vector<Mode>& modes, int width, int height);
};

class ScreenResolutionImpl : public ScreenResolution {
  public:
    explicit ScreenResolutionImpl(Mode mode) : mode(mode) {}
    int width() const override { return mode.width; }
    int height() const override { return mode.height; }

  private:
    Mode mode;
};

}  // namespace marqo
