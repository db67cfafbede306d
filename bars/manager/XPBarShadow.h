// The shadow that floating bars and menus cast: up to five borderless windows along the right and
// bottom edges of the owner (and of the item it dropped from), each a fading strip of black with
// per-pixel alpha on screens of more than 8 bits per pixel, else an opaque strip in the
// button-shadow colour. Shadow parts never take mouse input, are owned by the owner window and sit
// just behind it.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Winapi.h"

namespace xpbars {

enum class TdxBarShadowPartKind { spHorizontal, spVertical };
using TdxBarShadowCorners = uint8_t;
constexpr TdxBarShadowCorners scLeft = 1, scRight = 2, scTop = 4;

// The shadow's thickness: 4 on screens of more than 8 bits per pixel, else 2.
int BarShadowSize();
// The alpha values (row by row, top down) of a part of w x h with thickness t: horizontal parts
// 15 x (t - row), vertical parts 15 x (t - column), the t x t squares of the listed corners faded
// further towards their free end by 1/(t + 1) ... t/(t + 1).
std::vector<uint8_t> BarShadowAlpha(TdxBarShadowPartKind kind, TdxBarShadowCorners corners, int w, int h, int t);

class TdxBarShadowPart {
 public:
  TdxBarShadowPart(gui::HWND owner, TdxBarShadowPartKind kind, TdxBarShadowCorners corners, const gui::TRect& bounds);
  ~TdxBarShadowPart();
  TdxBarShadowPart(const TdxBarShadowPart&) = delete;
  TdxBarShadowPart& operator=(const TdxBarShadowPart&) = delete;
  gui::HWND Handle() const { return FHandle; }
  TdxBarShadowPartKind Kind() const { return FKind; }
  TdxBarShadowCorners Corners() const { return FCorners; }
  const gui::TRect& Bounds() const { return FBounds; }
  // Shows (just behind the owner, without activation) or hides the part; a part with corners is
  // shown only when it is at least the shadow's size wide and high.
  void SetVisible(bool visible);

 private:
  gui::HWND FOwner;
  gui::HWND FHandle = nullptr;
  TdxBarShadowPartKind FKind;
  TdxBarShadowCorners FCorners;
  gui::TRect FBounds;
};

class TdxBarShadow {
 public:
  explicit TdxBarShadow(gui::HWND owner) : FOwner(owner) {}
  // R1 the owner item (may be empty), R2 the window, both in screen coordinates; rebuilds the parts.
  void SetOwnerBounds(const gui::TRect& r1, const gui::TRect& r2);
  void SetVisible(bool visible);
  bool Visible() const { return FVisible; }
  bool Horizontal() const { return FHorizontal; }
  int PartCount() const { return static_cast<int>(FParts.size()); }
  TdxBarShadowPart* Part(int index) const { return FParts.at(static_cast<std::size_t>(index)).get(); }

 private:
  gui::HWND FOwner;
  bool FHorizontal = true;
  std::vector<std::unique_ptr<TdxBarShadowPart>> FParts;
  bool FVisible = false;
  gui::TRect R1, R2;
};

}  // namespace xpbars
