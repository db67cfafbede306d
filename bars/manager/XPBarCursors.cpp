#include "bars/manager/XPBarCursors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gui/Forms.h"

namespace xpbars {

namespace {

constexpr int kSize = 32;

// A picture drawn with black lines on white, transparent (mask 1) around them.
struct TCursorPicture {
  gui::TBitmap Color{kSize, kSize, gui::TPixelFormat::pf32bit};
  gui::TBitmap Mask{kSize, kSize, gui::TPixelFormat::pf32bit};
  TCursorPicture() {
    for (gui::TBitmap* b : {&Color, &Mask}) {
      b->Canvas().Brush().SetColor(b == &Color ? gui::clBlack : gui::clWhite);
      b->Canvas().FillRect(::Rect(0, 0, kSize, kSize));
    }
  }
  // An opaque pixel of the colour.
  void Dot(int x, int y, gui::TColor c) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    Color.Canvas().SetPixel(x, y, c);
    Mask.Canvas().SetPixel(x, y, gui::clBlack);
  }
  void Line(int x1, int y1, int x2, int y2, gui::TColor c) {
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= n; ++i) Dot(x1 + (x2 - x1) * i / std::max(n, 1), y1 + (y2 - y1) * i / std::max(n, 1), c);
  }
  void Box(int l, int t, int r, int b, gui::TColor fill) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) Dot(x, y, (x == l || x == r || y == t || y == b) ? gui::clBlack : fill);
  }
  // The arrow pointer with its tip at (0, 0).
  void Arrow() {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x <= y / 2 + (y < 12 ? y / 2 : 0) && x < 11; ++x) Dot(x, y, gui::clWhite);
    Line(0, 0, 0, 15, gui::clBlack);
    Line(0, 0, 10, 10, gui::clBlack);
    Line(0, 15, 4, 11, gui::clBlack);
    Line(10, 10, 5, 10, gui::clBlack);
  }
};

}  // namespace

gui::HCURSOR MakeBarCursor(std::string_view name) {
  TCursorPicture p;
  gui::TIconInfo info;
  info.fIcon = 0;
  if (name == "XPDXBAREDITSIZINGCURSOR") {
    // A vertical bar with arrows to both sides; the hot spot in its middle.
    p.Line(15, 6, 15, 25, gui::clBlack);
    p.Line(16, 6, 16, 25, gui::clBlack);
    p.Line(6, 15, 25, 15, gui::clBlack);
    p.Line(6, 15, 10, 11, gui::clBlack);
    p.Line(6, 15, 10, 19, gui::clBlack);
    p.Line(25, 15, 21, 11, gui::clBlack);
    p.Line(25, 15, 21, 19, gui::clBlack);
    info.xHotspot = 15;
    info.yHotspot = 15;
  } else {
    p.Arrow();
    if (name == "XPDXBARDRAGCURSOR") {
      p.Box(9, 18, 21, 26, gui::clWhite);
    } else if (name == "XPDXBARDRAGCOPYCURSOR") {
      p.Box(9, 18, 21, 26, gui::clWhite);
      p.Box(18, 22, 26, 30, gui::clWhite);
      p.Line(20, 26, 24, 26, gui::clBlack);
      p.Line(22, 24, 22, 28, gui::clBlack);
    } else if (name == "XPDXBARDRAGNODROPCURSOR") {
      for (int a = 0; a < 64; ++a) {
        const double t = a * 6.2831853 / 64;
        p.Dot(18 + static_cast<int>(6 * std::cos(t)), 24 + static_cast<int>(6 * std::sin(t)), gui::clBlack);
      }
      p.Line(14, 20, 22, 28, gui::clBlack);
    } else if (name == "XPDXBARDRAGSHORTCUTCURSOR") {
      p.Box(9, 18, 21, 26, gui::clWhite);
      p.Line(12, 24, 18, 20, gui::clBlack);
      p.Line(18, 20, 15, 20, gui::clBlack);
      p.Line(18, 20, 18, 23, gui::clBlack);
    } else {
      throw gui::EInvalidOperation("There is no bar cursor named \"" + std::string(name) + "\"");
    }
  }
  info.hbmColor = p.Color.Handle();
  info.hbmMask = p.Mask.Handle();
  return gui::CreateIconIndirect(info);
}

void LoadBarCursors() {
  static bool loaded = false;
  if (loaded || !gui::Screen) return;
  loaded = true;
  const struct {
    const char* Name;
    int Index;
  } cursors[] = {{"XPDXBARDRAGCURSOR", crDxBarDrag},
                 {"XPDXBARDRAGCOPYCURSOR", crDxBarDragCopy},
                 {"XPDXBARDRAGNODROPCURSOR", crDxBarDragNoDrop},
                 {"XPDXBAREDITSIZINGCURSOR", crDxBarEditSizing},
                 {"XPDXBARDRAGSHORTCUTCURSOR", crDxBarDragShortcut}};
  for (const auto& c : cursors) gui::Screen->SetCursors(c.Index, MakeBarCursor(c.Name));
}

}  // namespace xpbars
