// Plain geometry records used across windows, monitors and stored bounds.
#pragma once

#include <cstdint>

// Integer points, sizes and rectangles as plain values, usable in constant expressions. A
// rectangle includes its left and top edges but not its right and bottom ones, so width and height
// are plain differences and neighbours sharing an edge have no point in common.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  // Reversed edges count as empty too.
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // {0, 0, 10, 10} contains (9, 9) but not (10, 10).
  constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  constexpr void Offset(int32_t dx, int32_t dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
// Takes a width and height where Rect takes edges: Bounds(10, 20, 30, 40) is {10, 20, 40, 60}.
constexpr TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) { return {l, t, l + w, t + h}; }

// The intersection of two rectangles; false (and an empty result) when they do not overlap.
constexpr bool IntersectRect(TRect& out, const TRect& a, const TRect& b) {
  // {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}. Next to {10, 0, 20, 10} the first gets
  // Left 10 and Right 10, which is empty.
  out.Left = a.Left > b.Left ? a.Left : b.Left;
  out.Top = a.Top > b.Top ? a.Top : b.Top;
  out.Right = a.Right < b.Right ? a.Right : b.Right;
  out.Bottom = a.Bottom < b.Bottom ? a.Bottom : b.Bottom;
  if (out.IsEmpty()) { out = TRect{}; return false; }
  return true;
}
