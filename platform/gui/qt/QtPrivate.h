// Private to the windowing layer's Qt back-end: the GDI objects and drawing contexts over Qt's
// images, regions and fonts, the window records with their native windows and backing stores, and
// the key table. Never included outside platform/gui/qt/; the back-end's precompiled header.
#pragma once

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QBackingStore>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtGui/QTransform>
#include <QtGui/QWindow>

#include "platform/gui/GuiPrivate.h"

namespace gui::detail {

// ---- Fonts and regions --------------------------------------------------------------------------

struct GdiFont {
  TLogFont log;
  QFont qfont;
  bool made = false;  // qfont is made from log (needs the application)
  int selectCount = 0;
  bool stock = false;
};
struct GdiRegion {
  QRegion region;
};
GdiFont* Font(HGDIOBJ h);
GdiRegion* Region(HGDIOBJ h);
uintptr_t AddFontRecord(std::unique_ptr<GdiFont> f);

// ---- Drawing contexts ---------------------------------------------------------------------------

struct DCState {
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
  COLORREF textColor = 0, bkColor = 0xFFFFFF, dcBrushColor = 0xFFFFFF, dcPenColor = 0;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, stretchMode = BLACKONWHITE, graphicsMode = GM_COMPATIBLE;
  UINT textAlign = 0;
  TPoint windowOrg, viewportOrg, brushOrg, pos;
  QTransform world;
  std::optional<QRegion> clip;  // the application's clip region, device coordinates
  bool antialias = false;
};

enum class DCKind { Memory, Window, Screen };

struct DC {
  DCKind kind = DCKind::Memory;
  DCState st;
  std::vector<DCState> saved;
  HWND hwnd = nullptr;
  bool wholeWindow = false;
  TPoint origin;        // device (0, 0) on the surface
  QRegion visible;      // the system's visible region, surface coordinates
  bool visibleAll = false;  // memory and screen DCs: the whole bitmap

  GdiBitmap* Target() const;
  // The clip in surface coordinates (visible region ∩ application clip).
  QRegion EffectiveClip() const;
  // Logical to device (surface) coordinates.
  QTransform DeviceTransform() const;
  bool IsSimpleTransform() const;  // translation only
  QPoint ToSurface(int x, int y) const;
};

DC* GetDCRecord(HDC h);
HDC NewWindowDC(HWND hwnd, bool wholeWindow, const QRegion& visible, const TPoint& origin);

// Fills the region (surface coordinates, already clipped) with the DC's brush or a given one,
// using a raster operation on pattern and destination (R2_ codes).
void FillRegionWithBrush(DC& dc, const QRegion& area, GdiBrush* brush, int rop2);
// Writes a coverage mask (surface coordinates, alpha 8) in a colour through the clip and ROP2.
void BlendCoverage(DC& dc, const QImage& coverage, QPoint topLeft, COLORREF color, int rop2, bool aliased);
QFont MakeQFont(const TLogFont& lf);
std::string MapFontFamily(std::string_view name);

// ---- Windows ------------------------------------------------------------------------------------

class TLayerWindow;

struct NativeWindow {
  std::unique_ptr<TLayerWindow> window;
  std::unique_ptr<QBackingStore> store;
  std::unique_ptr<GdiBitmap> surface;  // the window rectangle, logical pixels
  QRegion dirty;                       // surface coordinates
  bool shownNatively = false;
  bool exposeAwaited = false;  // the first update after showing has waited for the window system
};

struct Window {
  HWND self = nullptr;
  std::string className, text;
  DWORD style = 0, exStyle = 0;
  TWindowProc proc;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // bottom to top
  TRect rect;    // children: parent client coordinates; top-level: screen coordinates
  TRect client;  // client rectangle in window coordinates
  LONG id = 0;
  intptr_t userData = 0;
  HBRUSH classBrush = nullptr;
  std::optional<QRegion> windowRgn;  // window coordinates
  std::unique_ptr<NativeWindow> native;
  bool messageOnly = false;
  bool destroying = false;
  bool created = false;
  std::shared_ptr<struct LayeredState> layered;  // layered top-level windows (Layered.cpp)
  bool ownFrame = false;  // a top-level window drawing its own frame (OwnFrame.cpp)
  WPARAM nativeSizingEdge = 0;  // WMSZ_* while the window manager sizes it from an edge (Sizing.cpp)
};

Window* Win(HWND h);
bool IsTopLevel(const Window& w);
Window* TopLevelOf(Window* w);
// Rectangles in the coordinates of the top-level window's surface.
TRect WindowRectInSurface(const Window& w);
TRect ClientRectInSurface(const Window& w);
// The region a DC of the window may touch (surface coordinates).
QRegion VisibleRegion(const Window& w, bool clientOnly);
void InvalidateSurfaceRegion(Window* top, const QRegion& region);
void FlushNative(Window& top, const QRegion& region);
// The native window of a top-level window (nil before it was first shown).
QWindow* NativeWindowOf(const Window& top);
// The window whose print into a DC is under way (GetWindowDC answers the print DC).
struct PrintContext {
  HWND hwnd;
  HDC dc;
};
extern std::vector<PrintContext> gPrinting;
// The DCs of the paint phase under way (BeginPaint answers them).
extern std::vector<PrintContext> gPaintDC;
// Every visible top-level window's surface composed at its place (virtual-screen coordinates less
// the virtual screen's origin); the screen DC and the tests read it.
std::unique_ptr<GdiBitmap> ComposeScreenBitmap(TRect& virtualScreen);

// ---- Keys -----------------------------------------------------------------------------------------

// The one table between Qt's keys and the virtual key codes (letters, digits and function keys by
// their ranges); 0 when a key has no code.
int VirtualKeyFromQt(int qtKey, bool keypad);
int QtKeyFromVirtualKey(int vk);

// ---- Layered windows (Layered.cpp) --------------------------------------------------------------

// What the native window of a layered top-level window shows for its surface image: the key and
// constant alpha applied, blended over the screen taken under it when nothing composites.
QImage LayeredDisplayImage(Window& top, const QImage& surface);
// Before a top-level window's native window is created, shown or moved.
void PrepareLayeredNative(Window& top, QWindow& native);
void BeforeNativePlacement(Window& top, bool placing);
// True for a layered window that shows the picture of UpdateLayeredWindow (it gets no WM_PAINT).
bool ShowsLayeredPicture(const Window& top);
bool IsTransparentForInput(const Window& top);

}  // namespace gui::detail
