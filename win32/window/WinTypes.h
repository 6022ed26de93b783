/*
 * Gives the window code Win32's integer types, message numbers, styles and codes on top of GTK,
 * with small functions that pack and unpack them. A message travels as plain integers: makeLong
 * joins two 16-bit halves, loWord and hiWord split them again, and xOfLParam and yOfLParam restore
 * the sign of coordinates. The header holds no mutable state. Some values repeat between groups,
 * so a constant has a meaning only beside the message, style or control it belongs to.
 */
#pragma once
// The handle, word and constant types the window code of the program is written against. A
// window handle is the outer GTK widget of the window or control; messages keep their
// (message, wParam, lParam) packing so handlers read their arguments the usual way.

#include <cstdint>

typedef struct _GtkWidget GtkWidget;

namespace nimbwin {

using HWND = GtkWidget*;
using UINT = uint32_t;
using DWORD = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

// Each channel keeps only its low 8 bits, so 256 wraps to 0. Red sits lowest: rgb(255, 128, 0) is
// 0x000080FF.
constexpr COLORREF rgb(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Word packing of message arguments.
constexpr uint16_t loWord(uintptr_t v) {
    return static_cast<uint16_t>(v & 0xFFFF);
}
constexpr uint16_t hiWord(uintptr_t v) {
    return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
// The casts to uint16_t come first so that the sign bits of a negative `lo` cannot spill into the
// high half: makeLong(-1, 2) is 0x0002FFFF.
constexpr uintptr_t makeLong(int lo, int hi) {
    return static_cast<uintptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                                  (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}
// The sign-extended coordinates of a mouse message's lParam.
constexpr int xOfLParam(LPARAM l) {
    // The int16_t cast makes 0xFFFB come out as -5 instead of 65531, as needed for points left of
    // or above the origin.
    return static_cast<int16_t>(loWord(static_cast<uintptr_t>(l)));
}
constexpr int yOfLParam(LPARAM l) {
    return static_cast<int16_t>(hiWord(static_cast<uintptr_t>(l)));
}

// Messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_DPICHANGED = 0x02E0;
// Win32 leaves the numbers from here up to 0x7FFF to a window's private messages.
constexpr UINT WM_USER = 0x0400;

// Key-state bits of a mouse message's wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Two bits, one of them WS_BORDER. A test for a caption must compare with the whole mask, since a
// bare border also gives a non-zero "&".
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// Same bit as WS_MAXIMIZEBOX: it is a tab stop on a control and a maximize box on a top-level
// window.
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The cast yields the lowest int, -2147483648, so the value can be stored in and compared with the
// signed fields of Rect.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Scroll bars and their codes.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
// Lies above SB_BOTTOM, which lets Window::scrollDefault drop it with one comparison, as it moves
// nothing.
constexpr int SB_ENDSCROLL = 8;

// Message boxes: buttons, icons and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
// Icons use the second hex digit and buttons the first, so one of each can be joined: MB_YESNO |
// MB_ICONQUESTION is 0x24. MB_ICONWARNING contains the bits of both icons before it, so compare
// the whole digit.
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Notifications of controls: the header every WM_NOTIFY points to, and the codes.
struct NMHDR {
    HWND hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    int code = 0;
};
constexpr int NM_OUTOFMEMORY = -1;
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RETURN = -4;
constexpr int NM_RCLICK = -5;
constexpr int NM_RDBLCLK = -6;
constexpr int NM_SETFOCUS = -7;
constexpr int NM_KILLFOCUS = -8;
constexpr int NM_CUSTOMDRAW = -12;
constexpr int NM_HOVER = -13;
constexpr int NM_NCHITTEST = -14;
constexpr int NM_KEYDOWN = -15;
constexpr int NM_RELEASEDCAPTURE = -16;
constexpr int NM_SETCURSOR = -17;
constexpr int NM_CHAR = -18;
constexpr int NM_TOOLTIPSCREATED = -19;
constexpr int NM_LDOWN = -20;
constexpr int NM_RDOWN = -21;
constexpr int NM_THEMECHANGED = -22;
// In Win32 the BN_ and EN_ codes arrive in the high word of WM_COMMAND's wParam, not in an NMHDR.
constexpr int BN_CLICKED = 0;
constexpr int BN_SETFOCUS = 6;
constexpr int BN_KILLFOCUS = 7;
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;

// Control styles the controls read.
constexpr DWORD BS_NOTIFY = 0x00004000;
// The low style bits depend on the kind of control: 0x0080 is BS_BITMAP on a button but
// ES_AUTOHSCROLL on an edit.
constexpr DWORD BS_BITMAP = 0x00000080;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_BITMAP = 0x000E;
// The SS_ types are numbers under this mask, not separate flags. SS_BITMAP (0x0E) includes the bit
// of SS_RIGHT (0x02), so mask the style first and then compare for equality.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;

}  // namespace nimbwin
