#pragma once
// Mouse cursors: the system's named cursors. A window shows its cursor over its client area.
//
// Thread safety: UI thread only.

#include <memory>

typedef struct _GdkCursor GdkCursor;

namespace nimbwin {

class Cursor {
  public:
    // The north-south sizing cursor.
    static std::shared_ptr<Cursor> CreateSizeNS();
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Shows the cursor in the window under the pointer.
    void set();
    GdkCursor* gdkCursor() const { return cursor_; }

  private:
    Cursor() = default;
    GdkCursor* cursor_ = nullptr;
};

}  // namespace nimbwin
