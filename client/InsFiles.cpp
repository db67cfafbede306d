/*
 * Reads a server's installation file into a TServerRecord, in one of two text formats told apart
 * by the first line. ReadServerInsFile refuses files already being read or installed, picks the
 * tokenizer and lets it fill the record block by block. The shared base class supplies the reading
 * helpers; they give up a file by throwing EUserCancelled, which ReadServerInsFile turns into a
 * null result. Changes to the record being read happen at once, while changes to other servers'
 * window kinds, update lists and options sets are queued. The queue runs only after the file was
 * read to its end and has named its server.
 */
#include "client/InsFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "client/ClientRegistry.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/RT_StrUtils.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/CodePages.h"
#include "platform/PathParts.h"

namespace {

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteConsoleLine(const std::string& line) {
  // Written by length and not as a format string, so percent signs in the text are harmless; the
  // flush makes the line appear at once.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The file-level channel: the error box, or standard output in console mode; nothing when errors
// are ignored.
void ReportFileLevel(const std::string& text, const TInsReadOptions& options) {
  // Tested first, so ignoring errors wins over console output.
  if (options.IgnoreErrors) return;
  if (options.ErrorsToConsole) {
    WriteConsoleLine(text);
  } else {
    ShowErrorBox(text);
  }
}

// The installation-file names being read, innermost last.
std::vector<std::string>& NamesBeingRead() {
  // One list for the whole program, because reading one file can lead to reading another. It has
  // no lock, so installation files must be read by one thread at a time.
  static std::vector<std::string> names;
  return names;
}

class TReadingName {
 public:
  // The name is on the list exactly as long as this object lives. Nested readers end in reverse
  // order, so pop_back removes the right name, also when an exception or an early return ends the
  // reading.
  explicit TReadingName(const std::string& name) { NamesBeingRead().push_back(name); }
  ~TReadingName() { NamesBeingRead().pop_back(); }
  // A copy would remove a second name in its destructor.
  TReadingName(const TReadingName&) = delete;
  TReadingName& operator=(const TReadingName&) = delete;

  static bool IsBeingRead(const std::string& name) {
    const auto& names = NamesBeingRead();
    // Letter case is ignored, so "pcb.ins" and "PCB.INS" count as the same file.
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
  }
};

std::string FirstLine(const std::string& bytes) {
  // Without a line break find_first_of gives npos and the whole content is the line; a file that
  // starts with a break gives an empty one.
  const size_t end = bytes.find_first_of("\r\n");
  return bytes.substr(0, end);
}

void AddWords(TReservedWords& words, std::initializer_list<std::pair<const char*, uint8_t>> table) {
  words.BeginUpdate();
  // Several words may carry one code; the reading methods then cannot tell them apart, as with
  // "Updates" and "UpdatesResources".
  for (const auto& [word, code] : table) words.Add(word, code);
  words.EndUpdate();
}

// The document-filter kinds, by token code from itAll, as the filters record them.
constexpr const char* kFilterKinds[] = {"All", "Documents", "Projects", "Workspaces", "PCB",  "FPGA",
                                        "Core", "Embedded", "UniLib",  "ECO",        "Script", "Tessan"};

TTokenSet FilterKindTokens() {
  TTokenSet set{tkEnd};
  // Relies on the codes from itAll to itTessan being consecutive and in the order of kFilterKinds;
  // a new kind must be put at the same place in both.
  for (uint8_t code = itAll; code <= itTessan; ++code) set.Include(code);
  return set;
}

}  // namespace

// ---- TCustomINSFileTokenizer ---------------------------------------------------------------------

TCustomINSFileTokenizer::TCustomINSFileTokenizer(const std::string& path, const TInsReadOptions& options)
    : TFileTokenizer(path, TMode::Normal), FOptions(options) {
  // The base class reports token errors by its own two flags, so they are set from the same
  // options that DropFile uses for its messages.
  ErrorsToConsole = options.ErrorsToConsole;
  IgnoreErrors = options.IgnoreErrors;
}

TCustomINSFileTokenizer::TCustomINSFileTokenizer(const std::string& path, const std::string& bytes,
                                                 const TInsReadOptions& options)
    : TFileTokenizer(path, bytes, TMode::Normal), FOptions(options) {
  // This constructor works on bytes that are already in memory; the error flags are set as in the
  // other one.
  ErrorsToConsole = options.ErrorsToConsole;
  IgnoreErrors = options.IgnoreErrors;
}

void TCustomINSFileTokenizer::ApplyDeferredEdits() {
  // The list is moved to a local first, so an edit that queued another one would not disturb the
  // loop. The edits run in the order they were queued, which keeps list entries in file order.
  auto edits = std::move(FDeferred);
  FDeferred.clear();
  for (auto& edit : edits) edit();
}

uint8_t TCustomINSFileTokenizer::NextToken() {
  const uint8_t code = GetNextToken();
  // Used inside blocks, where the end of the file is an error. Throwing here also guarantees that
  // loops waiting for a closing token come to an end.
  if (code == tkEOF) {
    ShowUnexpectedEOFError();
    throw EUserCancelled(LineErrorText("unexpected end of file"));
  }
  return code;
}

uint8_t TCustomINSFileTokenizer::Expect(const TTokenSet& expected) {
  const uint8_t code = CheckNextToken(expected);
  // The code returned may lie outside the expected set when the user chose to pass over a wrong
  // token, so callers need a default branch or a range check. The end of the file is returned only
  // to callers that list it; for the others it ends the reading.
  if (code == tkEOF && !expected.Contains(tkEOF)) throw EUserCancelled(LineErrorText("unexpected end of file"));
  return code;
}

std::string TCustomINSFileTokenizer::ReadText() {
  Expect({tkString});
  return CurrentString();
}

std::string TCustomINSFileTokenizer::ReadPropertyText() {
  Expect({tkEquals});
  return ReadText();
}

bool TCustomINSFileTokenizer::ToBoolean(const std::string& text) {
  // Accepts "True" and "False" in any letter case and then numbers: "1" and "0.5" are true, "0" is
  // false. Other text gives up the whole file. DropFile always throws, so no return follows it.
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  double number = 0;
  if (TryStrToFloat(text, number)) return number != 0;
  DropFile("\"" + text + "\" is not a valid Boolean value");
}

std::vector<std::string> TCustomINSFileTokenizer::ReadList() {
  std::vector<std::string> items;
  // Runs up to and including the closing token. The second test leaves out a wrong token that was
  // passed over, so only strings get into the list.
  while (Expect({tkString, tkEnd}) != tkEnd)
    if (CurrentToken() == tkString) items.push_back(CurrentString());
  return items;
}

void TCustomINSFileTokenizer::DropFile(const std::string& message) {
  const std::string text = LineErrorText(message);
  // When the user has already cancelled, the message is left out, but the exception is still
  // thrown.
  if (!UserCancelled()) {
    // A copy, so that silencing it does not change the options of this reader. In console mode the
    // line is written here with its extra words, and the copy is then silenced so that
    // ReportFileLevel does not print it again.
    TInsReadOptions channel = FOptions;
    if (channel.ErrorsToConsole && !channel.IgnoreErrors) {
      WriteConsoleLine(text + " Loading cancelled.");
      channel.IgnoreErrors = true;
    }
    ReportFileLevel(text, channel);
  }
  throw EUserCancelled(text);
}

// Links two servers in both directions. The other server's name goes into this record at once,
// while this server's name goes into the other record through the queue, so a file given up
// halfway leaves no back link.
void TCustomINSFileTokenizer::AddUpdateEntry(const std::string& serverName, bool userInterface) {
  (userInterface ? FRecord->UpdatedUIServers : FRecord->UpdatedResourcesServers).push_back(serverName);
  TServerRecord* updated = InstalledServers().GetState_Editor_ByInsFileName(serverName + ".INS");
  // A server not yet known is installed now, in the middle of this reading. If that gives nothing,
  // only this record keeps the name.
  if (!updated) updated = ClientRegistry().InstallServer(serverName, FOptions);
  if (!updated) return;
  // The server's name is copied at this moment, so the line naming the server has to come before
  // its update lines.
  Defer([updated, userInterface, name = FRecord->Name] {
    (userInterface ? updated->UpdatingUIServers : updated->UpdatingResourcesServers).push_back(name);
  });
}

TServerWindowKind* TCustomINSFileTokenizer::FindWindowKind(const std::string& name) const {
  // Looked up here first, because the record being read is not installed yet and the registry
  // would not find its kinds.
  if (TServerWindowKind* own = FRecord->FindOwnWindowKindExact(name)) return own;
  return InstalledServers().GetState_WindowKind_ByName(name);
}

void TCustomINSFileTokenizer::EditWindowKind(TServerWindowKind* kind, std::function<void(TServerWindowKind&)> edit) {
  if (!kind) return;
  // A kind without an owner is one still being built, and like the record's own kinds it can be
  // changed directly. Kinds of other servers wait for the queue, so a file that is given up does
  // not alter them. A null kind, from a name not found, is ignored.
  if (kind->Editor == FRecord || !kind->Editor) {
    edit(*kind);
  } else {
    Defer([kind, edit = std::move(edit)] { edit(*kind); });
  }
}

void TCustomINSFileTokenizer::SetExePath(const std::string& libraryName) {
  std::string name = libraryName;
  // Library names may use backslashes. With InsPath "/app/System/Sch.ins" the name "bin\sch.dll"
  // becomes "/app/System/bin/sch.dll". InsPath must therefore be set before reading starts.
  std::replace(name.begin(), name.end(), '\\', '/');
  FRecord->ExePath = std::string(platform_fs::PathParent(FRecord->InsPath)) + "/" + name;
}

// ---- The old format ------------------------------------------------------------------------------

void TINSFileTokenizer::AddReservedWords(TReservedWords& words) {
  TFileTokenizer::AddReservedWords(words);
  // "UpdatesUI" has the code itServer here, which is why ReadServerRecord treats that entry as a
  // user interface update.
  AddWords(words, {{"LongSummary", itLongSummary},
                   {"HelpFileName", itHelpFileName},
                   {"SimpleParameter", itSimpleParameter},
                   {"MultiChoiceParameter", itMultiChoiceParameter},
                   {"SimpleArrayParameter", itSimpleArrayParameter},
                   {"MultiChoiceArrayParameter", itMultiChoiceArrayParameter},
                   {"EndChoices", itEndChoices},
                   {"EditorCommand", itEditorCommand},
                   {"EditorName", itEditorName},
                   {"Version", itVersion},
                   {"Date", itDate},
                   {"HelpAboutInfo", itHelpAboutInfo},
                   {"Copyright", itCopyright},
                   {"EditorExePath", itEditorExePath},
                   {"EditorDescription", itEditorDescription},
                   {"StartupMode", itStartupMode},
                   {"StartupBitmap", itStartupBitmap},
                   {"EditorWindowKind", itEditorWindowKind},
                   {"EditorBar", itEditorBar},
                   {"EditorFileLoadKind", itEditorFileLoadKind},
                   {"EditorFileSaveKind", itEditorFileSaveKind},
                   {"SupportsDDB", itSupportsDDB},
                   {"Menu", itMenu},
                   {"Toolbar", itToolbar},
                   {"HotkeyTable", itHotkeyTable},
                   {"Updates", itUpdates},
                   {"UpdatesResources", itUpdates},
                   {"ResourceDependency", itResourceDependency},
                   {"PanelInfo", itPanelInfo},
                   {"PanelCreationType", itPanelCreationType},
                   {"SystemExtension", itSystemExtension},
                   {"EditorWindowKindClass", itEditorWindowKindClass},
                   {"OptionsSet", itOptionsSet},
                   {"AllDocumentKinds", itAllDocumentKinds},
                   {"AllProjectKinds", itAllProjectKinds},
                   {"Single", itSingle},
                   {"Multiple", itMultiple},
                   {"EditorCOMServer", itEditorCOMServer},
                   {"UpdatesUI", itServer},
                   {"DocumentFilters", itDocumentFilters}});
}

void TINSFileTokenizer::ReadServerRecord(TServerRecord& record) {
  FRecord = &record;
  GetNextToken();  // "ClientInsFile"
  GetNextToken();  // "0.0"
  // The end of the file is in this set because between entries it is the normal end; within an
  // entry it is not expected, and Expect throws.
  static const TTokenSet entries{tkEOF,
                                 itEditorName,
                                 itVersion,
                                 itDate,
                                 itHelpAboutInfo,
                                 itCopyright,
                                 itEditorDescription,
                                 itStartupBitmap,
                                 itEditorCOMServer,
                                 itEditorExePath,
                                 itStartupMode,
                                 itSupportsDDB,
                                 itSystemExtension,
                                 itEditorCommand,
                                 itEditorWindowKind,
                                 itEditorBar,
                                 itEditorFileLoadKind,
                                 itEditorFileSaveKind,
                                 itEditorWindowKindClass,
                                 itUpdates,
                                 itServer,
                                 itResourceDependency,
                                 itPanelInfo,
                                 itPanelCreationType,
                                 itOptionsSet,
                                 itDocumentFilters};
  for (;;) {
    switch (Expect(entries)) {
      case tkEOF:
        return;
      case itEditorName:
        record.Name = ReadText();
        break;
      case itVersion:
        record.Version = ReadText();
        break;
      case itDate:
        record.Date = ReadText();
        break;
      case itHelpAboutInfo:
        record.GeneralInfo = ReadText();
        break;
      case itCopyright:
        record.CopyRight = ReadText();
        break;
      case itEditorDescription:
        record.Description = ReadText();
        break;
      case itStartupBitmap:
        record.StartupBitmap = ReadText();
        break;
      case itEditorCOMServer:
        record.COMServer = ReadText();
        break;
      case itEditorExePath:
        SetExePath(ReadText());
        break;
      case itStartupMode:
        // A value other than "AUTOMATIC" means starting on call, so a misspelt one raises no
        // error.
        record.StartUpMode = SameText(ReadText(), "AUTOMATIC") ? eStartUpMode_Automatic : eStartUpMode_OnCall;
        break;
      case itSupportsDDB:
        // Only the word "TRUE" counts in this format, in any letter case. The new format goes
        // through ToBoolean, where numbers are accepted and other text gives up the file.
        record.SupportsDDBRead = record.SupportsDDBWrite = SameText(ReadText(), "TRUE");
        break;
      case itSystemExtension:
        record.SystemExtension = SameText(ReadText(), "TRUE");
        break;
      case itEditorCommand:
        ReadCommand();
        break;
      case itEditorWindowKind: {
        // The five texts follow one another without keywords, so their order is the format. The
        // kind is added to the record at once, so that later bar, filter and class entries can
        // find it by name.
        auto kind = std::make_unique<TServerWindowKind>();
        kind->Name = ReadText();
        kind->NewWindowCaption = ReadText();
        kind->NewWindowExtension = ReadText();
        kind->WindowKindDescription = ReadText();
        kind->IconName = ReadText();
        record.AddWindowKind(std::move(kind));
        break;
      }
      case itEditorBar: {
        const std::string kindName = ReadText();
        const std::string barID = ReadText();
        const uint8_t type = Expect({itMenu, itToolbar, itHotkeyTable});
        // Catches a wrong token that was passed over. The test depends on the three bar codes
        // being consecutive, with itMenu first and itHotkeyTable last.
        if (type < itMenu || type > itHotkeyTable) break;
        const TBarType barType = type == itMenu ? btMenu : type == itToolbar ? btToolbar : btHotkeyTable;
        // The values are captured by copy, since the change may run from the queue long after
        // these locals are gone.
        EditWindowKind(FindWindowKind(kindName), [barID, barType](TServerWindowKind& kind) {
          kind.SetIsBarAvailable(barID, true);
          kind.SetBarType(barID, barType);
        });
        break;
      }
      case itEditorFileLoadKind:
      case itEditorFileSaveKind: {
        // Must be asked before ReadText, which moves the current token on to the kind's name.
        const bool load = CurrentToken() == itEditorFileLoadKind;
        const std::string kindName = ReadText();
        const std::string text = ReadText();
        EditWindowKind(FindWindowKind(kindName), [load, text](TServerWindowKind& kind) {
          (load ? kind.FileLoadDescriptions : kind.FileSaveDescriptions).push_back(text);
        });
        break;
      }
      case itEditorWindowKindClass: {
        const std::string kindName = ReadText();
        const std::string className = ReadText();
        EditWindowKind(FindWindowKind(kindName),
                       [className](TServerWindowKind& kind) { kind.AddWindowKindClass(className); });
        break;
      }
      case itUpdates:
        AddUpdateEntry(ReadText(), false);
        break;
      case itServer:
        AddUpdateEntry(ReadText(), true);
        break;
      case itResourceDependency:
        record.ResourceDependencies.push_back(ReadText());
        break;
      case itPanelInfo: {
        // Nine texts by position: four plain ones, three Boolean ones at 4 to 6, then two more.
        // The loop fixes the reading order; as constructor arguments the calls could run in
        // another order.
        std::string texts[9];
        for (std::string& text : texts) text = ReadText();
        const bool buttonVisible = ToBoolean(texts[4]);
        const bool dockVertical = ToBoolean(texts[5]);
        const bool dockHorizontal = ToBoolean(texts[6]);
        record.AddPanelInfo(std::make_unique<TServerPanelInfo>(texts[0], texts[1], texts[2], texts[3], buttonVisible,
                                                               dockVertical, dockHorizontal, texts[7], texts[8]));
        break;
      }
      case itPanelCreationType: {
        const std::string panelName = ReadText();
        const uint8_t mode = Expect({itSingle, itMultiple});
        const std::string className = ReadText();
        // Finds only panels whose "PanelInfo" entry came earlier in the file. The three parts are
        // read before the test, so the reader stands at the next entry even when the panel is
        // unknown.
        TServerPanelInfo* panel = record.GetState_PanelInfoByName(panelName);
        if (panel && (mode == itSingle || mode == itMultiple)) {
          panel->FMultipleCreation = mode == itMultiple;
          panel->FCreationClassName = className;
        }
        break;
      }
      case itOptionsSet:
        ReadOptionsSet();
        break;
      case itDocumentFilters:
      default:  // an unexpected token the user chose to pass over
        break;
    }
  }
}

void TINSFileTokenizer::ReadCommand() {
  // Built apart from the record and handed over after the closing token, so a file that breaks off
  // inside a command adds no half-filled one.
  auto command = std::make_unique<TServerProcess>();
  command->OriginalId = TrimText(ReadText());
  static const TTokenSet items{tkEnd,
                               itLongSummary,
                               itHelpFileName,
                               itSimpleParameter,
                               itSimpleArrayParameter,
                               itMultiChoiceParameter,
                               itMultiChoiceArrayParameter};
  for (;;) {
    const uint8_t item = Expect(items);
    if (item == tkEnd) break;
    switch (item) {
      case itLongSummary:
        command->LongSummary = ReadText();
        break;
      case itHelpFileName:
        command->HelpFileName = ReadText();
        break;
      case itSimpleParameter:
      case itSimpleArrayParameter:
        // Array parameters are kept just like simple ones, by name only.
        command->FParameters.push_back(ReadText());
        break;
      case itMultiChoiceParameter:
      case itMultiChoiceArrayParameter:
        command->FParameters.push_back(ReadText());
        // The choices have to be read even though they are dropped; otherwise the next Expect
        // would meet their strings and report them as wrong items.
        while (Expect({tkString, itEndChoices}) != itEndChoices) {
        }  // the choices are not kept
        break;
      default:
        break;
    }
  }
  FRecord->AddCommand(std::move(command));
}

void TINSFileTokenizer::ReadOptionsSet() {
  const std::string setName = ReadText();
  const std::string sortName = ReadText();
  std::vector<std::string> kinds;
  bool allDocs = false, allProjects = false;
  for (;;) {
    // Strings and the two keywords may come in any order and number up to the closing token; the
    // strings collect in file order.
    const uint8_t item = Expect({tkEnd, tkString, itAllDocumentKinds, itAllProjectKinds});
    if (item == tkEnd) break;
    if (item == tkString) kinds.push_back(CurrentString());
    if (item == itAllDocumentKinds) allDocs = true;
    if (item == itAllProjectKinds) allProjects = true;
  }
  // An options set can be shared by several servers, so it is touched only from the queue. Kinds
  // are appended and the flags are only ever switched on, so one server cannot take back what
  // another has asked for. The host name is copied now, so the server has to be named earlier in
  // the file.
  Defer([setName, sortName, host = FRecord->Name, kinds, allDocs, allProjects] {
    TDocumentOptionsSet* set = InstalledServers().GetOrCreateOptionsSet(setName, host, sortName);
    set->FKinds.insert(set->FKinds.end(), kinds.begin(), kinds.end());
    if (allDocs) set->AllDocs = true;
    if (allProjects) set->AllProjects = true;
  });
}

// ---- The new format ------------------------------------------------------------------------------

void TNewINSFileTokenizer::AddReservedWords(TReservedWords& words) {
  TFileTokenizer::AddReservedWords(words);
  // One code can mean different things by place. "Server" and "UpdatesUI" share itServer: between
  // blocks it opens the server block, inside that block it is a user interface update, and inside
  // a filter it names the filter's server.
  AddWords(words, {{"Implements", itImplements},
                   {"LongSummary", itLongSummary},
                   {"Name", itName},
                   {"NewWindowCaption", itNewWindowCaption},
                   {"Parameters", itParameters},
                   {"ProjectKinds", itProjectKinds},
                   {"NewWindowExtention", itNewWindowExtention},
                   {"SortName", itSortName},
                   {"Server", itServer},
                   {"UpdatesUI", itServer},
                   {"WindowKindDescription", itWindowKindDescription},
                   {"AllDocuments", itAllDocuments},
                   {"EditorWindowKind", itEditorWindowKind},
                   {"IconName", itIconName},
                   {"AllProjects", itAllProjects},
                   {"PanelInfo", itPanelInfo},
                   {"EditorBar", itEditorBar},
                   {"OptionsPage", itOptionsPage},
                   {"OptionsSet", itOptionsSet},
                   {"EditorClasses", itEditorClasses},
                   {"ServerName", itServerName},
                   {"Command", itCommand},
                   {"LoadFilters", itLoadFilters},
                   {"ParentID", itParentID},
                   {"DocumentFilters", itDocumentFilters},
                   {"SaveFilters", itSaveFilters},
                   {"ServerImage", itServerImage},
                   {"EditorName", itEditorName},
                   {"ImportFilters", itImportFilters},
                   {"Caption", itCaption},
                   {"EditorExePath", itEditorExePath},
                   {"ExportFilters", itExportFilters},
                   {"Image", itImage},
                   {"EditorDescription", itEditorDescription},
                   {"FileExtensions", itFileExtensions},
                   {"FormName", itFormName},
                   {"Version", itVersion},
                   {"Group", itGroup},
                   {"OrderIndex", itOrderIndex},
                   {"Date", itDate},
                   {"Filter", itFilter},
                   {"CanSaveToCloud", itCanSaveToCloud},
                   {"HelpAboutInfo", itHelpAboutInfo},
                   {"BarType", itBarType},
                   {"ShowInOptionsDialog", itShowInOptionsDialog},
                   {"Copyright", itCopyright},
                   {"Menu", itMenu},
                   {"OnlyImportAtStartup", itOnlyImportAtStartup},
                   {"SupportsDDB", itSupportsDDB},
                   {"Toolbar", itToolbar},
                   {"ImportImplemented", itImportImplemented},
                   {"SystemExtension", itSystemExtension},
                   {"HotkeyTable", itHotkeyTable},
                   {"StartupBitmap", itStartupBitmap},
                   {"Category", itCategory},
                   {"EditorCOMServer", itEditorCOMServer},
                   {"Bitmap", itBitmap},
                   {"StartupMode", itStartupMode},
                   {"Hotkey", itHotkey},
                   {"Updates", itUpdates},
                   {"UpdatesResources", itUpdates},
                   {"ButtonVisible", itButtonVisible},
                   {"ResourceDependencies", itResourceDependencies},
                   {"CanDockVertical", itCanDockVertical},
                   {"DocumentKinds", itDocumentKinds},
                   {"CanDockHorizontal", itCanDockHorizontal}});
  words.BeginUpdate();
  // The words come from the same table that ReadDocumentFiltersBlock uses to turn a code back into
  // text, so the two directions cannot differ.
  for (uint8_t code = itAll; code <= itTessan; ++code) words.Add(kFilterKinds[code - itAll], code);
  words.EndUpdate();
}

void TNewINSFileTokenizer::ReadServerRecord(TServerRecord& record) {
  FRecord = &record;
  GetNextToken();  // the two words of the header line
  GetNextToken();
  // The end of the file is accepted only here, between blocks. The block readers do not list it,
  // so a file that stops inside a block is given up.
  static const TTokenSet blocks{tkEOF,          itServer,       itEditorWindowKind, itPanelInfo, itOptionsSet,
                                itCommand,      itOptionsPage,  itDocumentFilters};
  for (;;) {
    switch (Expect(blocks)) {
      case tkEOF:
        return;
      case itServer:
        ReadServerBlock();
        break;
      case itEditorWindowKind:
        ReadWindowKindBlock();
        break;
      case itPanelInfo:
        ReadPanelBlock();
        break;
      case itOptionsSet:
        ReadOptionsSetBlock();
        break;
      case itCommand:
        ReadCommandBlock();
        break;
      case itOptionsPage:
        // Pages at the top level hang below the record's root page and count as level 1.
        ReadOptionsPageBlock(record.RootOptionsPage(), 1);
        break;
      case itDocumentFilters:
        ReadDocumentFiltersBlock();
        break;
      default:  // an unexpected token the user chose to pass over
        break;
    }
  }
}

void TNewINSFileTokenizer::ReadServerBlock() {
  TServerRecord& record = *FRecord;
  // In contrast to the old format, the server's data are lines of the form keyword, equals sign,
  // text, in any order, up to the closing token. Names that other steps copy, like the server's
  // own, still have to come before the lines that use them.
  static const TTokenSet lines{tkEnd,           itEditorName,    itVersion,      itDate,
                               itHelpAboutInfo, itCopyright,     itEditorDescription, itStartupBitmap,
                               itEditorCOMServer, itEditorExePath, itStartupMode, itSupportsDDB,
                               itSystemExtension, itImplements,  itUpdates,      itServer,
                               itResourceDependencies};
  for (;;) {
    const uint8_t line = Expect(lines);
    switch (line) {
      case tkEnd:
        return;
      case itEditorName:
        record.Name = ReadPropertyText();
        break;
      case itVersion:
        record.Version = ReadPropertyText();
        break;
      case itDate:
        record.Date = ReadPropertyText();
        break;
      case itHelpAboutInfo:
        record.GeneralInfo = ReadPropertyText();
        break;
      case itCopyright:
        record.CopyRight = ReadPropertyText();
        break;
      case itEditorDescription:
        record.Description = ReadPropertyText();
        break;
      case itStartupBitmap:
        record.StartupBitmap = ReadPropertyText();
        break;
      case itEditorCOMServer:
        record.COMServer = ReadPropertyText();
        break;
      case itEditorExePath:
        SetExePath(ReadPropertyText());
        break;
      case itStartupMode:
        record.StartUpMode = SameText(ReadPropertyText(), "AUTOMATIC") ? eStartUpMode_Automatic : eStartUpMode_OnCall;
        break;
      case itSupportsDDB:
        record.SupportsDDBRead = record.SupportsDDBWrite = ToBoolean(ReadPropertyText());
        break;
      case itSystemExtension:
        record.SystemExtension = ToBoolean(ReadPropertyText());
        break;
      case itImplements:
        // The one text holds a comma-separated list, which is split before it is handed over.
        record.SetImplemented(ParseCommaText(ReadPropertyText()));
        break;
      case itUpdates:
        AddUpdateEntry(ReadPropertyText(), false);
        break;
      case itServer:
        AddUpdateEntry(ReadPropertyText(), true);
        break;
      case itResourceDependencies: {
        const std::vector<std::string> names = ReadList();
        // Appended and not assigned, so several dependency blocks in one server block add up.
        record.ResourceDependencies.insert(record.ResourceDependencies.end(), names.begin(), names.end());
        break;
      }
      default:
        break;
    }
  }
}

void TNewINSFileTokenizer::ReadWindowKindBlock() {
  // The name has to come first, because it decides whether the following lines change an existing
  // kind or fill a new one.
  Expect({itName});
  const std::string name = ReadPropertyText();
  // An existing kind of that name is extended, else a new one is added at the block's end.
  TServerWindowKind* existing = FindWindowKind(name);
  // Owns a new kind until the block ends and stays empty when an existing one is extended. Below,
  // kind points at whichever applies.
  std::unique_ptr<TServerWindowKind> created;
  if (!existing) {
    created = std::make_unique<TServerWindowKind>();
    created->Name = name;
  }
  TServerWindowKind* kind = existing ? existing : created.get();
  // Each change of this block goes through EditWindowKind, so the same lines act at once on a new
  // kind or one of this record and are queued for a kind of another server.
  const auto edit = [&](std::function<void(TServerWindowKind&)> change) { EditWindowKind(kind, std::move(change)); };
  // The pointer to member names the list to extend, so one helper serves all list lines. The items
  // travel inside the change, which may run later from the queue.
  const auto append = [&](std::vector<std::string> TServerWindowKind::*list, std::vector<std::string> items) {
    edit([list, items = std::move(items)](TServerWindowKind& k) {
      (k.*list).insert((k.*list).end(), items.begin(), items.end());
    });
  };
  // Single texts are overwritten, so for an existing kind the value given in this file replaces
  // the earlier one.
  const auto set = [&](std::string TServerWindowKind::*field, std::string value) {
    edit([field, value = std::move(value)](TServerWindowKind& k) { k.*field = value; });
  };
  static const TTokenSet lines{tkEnd,         itName,          itNewWindowCaption, itNewWindowExtention,
                               itWindowKindDescription, itIconName, itEditorBar,   itEditorClasses,
                               itLoadFilters, itSaveFilters,   itFileExtensions,   itImportFilters,
                               itExportFilters};
  for (;;) {
    const uint8_t line = Expect(lines);
    switch (line) {
      case tkEnd:
        // The new kind joins the record only here, complete; if the file is given up before this
        // point, it is simply destroyed.
        if (created) FRecord->AddWindowKind(std::move(created));
        return;
      case itName:
        // The name is given once, first: a second one is refused at its "=" and its value passed over.
        if (Expect({}) == tkEquals) NextToken();
        break;
      case itNewWindowCaption:
        set(&TServerWindowKind::NewWindowCaption, ReadPropertyText());
        break;
      case itNewWindowExtention:
        set(&TServerWindowKind::NewWindowExtension, ReadPropertyText());
        break;
      case itWindowKindDescription:
        set(&TServerWindowKind::WindowKindDescription, ReadPropertyText());
        break;
      case itIconName:
        set(&TServerWindowKind::IconName, ReadPropertyText());
        break;
      case itEditorBar:
        // The bar has a closing token of its own, which ReadEditorBarBlock takes, so the next
        // closing token seen here ends the window kind.
        ReadEditorBarBlock(kind);
        break;
      case itEditorClasses:
        append(&TServerWindowKind::WindowKindClasses, ReadList());
        break;
      case itLoadFilters:
        append(&TServerWindowKind::FileLoadDescriptions, ReadList());
        break;
      case itSaveFilters:
        append(&TServerWindowKind::FileSaveDescriptions, ReadList());
        break;
      case itFileExtensions:
        append(&TServerWindowKind::FileExtensions, ReadList());
        break;
      case itImportFilters:
        append(&TServerWindowKind::FileImportDescriptions, ReadFilterList());
        break;
      case itExportFilters:
        append(&TServerWindowKind::FileExportDescriptions, ReadFilterList());
        break;
      default:
        break;
    }
  }
}

void TNewINSFileTokenizer::ReadEditorBarBlock(TServerWindowKind* kind) {
  // The order is fixed here: name, then bar type, then the end.
  Expect({itName});
  const std::string barID = ReadPropertyText();
  Expect({itBarType});
  Expect({tkEquals});
  const uint8_t type = Expect({itMenu, itToolbar, itHotkeyTable});
  // Read before the type is checked, so that a wrong type which was passed over still leaves the
  // reader behind this block and only the bar is lost.
  Expect({tkEnd});
  if (type < itMenu || type > itHotkeyTable) return;
  const TBarType barType = type == itMenu ? btMenu : type == itToolbar ? btToolbar : btHotkeyTable;
  EditWindowKind(kind, [barID, barType](TServerWindowKind& k) {
    k.SetIsBarAvailable(barID, true);
    k.SetBarType(barID, barType);
  });
}

std::vector<std::string> TNewINSFileTokenizer::ReadFilterList() {
  std::vector<std::string> descriptions;
  for (;;) {
    // Wrong tokens are skipped without a message here, as NextToken only objects to the end of the
    // file. ReadFilter takes each filter's own closing token, so the one seen here closes the
    // list.
    const uint8_t code = NextToken();
    if (code == tkEnd) return descriptions;
    if (code != itFilter) continue;  // anything between the filters is passed over
    std::string description = ReadFilter();
    if (!description.empty()) descriptions.push_back(std::move(description));
  }
}

std::string TNewINSFileTokenizer::ReadFilter() {
  std::string description;
  bool serverGiven = false;
  // At the top of the loop code holds a token not yet dealt with. The early continues rely on
  // this: the token that did not fit is looked at again as a possible keyword or closing token and
  // is not lost.
  uint8_t code = NextToken();
  while (code != tkEnd) {
    const char* pairName = code == itName             ? "NAME="
                           : code == itFileExtensions ? "EXTENSION="
                           : code == itGroup          ? "GROUP="
                           : code == itServer         ? "SERVER="
                                                      : nullptr;
    code = NextToken();
    if (!pairName || code != tkEquals) continue;  // other tokens are passed over; a keyword without "=" has no value
    code = NextToken();
    if (code != tkString && code != tkInteger) continue;  // no value: the token is looked at again
    // Integer tokens are taken as text too. In a server named "Sim", the name "Nets" and the
    // extension "net" give "NAME=Nets|EXTENSION=net|SERVER=Sim|".
    const std::string value = CurrentString();
    description += pairName + value + "|";
    // Compared as text, since comparing the pointers would not be reliable. An empty server value
    // is still written out but does not count as given, so the default is added after it.
    if (std::string_view(pairName) == "SERVER=" && !value.empty()) serverGiven = true;
    code = NextToken();
  }
  // Without a server of its own the filter gets the one being read, with three names written as
  // "INTERNAL" instead. If the server is not named yet, no server part is added.
  if (!serverGiven) {
    const std::string& server = FRecord->Name;
    const bool internal = SameText(server, "PCB") || SameText(server, "SCH") || SameText(server, "WORKSPACEMANAGER");
    if (internal) {
      description += "SERVER=INTERNAL|";
    } else if (!server.empty()) {
      description += "SERVER=" + server + "|";
    }
  }
  return description;
}

void TNewINSFileTokenizer::ReadPanelBlock() {
  // The values are gathered in locals because the panel object takes them all in its constructor;
  // missing lines leave empty texts and false.
  std::string name, category, bitmap, hotkey;
  bool buttonVisible = false, dockVertical = false, dockHorizontal = false;
  std::vector<std::string> documentKinds, projectKinds;
  static const TTokenSet lines{tkEnd,           itName,           itCategory,          itBitmap,
                               itHotkey,        itButtonVisible,  itCanDockVertical,   itCanDockHorizontal,
                               itDocumentKinds, itProjectKinds};
  for (;;) {
    switch (Expect(lines)) {
      case tkEnd: {
        // The panel stores its kinds as one text, so the lists are joined: "PCB" and "SCH" become
        // "PCB, SCH".
        const auto join = [](const std::vector<std::string>& items) {
          std::string text;
          for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
          return text;
        };
        FRecord->AddPanelInfo(std::make_unique<TServerPanelInfo>(name, category, bitmap, hotkey, buttonVisible,
                                                                 dockVertical, dockHorizontal, join(documentKinds),
                                                                 join(projectKinds)));
        return;
      }
      case itName:
        name = ReadPropertyText();
        break;
      case itCategory:
        category = ReadPropertyText();
        break;
      case itBitmap:
        bitmap = ReadPropertyText();
        break;
      case itHotkey:
        hotkey = ReadPropertyText();
        break;
      case itButtonVisible:
        buttonVisible = ToBoolean(ReadPropertyText());
        break;
      case itCanDockVertical:
        dockVertical = ToBoolean(ReadPropertyText());
        break;
      case itCanDockHorizontal:
        dockHorizontal = ToBoolean(ReadPropertyText());
        break;
      case itDocumentKinds:
        // Assigned, so a second list of the same sort replaces the first, unlike the project kinds
        // of an options set, which add up.
        documentKinds = ReadList();
        break;
      case itProjectKinds:
        projectKinds = ReadList();
        break;
      default:
        break;
    }
  }
}

void TNewINSFileTokenizer::ReadOptionsSetBlock() {
  std::string setName, sortName;
  std::vector<std::string> kinds;
  bool allDocs = false, allProjects = false;
  static const TTokenSet lines{tkEnd, itName, itSortName, itProjectKinds, itAllDocuments, itAllProjects};
  for (;;) {
    switch (Expect(lines)) {
      case tkEnd:
        // Queued at the closing token, when all lines are known, for the same reason as in the old
        // format: the set may belong to other servers as well. The lambda holds copies, because
        // the locals end with this call.
        Defer([setName, sortName, host = FRecord->Name, kinds, allDocs, allProjects] {
          TDocumentOptionsSet* set = InstalledServers().GetOrCreateOptionsSet(setName, host, sortName);
          set->FKinds.insert(set->FKinds.end(), kinds.begin(), kinds.end());
          if (allDocs) set->AllDocs = true;
          if (allProjects) set->AllProjects = true;
        });
        return;
      case itName:
        setName = ReadPropertyText();
        break;
      case itSortName:
        sortName = ReadPropertyText();
        break;
      case itProjectKinds: {
        const std::vector<std::string> items = ReadList();
        // Several lists in one block are joined, and the queued change then appends them to what
        // the set already has.
        kinds.insert(kinds.end(), items.begin(), items.end());
        break;
      }
      case itAllDocuments:
        allDocs = ToBoolean(ReadPropertyText());
        break;
      case itAllProjects:
        allProjects = ToBoolean(ReadPropertyText());
        break;
      default:
        break;
    }
  }
}

void TNewINSFileTokenizer::ReadCommandBlock() {
  auto command = std::make_unique<TServerProcess>();
  for (;;) {
    // Lines may come in any order. The command stays outside the record until its closing token,
    // so a file given up halfway adds no partial command.
    switch (Expect({tkEnd, itName, itLongSummary, itParameters})) {
      case tkEnd:
        FRecord->AddCommand(std::move(command));
        return;
      case itName:
        command->OriginalId = ReadPropertyText();
        break;
      case itLongSummary:
        command->LongSummary = ReadPropertyText();
        break;
      case itParameters:
        // Each such line adds its whole text as one entry; it is not split.
        command->FParameters.push_back(ReadPropertyText());
        break;
      default:
        break;
    }
  }
}

void TNewINSFileTokenizer::ReadOptionsPageBlock(TOptionsPageRecord& parent, int depth) {
  // Pages contain pages, and each level is one more recursive call, so the limit bounds the call
  // stack. A page at exactly the limit is accepted, the next level gives up the file.
  if (depth > kMaxOptionsPageNesting)
    DropFile("options pages are nested deeper than " + std::to_string(kMaxOptionsPageNesting) + " levels");
  auto* page = new TOptionsPageRecord();
  // Attached before its lines are read, so that nested pages hang on a page that is already part
  // of the tree.
  parent.AddChildPage(page);
  // Property values may be string or integer tokens.
  const auto value = [&] {
    Expect({tkEquals});
    Expect({tkString, tkInteger});
    return CurrentString();
  };
  static const TTokenSet lines{tkEnd,           itOptionsPage,      itServerName,          itParentID,
                               itServerImage,   itCaption,          itImage,               itFormName,
                               itOrderIndex,    itCanSaveToCloud,   itShowInOptionsDialog, itOnlyImportAtStartup,
                               itImportImplemented};
  for (;;) {
    switch (Expect(lines)) {
      case tkEnd:
        // Done at the closing token because lines come in any order: a page without a form name
        // cannot be loaded, whatever "ImportImplemented" said before.
        if (page->FFormName.empty()) page->SetCanLoadPage(false);
        return;
      case itOptionsPage:
        // The nested call reads up to its own closing token, so this loop goes on with the lines
        // of the outer page.
        ReadOptionsPageBlock(*page, depth + 1);
        break;
      case itServerName:
        page->FServerName = value();
        break;
      case itParentID:
        page->FParentID = value();
        break;
      case itServerImage:
        page->FServerImage = value();
        break;
      case itCaption:
        page->FCaption = value();
        break;
      case itImage:
        page->FImage = value();
        break;
      case itFormName:
        page->FFormName = value();
        break;
      case itOrderIndex: {
        // Called only to move past the equals sign and check the token; the number is then taken
        // from the same current token.
        value();
        page->FOrderIndex = CurrentInteger();
        break;
      }
      case itCanSaveToCloud:
        page->SetCanSaveToCloud(ToBoolean(value()));
        break;
      case itShowInOptionsDialog:
        page->FShowInOptionsDialog = ToBoolean(value());
        break;
      case itOnlyImportAtStartup:
        page->FOnlyImportAtStartup = ToBoolean(value());
        break;
      case itImportImplemented:
        page->SetCanLoadPage(ToBoolean(value()));
        break;
      default:
        break;
    }
  }
}

void TNewINSFileTokenizer::ReadDocumentFiltersBlock() {
  static const TTokenSet groups = FilterKindTokens();
  for (;;) {
    const uint8_t group = Expect(groups);
    if (group == tkEnd) return;
    // Guards the table index below against a wrong token that was passed over.
    if (group < itAll || group > itTessan) continue;
    // A group is followed by its own list, whose closing token ReadList takes, so the one seen
    // above ends the block. A "PCB" group with two texts gives two entries, each with the kind
    // "PCB".
    for (const std::string& filter : ReadList())
      FRecord->DocumentFilters().push_back(TDocumentFilterRec{kFilterKinds[group - itAll], filter});
  }
}

// ---- Reading one file ----------------------------------------------------------------------------

namespace {

// The reader of `fileToRead`; when that is the installation file itself, its bytes already read.
template <typename Tokenizer>
std::unique_ptr<TCustomINSFileTokenizer> NewInsTokenizer(const std::string& fileToRead, const std::string& insPath,
                                                         const std::string& insBytes, const TInsReadOptions& options) {
  // The bytes serve only when both paths are the same text; another file is opened by the
  // tokenizer itself, although its format was decided from the installation file.
  if (fileToRead == insPath) return std::make_unique<Tokenizer>(fileToRead, insBytes, options);
  return std::make_unique<Tokenizer>(fileToRead, options);
}

}  // namespace

std::unique_ptr<TServerRecord> ReadServerInsFile(const std::string& fileToRead, const std::string& insPath,
                                                 const TInsReadOptions& options) {
  const std::string insName = FileNamePart(insPath);
  // Stops circles: if A updates B and B updates A, the second attempt to read A ends here with
  // null. The test must come before this call puts its own name on the list, or it would find
  // itself.
  if (TReadingName::IsBeingRead(insName)) return nullptr;
  const TReadingName reading(insName);
  // Checked before the file is opened, so an installed server costs no reading.
  if (InstalledServers().GetState_Editor_ByInsFileName(insPath)) return nullptr;

  auto record = std::make_unique<TServerRecord>();
  // Set before the tokenizer runs, because SetExePath builds the library path from it.
  record->InsPath = platform_fs::PathAbsolute(insPath);

  std::string bytes;
  try {
    // Read here and not by the tokenizer, because the first line is needed to choose which
    // tokenizer to make.
    bytes = TFileTokenizer::ReadFileBytes(insPath);
  } catch (const std::exception&) {
    ReportFileLevel("Error reading " + insName + ": file could not be opened for read.", options);
    return nullptr;
  }
  // Letter case and outer blanks do not matter. Files with another first line, an empty file
  // included, go to the reader of the new format.
  const bool oldFormat = SameText(TrimText(AnsiToUtf8(FirstLine(bytes))), "ClientInsFile 0.0");
  std::unique_ptr<TCustomINSFileTokenizer> tokenizer =
      oldFormat ? NewInsTokenizer<TINSFileTokenizer>(fileToRead, insPath, bytes, options)
                : NewInsTokenizer<TNewINSFileTokenizer>(fileToRead, insPath, bytes, options);
  try {
    tokenizer->ReadServerRecord(*record);
    // A file read to its end without naming its server (garbage without a wrong token, an empty
    // file) is broken too: said with its name and line, so that a later "server not found" has its
    // reason beside it.
    if (record->Name.empty()) {
      tokenizer->ShowErrorWithLineInfo("the file defines no server");
      return nullptr;
    }
  } catch (const EUserCancelled&) {
    return nullptr;
  }
  // Reached only by files that were read to the end and named a server; the returns above drop the
  // queue together with the tokenizer.
  tokenizer->ApplyDeferredEdits();

  // The server's name is known only after reading, so a double is looked for by name here, in
  // addition to the earlier check by file name.
  if (InstalledServers().GetState_Editor_ByName(record->Name) || !record->GetState_ServerFileExist()) return nullptr;
  return record;
}
