#pragma once
// Window icons. `Load` (101) is the program's icon, rendered from "assets/icon.svg"; an icon
// that cannot be found gives an empty pointer.
//
// Thread safety: UI thread only.

#include <memory>

typedef struct _GdkPixbuf GdkPixbuf;

namespace nimbwin {

class Bitmap;

class Icon {
  public:
    static std::shared_ptr<Icon> Load(int resourceId);
    static std::shared_ptr<Icon> FromBitmap(const std::shared_ptr<Bitmap>& bitmap);
    ~Icon();
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;

    GdkPixbuf* pixbuf() const { return pixbuf_; }

  private:
    Icon() = default;
    GdkPixbuf* pixbuf_ = nullptr;
};

}  // namespace nimbwin
