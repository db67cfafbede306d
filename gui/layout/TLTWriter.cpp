/*
 * Writes a tools layout as indented keyword=value text made of nested blocks, each closed by End.
 * SaveToolsLayoutToFile drives the work and hands the form, bars and frames to the other Save
 * methods, which gather lines in FText through Line, Key and Rect. Many values are written just
 * where they differ from a default layout object, so a reader must start from the same defaults; a
 * child section is compared with its parent instead. A bar's offset is not written: its row, its
 * place in the order and a right-align mark stand for it.
 */
#include <algorithm>
#include <cstdlib>
#include <map>

#include "catalog/ServerRecords.h"
#include "base/RT_Text.h"
#include "gui/layout/TLTFile.h"
#include "gui/layout/TLTKeywords.h"

namespace {

// A bar whose offset lies more than this beyond the row's running right edge starts the row's
// right-aligned part.
constexpr int32_t kRightAlignGap = 62;
// Offsets within 1000 of this value do not mark a list of bars as coming from a live window.
constexpr int32_t kRightEnd = 10000;

// Doubles each single quote inside the text, so it's becomes 'it''s'. An empty text gives a pair
// of quotes, so the key still has a value.
std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string_view Bool(bool value) { return TLTKeywordName(value ? kwTrue : kwFalse); }
std::string Number(int32_t value) { return std::to_string(value); }

std::string_view DockSiteKeyword(TDockSite site) {
  switch (site) {
    case eDSLeft: return TLTKeywordName(kwDockSiteLeft);
    case eDSTop: return TLTKeywordName(kwDockSiteTop);
    case eDSRight: return TLTKeywordName(kwDockSiteRight);
    case eDSBottom: return TLTKeywordName(kwDockSiteBottom);
    default: return TLTKeywordName(kwDockSiteNone);
  }
}

// Any type but horizontal is written as vertical, so a further split type would need its own case
// here.
std::string_view SplitKeyword(TSplitType type) { return TLTKeywordName(type == eSTHorizontal ? kwHorizontal : kwVertical); }

// A text the format writes unquoted stays a bare word only when it reads back as that one word.
bool ReadsAsOneWord(std::string_view text) {
  if (text.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(text.front());
  // The first character must be an ASCII letter or an underscore: 3D is quoted, while View_3 may
  // stay bare.
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_')) return false;
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and fail the
  // test meant for blanks and control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == '=') return false;
  if (text.find("//") != std::string_view::npos) return false;
  // A text equal to a keyword is quoted so that it cannot be taken for one. The two end markers of
  // the enum are left out of the search.
  for (int code = kwBeforeFirst + 1; code < kwAfterLast; ++code)
    if (SameText(text, TLTKeywordName(static_cast<uint8_t>(code)))) return false;
  // End is written as a literal in this writer, so it is tested apart from the keyword codes.
  return !SameText(text, "End");
}

std::string BareOrQuoted(std::string_view text) { return ReadsAsOneWord(text) ? std::string(text) : Quote(text); }

// Shortcut tables take no room in a docking row.
bool IsShortcutTable(const TBarLayout& bar) {
  // A document kind without a registered window kind gives null, and its bars then count as
  // ordinary ones.
  const TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(bar.DocumentKind);
  return kind && kind->GetBarType(bar.BarName) == btHotkeyTable;
}

}  // namespace

TTLTWriter::TTLTWriter(std::string fileName) : FFileName(std::move(fileName)), FScreen(GetScreenState()) {}

void TTLTWriter::Line(int indent, std::string_view text) {
  FText.append(static_cast<size_t>(indent), ' ');
  FText += text;
  FText += "\r\n";
}

// The value goes out exactly as given, so free text must pass through Quote or BareOrQuoted before
// it gets here.
void TTLTWriter::Key(int indent, uint8_t key, std::string_view value) {
  FText.append(static_cast<size_t>(indent), ' ');
  FText += TLTKeywordName(key);
  FText += '=';
  FText += value;
  FText += "\r\n";
}

// Stores the rectangle relative to a reference area instead of in pixels. A monitor number other
// than 0 goes first, so that a reader knows the reference before it meets the rectangle.
void TTLTWriter::Rect(int indent, uint8_t key, const TRect& rect) {
  const TTLTReference reference = TLTReferenceFor(FScreen, rect);
  if (reference.Monitor != 0) Key(indent, kwMonitor, Number(reference.Monitor));
  Key(indent, key, Quote(TLTPercentText(rect, reference.Bounds)));
}

// Appends to FText without clearing it. The open documents are part of the form block, so
// saveDocuments has an effect only when saveFormInfo is set too.
void TTLTWriter::SaveToolsLayoutToFile(const TToolsLayout& layout, bool saveDocuments, bool saveFormInfo) {
  Line(0, TLTKeywordName(kwToolsLayout));
  for (const std::string& view : layout.HandledServerViews().Names()) Key(2, kwHandledServerView, Quote(view));
  if (saveFormInfo) SaveFormLayoutToFile(layout.FormLayout, saveDocuments);
  // Bar layouts grouped by document kind, the kinds in order; bars without a kind are left out.
  std::vector<std::string> kinds;
  for (int i = 0; i < layout.NumBars(); ++i) {
    const std::string& kind = layout.GetBarLayout(i)->DocumentKind;
    if (!kind.empty() && std::none_of(kinds.begin(), kinds.end(), [&](const auto& k) { return SameText(k, kind); }))
      kinds.push_back(kind);
  }
  std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
  for (const std::string& kind : kinds) {
    // Bars of one kind are collected in index order; SaveBarLayoutsOfKind keeps that order when
    // the offsets are not live.
    std::vector<const TBarLayout*> bars;
    for (int i = 0; i < layout.NumBars(); ++i)
      if (SameText(layout.GetBarLayout(i)->DocumentKind, kind)) bars.push_back(layout.GetBarLayout(i));
    SaveBarLayoutsOfKind(bars);
  }
  for (int i = 0; i < layout.NumPanelFrames(); ++i) SaveFrameLayoutToFile(*layout.GetPanelFrame(i));
  Line(0, "End");
}

void TTLTWriter::SaveFormLayoutToFile(const TFormLayout& form, bool saveDocuments) {
  const TFormLayout& d = DefaultFormLayout();
  Line(2, TLTKeywordName(kwFormLayout));
  if (form.Maximized != d.Maximized) Key(4, kwFormMaximized, Bool(form.Maximized));
  if (form.MaxTopLeft.Y != d.MaxTopLeft.Y) Key(4, kwFormMaximizedTop, Number(form.MaxTopLeft.Y));
  if (form.MaxTopLeft.X != d.MaxTopLeft.X) Key(4, kwFormMaximizedLeft, Number(form.MaxTopLeft.X));
  Rect(4, kwFormNormalRect, form.NormalRect);
  if (form.PanelButtonsVisible != d.PanelButtonsVisible) Key(4, kwFormPanelBtnVisible, Bool(form.PanelButtonsVisible));
  Key(4, kwFormActiveDoc, Quote(form.ActiveDocument));
  if (form.IsOpen != d.IsOpen) Key(4, kwFormIsOpen, Bool(form.IsOpen));
  if (form.IsActive != d.IsActive) Key(4, kwFormIsActive, Bool(form.IsActive));
  // The widths a new form layout starts with (the default instance may have been made before a
  // monitor was known).
  const int32_t width = DefaultStatusPanelWidth();
  if (form.StatusPanelWidth1 != width) Key(4, kwFormStatusPanelWidth1, Number(form.StatusPanelWidth1));
  if (form.StatusPanelWidth2 != width) Key(4, kwFormStatusPanelWidth2, Number(form.StatusPanelWidth2));
  if (form.IsFullScreen != d.IsFullScreen) Key(4, kwFormFullScreen, Bool(form.IsFullScreen));
  for (int i = 0; i < form.HandledKindCount(); ++i) Key(4, kwFormHandledKind, Quote(form.GetHandledKind(i)));
  // The top node is dereferenced, so it must exist whenever documents are saved.
  if (saveDocuments) SaveFrcDocsLayoutToFile(*form.TopDocumentNode, 4);
  Line(2, "End");
}

// Turns offsets into what the text can hold. For each row it finds where the run of adjoining bars
// from the left ends, then writes the bars before that edge in order, and the others in reverse
// with the right-align mark.
void TTLTWriter::SaveBarLayoutsOfKind(const std::vector<const TBarLayout*>& kindBars) {
  std::vector<const TBarLayout*> bars = kindBars;
  // Offsets from a live window are put in row order; offsets read from a file keep the file order.
  const bool live = std::any_of(bars.begin(), bars.end(), [](const TBarLayout* b) {
    // Offset 120 is 9880 away from 10000 and makes the list live; 0 and 9998 do not. One such bar
    // is enough to have the whole list sorted.
    return b->DockOffset != 0 && std::abs(b->DockOffset - kRightEnd) > 1000;
  });
  if (live)
    std::stable_sort(bars.begin(), bars.end(), [](const TBarLayout* a, const TBarLayout* b) {
      return a->DockRow != b->DockRow ? a->DockRow < b->DockRow : a->DockOffset < b->DockOffset;
    });
  // Per row: the right edge of the bars that follow one another from the row's start.
  std::map<int32_t, int32_t> thresholds;
  // A row is closed at its first gap, so bars later in the list cannot move its edge any more.
  std::map<int32_t, bool> rowClosed;
  for (const TBarLayout* bar : bars) {
    if (IsShortcutTable(*bar) || rowClosed[bar->DockRow]) continue;
    // The edge is entered as 0 before the gap test. A row whose first bar already lies beyond the
    // gap therefore keeps edge 0 and is right-aligned from its start.
    int32_t& edge = thresholds.try_emplace(bar->DockRow, 0).first->second;
    // Example: a bar at 0 with width 200 puts the edge at 200. A bar at 230 is within 262 and, 100
    // wide, moves it to 330. A bar at 700 is beyond 392, closes the row and is right-aligned, as
    // 700 is not below 330.
    if (bar->DockOffset > edge + kRightAlignGap) {
      rowClosed[bar->DockRow] = true;
      continue;
    }
    edge = std::max(edge, bar->DockOffset + bar->FloatWidth);
  }
  const auto rightAligned = [&](const TBarLayout* bar) {
    // A row that holds just shortcut tables has no entry, and its bars are written without the
    // mark.
    const auto it = thresholds.find(bar->DockRow);
    return it != thresholds.end() && bar->DockOffset >= it->second;
  };
  for (const TBarLayout* bar : bars)
    if (!rightAligned(bar)) SaveBarLayoutToFile(*bar, false);
  // Going backwards puts the bar nearest the right end first in a sorted list. Both passes use the
  // same test, so each bar is written once.
  for (auto it = bars.rbegin(); it != bars.rend(); ++it)
    if (rightAligned(*it)) SaveBarLayoutToFile(**it, true);
}

void TTLTWriter::SaveBarLayoutToFile(const TBarLayout& bar, bool rightAligned) {
  const TBarLayout& d = DefaultBarLayout();
  Line(2, TLTKeywordName(kwBarLayout));
  Key(4, kwBarName, Quote(bar.BarName));
  if (bar.State != d.State) Key(4, kwBarState, TLTKeywordName(bar.State == eBSFloating ? kwBarStateFloating : kwBarStateDocked));
  if (bar.DockSite != d.DockSite) Key(4, kwBarDockSite, DockSiteKeyword(bar.DockSite));
  if (bar.DockRow != d.DockRow) Key(4, kwBarDockRow, Number(bar.DockRow));
  if (rightAligned) Key(4, kwBarAlign, TLTKeywordName(kwRight));
  if (bar.FloatLeft != d.FloatLeft) Key(4, kwBarFloatLeft, Number(bar.FloatLeft));
  if (bar.FloatTop != d.FloatTop) Key(4, kwBarFloatTop, Number(bar.FloatTop));
  if (bar.FloatWidth != d.FloatWidth) Key(4, kwBarFloatWidth, Number(bar.FloatWidth));
  if (bar.Active != d.Active) Key(4, kwBarActive, Bool(bar.Active));
  Key(4, kwBarDocumentKind, BareOrQuoted(bar.DocumentKind));
  Line(2, "End");
}

void TTLTWriter::SaveFrameLayoutToFile(const TPanelFrameLayout& frame) {
  const TPanelFrameLayout& d = DefaultPanelFrameLayout();
  Line(2, TLTKeywordName(kwFrameLayout));
  if (frame.State != d.State) {
    // A state other than floating or unpinned is written as docked.
    const uint8_t state = frame.State == ePSFloating ? kwFrameStateFloating
                          : frame.State == ePSUnpinned ? kwFrameStateUnpinned
                                                       : kwFrameStateDocked;
    Key(4, kwFrameState, TLTKeywordName(state));  // the line "    FrameState=" and the value
  }
  if (frame.DockSite != d.DockSite) Key(4, kwFrameDockSite, DockSiteKeyword(frame.DockSite));
  if (frame.DockedWidth != d.DockedWidth) Key(4, kwFrameDockedWidth, Number(frame.DockedWidth));
  if (frame.DockedHeight != d.DockedHeight) Key(4, kwFrameDockedHeight, Number(frame.DockedHeight));
  Rect(4, kwFrameFloatRect, Bounds(frame.FloatLeft, frame.FloatTop, frame.FloatingWidth, frame.FloatingHeight));
  if (!frame.NormalPosition.IsEmpty()) {
    const TRect& r = frame.NormalPosition;
    // Unlike the float rectangle, this one is written as plain coordinates in one quoted value,
    // such as '10, 20, 310, 220'.
    Key(4, kwNormalPosition,
        Quote(Number(r.Left) + ", " + Number(r.Top) + ", " + Number(r.Right) + ", " + Number(r.Bottom)));
  }
  Line(4, TLTKeywordName(kwSectionLayout));
  // The top section has no parent, so the default section takes that place.
  WriteSectionLayoutToFile(*frame.TopSection, DefaultPanelFrameSectionLayout(), 6);
  Line(4, "End");
  Line(2, "End");
}

// Writes just the body of a section; the caller puts the opening keyword and End around it.
void TTLTWriter::WriteSectionLayoutToFile(const TPanelFrameSectionLayout& section,
                                          const TPanelFrameSectionLayout& inherited, int indent) {
  // A reader gives a child section its parent's ratio and split type before it reads the child's
  // keys, so a child writes what differs from its parent.
  if (section.SplitRatio != inherited.SplitRatio) Key(indent, kwSectionSplitRatio, Number(section.SplitRatio));
  if (section.FSplitType != inherited.FSplitType) Key(indent, kwSectionSplitType, SplitKeyword(section.FSplitType));
  for (int i = 0; i < section.NumLocalPanelLayouts(); ++i) {
    Line(indent, TLTKeywordName(kwPanelLayout));
    SavePanelLayoutToFile(*section.GetPanelLayouts(i), indent + 2);
    Line(indent, "End");
  }
  // This block appears even when no kinds are known. Its lines hold a kind and its active page,
  // both quoted, with a space and no equals sign between them.
  Line(indent, TLTKeywordName(kwActivePanels));
  for (int i = 0; i < section.NumKnownKinds(); ++i)
    Line(indent + 2, Quote(section.GetKnownKinds(i)) + " " + Quote(section.GetActivePageByIndex(i)));
  Line(indent, "End");
  // Past this point both sub-nodes must exist. Their order in the text is the sole sign of which
  // is first and which is second.
  if (section.IsLeaf()) return;
  for (const TPanelFrameSectionLayout* child : {section.SubNode1.get(), section.SubNode2.get()}) {
    Line(indent, TLTKeywordName(kwSectionLayout));
    WriteSectionLayoutToFile(*child, section, indent + 2);
    Line(indent, "End");
  }
}

void TTLTWriter::SavePanelLayoutToFile(const TPanelLayout& panel, int indent) {
  const TPanelLayout& d = DefaultPanelLayout();
  if (!panel.ViewName.empty()) Key(indent, kwPanelName, Quote(panel.ViewName));
  if (panel.Visible != d.Visible) Key(indent, kwPanelVisible, Bool(panel.Visible));
  if (panel.FloatingWidth != d.FloatingWidth) Key(indent, kwPanelFloatWidth, Number(panel.FloatingWidth));
  if (panel.FloatingHeight != d.FloatingHeight) Key(indent, kwPanelFloatHeight, Number(panel.FloatingHeight));
}

// Writes its own opening and closing lines, unlike WriteSectionLayoutToFile, so the recursion just
// passes a deeper indent.
void TTLTWriter::SaveFrcDocsLayoutToFile(const TFractalOpenDocsLayout& node, int indent) {
  const TFractalOpenDocsLayout& d = DefaultFractalOpenDocsLayout();
  Line(indent, TLTKeywordName(kwFrcDocsLayout));
  // A split node's own entries come first, so that they are read while the node is still a leaf.
  for (int i = 0; i < node.OpenDocumentCount(); ++i) {
    Line(indent, TLTKeywordName(kwOpenDocLayout));
    SaveOpenDocToFile(*node.GetOpenDocumentLayout(i), indent + 2);
    Line(indent, "End");
  }
  if (!node.IsLeaf()) {
    // Split values are written for split nodes alone and compared with the defaults, not with the
    // parent node as sections are.
    if (node.SplitPosition != d.SplitPosition) Key(indent + 2, kwFrcDocsSplitPos, Number(node.SplitPosition));
    if (node.SplitType != d.SplitType) Key(indent + 2, kwFrcDocsSplitType, SplitKeyword(node.SplitType));
    SaveFrcDocsLayoutToFile(*node.SubNode1, indent + 2);
    SaveFrcDocsLayoutToFile(*node.SubNode2, indent + 2);
  }
  Line(indent, "End");
}

void TTLTWriter::SaveOpenDocToFile(const TOpenDocumentLayout& entry, int indent) {
  Key(indent, kwOpenDocPath, Quote(entry.DocPath));
  Key(indent, kwOpenDocView, BareOrQuoted(entry.ViewName));
  Key(indent, kwOpenDocViewState, Quote(entry.ViewState));
}
