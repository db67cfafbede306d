// The drawing routines of the Rt_Util module for owner-drawn cells and labels, on a canvas of the
// windowing layer. They live in the library zeb_common_draw (common/draw/Rt_UtilDraw.cpp).
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/Graphics.h"

// Lines at 45 degrees rising to the right, in `color`, from every point 8 pixels apart on the left
// edge (from the bottom-left corner up) and on the bottom edge (from 8 pixels right of the corner),
// each ending where it leaves the rectangle. The canvas's pen and brush are as before afterwards.
void DrawDiagonalHatch(gui::TCanvas& canvas, const TRect& rect, TColor color);
// One line of text in `color`, vertically centred in the rectangle inset by 2 pixels at the left
// and right, aligned left (0), right (1) or centred (2).
void DrawTextInRect(gui::TCanvas& canvas, const TRect& rect, TColor color, int alignment, std::string_view text);
// The path shortened for display until its text width fits: folder names from the first on give
// way to "...", then the drive, then the folders altogether (C:\a\b\c\file.txt, C:\...\b\c\file.txt,
// C:\...\c\file.txt, C:\...\file.txt, ...\file.txt, file.txt).
std::string ShortenPathToWidth(std::string_view path, gui::TCanvas& canvas, int width);
// Every pixel's blue, green and red become round(factor x colour + (1 - factor) x pixel); the
// fourth byte stays. Raises EInvalidGraphicOperation for a bitmap that is not 32-bit.
void BlendBitmapWithColor(gui::TBitmap& bitmap, TColor color, double factor);
