/*
 * Turns a configuration file into decoded text and cuts that text into tokens on demand. The
 * constructors only fill FBuffer; the first GetNextToken runs Start, which fetches the keyword
 * table and reports a read failure kept from construction. From then on Scan moves FPos forward
 * and FTokenStart and FTokenEnd frame the current token, from which CurrentString and
 * CurrentInteger derive their values when asked. Keyword tables are shared by all tokenizers of
 * one class, while position, line and error flags belong to each object. Line-level errors may
 * leave through EUserCancelled, so a reader must be ready for it at any checked token.
 */
#include "catalog/FileTokenizer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "xp/forms/ClientMessageDialog.h"
#include "base/RT_Numbers.h"
#include "common/RT_StrUtils.h"
#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/CodePages.h"
#include "platform/FileText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// The control characters that end comments and quoted strings: all below the blank except tab.
bool EndsLine(char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; }
// Neither "/" nor control characters such as form feed are in this list, so "//" inside a word
// does not start a comment: "C:/a//b" stays one word.
bool EndsWord(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\'' || c == '=';
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DecodeText(const std::string& bytes, TFileTokenizer::TMode mode) {
  switch (mode) {
    case TFileTokenizer::TMode::Normal:
      return AnsiToUtf8(bytes);
    case TFileTokenizer::TMode::Raw: {
      std::string text;
      text.reserve(bytes.size());
      // The cast keeps bytes above 127 from turning negative: byte 0xE9 becomes U+00E9, which
      // takes two bytes in the UTF-8 text.
      for (char c : bytes) AppendUtf8(text, static_cast<unsigned char>(c));
      return text;
    }
    case TFileTokenizer::TMode::Unicode:
      break;
  }
  const std::string_view view(bytes);
  if (view.starts_with("\xEF\xBB\xBF")) {
    const std::string_view rest = view.substr(3);
    return IsValidUtf8(rest) ? std::string(rest) : Utf32ToUtf8(Utf8ToUtf32(rest));
  }
  if (view.starts_with("\xFF\xFE")) return Utf16BytesToUtf8(view.substr(2), false);
  if (view.starts_with("\xFE\xFF")) return Utf16BytesToUtf8(view.substr(2), true);
  std::string text(bytes);
  for (char& c : text)
    if (static_cast<unsigned char>(c) > 127) c = '?';
  return text;
}

// One reader for the whole process, created on first use. No lock guards it, so it must be
// replaced only while no other thread is reading files.
TFileTokenizer::TFileReader& FileReader() {
  static TFileTokenizer::TFileReader reader;
  return reader;
}

void WriteConsoleLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

// ---- TReservedWords -------------------------------------------------------------------------------

void TReservedWords::EndUpdate() {
  // Updates may nest: only the outermost EndUpdate sorts, and a surplus call leaves the count at
  // zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Sort();
}

// Outside an update each added word sorts the list and rebuilds the lookup table, which is why
// longer keyword tables belong between BeginUpdate and EndUpdate.
void TReservedWords::Add(std::string_view word, uint8_t code) {
  FWords.emplace_back(std::string(word), code);
  FSorted = false;
  if (FUpdateCount == 0) Sort();
}

void TReservedWords::Sort() {
  if (FSorted) return;
  // Stable, so that of two equal words the one added first is met first and kept.
  std::stable_sort(FWords.begin(), FWords.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  FWords.erase(std::unique(FWords.begin(), FWords.end(),
                           [](const auto& a, const auto& b) { return CompareText(a.first, b.first) == 0; }),
               FWords.end());
  FByFoldedWord.clear();
  FLongestFoldedWord = 0;
  for (const auto& [word, code] : FWords) {
    std::string folded = FoldCase(word);
    FLongestFoldedWord = std::max(FLongestFoldedWord, folded.size());
    FByFoldedWord.try_emplace(std::move(folded), code);
  }
  FSorted = true;
}

// `code` is left untouched when the word is not found; Scan relies on this by presetting tkString.
bool TReservedWords::Find(std::string_view word, uint8_t& code) const {
  if (!FSorted) {  // inside an update: the words in the order added
    for (const auto& [w, c] : FWords)
      if (SameText(w, word)) return code = c, true;
    return false;
  }
  // SameText(a, b) holds exactly when the folded forms are equal. An ASCII word (nearly every word
  // of a configuration file) is folded in place; its folded form has its own length.
  const auto answer = [&](std::string_view folded) {
    const auto found = FByFoldedWord.find(folded);
    if (found == FByFoldedWord.end()) return false;
    code = found->second;
    return true;
  };
  constexpr size_t kShortWord = 64;
  if (word.size() <= kShortWord && IsAscii(word)) {
    // Folding ASCII keeps the length, so a word longer than the longest folded keyword cannot
    // match and needs no hashing. The test is not made for other text, whose length may change
    // when folded.
    if (word.size() > FLongestFoldedWord) return false;
    char folded[kShortWord];
    for (size_t i = 0; i < word.size(); ++i) folded[i] = (word[i] >= 'A' && word[i] <= 'Z') ? static_cast<char>(word[i] + 32) : word[i];
    return answer(std::string_view(folded, word.size()));
  }
  return answer(FoldCase(word));
}

// ---- TFileTokenizer -------------------------------------------------------------------------------

TFileTokenizer::TFileReader TFileTokenizer::SetFileReader(TFileReader reader) {
  TFileReader previous = std::move(FileReader());
  FileReader() = std::move(reader);
  return previous;
}

std::string TFileTokenizer::ReadFileBytes(const std::string& path) {
  const TFileReader& reader = FileReader();
  return reader ? reader(path) : LoadAnsiStringFromFile(path);
}

TFileTokenizer::TFileTokenizer(const std::string& path, TMode mode) : FFileName(FileNamePart(path)) {
  ReadFile(path, mode, nullptr);
}

TFileTokenizer::TFileTokenizer(const std::string& path, const std::string& bytes, TMode mode)
    : FFileName(FileNamePart(path)) {
  ReadFile(path, mode, &bytes);
}

void TFileTokenizer::ReadFile(const std::string& path, TMode mode, const std::string* bytes) {
  // Bytes given were read from the path just now: the file is there.
  if (!bytes) {
    std::error_code error;
    // The overload with an error code does not throw on a failing lookup; such a path, like a
    // folder, is treated as a missing file.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
      FBuffer = " ";  // a missing file is no error: its first token is the end of the text
      return;
    }
  }
  try {
    FBuffer = bytes ? DecodeText(*bytes, mode) : DecodeText(ReadFileBytes(path), mode);
  } catch (const std::exception&) {
    FBuffer.clear();
    // Only noted here: Start reports it, once the owner has had the chance to set ErrorsToConsole
    // or IgnoreErrors.
    FPendingFileError = "file could not be opened for read";
  }
}

// The first code of a word wins, so a derived reader that calls this before adding its own table
// cannot change the code of "End".
void TFileTokenizer::AddReservedWords(TReservedWords& words) { words.Add("End", tkEnd); }

const TReservedWords& TFileTokenizer::ReservedWordsOfKind() {
  // A table, once made, lives as long as the process: the last kind a thread asked for is answered
  // again without the lock (files of one kind are usually read one after another).
  thread_local const std::type_info* lastKind = nullptr;
  thread_local const TReservedWords* lastTable = nullptr;
  // This gives the derived class only after construction has finished; inside the base constructor
  // it would name TFileTokenizer itself. The table is therefore fetched in Start.
  const std::type_info& kind = typeid(*this);
  if (lastKind && *lastKind == kind) return *lastTable;
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::unique_ptr<const TReservedWords>> tables;
  // The lock is held while AddReservedWords runs, so an override must not read tokens from another
  // tokenizer, which might wait for this same mutex.
  std::lock_guard lock(mutex);
  // The map owns each table through a pointer, so tables stay where they are when the map grows,
  // and the pointers remembered per thread remain valid.
  std::unique_ptr<const TReservedWords>& table = tables[std::type_index(kind)];
  if (!table) {
    auto words = std::make_unique<TReservedWords>();
    AddReservedWords(*words);
    table = std::move(words);
  }
  lastKind = &kind;
  lastTable = table.get();
  return *table;
}

void TFileTokenizer::Start() {
  FReservedWords = &ReservedWordsOfKind();
  FStarted = true;
  // The text is taken out before it is shown, so the failure is reported once.
  if (!FPendingFileError.empty()) ShowErrorWithFileInfo(std::exchange(FPendingFileError, {}));
}

uint8_t TFileTokenizer::GetNextToken() {
  if (!FStarted) Start();
  FTokenStringValid = false;
  FCurrentToken = Scan();
  FTokenEnd = FPos;
  return FCurrentToken;
}

uint8_t TFileTokenizer::CheckNextToken(const TTokenSet& expected) {
  const uint8_t code = GetNextToken();
  if (expected.Contains(code)) return code;
  if (code != tkEOF) {
    ShowUnexpectedTokenError();
  } else if (!FUnexpectedEOFReported) {
    // Set before reporting, since the report may throw. With IgnoreErrors the first report is
    // silent, but the second unexpected end still raises the exception.
    FUnexpectedEOFReported = true;
    ShowUnexpectedEOFError();
  } else {
    FUserCancelled = true;
    throw EUserCancelled(LineErrorText("unexpected end of file"));
  }
  return code;
}

uint8_t TFileTokenizer::GetNextString(std::string& text) {
  const uint8_t code = CheckNextToken({tkString});
  // Filled even when the code is not tkString: an unexpected 42 gives "42" and tkInteger, and the
  // end of the text gives an empty string.
  text = CurrentString();
  return code;
}

void TFileTokenizer::SkipLineEnd(char c) {
  ++FPos;
  // Only two different characters form a pair: CR CR counts as two lines, and LF CR LF as two, the
  // pair and a single LF.
  const char pair = c == '\r' ? '\n' : '\r';
  if (FPos < FBuffer.size() && FBuffer[FPos] == pair) ++FPos;
  ++FLine;
}

uint8_t TFileTokenizer::Scan() {
  const size_t size = FBuffer.size();
  for (;;) {
    // Set anew on each round, so skipped blanks and comments never become part of a token. At the
    // end FPos stays put, and later calls answer tkEOF again.
    FTokenStart = FPos;
    if (FPos >= size || FBuffer[FPos] == '\0') return tkEOF;
    const char c = FBuffer[FPos];
    if (c == '\r' || c == '\n') {
      SkipLineEnd(c);
    } else if (static_cast<unsigned char>(c) <= ' ') {
      ++FPos;
    } else if (c == '\'') {
      ScanQuoted();
      return tkString;
    } else if (c == '/') {
      ++FPos;
      if (FPos >= size || FBuffer[FPos] != '/') return tkString;
      while (FPos < size && !EndsLine(FBuffer[FPos])) ++FPos;
    } else if (c == '-' || IsDigit(c)) {
      return ScanNumber();
    } else if (static_cast<unsigned char>(c) < 0x80 && !IsLetter(c)) {
      ++FPos;
      return c == '=' ? tkEquals : tkString;
    } else {
      if (static_cast<unsigned char>(c) >= 0x80) {
        size_t next = FPos;
        // "é" (U+00E9) at the start of a token is a symbol, while "Ж" (U+0416) starts a word.
        // Within a word both are ordinary characters, as EndsWord stops at ASCII characters only.
        if (NextUtf8CodePoint(FBuffer, next) <= 0xFF) {
          FPos = next;  // U+0080 to U+00FF: a symbol of its own
          return tkString;
        }
      }
      ScanWord();  // a letter, "_" or a character above U+00FF
      uint8_t code = tkString;
      FReservedWords->Find(std::string_view(FBuffer).substr(FTokenStart, FPos - FTokenStart), code);
      return code;
    }
  }
}

// Takes 'it''s'#13'x' as one token: the doubled quote is stepped over as a pair, the quote after
// "s" closes the part, "#13" is passed, and the next quote sends the outer loop round again.
void TFileTokenizer::ScanQuoted() {
  const size_t size = FBuffer.size();
  for (;;) {
    ++FPos;  // the opening quote
    bool closed = false;
    while (FPos < size) {
      const char c = FBuffer[FPos];
      if (c == '\'') {
        if (FPos + 1 < size && FBuffer[FPos + 1] == '\'') {
          FPos += 2;
          continue;
        }
        ++FPos;
        closed = true;
        break;
      }
      // The line end is left for Scan, which counts the line.
      if (EndsLine(c)) break;
      ++FPos;
    }
    if (!closed || FPos >= size || FBuffer[FPos] != '#') return;
    // Character codes after the closing quote, possibly followed by another quoted part.
    while (FPos < size && FBuffer[FPos] == '#') {
      ++FPos;
      if (FPos < size && FBuffer[FPos] == '$') {
        ++FPos;
        while (FPos < size && IsHexDigit(FBuffer[FPos])) ++FPos;
      } else {
        while (FPos < size && IsDigit(FBuffer[FPos])) ++FPos;
      }
    }
    if (FPos >= size || FBuffer[FPos] != '\'') return;
  }
}

void TFileTokenizer::ScanWord() {
  const size_t size = FBuffer.size();
  while (FPos < size && !EndsWord(FBuffer[FPos])) ++FPos;
}

void TFileTokenizer::ScanDigits() {
  while (FPos < FBuffer.size() && IsDigit(FBuffer[FPos])) ++FPos;
}

uint8_t TFileTokenizer::ScanNumber() {
  const size_t size = FBuffer.size();
  ++FPos;  // "-" or the first digit
  ScanDigits();
  // "-5" is longer than one character and "7" is itself a digit, so both have digits; a lone "-"
  // has none and cannot take an exponent.
  bool hasDigits = FPos - FTokenStart > 1 || IsDigit(FBuffer[FTokenStart]);
  bool real = false;
  // The point belongs to the number only when a digit follows: "1." is the integer 1 and then a
  // symbol, while "-.5" is one real number.
  if (FPos + 1 < size && FBuffer[FPos] == '.' && IsDigit(FBuffer[FPos + 1])) {
    ++FPos;
    ScanDigits();
    real = hasDigits = true;
  }
  if (hasDigits && FPos < size && (FBuffer[FPos] == 'E' || FBuffer[FPos] == 'e')) {
    // Looks ahead without moving FPos, so in "12E+" the number ends at 12 and "E+" is read next as
    // a word.
    size_t p = FPos + 1;
    if (p < size && (FBuffer[p] == '+' || FBuffer[p] == '-')) ++p;
    if (p < size && IsDigit(FBuffer[p])) {
      FPos = p;
      ScanDigits();
      real = true;
    }
  }
  return real ? tkString : tkInteger;
}

const std::string& TFileTokenizer::CurrentString() {
  if (FTokenStringValid) return FCurrentString;
  std::string_view raw = std::string_view(FBuffer).substr(FTokenStart, FTokenEnd - FTokenStart);
  // Both outer quotes must be there: an unclosed string keeps its opening quote, and 'a'#13 stays
  // as written because it ends in a digit.
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') raw = raw.substr(1, raw.size() - 2);
  if (raw.find('\'') == std::string_view::npos) {
    // Nothing to undouble (the usual text): copied as it stands, into the previous text's memory.
    FCurrentString.assign(raw);
    FTokenStringValid = true;
    return FCurrentString;
  }
  // Doubled quotes become single ones, pair by pair from the end.
  std::string text;
  text.reserve(raw.size());
  // For it''s this collects s, one quote, t, i, and the reversal below gives it's.
  for (size_t i = raw.size(); i > 0;) {
    text.push_back(raw[i - 1]);
    i -= (i >= 2 && raw[i - 1] == '\'' && raw[i - 2] == '\'') ? 2 : 1;
  }
  std::reverse(text.begin(), text.end());
  FCurrentString = std::move(text);
  FTokenStringValid = true;
  return FCurrentString;
}

std::string TFileTokenizer::CurrentRawString() const { return FBuffer.substr(FTokenStart, FTokenEnd - FTokenStart); }

int32_t TFileTokenizer::CurrentInteger() {
  const std::string& text = CurrentString();
  const size_t digitsAt = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A sign alone is refused here because all_of is true for an empty range. The digit test admits
  // decimal forms only, so "$1F" gives 0, while a quoted '+5' gives 5.
  if (digitsAt == text.size() || !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digitsAt), text.end(), IsDigit))
    return 0;
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : 0;
}

void TFileTokenizer::Cancel(const std::string& text) {
  // Set before the throw, so that line-level errors reported while the reader unwinds stay silent.
  FUserCancelled = true;
  throw EUserCancelled(text);
}

std::string TFileTokenizer::LineErrorText(const std::string& message) const {
  // The scan position is still on the current token's line here, because no token crosses a line
  // end and the one after it is consumed by the next Scan.
  return "Error reading " + FFileName + " at line " + std::to_string(CurrentLine()) + ": " + message + ".";
}

void TFileTokenizer::ShowErrorWithLineInfo(const std::string& message) {
  if (IgnoreErrors || FUserCancelled) return;
  const std::string text = LineErrorText(message);
  if (ErrorsToConsole) {
    WriteConsoleLine(text + " Loading cancelled.");
    Cancel(text);
  }
  const int answer = ClientMessageDialog(text + "\rCancel loading this file?", "Configuration Error",
                                         TMessageDialogKind::Error, TMessageDialogButton::Yes | TMessageDialogButton::No);
  // Any answer other than Yes returns normally, and the reader goes on with the token it has.
  if (answer == MessageDialogButtonInfo(TMessageDialogButton::Yes).ModalResult) Cancel(text);
}

// Returns normally in every mode; after a failed read the reader then simply meets tkEOF as its
// first token.
void TFileTokenizer::ShowErrorWithFileInfo(const std::string& message) {
  if (IgnoreErrors) return;
  const std::string text = "Error reading " + FFileName + ": " + message + ".";
  if (ErrorsToConsole) {
    WriteConsoleLine(text);
  } else {
    ShowErrorBox(text);
  }
}

void TFileTokenizer::ShowUnexpectedTokenError() {
  ShowErrorWithLineInfo("unexpected token \"" + CurrentString() + "\"");
}

void TFileTokenizer::ShowUnexpectedEOFError() { ShowErrorWithLineInfo("unexpected end of file"); }
