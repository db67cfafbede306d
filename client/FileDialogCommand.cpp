/*
 * Answers a server's request for an open or save dialog: the parameter string becomes a settings
 * object, the dialog runs on it, and the changed settings are written back into the same buffer.
 * RunFileDialogCommand drives this and picks the dialog by Mode. RunDialog uses the settings as
 * input and output, translating between positions in the full type list and positions in the list
 * the dialog shows. The open dialog also reads and stores its last folder in the client options,
 * while the save dialog leaves them alone.
 */
#include "client/FileDialogCommand.h"

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "client/Client2001.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Param.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/SpecialFolders.h"
#include "platform/gui/Dialogs.h"

namespace {

// Serves as default type and as default selection, so the two match when the caller names neither.
// Its parentheses also supply the filter "*.*".
constexpr const char* kAllFilesType = "All files(*.*)";
constexpr const char* kHistorySection = "Client File Open Dialog History";
constexpr const char* kHistoryName = "ClientOpenFile";
// Counted in characters of the UTF-8 text, not in bytes.
constexpr size_t kMaxDescriptionLength = 255;

// Without the characters up to code 32 at both ends.
std::string Trimmed(const std::string& text) {
  // The casts below matter where char is signed: without them the bytes of non-ASCII UTF-8
  // characters would be negative and be cut off as blanks.
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// The client's options, when the program offers them.
ComPtr<IOptionsManager> ClientOptions() {
  ComPtr<IOptionsManager> options;
  if (TClient2001* client = GetClient2001()) client->GetOptionsManager(options.Put());
  return options;
}

// Empty when there is no client, no options manager, no reader or no stored value; the caller then
// keeps the folder it has worked out.
std::string RememberedFolder() {
  ComPtr<IOptionsManager> options = ClientOptions();
  if (!options) return {};
  ComPtr<IOptionsReader> reader;
  if (Failed(options->GetOptionsReader("Client", "", reader.Put())) || !reader) return {};
  std::string folder;
  reader->ReadString(kHistorySection, kHistoryName, "", folder);
  return folder;
}

void RememberFolder(const std::string& folder) {
  ComPtr<IOptionsManager> options = ClientOptions();
  if (!options) return;
  ComPtr<IOptionsWriter> writer;
  if (Failed(options->GetOptionsWriter("Client", writer.Put())) || !writer) return;
  // Missing options are passed over silently above, but a write that fails is raised by OleCheck.
  OleCheck(writer->WriteString(kHistorySection, kHistoryName, folder));
}

// The position among all types of the filter entry chosen in a dialog that listed `listed` (all
// types or only those of one kind); 0 when outside.
int PositionOfListedType(const TFileDialogSettings& settings, bool onlyDocumentType, int chosen) {
  // Counts only the types the dialog showed. With the kinds PCB, SCH, PCB and DocumentType "PCB",
  // the chosen entry 2 is the third type, so 3 is returned.
  int listed = 0;
  for (size_t i = 0; i < settings.FileTypes.size(); ++i) {
    if (onlyDocumentType && settings.FileTypes[i].EditorKind != settings.DocumentType) continue;
    if (++listed == chosen) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The listed position (from 1) of the type at a position among all; 1 when it is not listed.
int ListedIndexOfType(const TFileDialogSettings& settings, bool onlyDocumentType, int position) {
  // The reverse of PositionOfListedType: in the same example position 3 gives 2. Position 0,
  // meaning no selected type was found, falls through to 1, the first entry.
  int listed = 0;
  for (size_t i = 0; i < settings.FileTypes.size(); ++i) {
    if (onlyDocumentType && settings.FileTypes[i].EditorKind != settings.DocumentType) continue;
    ++listed;
    if (static_cast<int>(i) + 1 == position) return listed;
  }
  return 1;
}

bool RunDialog(TFileDialogSettings& settings, bool save) {
  std::unique_ptr<gui::TOpenDialog> dialog =
      save ? std::make_unique<gui::TSaveDialog>(nullptr) : std::make_unique<gui::TOpenDialog>(nullptr);
  dialog->Title = settings.Prompt;
  // Filter, FilterIndex and the lookup after the dialog must get the same flag, as the entry
  // numbers agree only for the same shortened list.
  dialog->Filter = settings.Filter(save);
  dialog->FilterIndex = ListedIndexOfType(settings, save, settings.SelectedTypeIndex());
  const std::string folderOfPath = ExtractFilePath(settings.Path);
  if (save) {
    dialog->FileName = ExtractFileName(settings.Path);
    dialog->InitialDir = DirectoryExists(folderOfPath) ? folderOfPath : SpecialFolder_MyDocuments();
    // Replaces the whole option set, whereas the open dialog below only adds to the defaults.
    dialog->Options = gui::ofOverwritePrompt | gui::ofShowHelp | gui::ofAllowMultiSelect | gui::ofNoReadOnlyReturn;
  } else {
    // The path may be a folder itself or a file in one. If neither it nor its folder part exists,
    // Path becomes the examples folder, and it keeps that value even when the user then cancels.
    if (!DirectoryExists(DirectoryExists(settings.Path) ? settings.Path : folderOfPath))
      settings.Path = SpecialFolder_DesignExamples();
    if (FileExists(settings.Path)) dialog->FileName = ExtractFileName(settings.Path);
    dialog->InitialDir = IncludeTrailingPathDelimiter(DirectoryExists(settings.Path) ? settings.Path
                                                                                        : ExtractFilePath(settings.Path));
    const std::string remembered = RememberedFolder();
    // A remembered folder wins over the one taken from Path.
    if (!remembered.empty()) dialog->InitialDir = remembered;
    dialog->Options |= gui::ofFileMustExist;
  }
  if (!dialog->Execute()) return false;
  settings.Path = dialog->FileName;
  if (!save) RememberFolder(ExtractFilePath(dialog->FileName));
  const int position = PositionOfListedType(settings, save, dialog->FilterIndex);
  // A choice outside the list gives position 0, and SelectedType keeps the value it came with.
  if (position > 0) settings.SelectedType = settings.FileTypes[static_cast<size_t>(position) - 1].Description;
  return true;
}

}  // namespace

TFileType TFileType::Parse(const std::string& value) {
  TFileType type;
  // Only the first colon splits. "PCB:Boards (*.brd)" gives the kind "PCB", the description
  // "Boards (*.brd)" and the filter "*.brd".
  const size_t colon = value.find(':');
  std::string description = colon == std::string::npos ? value : value.substr(colon + 1);
  type.EditorKind = colon == std::string::npos ? "All" : Trimmed(value.substr(0, colon));
  // Cut before the parentheses are searched, so a closing one beyond the limit leaves the filter
  // empty.
  if (Utf8Length(description) > kMaxDescriptionLength) description = Utf8Substr(description, 0, kMaxDescriptionLength);
  type.Description = Trimmed(description);
  const size_t open = type.Description.find('(');
  const size_t close = type.Description.find(')');
  if (open != std::string::npos && close != std::string::npos && open < close)
    type.ExtFilter = Trimmed(type.Description.substr(open + 1, close - open - 1));
  return type;
}

TFileDialogSettings TFileDialogSettings::FromParameters(const std::string& parameters) {
  TFileDialogSettings settings;
  std::string text;
  // A missing "Mode" keeps 0, which opens a file.
  if (GetParameterValueFromString(parameters, "Mode", text) && !TryStrToInt(Trimmed(text), settings.Mode))
    throw Exception("RunCommonDialog: the Mode \"" + text + "\" is not a number");
  GetParameterValueFromString(parameters, "Path", settings.Path);
  GetParameterValueFromString(parameters, "Prompt", settings.Prompt);
  GetParameterValueFromString(parameters, "DocumentType", settings.DocumentType);
  GetParameterValueFromString(parameters, "SelectedType", settings.SelectedType);
  if (settings.SelectedType.empty()) settings.SelectedType = kAllFilesType;
  // The numbering must have no gaps: with "FileType1" and "FileType3" the loop stops at 2 and
  // reads one type.
  for (int n = 1; GetParameterValueFromString(parameters, "FileType" + std::to_string(n), text); ++n)
    settings.FileTypes.push_back(TFileType::Parse(text));
  if (settings.FileTypes.empty()) settings.FileTypes.push_back(TFileType::Parse(kAllFilesType));
  for (int n = 1; GetParameterValueFromString(parameters, "File" + std::to_string(n), text); ++n)
    settings.Files.push_back(text);
  return settings;
}

std::string TFileDialogSettings::Filter(bool onlyDocumentType) const {
  std::string filter;
  for (const TFileType& type : FileTypes)
    if (!onlyDocumentType || type.EditorKind == DocumentType) filter += type.Description + "|" + type.ExtFilter + "|";
  return filter;
}

int TFileDialogSettings::SelectedTypeIndex() const {
  int index = 0;
  // The search goes on after a match, so of two types with equal descriptions the later one
  // counts.
  for (size_t i = 0; i < FileTypes.size(); ++i)
    if (FileTypes[i].Description == SelectedType) index = static_cast<int>(i) + 1;
  return index;
}

void RunFileDialogCommand(TTextBuffer& parameters) {
  TFileDialogSettings settings = TFileDialogSettings::FromParameters(parameters.Text());
  // The buffer serves for the request and the answer; the settings hold their own copies by now,
  // so it can be emptied.
  parameters.Clear();
  bool ok = false;
  switch (settings.Mode) {
    case 0:
    case 3:
      ok = RunDialog(settings, false);
      break;
    case 1:
      ok = RunDialog(settings, true);
      break;
    case 2:
      // The unsupported modes leave ok false, so the server still gets "Result=False" after the
      // box.
      ShowErrorBox("Common Dialog Mode [OpenFileList] not supported.");
      break;
    case 4:
      ShowErrorBox("Common Dialog Mode [cOpenExpandList] not supported.");
      break;
    default:
      break;
  }
  std::string answer;
  SetParameterValueInString(answer, "Result", ok ? "True" : "False");
  if (ok) {
    SetParameterValueInString(answer, "Path", settings.Path);
    SetParameterValueInString(answer, "DocumentType", settings.DocumentType);
    SetParameterValueInString(answer, "SelectedType", settings.SelectedType);
  }
  parameters.SetText(answer);
}
