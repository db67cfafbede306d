// The layout file (".TLT"): the text form of a workspace layout, one "ToolsLayout" block per tools
// layout with nested blocks for the form, bars, frames, sections, panels and open documents. Keys
// are "Key=Value" lines; keywords are matched without regard to case.
//
// Text encoding: Windows-1252 with CR LF line ends; a layout holding a character that code page
// lacks is written as UTF-8 with a byte-order mark, and a file starting with that mark is read as
// UTF-8. A file is never half-written: the whole text is built in memory and replaces the old file
// atomically. A broken file is reported line by line through the tokenizer's "Configuration Error"
// question; cancelling keeps the tools layouts completed so far. Reading never writes the file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/FileTokenizer.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/Screen.h"

// The keyword reader of layout files: "End" and every keyword and value keyword of the format.
class TTLTFileTokenizer : public TFileTokenizer {
 public:
  using TFileTokenizer::TFileTokenizer;

 protected:
  void AddReservedWords(TReservedWords& words) override;
};

// Builds the text of a layout file; the file is written only by Commit.
class TTLTWriter {
 public:
  explicit TTLTWriter(std::string fileName);

  // One "ToolsLayout" block; the form block only with saveFormInfo, its open documents only with
  // saveDocuments.
  void SaveToolsLayoutToFile(const TToolsLayout& layout, bool saveDocuments, bool saveFormInfo);
  void SaveFormLayoutToFile(const TFormLayout& form, bool saveDocuments);
  // The bar layouts of one document kind, left-aligned ones first, right-aligned ones after them in
  // reverse order with "BarAlign=Right".
  void SaveBarLayoutsOfKind(const std::vector<const TBarLayout*>& bars);
  void SaveBarLayoutToFile(const TBarLayout& bar, bool rightAligned);
  void SaveFrameLayoutToFile(const TPanelFrameLayout& frame);
  // The section's keys and content at the indent; `inherited` is what a reader gives the section
  // before its keys (its parent, or the default section).
  void WriteSectionLayoutToFile(const TPanelFrameSectionLayout& section, const TPanelFrameSectionLayout& inherited,
                                int indent);
  void SavePanelLayoutToFile(const TPanelLayout& panel, int indent);
  void SaveFrcDocsLayoutToFile(const TFractalOpenDocsLayout& node, int indent);
  void SaveOpenDocToFile(const TOpenDocumentLayout& entry, int indent);

  // The text written so far (UTF-8).
  const std::string& Text() const { return FText; }
  // Encodes the text and replaces the file with it. False with a text naming the file and the
  // reason when that fails; the old file is then unchanged. When the file is the temporary of a
  // TStagedSave (platform/UnchangedSave.h) whose final file already holds the bytes, nothing is
  // written and the answer is true.
  bool Commit(std::string& error);

 private:
  void Line(int indent, std::string_view text);
  void Key(int indent, uint8_t key, std::string_view value);
  void Rect(int indent, uint8_t key, const TRect& rect);

  std::string FFileName;
  std::string FText;
  TScreenState FScreen;
};

// Writes every tools layout of the workspace layout. False on any failure, with the reason (naming
// the file) in `error` when given; the old file is then unchanged.
bool SaveWorkspaceLayoutToFile(const TWorkspaceLayout& layout, const std::string& fileName, bool saveDocuments,
                               bool saveFormInfo, std::string* error = nullptr);
// Appends a tools layout for each block of the file; a missing file, or one from which no tools
// layout was completed, appends one empty tools layout.
void LoadWorkspaceLayoutFromFile(TWorkspaceLayout& layout, const std::string& fileName);
// Merges each block of an existing file that starts with "ToolsLayout": a block with a form part
// updates the tools layout that handles its first handled kind, or becomes a new tools layout; a
// block without one updates every tools layout. Anything but "ToolsLayout" after a block ends it.
void MergeLayoutFile(const std::string& fileName, TWorkspaceLayout& layout);

// Replaces a file's content (ReplaceFileAtomically by default); tests install failing ones. An
// empty function restores the default; the previous one is answered.
using TLayoutFileReplacer = std::function<bool(const std::string& path, std::string_view bytes, std::string& error)>;
TLayoutFileReplacer SetLayoutFileReplacer(TLayoutFileReplacer replacer);
