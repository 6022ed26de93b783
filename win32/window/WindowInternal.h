#pragma once
// What the window library's own files share and its users do not need.

#include <gtk/gtk.h>

#include <memory>
#include <unordered_map>

#include "win32/window/Guarded.h"
#include "win32/window/Window.h"

namespace nimbwin {

std::unordered_map<HWND, std::shared_ptr<WindowBase>>& windowRegistry();

// The window layer speaks device pixels, as a per-monitor DPI-aware Windows program does:
// rectangles, sizes, mouse positions and the DPI (96 x the factor). GTK lays out in its own
// units, the device pixels divided by the screen's scale factor (GDK_SCALE); X11 has one factor
// for the whole screen. These are the only conversions between the two.
int deviceScale();
inline int toDevice(int gtkUnits) {
    return gtkUnits * deviceScale();
}
// Truncates toward zero, so a size never grows past what was asked for.
inline int toGtkUnits(int devicePixels) {
    return devicePixels / deviceScale();
}

// The result of the default handling that lets GTK's own handling of the event run.
constexpr LRESULT kLetGtkHandle = static_cast<LRESULT>(0x4E494D42);

// Every native widget of a window or control remembers the handle it belongs to.
void tagWidget(GtkWidget* widget, HWND handle);
HWND handleOfWidget(GtkWidget* widget);
// The nearest registered window or control at or above a widget.
std::shared_ptr<WindowBase> ownerOfWidget(GtkWidget* widget);

// The top-level GtkWindow a window's widgets sit in; null when not in one.
GtkWindow* toplevelOf(HWND handle);

// The questions that run a nested loop (file choosers, message boxes) register their dialog
// while it runs: the quit message answers each as its close box would, so "Exit" ends the
// program even while one is open.
void beginQuestion(GtkWidget* dialog);
void endQuestion(GtkWidget* dialog);

// Shows a message box over `owner` (may be null) and returns the answer.
int runMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// Connects the GTK signals of a window's widgets to the dispatch of `outer` (its handle);
// `toplevel` is null for a child window.
void connectWindowSignals(HWND outer, GtkWidget* toplevel, GtkWidget* client);
void connectScrollBar(GtkWidget* bar, HWND outer);

}  // namespace nimbwin
