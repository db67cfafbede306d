// The framework's visual styles (none is active) and the system's visual-style elements drawn from
// the layer's project-made images.
#include "platform/gui/Themes.h"

#include <algorithm>
#include <memory>

#include "base/RT_Text.h"
#include "platform/gui/Graphics.h"

namespace gui {

bool IsStyleActive() { return false; }

bool DrawStyleElement(HDC, TStyleElement, const TRect&) { return IsStyleActive(); }

// ---- Visual-style elements ----

// The theme handle's record: the class's image, its cells stacked in state order.
struct HTHEME__ {
  HBITMAP image = nullptr;
  int cellWidth = 0, cellHeight = 0;
  ~HTHEME__() {
    if (image) DeleteObject(image);
  }
};

namespace {

constexpr std::string_view kListBoxClass = "LISTBOX";
constexpr std::string_view kListBoxImage = "LISTBOXFRAME";
// The states of the border part in the order of the image's cells.
constexpr int kListBoxStates[] = {LBPSHV_NORMAL, LBPSHV_FOCUSED, LBPSHV_DISABLED};
constexpr int kListBoxCells = 3;

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The image from the first resource module holding it; nil when none has it or it is unreadable.
HBITMAP LoadElementImage(std::string_view name) {
  for (HINSTANCE module : GetResourceModules()) {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!FindModuleResource(module, name, RT_RCDATA, data, size)) continue;
    try {
      return ReadBitmapFile(data, size);
    } catch (const EInvalidGraphic&) {
      return nullptr;
    }
  }
  return nullptr;
}

int CellOf(int part, int state) {
  if (part != LBCP_BORDER_HVSCROLL) return -1;
  const auto* found = std::find(std::begin(kListBoxStates), std::end(kListBoxStates), state);
  return found == std::end(kListBoxStates) ? -1 : static_cast<int>(found - std::begin(kListBoxStates));
}

}  // namespace

HTHEME OpenThemeData(HWND, std::string_view classList) {
  bool listBox = false;
  while (!listBox) {
    const std::size_t end = classList.find(';');
    listBox = AsciiSameText(Trimmed(classList.substr(0, end)), kListBoxClass);
    if (end == std::string_view::npos) break;
    classList.remove_prefix(end + 1);
  }
  if (!listBox) return nullptr;
  HBITMAP image = LoadElementImage(kListBoxImage);
  if (!image) return nullptr;
  auto theme = std::make_unique<HTHEME__>();
  theme->image = image;
  TBitmapData data{};
  if (!GetObject(image, data) || data.bmWidth < 3 || data.bmHeight < 3 * kListBoxCells) return nullptr;
  theme->cellWidth = data.bmWidth;
  theme->cellHeight = data.bmHeight / kListBoxCells;
  return theme.release();
}

HRESULT CloseThemeData(HTHEME theme) {
  if (!theme) return E_POINTER;
  delete theme;
  return S_OK;
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect& rect, const TRect* clip) {
  if (!theme) return E_POINTER;
  const int cell = CellOf(part, state);
  if (cell < 0) return E_INVALIDARG;
  if (rect.Width() <= 0 || rect.Height() <= 0) return S_OK;
  const int saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, clip->Left, clip->Top, clip->Right, clip->Bottom);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, theme->image);
  // Nine pieces: one-pixel corners and edges, the inside stretched.
  const int cw = theme->cellWidth, ch = theme->cellHeight, top = cell * ch;
  const int xs[4] = {rect.Left, rect.Left + std::min(1, rect.Width()), std::max(rect.Left, rect.Right - 1), rect.Right};
  const int ys[4] = {rect.Top, rect.Top + std::min(1, rect.Height()), std::max(rect.Top, rect.Bottom - 1), rect.Bottom};
  const int sx[4] = {0, 1, cw - 1, cw};
  const int sy[4] = {top, top + 1, top + ch - 1, top + ch};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const int w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
      if (w <= 0 || h <= 0) continue;
      StretchBlt(dc, xs[i], ys[j], w, h, source, sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j], SRCCOPY);
    }
  SelectObject(source, old);
  DeleteDC(source);
  RestoreDC(dc, saved);
  return S_OK;
}

}  // namespace gui
