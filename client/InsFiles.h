// Installation files (".INS"): the text that describes one plug-in server, read into one
// TServerRecord. Two formats exist: the old one, whose first line is "ClientInsFile 0.0" (any case,
// blanks around it allowed), with keywords followed directly by their values; and the new one, with
// blocks of "Keyword = value" lines ended by "End". Both are read with the configuration tokenizer in
// mode Normal (Windows-1252). The host only reads these files.
//
// Reading never stops the start-up for one bad file:
// - an unexpected token gives the tokenizer's line-numbered question; Yes drops the file, No goes on;
// - an unexpected end of the text inside an entry, block, list or filter is reported once and drops
//   the file, whatever the answer (also with IgnoreErrors, silently);
// - a Boolean that is neither "True", "False" (any case) nor a number is reported as
//   "Error reading <file> at line <n>: "<value>" is not a valid Boolean value." (error box; standard
//   output with " Loading cancelled." in console mode; nothing with IgnoreErrors) and drops the file;
// - an installation file that cannot be read is reported "Error reading <file>: file could not be
//   opened for read." and gives nothing; a file naming it in an update entry is read on.
// What a dropped file would have changed in other servers' records (window kinds it extends, the
// updating-server lists, options sets) is applied only once the file has been read to its end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/FileTokenizer.h"
#include "catalog/ServerRecords.h"

// How reading reports errors (the tokenizer flags of the same names).
struct TInsReadOptions {
  bool ErrorsToConsole = false;
  bool IgnoreErrors = false;
};

// Token codes of the installation-file keywords (both formats).
enum TInsToken : uint8_t {
  itLongSummary = 6,
  itHelpFileName = 7,
  itSimpleParameter = 8,
  itMultiChoiceParameter = 9,
  itSimpleArrayParameter = 10,
  itMultiChoiceArrayParameter = 11,
  itEndChoices = 12,
  itEditorCommand = 13,
  itEditorName = 14,
  itVersion = 15,
  itDate = 16,
  itHelpAboutInfo = 17,
  itCopyright = 18,
  itEditorExePath = 19,
  itEditorDescription = 20,
  itStartupMode = 21,
  itStartupBitmap = 22,
  itEditorWindowKind = 23,
  itEditorBar = 24,
  itEditorFileLoadKind = 25,
  itEditorFileSaveKind = 26,
  itSupportsDDB = 27,
  itMenu = 28,
  itToolbar = 29,
  itHotkeyTable = 30,
  itUpdates = 31,  // also "UpdatesResources"
  itResourceDependency = 32,
  itPanelInfo = 33,
  itPanelCreationType = 34,
  itSystemExtension = 35,
  itEditorWindowKindClass = 36,
  itOptionsSet = 37,
  itAllDocumentKinds = 38,
  itAllProjectKinds = 39,
  itSingle = 40,
  itMultiple = 41,
  itEditorCOMServer = 42,
  itServer = 43,  // "Server" and "UpdatesUI"
  itCommand = 45,
  itResourceDependencies = 46,
  itName = 47,
  itNewWindowCaption = 49,
  itNewWindowExtention = 50,
  itWindowKindDescription = 51,
  itIconName = 52,
  itEditorClasses = 54,
  itLoadFilters = 55,
  itSaveFilters = 56,
  itBarType = 57,
  itCategory = 58,
  itBitmap = 59,
  itHotkey = 60,
  itButtonVisible = 61,
  itCanDockVertical = 62,
  itCanDockHorizontal = 63,
  itDocumentKinds = 64,
  itProjectKinds = 65,
  itParameters = 66,
  itSortName = 67,
  itAllDocuments = 68,
  itAllProjects = 69,
  itOptionsPage = 70,
  itServerName = 71,
  itParentID = 72,
  itServerImage = 73,
  itCaption = 74,
  itImage = 75,
  itFormName = 76,
  itOrderIndex = 77,
  itCanSaveToCloud = 78,
  itShowInOptionsDialog = 79,
  itOnlyImportAtStartup = 80,
  itImportImplemented = 81,
  itImplements = 82,
  itFileExtensions = 89,
  itDocumentFilters = 90,
  itAll = 91,  // 91 to 102: the document-filter kinds
  itTessan = 102,
  itImportFilters = 104,
  itExportFilters = 105,
  itGroup = 106,
  itFilter = 108,
};

// The part both formats share: value reading, the Boolean rule, update entries, the window-kind
// lookup and the edits of other servers' records kept until the file has been read.
class TCustomINSFileTokenizer : public TFileTokenizer {
 public:
  TCustomINSFileTokenizer(const std::string& path, const TInsReadOptions& options);
  // The same with the file's bytes already read (TFileTokenizer::ReadFileBytes).
  TCustomINSFileTokenizer(const std::string& path, const std::string& bytes, const TInsReadOptions& options);

  // Reads the whole text into the record. Raises EUserCancelled when the file is dropped.
  virtual void ReadServerRecord(TServerRecord& record) = 0;
  // Applies the edits of other servers' records the file asked for, in file order.
  void ApplyDeferredEdits();

 protected:
  // GetNextToken; the end of the text is reported and drops the file.
  uint8_t NextToken();
  // CheckNextToken; an end of the text outside the set drops the file (it has been reported).
  uint8_t Expect(const TTokenSet& expected);
  // One string token (GetNextString); an unexpected token is reported and its text taken.
  std::string ReadText();
  // "=" and one string token.
  std::string ReadPropertyText();
  // A Boolean text ("True", "False" or a number); anything else is reported and drops the file.
  bool ToBoolean(const std::string& text);
  // Texts up to "End".
  std::vector<std::string> ReadList();
  // Reports a fault that drops the file (line-numbered text through the file-level channel), then
  // raises EUserCancelled.
  [[noreturn]] void DropFile(const std::string& message);

  // The update entries of the current record: the server name joins its updated list; the server
  // installed from the file server name + ".INS" (installed now when missing) gets the record's
  // current name in its updating list.
  void AddUpdateEntry(const std::string& serverName, bool userInterface);
  // The window kind of that name: the record's own (exact name, the last wins), else an installed
  // one (any case); nil when none.
  TServerWindowKind* FindWindowKind(const std::string& name) const;
  // Runs the edit now for a kind of the record being read, else once the file has been read.
  void EditWindowKind(TServerWindowKind* kind, std::function<void(TServerWindowKind&)> edit);
  void Defer(std::function<void()> edit) { FDeferred.push_back(std::move(edit)); }

  // The record's ExePath from a library name as written ("\" read as "/").
  void SetExePath(const std::string& libraryName);

  TServerRecord* FRecord = nullptr;
  TInsReadOptions FOptions;

 private:
  std::vector<std::function<void()>> FDeferred;
};

// The old format.
class TINSFileTokenizer : public TCustomINSFileTokenizer {
 public:
  using TCustomINSFileTokenizer::TCustomINSFileTokenizer;
  void ReadServerRecord(TServerRecord& record) override;

 protected:
  void AddReservedWords(TReservedWords& words) override;

 private:
  void ReadCommand();
  void ReadOptionsSet();
};

// The new format.
class TNewINSFileTokenizer : public TCustomINSFileTokenizer {
 public:
  using TCustomINSFileTokenizer::TCustomINSFileTokenizer;
  void ReadServerRecord(TServerRecord& record) override;

 protected:
  void AddReservedWords(TReservedWords& words) override;

 private:
  void ReadServerBlock();
  void ReadWindowKindBlock();
  void ReadEditorBarBlock(TServerWindowKind* kind);
  std::vector<std::string> ReadFilterList();
  std::string ReadFilter();
  void ReadPanelBlock();
  void ReadOptionsSetBlock();
  void ReadCommandBlock();
  void ReadOptionsPageBlock(TOptionsPageRecord& parent, int depth);
  void ReadDocumentFiltersBlock();
};

// Options pages nested deeper than this drop the file.
inline constexpr int kMaxOptionsPageNesting = 256;

// Reads one installation file into a new record. `fileToRead` holds the text, `insPath` is the
// installation path: it decides the format (by its first line) and becomes the record's InsPath
// (made absolute). Nothing is answered, without a message, when the installation file's name is
// being read already (a cycle of update entries), when a server installed from a file of that name
// exists, when an installed server has the record's name or when the record's server file does not
// exist; nothing either when the file is dropped (see above).
std::unique_ptr<TServerRecord> ReadServerInsFile(const std::string& fileToRead, const std::string& insPath,
                                                 const TInsReadOptions& options = {});
