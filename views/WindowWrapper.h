#pragma once
// The native window as seen from the view it shows: the view changes the mouse cursor and the
// window's scroll bar through it. The window gives each view a wrapper when the view becomes
// current and takes it back (an empty pointer) when another view replaces it.
//
// Thread safety: implementations may be called from any thread (views call them on the
// rendering thread) and return at once; the window itself is changed on the UI thread.

namespace marqo {

class WindowWrapper {
  public:
    virtual ~WindowWrapper() = default;
    // The default arrow.
    virtual void setCursorDefault() = 0;
    // The north-south sizing cursor.
    virtual void setCursorSizeNS() = 0;
    // The vertical (true) or horizontal scroll bar: position, range minimum .. maximum, page.
    virtual void setupScroll(bool vertical, int position, int minimum, int maximum, int page) = 0;
};

}  // namespace marqo
