#pragma once
// Fonts: a description in the fields the program's window code fills (a logical font with the
// DPI its height was meant for) and the Pango font made from it. A negative or positive height
// is the font's pixel size either way; weight 0 is normal (400).
//
// Thread safety: UI thread only.

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace nimbwin {

struct FontDesc {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 1;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string faceName;
    int dpi = 96;
};

class Font {
  public:
    static std::shared_ptr<Font> Create(const FontDesc& desc);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontDesc& desc() const { return desc_; }
    PangoFontDescription* pango() const { return pango_; }
    // The CSS declarations that give a widget this font.
    std::string css() const;

  private:
    Font() = default;
    PangoFontDescription* pango_ = nullptr;
    FontDesc desc_;
};

// The desktop's message font (GTK's "gtk-font-name") at `dpi`.
FontDesc messageFontAt(int dpi);

}  // namespace nimbwin
