// The reader of the host's keyword-based text configuration files (installation files, user
// resource files, layout files, speed settings). A reader derives from TFileTokenizer, adds its
// keyword table in AddReservedWords, and drives the tokenizer with GetNextToken / CheckNextToken.
// The tokenizer owns the error policy of all readers: a line-numbered message, the question
// "Cancel loading this file?" and EUserCancelled, which lets a reader drop the file.
//
// Token grammar (the text is scanned by code points):
// - The character 0 ends the text; the blank and the control characters other than CR and LF are
//   skipped; CR, LF, CR LF and LF CR each end a line.
// - "//" starts a comment up to the next control character other than tab; a single "/" is a symbol.
// - A single quote starts a quoted string up to the next single quote; two quotes in a row stand for
//   one; the string cannot pass a control character other than tab, so an unclosed string ends at
//   the line end. A "#" right after the closing quote continues the token with character codes
//   ("#13", "#$0D") and further quoted parts, kept as written.
// - A letter, "_" or any character above U+00FF starts a word, which runs up to the character 0, a
//   tab, CR, LF, blank, double quote, single quote or "=" (so "SCH:Place" and "C:\a\b.dll" are one
//   word). A reserved word (case ignored) gives its code, any other word a string.
// - "-" or a digit starts a number: that character and the following digits, then optionally "."
//   and digits, then optionally "E" or "e", a sign and digits. With a fraction or an exponent it is
//   a string token (a real number), else an integer token; a lone "-" is an integer token whose
//   CurrentInteger is 0.
// - Any other character from "!" up to U+00FF is a token of its own: "=" gives code 1, others 3.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/RT_Text.h"
#include "base/RT_Exceptions.h"

// Loading of a file was cancelled (by the user, by console mode or at a second unexpected end of
// the text). The message is the error text without the question.
class EUserCancelled : public Exception {
 public:
  using Exception::Exception;
};

// Token codes.
inline constexpr uint8_t tkEnd = 0;      // the reserved word "End"
inline constexpr uint8_t tkEquals = 1;   // a lone "="
inline constexpr uint8_t tkNone = 2;     // nothing read yet
inline constexpr uint8_t tkString = 3;   // quoted string, plain word, real number or other symbol
inline constexpr uint8_t tkInteger = 4;  // integer number
inline constexpr uint8_t tkEOF = 5;      // end of the text
inline constexpr uint8_t tkFirstReserved = 6;  // 6 to 255: the reserved words of a derived reader

// A set of token codes.
class TTokenSet {
 public:
  constexpr TTokenSet() = default;
  constexpr TTokenSet(std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes) Include(code);
  }
  constexpr void Include(uint8_t code) { FBits[code / 64] |= uint64_t{1} << (code % 64); }
  constexpr bool Contains(uint8_t code) const { return (FBits[code / 64] >> (code % 64)) & 1u; }

 private:
  uint64_t FBits[4] = {};
};

// The reserved words of a reader, each with its token code; sorted, case ignored. A word added
// again keeps its first code.
class TReservedWords {
 public:
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Add(std::string_view word, uint8_t code);
  // True and the code when the word is reserved.
  bool Find(std::string_view word, uint8_t& code) const;
  int Count() const { return static_cast<int>(FWords.size()); }

 private:
  void Sort();

  std::vector<std::pair<std::string, uint8_t>> FWords;
  // The sorted words by their case-folded form (SameText's key), so that a word of the text is
  // found by one hash lookup.
  std::unordered_map<std::string, uint8_t, TTextHash, std::equal_to<>> FByFoldedWord;
  size_t FLongestFoldedWord = 0;
  int FUpdateCount = 0;
  bool FSorted = true;
};

class TFileTokenizer {
 public:
  // How the file's bytes become text: `Normal` Windows-1252; `Unicode` by byte-order mark (UTF-8,
  // UTF-16LE, UTF-16BE), without one 7-bit ASCII with every byte above 127 read as "?"; `Raw` byte n
  // as U+00nn.
  enum class TMode : int { Normal = 0, Unicode = 1, Raw = 2 };

  // Reads the whole file. A missing file gives an empty text without a message. A file that exists
  // but cannot be read gives an empty text and the file-level message "file could not be opened for
  // read", reported when the first token is asked for, so that the flags set after construction
  // apply to it. The current token is tkNone.
  TFileTokenizer(const std::string& path, TMode mode);
  // The same with the file's bytes just read from the path through ReadFileBytes, so that the file
  // is neither read nor looked at again.
  TFileTokenizer(const std::string& path, const std::string& bytes, TMode mode);
  TFileTokenizer(const TFileTokenizer&) = delete;
  TFileTokenizer& operator=(const TFileTokenizer&) = delete;
  virtual ~TFileTokenizer() = default;

  // Reads the next token and answers its code (tkEOF at and after the end of the text).
  uint8_t GetNextToken();
  // GetNextToken; a code outside the expected set is reported ("unexpected end of file" for tkEOF,
  // else "unexpected token ...") and still answered, unless the report cancels loading. Meeting the
  // end of the text outside the expected set a second time raises EUserCancelled without a message,
  // so a reader that goes on after the first report can never loop at the end of the text.
  uint8_t CheckNextToken(const TTokenSet& expected);
  // CheckNextToken({tkString}); the text is CurrentString().
  uint8_t GetNextString(std::string& text);

  uint8_t CurrentToken() const { return FCurrentToken; }
  // The current token with the quotes of a quoted string removed and doubled quotes made single.
  const std::string& CurrentString();
  // The current token as written.
  std::string CurrentRawString() const;
  // Where the current token starts and ends in Text(), for readers that take raw text between two
  // tokens.
  size_t CurrentTokenStart() const { return FTokenStart; }
  size_t CurrentTokenEnd() const { return FTokenEnd; }
  // CurrentString as a decimal integer; 0 when it is not one.
  int32_t CurrentInteger();
  // Line of the scan position, counted from 1.
  int CurrentLine() const { return FLine + 1; }
  // The file name without its folder, as the messages name it.
  const std::string& FileName() const { return FFileName; }
  // The decoded text of the file.
  const std::string& Text() const { return FBuffer; }
  // Loading was cancelled; later line-level errors are silent.
  bool UserCancelled() const { return FUserCancelled; }

  // "Error reading " + file + " at line " + CurrentLine() + ": " + message + ".", the text of every
  // line-level error.
  std::string LineErrorText(const std::string& message) const;
  // LineErrorText(message). Nothing with IgnoreErrors or
  // after a cancel. With ErrorsToConsole the text and " Loading cancelled." go to standard output as
  // one line and loading is cancelled; otherwise the message dialog asks "Cancel loading this
  // file?" (caption "Configuration Error", Yes and No) and Yes cancels. Cancelling raises
  // EUserCancelled with the text.
  void ShowErrorWithLineInfo(const std::string& message);
  // "Error reading " + file + ": " + message + "." to standard output with ErrorsToConsole, else in
  // the error box; nothing with IgnoreErrors. Never cancels.
  void ShowErrorWithFileInfo(const std::string& message);
  // "unexpected token " + the current string in double quotes.
  void ShowUnexpectedTokenError();
  void ShowUnexpectedEOFError();

  // Messages go to standard output instead of dialogs; the first line-level error cancels.
  bool ErrorsToConsole = false;
  // No message at all; line-level errors never cancel.
  bool IgnoreErrors = false;

  // Reads a whole file's bytes; raises an Exception when the file cannot be opened or read.
  using TFileReader = std::function<std::string(const std::string& path)>;
  // The whole file's bytes through the installed reader (the file system's by default), for readers
  // that look at a file before they tokenize it; raises an Exception when it cannot be read.
  static std::string ReadFileBytes(const std::string& path);
  // Replaces the reader of every later tokenizer (an empty function restores the file system's)
  // and answers the previous one; tests use it to make reads fail.
  static TFileReader SetFileReader(TFileReader reader);

 protected:
  // Fills the reserved-word list; the base adds "End" (tkEnd). A derived reader calls the base, then
  // adds its table between BeginUpdate and EndUpdate. Called once per reader kind (the reader's
  // class), when the first reader of that kind reads its first token; every later reader of the
  // kind shares that table, so the words must depend on the class alone.
  virtual void AddReservedWords(TReservedWords& words);

 private:
  void Start();
  // Reads the file, or takes `bytes` when they are given.
  void ReadFile(const std::string& path, TMode mode, const std::string* bytes);
  uint8_t Scan();
  void SkipLineEnd(char c);
  void ScanQuoted();
  void ScanWord();
  uint8_t ScanNumber();
  void ScanDigits();
  [[noreturn]] void Cancel(const std::string& text);
  // The reserved words of this reader's kind, built on first use.
  const TReservedWords& ReservedWordsOfKind();

  std::string FFileName;
  std::string FBuffer;
  size_t FPos = 0;
  size_t FTokenStart = 0;
  size_t FTokenEnd = 0;
  int FLine = 0;
  uint8_t FCurrentToken = tkNone;
  std::string FCurrentString;
  bool FTokenStringValid = false;
  bool FUserCancelled = false;
  bool FStarted = false;
  bool FUnexpectedEOFReported = false;
  std::string FPendingFileError;
  const TReservedWords* FReservedWords = nullptr;
};
