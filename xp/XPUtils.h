// Drawing and string utilities of the control library: clip regions around a rectangle, a parent's
// background under a transparent control, the design-time frame, caption, path and sort texts, and
// questions about the running system, fonts and image lists.
//
// Texts are UTF-8; positions and lengths count characters (code points).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/RT_Classes.h"
#include "platform/gui/Controls.h"

enum TXPDirection { dirLeft, dirUp, dirRight, dirDown };
enum TXPOrientation { oriHorizontal, oriVertical };
enum TXPCorner { crnLeftTop, crnRightTop, crnLeftBottom, crnRightBottom };

// ---- Clip and background ------------------------------------------------------------------------

// Saves the DC's clip region into `saved` (nil when the DC has none), then excludes the rectangle
// from the clip area or intersects the clip area with it. Pair with EndClipRect.
void BeginClipRect(gui::HDC dc, const TRect& rect, gui::HRGN& saved, bool exclude);
// Selects the saved region again (nil removes all clipping) and deletes it.
void EndClipRect(gui::HDC dc, gui::HRGN saved);
// Makes the control's parent paint its background into the DC where the control stands.
void PaintParentBackground(gui::TControl* control, gui::HDC dc, const TRect* clipRect = nullptr);
void PaintParentWindowBackground(gui::TWinControl* control, gui::HDC dc);
// While the control is being designed: a dashed frame round its client area.
void DrawDesignTimeFrame(gui::TControl* control);
bool IsGraphicEmpty(const gui::TGraphic* graphic);
TColor ParentOrOwnColor(gui::TControl* control);

// ---- Texts --------------------------------------------------------------------------------------

std::string AddTrailingBackslash(std::string_view text);
std::string RemoveTrailingBackslash(std::string_view text);
std::string DoubleAmpersands(std::string_view text);
// Each single "&" removed, each "&&" made one "&".
std::string StripAmpersands(std::string_view text);
// The same in place; answers the position (from 1) of the last access-key character, 0 for none.
int StripAmpersandsInPlace(std::string& text);
void SplitAtSeparator(std::string& text, std::string_view separator, std::string& head);
void SplitTextToStrings(std::string_view text, char32_t separator, ::TStringList& list);
std::string ReplaceChar(char32_t find, char32_t replacement, std::string_view text);
// The position (from 1) of the last occurrence of `sub` that begins at or before `start`; 0 when
// there is none or either text is empty.
int BackwardPos(std::string_view sub, std::string_view text, int start);
// The text in Windows-1252; characters it cannot hold become "?".
std::string WideToAnsi(std::string_view text);
// Each byte as the character of the same code.
std::string AnsiBytesToUnicode(std::string_view bytes);
void RemoveBlanks(std::string& text);
bool HasNumberChar(std::string_view text);
bool TryTextToFloat(std::string_view text, double& value);
int CompareFloats(double a, double b);
// Texts with digit runs compared by their numbers; folds only "A" to "Z".
int NaturalCompare(std::string_view a, std::string_view b, bool caseSensitive);
int NumberAwareCompare(std::string_view a, std::string_view b);

// ---- System, fonts, image lists -----------------------------------------------------------------

bool IsWindowsXPOrLater();
bool IsWindowsVistaOrLater();  // defined with the runtime utilities (common/Rt_RuntimeUtils.h)
bool IsWindows7OrLater();
// True only when the process runs with administrator rights (effective user id 0).
bool IsMemberOfAdministrators();
void EnumResourceModuleList(std::vector<gui::HINSTANCE>& list);
gui::HINSTANCE FindResourceModule(std::string_view name, std::string_view type);

// Shell stock icon identifiers.
constexpr int SIID_HELP = 23;
constexpr int SIID_SHIELD = 77;
constexpr int SIID_WARNING = 78;
constexpr int SIID_INFO = 79;
constexpr int SIID_ERROR = 80;
// The stock icon at the large or small icon size (the caller destroys it); 0 for an identifier
// the layer does not draw.
gui::HICON GetStockIconHandle(int stockIconId, bool large);

bool IsSameFont(gui::TFont* a, gui::TFont* b);
void OffsetRectX(TRect& r, int delta);
void OffsetRectY(TRect& r, int delta);
// Adds a 32-bit bitmap with its alpha; raises EInvalidOperation "Invalid image size" for a bitmap
// narrower or lower than the list's images.
int AddAlphaBitmapToImageList(gui::TCustomImageList* list, gui::TBitmap* bitmap);
