// The keywords of the layout file (blocks, keys and value keywords) with their token codes, and
// the helpers the writer and the reader share: percentage rectangles relative to a monitor.
// Private to gui/layout/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/FileTokenizer.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"

#define ZEB_TLT_KEYWORDS(X)                                                                                 \
  X(ToolsLayout) X(FormLayout) X(BarLayout) X(FrameLayout) X(SectionLayout) X(PanelLayout) X(ActivePanels)  \
  X(FrcDocsLayout) X(OpenDocLayout) X(HandledServerView) X(FormMaximized) X(FormMaximizedTop)               \
  X(FormMaximizedLeft) X(FormNormalTop) X(FormNormalBottom) X(FormNormalLeft) X(FormNormalRight) X(Monitor) \
  X(FormNormalRect) X(FormPanelBtnVisible) X(FormActiveDoc) X(FormIsOpen) X(FormIsActive)                   \
  X(FormHandledKind) X(FormStatusPanelWidth1) X(FormStatusPanelWidth2) X(FormFullScreen) X(BarName)         \
  X(BarState) X(BarDockSite) X(BarDockRow) X(BarDockOffset) X(BarAlign) X(BarFloatLeft) X(BarFloatTop)     \
  X(BarFloatWidth) X(BarActive) X(BarHotkey) X(BarDocumentKind) X(FrameState) X(FrameDockSite)              \
  X(FrameDockedWidth) X(FrameDockedHeight) X(FrameFloatLeft) X(FrameFloatTop) X(FrameFloatWidth)            \
  X(FrameFloatHeight) X(FrameStuckOffset) X(FrameFloatRect) X(NormalPosition) X(SectionSplitType)           \
  X(SectionSplitRatio) X(PanelName) X(PanelVisible) X(PanelFloatWidth) X(PanelFloatHeight) X(PanelBitmap)   \
  X(PanelHotkey) X(PanelCanDockHorizontally) X(PanelCanDockVertically) X(PanelButtonVisible) X(PanelKind)   \
  X(FrcDocsSplitPos) X(FrcDocsSplitType) X(OpenDocPath) X(OpenDocView) X(OpenDocViewState) X(True)          \
  X(False) X(BarStateDocked) X(BarStateFloating) X(DockSiteLeft) X(DockSiteTop) X(DockSiteRight)            \
  X(DockSiteBottom) X(DockSiteNone) X(FrameStateDocked) X(FrameStateFloating) X(FrameStateUnpinned)         \
  X(Vertical) X(Horizontal) X(Right)

enum TTLTKeyword : uint8_t {
  kwBeforeFirst = tkFirstReserved - 1,
#define ZEB_TLT_ENUM(name) kw##name,
  ZEB_TLT_KEYWORDS(ZEB_TLT_ENUM)
#undef ZEB_TLT_ENUM
  kwAfterLast
};
static_assert(kwAfterLast <= 256);

// The keyword as the file spells it.
std::string_view TLTKeywordName(uint8_t code);

// The monitor a percentage rectangle is relative to, numbered in the order of the screen state.
struct TTLTReference {
  TRect Bounds;
  int Monitor = 0;
};
// The bounds of the monitor nearest to the rectangle's centre.
TTLTReference TLTReferenceFor(const TScreenState& screen, const TRect& rect);
// The bounds of that monitor; the last for a number beyond the list, the first for a negative one.
TRect TLTMonitorBounds(const TScreenState& screen, int monitor);
// "l, t, r, b": each edge in percent of the reference's width or height from its left or top
// edge, two decimals, "." whatever the locale.
std::string TLTPercentText(const TRect& rect, const TRect& reference);
// The rectangle of such a text; a number that does not parse reads as 0.
TRect TLTPercentRect(std::string_view text, const TRect& reference);
