/*
 * Parses layout files by recursive descent into TToolsLayout objects and appends or merges these
 * into a workspace layout. Each method that reads a block is entered just after the block's
 * keyword and normally returns once it has taken the matching "End", so the shared tokenizer then
 * stands at whatever follows the block. Keys may come in varying order, and a value that fails to
 * read leaves its target as it was. Cancelling unwinds through all open blocks to the two entry
 * points, which hold the layout being read in a local pointer and so drop it unfinished.
 */
#include <algorithm>
#include <memory>

#include "base/RT_Numbers.h"
#include "common/rt_FileUtil.h"
#include "gui/layout/TLTFile.h"
#include "gui/layout/TLTKeywords.h"

namespace {

// Base for the dock offsets of right-aligned bars; ReadBar counts down from it.
constexpr int32_t kRightEnd = 10000;

// How deep "SectionLayout" blocks may nest inside a frame, and "FrcDocsLayout" blocks inside a form.
// The layouts the program writes split a frame or the document area a few times; a deeper block is
// reported and left out, so that the trees built from a file stay shallow for everything that walks
// them.
constexpr int kMaxNestedLayoutBlocks = 64;

// "l, t, r, b" in pixels; an empty rectangle unless the text holds exactly four integers.
TRect ParsePixelRect(std::string_view text) {
  int32_t values[4];
  int count = 0;
  for (;;) {
    const size_t comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    // The count is tested first, so a fifth part is never stored past the array. A trailing comma,
    // as in "1, 2, 3, 4,", counts as a fifth part and gives the empty rectangle.
    if (count == 4 || !TryStrToInt(part, values[count])) return {};
    ++count;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return count == 4 ? TRect{values[0], values[1], values[2], values[3]} : TRect{};
}

// Reads the blocks of one layout file. Every unexpected token goes through the tokenizer's
// question: No goes on with the next token, Yes raises EUserCancelled out of the reader.
class TTLTReader {
 public:
  // The screen state is taken once, so all percentages of a file are resolved against the same
  // monitors. The tokenizer is held by reference and must outlive the reader.
  explicit TTLTReader(TTLTFileTokenizer& tokenizer) : T(tokenizer), FScreen(GetScreenState()) {}

  // After "ToolsLayout", up to its "End".
  void ReadToolsLayout(TToolsLayout& layout);

 private:
  // The next token of the block; a token outside the set has been reported (and No answered).
  uint8_t Next(const TTokenSet& expected) { return T.CheckNextToken(expected); }
  bool Equals() { return Next({tkEquals}) == tkEquals; }
  bool ReadNumber(int32_t& value);
  bool ReadText(std::string& value);
  bool ReadBool(bool& value);
  // One of the value keywords.
  bool ReadChoice(const TTokenSet& choices, uint8_t& code);
  bool ReadDockSite(TDockSite& site);
  bool ReadSplitType(TSplitType& type);

  void ReadForm(TFormLayout& form);
  std::unique_ptr<TBarLayout> ReadBar(const TToolsLayout& layout);
  std::unique_ptr<TPanelFrameLayout> ReadFrame(TToolsLayout& layout);
  // `depth` counts the section's own block, from 1 for the frame's top section.
  void ReadSection(TPanelFrameSectionLayout& section, int depth);
  std::unique_ptr<TPanelLayout> ReadPanel();
  void ReadActivePanels(TPanelFrameSectionLayout& section);
  void ReadFrcDocs(TFractalOpenDocsLayout& node, int depth);
  // At the keyword of a nested block: true when the block may be read at `depth`; otherwise the
  // block is reported and skipped up to its "End" (when the report does not cancel).
  bool MayNest(uint8_t keyword, int depth);
  void ReadOpenDoc(TFractalOpenDocsLayout& node);

  TTLTFileTokenizer& T;
  TScreenState FScreen;
};

// The target is written only after both the "=" and a number have been read, so callers can pass a
// layout field directly and keep its default on failure.
bool TTLTReader::ReadNumber(int32_t& value) {
  if (!Equals() || Next({tkInteger}) != tkInteger) return false;
  value = T.CurrentInteger();
  return true;
}

bool TTLTReader::ReadText(std::string& value) {
  if (!Equals() || Next({tkString}) != tkString) return false;
  value = T.CurrentString();
  return true;
}

bool TTLTReader::ReadBool(bool& value) {
  uint8_t code = 0;
  if (!ReadChoice({kwTrue, kwFalse}, code)) return false;
  value = code == kwTrue;
  return true;
}

bool TTLTReader::ReadChoice(const TTokenSet& choices, uint8_t& code) {
  if (!Equals()) return false;
  code = Next(choices);
  // After a reported token was answered with No, the code may lie outside the choices. It is
  // meaningful to the caller only when this returns true.
  return choices.Contains(code);
}

bool TTLTReader::ReadDockSite(TDockSite& site) {
  uint8_t code = 0;
  if (!ReadChoice({kwDockSiteLeft, kwDockSiteTop, kwDockSiteRight, kwDockSiteBottom, kwDockSiteNone}, code)) return false;
  // ReadChoice has already limited the code to the five sites, so the last branch stands for
  // DockSiteNone alone.
  site = code == kwDockSiteLeft    ? eDSLeft
         : code == kwDockSiteTop   ? eDSTop
         : code == kwDockSiteRight ? eDSRight
         : code == kwDockSiteBottom ? eDSBottom
                                    : eDSNone;
  return true;
}

bool TTLTReader::ReadSplitType(TSplitType& type) {
  uint8_t code = 0;
  if (!ReadChoice({kwVertical, kwHorizontal}, code)) return false;
  type = code == kwHorizontal ? eSTHorizontal : eSTVertical;
  return true;
}

void TTLTReader::ReadToolsLayout(TToolsLayout& layout) {
  for (;;) {
    std::string text;
    switch (Next({tkEnd, kwHandledServerView, kwFormLayout, kwBarLayout, kwFrameLayout})) {
      case tkEnd: return;
      case kwHandledServerView:
        if (ReadText(text)) layout.HandleServerView(text);
        break;
      case kwFormLayout: ReadForm(layout.FormLayout); break;
      case kwBarLayout:
        // The bar joins the layout only after its block is complete, so while ReadBar runs, the
        // layout's bar count covers just the bars before it.
        if (auto bar = ReadBar(layout)) layout.AddBarLayout(std::move(bar));
        break;
      case kwFrameLayout:
        if (auto frame = ReadFrame(layout)) layout.AddPanelFrameLayout(std::move(frame));
        break;
      default: break;  // reported
    }
  }
}

void TTLTReader::ReadForm(TFormLayout& form) {
  // Percentages refer to the first monitor until a Monitor key names another.
  TRect reference = TLTMonitorBounds(FScreen, 0);
  const TTokenSet keys{tkEnd, kwFormMaximized, kwFormMaximizedTop, kwFormMaximizedLeft, kwFormNormalTop,
                       kwFormNormalBottom, kwFormNormalLeft, kwFormNormalRight, kwMonitor, kwFormNormalRect,
                       kwFormPanelBtnVisible, kwFormActiveDoc, kwFormIsOpen, kwFormIsActive, kwFormHandledKind,
                       kwFormStatusPanelWidth1, kwFormStatusPanelWidth2, kwFormFullScreen, kwFrcDocsLayout};
  for (;;) {
    int32_t number = 0;
    std::string text;
    switch (Next(keys)) {
      // Set only at the block's end. MergeLayoutFile uses this flag to tell a block with a form
      // part from one without.
      case tkEnd: form.IsLoaded = true; return;
      case kwFormMaximized: ReadBool(form.Maximized); break;
      case kwFormMaximizedTop: ReadNumber(form.MaxTopLeft.Y); break;
      case kwFormMaximizedLeft: ReadNumber(form.MaxTopLeft.X); break;
      case kwFormNormalTop: ReadNumber(form.NormalRect.Top); break;
      case kwFormNormalBottom: ReadNumber(form.NormalRect.Bottom); break;
      case kwFormNormalLeft: ReadNumber(form.NormalRect.Left); break;
      case kwFormNormalRight: ReadNumber(form.NormalRect.Right); break;
      // Affects only the rectangles that follow, so Monitor has to stand before FormNormalRect in
      // the file.
      case kwMonitor:
        if (ReadNumber(number)) reference = TLTMonitorBounds(FScreen, number);
        break;
      // Replaces all four edges at once. When the file also has the single pixel keys, whichever
      // comes later wins.
      case kwFormNormalRect:
        if (ReadText(text)) form.NormalRect = TLTPercentRect(text, reference);
        break;
      case kwFormPanelBtnVisible: ReadBool(form.PanelButtonsVisible); break;
      case kwFormActiveDoc: ReadText(form.ActiveDocument); break;
      case kwFormIsOpen: ReadBool(form.IsOpen); break;
      case kwFormIsActive: ReadBool(form.IsActive); break;
      case kwFormHandledKind:
        if (ReadText(text)) form.DoHandleKind(text);
        break;
      case kwFormStatusPanelWidth1: ReadNumber(form.StatusPanelWidth1); break;
      case kwFormStatusPanelWidth2: ReadNumber(form.StatusPanelWidth2); break;
      case kwFormFullScreen: ReadBool(form.IsFullScreen); break;
      case kwFrcDocsLayout:
        // Clearing first makes a second documents block of the same form replace the earlier tree
        // instead of adding to it.
        form.TopDocumentNode->Clear();
        ReadFrcDocs(*form.TopDocumentNode, 1);
        break;
      default: break;
    }
  }
}

std::unique_ptr<TBarLayout> TTLTReader::ReadBar(const TToolsLayout& layout) {
  auto bar = std::make_unique<TBarLayout>();
  const TTokenSet keys{tkEnd, kwBarName, kwBarState, kwBarDockSite, kwBarDockRow, kwBarDockOffset, kwBarAlign,
                       kwBarFloatLeft, kwBarFloatTop, kwBarFloatWidth, kwBarActive, kwBarHotkey, kwBarDocumentKind};
  for (;;) {
    uint8_t code = 0;
    switch (Next(keys)) {
      case tkEnd: return bar;
      case kwBarName: ReadText(bar->BarName); break;
      case kwBarState:
        if (ReadChoice({kwBarStateDocked, kwBarStateFloating}, code))
          bar->State = code == kwBarStateFloating ? eBSFloating : eBSDocked;
        break;
      case kwBarDockSite: ReadDockSite(bar->DockSite); break;
      case kwBarDockRow: ReadNumber(bar->DockRow); break;
      case kwBarDockOffset: ReadNumber(bar->DockOffset); break;
      // With three bars already in the layout this gives 9997, and the next right-aligned bar gets
      // 9996. Falling offsets undo the reverse order in which such bars are written. A
      // BarDockOffset key later in the block would overwrite the result.
      case kwBarAlign:
        // Right-aligned bars keep their order at the row's right end.
        if (ReadChoice({kwRight}, code)) bar->DockOffset = kRightEnd - layout.NumBars();
        break;
      case kwBarFloatLeft: ReadNumber(bar->FloatLeft); break;
      case kwBarFloatTop: ReadNumber(bar->FloatTop); break;
      case kwBarFloatWidth: ReadNumber(bar->FloatWidth); break;
      case kwBarActive: ReadBool(bar->Active); break;
      case kwBarHotkey: ReadText(bar->Hotkey); break;
      case kwBarDocumentKind: ReadText(bar->DocumentKind); break;
      default: break;
    }
  }
}

std::unique_ptr<TPanelFrameLayout> TTLTReader::ReadFrame(TToolsLayout& layout) {
  // The frame is given a pointer to its tools layout, which is why this method takes the layout by
  // non-const reference while ReadBar does not.
  auto frame = std::make_unique<TPanelFrameLayout>(&layout);
  TRect reference = TLTMonitorBounds(FScreen, 0);
  const TRect desktop = DesktopRect(FScreen);
  const TTokenSet keys{tkEnd, kwFrameState, kwFrameDockSite, kwFrameDockedWidth, kwFrameDockedHeight,
                       kwFrameFloatLeft, kwFrameFloatTop, kwFrameFloatWidth, kwFrameFloatHeight, kwFrameStuckOffset,
                       kwMonitor, kwFrameFloatRect, kwNormalPosition, kwSectionLayout, kwActivePanels, kwPanelLayout};
  for (;;) {
    uint8_t code = 0;
    int32_t number = 0;
    std::string text;
    switch (Next(keys)) {
      case tkEnd: return frame;
      case kwFrameState:
        if (ReadChoice({kwFrameStateDocked, kwFrameStateFloating, kwFrameStateUnpinned}, code))
          frame->State = code == kwFrameStateFloating ? ePSFloating : code == kwFrameStateUnpinned ? ePSUnpinned : ePSDocked;
        break;
      case kwFrameDockSite: ReadDockSite(frame->DockSite); break;
      case kwFrameDockedWidth: ReadNumber(frame->DockedWidth); break;
      case kwFrameDockedHeight: ReadNumber(frame->DockedHeight); break;
      case kwFrameFloatLeft: ReadNumber(frame->FloatLeft); break;
      case kwFrameFloatTop: ReadNumber(frame->FloatTop); break;
      case kwFrameFloatWidth: ReadNumber(frame->FloatingWidth); break;
      case kwFrameFloatHeight: ReadNumber(frame->FloatingHeight); break;
      // The number is read into a local and dropped; taking it keeps the next token at the start
      // of a key.
      case kwFrameStuckOffset: ReadNumber(number); break;
      case kwMonitor:
        if (ReadNumber(number)) reference = TLTMonitorBounds(FScreen, number);
        break;
      case kwFrameFloatRect:
        if (ReadText(text)) {
          // Taken only when the frame would stand on the desktop.
          const TRect r = TLTPercentRect(text, reference);
          // Right and Bottom lie one past the last pixel, so a frame ending at 1920 is tested at
          // 1919. Only the two opposite corners are checked. When either is off the desktop, the
          // position and size from earlier keys or the defaults remain.
          if (desktop.Contains(r.TopLeft()) && desktop.Contains({r.Right - 1, r.Bottom - 1})) {
            frame->FloatLeft = r.Left;
            frame->FloatTop = r.Top;
            frame->FloatingWidth = r.Width();
            frame->FloatingHeight = r.Height();
          }
        }
        break;
      case kwNormalPosition:
        // Unlike the float rectangle, this one is stored even when the text is malformed, and is
        // then empty.
        if (ReadText(text)) frame->NormalPosition = ParsePixelRect(text);
        break;
      // Fills the top section the frame already owns instead of creating one, so sections, active
      // panels and panels given directly in the frame block all end up in the same node.
      case kwSectionLayout: ReadSection(*frame->TopSection, 1); break;
      case kwActivePanels: ReadActivePanels(*frame->TopSection); break;
      case kwPanelLayout:
        if (auto panel = ReadPanel()) frame->TopSection->AddPanelLayout(std::move(panel));
        break;
      default: break;
    }
  }
}

void TTLTReader::ReadSection(TPanelFrameSectionLayout& section, int depth) {
  const TTokenSet keys{tkEnd, kwSectionSplitType, kwSectionSplitRatio, kwPanelLayout, kwActivePanels, kwSectionLayout};
  for (;;) {
    switch (Next(keys)) {
      case tkEnd:
        // Children come in pairs: a lone first child gets an empty sibling.
        if (section.SubNode1 && !section.SubNode2)
          section.SubNode2 = std::make_unique<TPanelFrameSectionLayout>(section.FFrameLayout, &section);
        return;
      case kwSectionSplitType: ReadSplitType(section.FSplitType); break;
      case kwSectionSplitRatio: ReadNumber(section.SplitRatio); break;
      case kwPanelLayout:
        if (auto panel = ReadPanel()) section.AddPanelLayout(std::move(panel));
        break;
      case kwActivePanels: ReadActivePanels(section); break;
      case kwSectionLayout: {
        // Asked before a node is created, so a refused block leaves no empty child behind. The top
        // section is depth 1, so a section at depth 64 is still read and one at 65 is skipped.
        if (!MayNest(kwSectionLayout, depth + 1)) break;
        // The first nested block becomes SubNode1; any later one goes to SubNode2, replacing what
        // is there. The slot is a reference to the owning pointer, so the child belongs to the
        // tree before its content is read.
        auto& slot = section.SubNode1 ? section.SubNode2 : section.SubNode1;
        slot = std::make_unique<TPanelFrameSectionLayout>(section.FFrameLayout, &section);
        ReadSection(*slot, depth + 1);
        break;
      }
      default: break;
    }
  }
}

std::unique_ptr<TPanelLayout> TTLTReader::ReadPanel() {
  auto panel = std::make_unique<TPanelLayout>();
  // PanelKind is known but takes no value: its line is reported at the "=".
  const TTokenSet keys{tkEnd, kwPanelName, kwPanelVisible, kwPanelFloatWidth, kwPanelFloatHeight, kwPanelBitmap,
                       kwPanelHotkey, kwPanelCanDockHorizontally, kwPanelCanDockVertically, kwPanelButtonVisible,
                       kwPanelKind};
  for (;;) {
    bool ignoredFlag = false;
    std::string ignoredText;
    switch (Next(keys)) {
      case tkEnd: return panel;
      case kwPanelName: ReadText(panel->ViewName); break;
      case kwPanelVisible: ReadBool(panel->Visible); break;
      case kwPanelFloatWidth: ReadNumber(panel->FloatingWidth); break;
      case kwPanelFloatHeight: ReadNumber(panel->FloatingHeight); break;
      // These values have no place in the panel layout built here. They are still read with their
      // proper type, so a wrong value is reported and the following key is found.
      case kwPanelBitmap:
      case kwPanelHotkey: ReadText(ignoredText); break;
      case kwPanelCanDockHorizontally:
      case kwPanelCanDockVertically:
      case kwPanelButtonVisible: ReadBool(ignoredFlag); break;
      default: break;
    }
  }
}

void TTLTReader::ReadActivePanels(TPanelFrameSectionLayout& section) {
  for (;;) {
    // The block holds pairs of strings without "=": first a kind, then the value passed with it to
    // SetActivePageByKind.
    const uint8_t code = Next({tkEnd, tkString});
    if (code == tkEnd) return;
    if (code != tkString) continue;
    // Kept in a local, since reading the second string changes the tokenizer's current one.
    const std::string kind = T.CurrentString();
    if (Next({tkString}) == tkString) section.SetActivePageByKind(kind, T.CurrentString());
  }
}

void TTLTReader::ReadFrcDocs(TFractalOpenDocsLayout& node, int depth) {
  // Counts the nested blocks because, unlike in ReadSection, both children exist once the node is
  // split, so a null test could not tell which is next.
  int childBlocks = 0;
  for (;;) {
    switch (Next({tkEnd, kwFrcDocsSplitPos, kwFrcDocsSplitType, kwFrcDocsLayout, kwOpenDocLayout})) {
      case tkEnd: return;
      case kwFrcDocsSplitPos:
        // The split comes before the value is stored, and its arguments are placeholders that the
        // keys overwrite. It is repeated for each split key and child block, so this code relies
        // on Split keeping the position, type and children of a node that is already split.
        node.Split(0, eSTVertical);
        ReadNumber(node.SplitPosition);
        break;
      case kwFrcDocsSplitType:
        node.Split(0, eSTVertical);
        ReadSplitType(node.SplitType);
        break;
      case kwFrcDocsLayout:
        if (!MayNest(kwFrcDocsLayout, depth + 1)) break;
        node.Split(0, eSTVertical);
        // The first block fills SubNode1 and each later one is read into SubNode2.
        ReadFrcDocs(childBlocks++ == 0 ? *node.SubNode1 : *node.SubNode2, depth + 1);
        break;
      case kwOpenDocLayout: ReadOpenDoc(node); break;
      default: break;
    }
  }
}

bool TTLTReader::MayNest(uint8_t keyword, int depth) {
  if (depth <= kMaxNestedLayoutBlocks) return true;
  // Answering Yes raises EUserCancelled here, so the skip below runs only after No.
  T.ShowErrorWithLineInfo(std::string(TLTKeywordName(keyword)) + " blocks nest deeper than " +
                          std::to_string(kMaxNestedLayoutBlocks) + " levels");
  // Answered No: the block goes, with everything inside it. Every block inside a section or a
  // documents block ends with "End"; the skip counts them without descending.
  const TTokenSet opening{kwSectionLayout, kwPanelLayout, kwActivePanels, kwFrcDocsLayout, kwOpenDocLayout};
  // Starts at 1 for the refused block, whose keyword is already taken. For "PanelLayout ... End
  // End" the count goes 1, 2, 1, 0. GetNextToken is used instead of Next so that the skipped
  // content raises no further questions, and the loop needs no stack however deep the nesting.
  for (size_t open = 1; open > 0;) {
    const uint8_t code = T.GetNextToken();
    if (code == tkEOF) break;  // the caller reports the end
    if (code == tkEnd) --open;
    else if (opening.Contains(code)) ++open;
  }
  return false;
}

void TTLTReader::ReadOpenDoc(TFractalOpenDocsLayout& node) {
  // The values are collected until "End", so the three keys may come in any order. The view state
  // may stay empty.
  std::string path, view, state;
  for (;;) {
    switch (Next({tkEnd, kwOpenDocPath, kwOpenDocView, kwOpenDocViewState})) {
      case tkEnd:
        // An entry needs both its document and its view.
        if (!path.empty() && !view.empty()) node.AddDocument(path, view, state);
        return;
      case kwOpenDocPath: ReadText(path); break;
      case kwOpenDocView: ReadText(view); break;
      case kwOpenDocViewState: ReadText(state); break;
      default: break;
    }
  }
}

// A file that starts with the UTF-8 byte-order mark is read as UTF-8, any other as Windows-1252.
TFileTokenizer::TMode ModeOf(const std::string& fileName) {
  try {
    // Only the mark decides the mode; UTF-8 text without it is read as Windows-1252.
    return TFileTokenizer::ReadFileBytes(fileName).starts_with("\xEF\xBB\xBF") ? TFileTokenizer::TMode::Unicode
                                                                               : TFileTokenizer::TMode::Normal;
  } catch (const std::exception&) {
    return TFileTokenizer::TMode::Normal;  // the tokenizer reports the unreadable file
  }
}

}  // namespace

void LoadWorkspaceLayoutFromFile(TWorkspaceLayout& layout, const std::string& fileName) {
  // Counts the layouts from this file only, since the workspace layout may already hold others.
  // The fallback at the end therefore also applies when reading was cancelled during the first
  // block.
  int appended = 0;
  if (FileExists(fileName)) {
    TTLTFileTokenizer tokenizer(fileName, ModeOf(fileName));
    TTLTReader reader(tokenizer);
    try {
      for (;;) {
        const uint8_t code = tokenizer.CheckNextToken({kwToolsLayout, tkEOF});
        if (code == tkEOF) break;
        // Stray tokens between blocks are passed over one at a time until the next "ToolsLayout"
        // or the end of the file.
        if (code != kwToolsLayout) continue;  // reported
        auto tools = std::make_unique<TToolsLayout>();
        reader.ReadToolsLayout(*tools);
        // Ownership passes on only after the whole block has been read; an exception before this
        // point destroys the partial layout.
        layout.AddNewLayout(std::move(tools));
        ++appended;
      }
    } catch (const EUserCancelled&) {
      // Cancelled: the tools layouts completed so far stay, the one being read is dropped.
    }
  }
  if (appended == 0) layout.AddNewLayout(std::make_unique<TToolsLayout>());
}

void MergeLayoutFile(const std::string& fileName, TWorkspaceLayout& layout) {
  if (!FileExists(fileName)) return;
  TTLTFileTokenizer tokenizer(fileName, ModeOf(fileName));
  // Read without the expected-token check, so a file that starts with something else is left alone
  // without a question.
  if (tokenizer.GetNextToken() != kwToolsLayout) return;
  TTLTReader reader(tokenizer);
  try {
    do {
      auto tools = std::make_unique<TToolsLayout>();
      reader.ReadToolsLayout(*tools);
      if (!tools->FormLayout.IsLoaded) {
        layout.UpdateFromDefaultLayout(*tools);  // a server default
        // In a do-while loop, continue jumps to the condition, so the token after this block is
        // still read and tested.
        continue;
      }
      // Only the first handled kind is looked up. A form without kinds has no home and is added as
      // a new tools layout.
      TToolsLayout* home =
          tools->FormLayout.HandledKindCount() > 0 ? layout.LayoutWhichHandles(tools->FormLayout.GetHandledKind(0)) : nullptr;
      if (home) {
        // The existing layout is updated from the block, which is destroyed at the end of this
        // pass; in the other branch the block itself is moved into the workspace layout.
        home->UpdateFrom(*tools);
      } else {
        layout.AddNewLayout(std::move(tools));
      }
    } while (tokenizer.GetNextToken() == kwToolsLayout);
  } catch (const EUserCancelled&) {
    // Cancelled: what was merged so far stays.
  }
}
