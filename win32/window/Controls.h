#pragma once
// The controls: buttons (GtkButton; a bitmap button holds a GtkImage), edits (GtkEntry, or a
// GtkTextView in a scrolled window for ES_MULTILINE), static texts (GtkLabel), static images
// (GtkImage) and trackbars (GtkScale). Changes the program makes itself (`setPos`) fire no
// notification; the user's do.
//
// Thread safety: UI thread only.

#include <memory>
#include <string>

#include "win32/window/Bitmap.h"
#include "win32/window/CommandWindow.h"

namespace nimbwin {

class Button : public CommandWindow {
  public:
    static std::shared_ptr<Button> Create(const std::shared_ptr<Window>& parent, const std::wstring& text,
                                          const Rect& rect, DWORD style);
    static std::shared_ptr<Button> CreateWithImage(const std::shared_ptr<Window>& parent,
                                                   const std::wstring& text,
                                                   const std::shared_ptr<Bitmap>& image, const Rect& rect);
    void setImage(std::shared_ptr<Bitmap> image) override;
    void setOnClick(std::function<void()> handler) override;
    void setOnSetFocus(std::function<void()> handler) override;
    void setOnKillFocus(std::function<void()> handler) override;

  protected:
    GtkWidget* buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                           WindowBase* parent) override;
    std::string extraCss() const override;
};

class Edit : public CommandWindow {
  public:
    static std::shared_ptr<Edit> Create(const std::shared_ptr<Window>& parent, const Rect& rect, DWORD style);
    void setOnChange(std::function<void()> handler) override;
    void setOnSetFocus(std::function<void()> handler) override;
    void setOnKillFocus(std::function<void()> handler) override;
    // Puts the caret at the end and inserts the text there.
    void appendText(const std::wstring& text);
    void scrollCaret();
    // The caret's position in characters.
    int caretPosition() const;

  protected:
    GtkWidget* buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                           WindowBase* parent) override;
    GtkWidget* styledWidget() const override;
};

class StaticText : public CommandWindow {
  public:
    static std::shared_ptr<StaticText> Create(const std::shared_ptr<Window>& parent, const std::wstring& text,
                                              const Rect& rect, DWORD style);
    void setBackgroundColor(COLORREF colour) override;

  protected:
    GtkWidget* buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                           WindowBase* parent) override;
};

class StaticImage : public CommandWindow {
  public:
    static std::shared_ptr<StaticImage> CreateWithText(const std::shared_ptr<Window>& parent,
                                                       const std::wstring& text, const Rect& rect,
                                                       DWORD style);
    static std::shared_ptr<StaticImage> Create(const std::shared_ptr<Window>& parent,
                                               const std::shared_ptr<Bitmap>& image, const Rect& rect,
                                               DWORD style);
    void setImage(std::shared_ptr<Bitmap> image) override;
    void setBackgroundColor(COLORREF colour) override;

  protected:
    GtkWidget* buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                           WindowBase* parent) override;
};

class Trackbar : public CommandWindow {
  public:
    static std::shared_ptr<Trackbar> Create(const std::shared_ptr<Window>& parent, const Rect& rect,
                                            bool vertical);
    int getPos() const;
    // Moves the thumb without notifying anyone.
    void setPos(int pos);
    void setRange(int minimum, int maximum);
    void setTickFrequency(int frequency);
    // A move of the thumb: runs the command handler of code 0.
    int onScroll(int code, int position);

  protected:
    GtkWidget* buildNative(const std::wstring& title, DWORD style, const Rect& rect,
                           WindowBase* parent) override;
    std::string extraCss() const override;

  private:
    friend struct TrackbarSignals;
    int tickFrequency_ = 1;
    unsigned long valueHandler_ = 0;
};

}  // namespace nimbwin
