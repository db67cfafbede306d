/*
 * Turns links of the document data model into small INI files and back, and keeps the addresses
 * they hold usable. Both link classes go through WriteLinkFile and ReadLinkFile, differing in file
 * extension and first key. A view may keep its address relative to the project folder:
 * SetDataAddress shortens it, GetDataAddress expands it, and WriteFile saves the short form. A
 * snippet stores no address, just an extension, and derives its data file's path from its own, so
 * renaming and deleting handle two files, the data file first.
 */
#include "vfs/docdata/DocumentDataLinks.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_StrUtils.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/IniFiles.h"
#include "platform/UserLocale.h"
#include "vfs/docdata/DocumentDataCollectionKinds.h"
#include "vfs/docdata/DocumentDataDisk.h"
#include "vfs/navigation/ZebNavigationSystem.h"

using namespace docdata;

namespace {

constexpr const char* kViewExtension = ".View";
constexpr const char* kSnippetExtension = ".Snippet";
constexpr const char* kSection = "InternetShortcut";
// A link file is a few lines; anything larger is not one.
constexpr uint64_t kMaxLinkFileBytes = 1 << 20;
// The valid dates: 1 January 0001 to 31 December 9999.
constexpr double kFirstDate = -693593.0;
// Exclusive, so that a time on the last day still counts: 2958465.75 is 18:00 on 31 December 9999.
constexpr double kEndDate = 2958466.0;

// The text without blanks and tabs at its ends.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Every lone CR or LF becomes CR LF, so that the one-line escape keeps every line break.
std::string NormalizeLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      // The LF of a CR LF pair is consumed with its CR; otherwise "a\r\nb" would gain a second
      // line break.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Writes the link file: its first key, then "Comment" and "DateTime".
void WriteLinkFile(const std::string& path, const char* firstKey, const std::string& firstValue,
                   const std::string& comment, TDateTime dateTime) {
  if (path.empty()) throw EDocumentDataError("A link outside every collection has no file to write");
  try {
    TIniFile ini(path);
    ini.WriteString(kSection, firstKey, firstValue);
    ini.WriteString(kSection, "Comment", EscapeLineBreaks(NormalizeLineBreaks(comment)));
    ini.WriteString(kSection, "DateTime", FloatToStr(dateTime));
    ini.UpdateFile();
  } catch (const EIniFileException& e) {
    throw EDocumentDataError("Cannot write the link file \"" + path + "\": " + e.what());
  }
}

// Reads the link file: its first key (default: the current value), the comment and the date.
void ReadLinkFile(const std::string& path, const char* firstKey, std::string& firstValue, std::string& comment,
                  TDateTime& dateTime) {
  try {
    const TIniFile ini(path);
    firstValue = ini.ReadString(kSection, firstKey, firstValue);
    // The default is escaped because the result is unescaped either way: a current comment "a~1b"
    // goes in as "a~~1b" and comes back unchanged, where the raw text would return with a line
    // break.
    comment = UnescapeLineBreaks(ini.ReadString(kSection, "Comment", EscapeLineBreaks(comment)));
    dateTime = ReadLinkDateTime(ini.ReadString(kSection, "DateTime", ""));
  } catch (const EIniFileException& e) {
    throw EDocumentDataError("Cannot read the link file \"" + path + "\": " + e.what());
  }
}

// Every occurrence of `what` (ASCII letters without regard to case) replaced by `with`.
std::string ReplaceAllNoCase(const std::string& text, const std::string& what, const std::string& with) {
  // An empty search text would be found at the same position forever, so the loop below would not
  // end.
  if (what.empty()) return text;
  // Only the search runs on upper-case copies; the pieces are cut from the original text, so its
  // case survives. This needs copies of equal length, which ASCII upper-casing keeps.
  const std::string haystack = AsciiUpperCase(text), needle = AsciiUpperCase(what);
  std::string out;
  size_t from = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, from)) {
    out += text.substr(from, at - from) + with;
    from = at + what.size();
  }
  return out + text.substr(from);
}

// A stored project-relative path is absolute when it holds ":" or begins with two backslashes or "/".
bool IsAbsoluteStoredPath(const std::string& path) {
  return path.find(':') != std::string::npos || path.starts_with("\\\\") || path.starts_with("/");
}

// The native absolute path relative to the folder ("sub/x", "../q/x"); the path itself when it is
// not a native absolute path.
std::string MakeRelativePath(const std::string& path, const std::string& folder) {
  if (!path.starts_with("/") || !folder.starts_with("/")) return path;
  const std::vector<std::string> target = SplitPathComponents(path), base = SplitPathComponents(folder);
  // Whole components are compared, with regard to case, so "/w/proj" is no prefix of "/w/proj2/x":
  // one component is shared, one "../" leaves "proj", and the result is "../proj2/x".
  size_t common = 0;
  while (common < target.size() && common < base.size() && target[common] == base[common]) ++common;
  std::string out;
  for (size_t i = common; i < base.size(); ++i) out += "../";
  for (size_t i = common; i < target.size(); ++i) out += target[i] + (i + 1 < target.size() ? "/" : "");
  return out;
}

// The relative path resolved against the folder: "." parts skipped, ".." going one folder up.
std::string ResolveRelativePath(const std::string& path, const std::string& folder) {
  std::vector<std::string> parts = SplitPathComponents(folder);
  for (const std::string& part : SplitPathComponents(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // At the root a further ".." is dropped. "../q/x" against "/w/proj" removes "proj" and gives
      // "/w/q/x", undoing MakeRelativePath.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = folder.starts_with("/") ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += parts[i] + (i + 1 < parts.size() ? "/" : "");
  return out;
}

// The project's folder of a views collection: the folder that holds the collection folder.
std::string ProjectFolderOf(const TDocumentDataCollection& collection) {
  return ExtractFilePath(StripTrailingSeparators(collection.CollectionPath()));
}

// The fields of a text split at the separator; false unless all are 1 to 4 digits.
bool SplitNumbers(const std::string& text, char separator, std::vector<int>& numbers) {
  numbers.clear();
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    const std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The limit of four digits keeps std::stoi from overflowing. Empty fields are refused, so
    // "1..2" and "1.2." both fail; `numbers` then still holds the fields read before.
    if (field.empty() || field.size() > 4 || field.find_first_not_of("0123456789") != std::string::npos) return false;
    numbers.push_back(std::stoi(field));
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Assigns the three numbers by the order in which d, m and y first appear in the user's short date
// format; the field widths of the format do not matter.
bool TryLocaleDate(const std::string& text, const TUserLocaleSettings& settings, TDateTime& value) {
  std::vector<int> numbers;
  if (!SplitNumbers(text, settings.DateSeparator, numbers) || numbers.size() != 3) return false;
  const std::string& format = settings.ShortDateFormat;
  struct TField {
    size_t Position;
    int* Target;
  };
  int day = 0, month = 0, year = 0;
  // For "yyyy-mm-dd" the positions are d 8, m 5 and y 0, so after sorting the numbers go to year,
  // month and day in turn.
  std::vector<TField> fields{{format.find('d'), &day}, {format.find('m'), &month}, {format.find('y'), &year}};
  for (const TField& f : fields)
    if (f.Position == std::string::npos) return false;
  std::sort(fields.begin(), fields.end(), [](const TField& a, const TField& b) { return a.Position < b.Position; });
  for (size_t i = 0; i < 3; ++i) *fields[i].Target = numbers[i];
  if (year < 100) {
    // Two digits: the year in the century window that starts fifty years ago.
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    // With 2025 as the current year the window is 1975 to 2074: 80 becomes 1980, while 24 first
    // becomes 1924, lies before the window and moves on to 2024.
    const int windowStart = y - 50;
    year += windowStart / 100 * 100;
    if (year < windowStart) year += 100;
  }
  return TryEncodeDate(year, month, day, value);
}

// Shortens its own copy of the text from the end: first the AM or PM marker, then the fraction,
// leaving one to three numbers.
bool TryLocaleTime(std::string text, const TUserLocaleSettings& settings, TDateTime& value) {
  int shift = -1;  // -1 none, 0 AM, 12 PM
  for (const auto& [marker, hours] : {std::pair{settings.TimeAMString, 0}, std::pair{settings.TimePMString, 12}}) {
    // A locale with no marker gives an empty string, which would match the end of every text and
    // force the twelve-hour rules.
    if (marker.empty() || text.size() < marker.size()) continue;
    if (AsciiSameText(text.substr(text.size() - marker.size()), marker)) {
      text = Trim(text.substr(0, text.size() - marker.size()));
      shift = hours;
      break;
    }
  }
  int millisecond = 0;
  const size_t fraction = text.find(settings.DecimalSeparator);
  if (fraction != std::string::npos) {
    std::vector<int> ms;
    // A digit text holds no NUL, so this separator makes SplitNumbers take the whole rest as one
    // number, a count of milliseconds: "250" gives 250.
    if (!SplitNumbers(text.substr(fraction + 1), '\0', ms) || ms.size() != 1) return false;
    millisecond = ms[0];
    text = text.substr(0, fraction);
  }
  std::vector<int> numbers;
  if (!SplitNumbers(text, settings.TimeSeparator, numbers) || numbers.size() > 3) return false;
  int hour = numbers[0];
  const int minute = numbers.size() > 1 ? numbers[1] : 0, second = numbers.size() > 2 ? numbers[2] : 0;
  if (shift >= 0) {
    if (hour < 1 || hour > 12) return false;
    // The remainder turns 12 into 0 before the shift: 12 AM gives 0, 12 PM gives 12, 3 PM gives
    // 15.
    hour = hour % 12 + shift;
  }
  return TryEncodeTime(hour, minute, second, millisecond, value);
}

}  // namespace

// ---- Dates and files -------------------------------------------------------------------------------

bool TryLocaleTextToDateTime(const std::string& text, TDateTime& value) {
  const std::string trimmed = Trim(text);
  const TUserLocaleSettings settings = GetUserLocaleSettings();
  const size_t blank = trimmed.find(' ');
  TDateTime date = 0, time = 0;
  if (!TryLocaleDate(trimmed.substr(0, blank), settings, date)) return false;
  if (blank != std::string::npos && !TryLocaleTime(Trim(trimmed.substr(blank + 1)), settings, time)) return false;
  // Before 30 December 1899 the day number is negative while the fraction still counts forward
  // from midnight, so it is subtracted: day -1 at 06:00 is -1.25, not -0.75.
  value = date >= 0 ? date + time : date - time;
  return true;
}

// The locale form can go first because it cannot swallow the decimal form that WriteLinkFile
// stores: a date needs three fields, and a number such as "45000.5" splits into two at most.
TDateTime ReadLinkDateTime(const std::string& text) {
  TDateTime value = 0;
  if (TryLocaleTextToDateTime(text, value)) return value;
  double number = 0;
  if (TryStrToFloat(text, number) && std::isfinite(number) && number >= kFirstDate && number < kEndDate) return number;
  return Now();
}

bool CheckLinkFileReadable(const std::string& path, std::string& reason) {
  if (IsFolder(path)) {
    reason = "it is a folder";
    return false;
  }
  std::string bytes, error;
  if (!ReadWholeFile(path, bytes, error, nullptr, kMaxLinkFileBytes)) {
    reason = error;
    return false;
  }
  // Has to come before the byte test, since UTF-16 text holds a zero byte for each ASCII character
  // and would be refused.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;  // UTF-16 text
  for (unsigned char c : bytes) {
    // Tab, line feed, form feed, carriage return and the old end-of-file mark 26 are allowed;
    // bytes from 128 up pass too, so no particular encoding is required.
    if (c < 32 && c != 9 && c != 10 && c != 12 && c != 13 && c != 26) {
      reason = "it holds bytes that are no text";
      return false;
    }
  }
  return true;
}

void SplitDataAddress(const std::string& address, std::string& protocol, std::string& path, std::string& parameters) {
  ComPtr<INavigationSystem> navigation;
  if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetNavigationSystem(navigation.Put()));
  if (!navigation) navigation = CreateNavigationSystem();
  OleCheck(navigation->ParseAddress(address, protocol, path, parameters));
}

// ---- TDocumentView ---------------------------------------------------------------------------------

TDocumentView::TDocumentView(TDocumentDataFolder* parent, std::string itemName, std::string comment,
                             const std::string& dataAddress)
    : TDocumentDataLink(parent, std::move(itemName), std::move(comment)) {
  // The base class must have the parent by now, since SetDataAddress asks for the owner
  // collection. During construction the call reaches this class's version, not an override further
  // down.
  SetDataAddress(dataAddress);
}

std::string TDocumentView::GetFileName() const { return FItemName + kViewExtension; }

void TDocumentView::SetDataAddress(const std::string& address) {
  FDataAddress = address;
  const TDocumentDataCollection* collection = GetOwnerCollection();
  if (!dynamic_cast<const TProjectViewsCollection*>(collection)) return;
  std::string protocol, path, parameters;
  SplitDataAddress(address, protocol, path, parameters);
  if (!protocol.empty() || path.empty()) return;  // only file addresses follow the project
  const std::string relative = MakeRelativePath(path, ProjectFolderOf(*collection));
  // Only the path inside the address is exchanged, so the rest, such as its parameters, stays in
  // place.
  if (relative != path) FDataAddress = ReplaceAllNoCase(address, path, relative);
}

std::string TDocumentView::GetDataAddress() const {
  const TDocumentDataCollection* collection = GetOwnerCollection();
  if (!dynamic_cast<const TProjectViewsCollection*>(collection)) return FDataAddress;
  std::string protocol, path, parameters;
  SplitDataAddress(FDataAddress, protocol, path, parameters);
  // Resolving would hang an absolute path below the project folder, so such addresses are handed
  // out as stored.
  if (!protocol.empty() || path.empty() || IsAbsoluteStoredPath(path)) return FDataAddress;
  return ReplaceAllNoCase(FDataAddress, path, ResolveRelativePath(path, ProjectFolderOf(*collection)));
}

// Saves the stored form rather than GetDataAddress, so a relative address stays valid when the
// whole project folder moves.
void TDocumentView::WriteFile() { WriteLinkFile(GetFullPath(), "URL", FDataAddress, FComment, FDateTime); }

void TDocumentView::ReadFile() { ReadLinkFile(GetFullPath(), "URL", FDataAddress, FComment, FDateTime); }

// ---- TSnippetDocumentFile --------------------------------------------------------------------------

TSnippetDocumentFile::TSnippetDocumentFile(TDocumentDataFolder* parent, std::string caption, std::string comment,
                                           const std::string& dataAddress)
    : TDocumentDataLink(parent, std::move(caption), std::move(comment)) {
  if (dataAddress.empty()) return;  // a descriptor about to be read
  std::string protocol, path, parameters;
  SplitDataAddress(dataAddress, protocol, path, parameters);
  FDataAddressExtension = FileExtension(path);
}

std::string TSnippetDocumentFile::GetFileName() const { return FItemName + kSnippetExtension; }

std::string TSnippetDocumentFile::GetDataAddress() const {
  const std::string path = GetFullPath();
  return path.empty() ? path : ReplaceExtension(path, FDataAddressExtension);
}

void TSnippetDocumentFile::WriteFile() {
  WriteLinkFile(GetFullPath(), "Extension", FDataAddressExtension, FComment, FDateTime);
}

void TSnippetDocumentFile::ReadFile() {
  ReadLinkFile(GetFullPath(), "Extension", FDataAddressExtension, FComment, FDateTime);
}

// Expects the item to carry its new name or folder already: the old place comes from the argument,
// the new one from GetDataAddress, which uses the current path.
void TSnippetDocumentFile::RenameOnDisk(const std::string& oldFullPath) {
  const std::string oldData = oldFullPath.empty() ? oldFullPath : ReplaceExtension(oldFullPath, FDataAddressExtension);
  const std::string newData = GetDataAddress();
  // The data file goes first, so that a refused move changes nothing.
  const bool moveData = !oldData.empty() && !newData.empty() && oldData != newData && IsFile(oldData);
  if (moveData) {
    ForceFolder(GetItemPath());
    MovePath(oldData, newData);
  }
  try {
    TDocumentDataLink::RenameOnDisk(oldFullPath);
  } catch (...) {
    // Puts the data file back beside the descriptor; a failure here is swallowed so that it cannot
    // replace the original error, which is passed on.
    if (moveData) {
      try {
        MovePath(newData, oldData);
      } catch (const std::exception&) {
        // The data file stays at the new name; the error below names the descriptor.
      }
    }
    throw;
  }
}

// A Cancel in DeleteDataFile ends the deletion here, with descriptor and data file both kept.
bool TSnippetDocumentFile::DeleteItem() {
  if (!DeleteDataFile()) return false;
  return TDocumentDataLink::DeleteItem();
}

bool TSnippetDocumentFile::DeleteDataFile() {
  const std::string data = GetDataAddress();
  if (data.empty()) return true;
  if (ComPtr<IClient> client = GetClient()) {
    ComPtr<IServerDocument> document;
    OleCheck(client->FindOpenDocument(data, document.Put()));
    if (document) {
      if (!ConfirmOKCancelWithCaption("Confirm delete snippet",
                                      "The snippet you are about to delete is being edited.\n\r"
                                      "Do you want to close the file and delete it?"))
        return false;
      // The document is closed before its file is removed; if closing fails, OleCheck raises and
      // the file stays.
      OleCheck(client->CloseDocument(document.Get()));
    }
  }
  // A data file that is missing already counts as deleted.
  RemoveFileIfExists(data);
  return true;
}
