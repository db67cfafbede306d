// The XML text serializer: writes elements as indented XML text (4 blanks per level, lines ending
// CR LF) and cuts XML text into the tokens from which elements are parsed. On its own it is also a
// streaming serialiser of flat tagged values. TXMLStringSerializer keeps its input and output in
// one text in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "portal/Serializer.h"

namespace portal {

// "&", "<" and ">" as entities (element data).
std::string XMLEscapeData(std::string_view text);
// "&", "<", ">" and the double quote as entities (attribute values).
std::string XMLEscapeAttribute(std::string_view text);
// "&amp;", "&lt;", "&gt;", "&apos;" and "&quot;" replaced by their characters; any other "&"
// sequence stays. A replaced "&" is never read again.
std::string XMLReplaceEntities(std::string_view text);
// The same, appended to `out`.
void XMLAppendReplacingEntities(std::string& out, std::string_view text);
// The same, written to `out` (room for text.size() characters); the length written.
size_t XMLReplaceEntitiesInto(std::string_view text, char* out);

class TXMLTextSerializer : public TSerializer {
  ZP_SERIALIZABLE(TXMLTextSerializer, TSerializer)

 public:
  // The end of the input; as a token, the text of this one character.
  static constexpr char EndChar = '\x1A';

  std::string OutBuf;       // the output line being built
  std::string InBuf;        // the input line being read (brought up to date for an error and GetLn)
  int32_t Bufp = 1;         // 1-based position of the next character in InBuf (likewise)
  char BufCh = ' ';         // the current input character
  std::string Token;        // the current token
  bool InMarkup = false;    // between tags, in element content
  bool InCDAta = false;     // the next token is the content of a CDATA section
  bool InComment = false;   // the next token is the content of a comment
  int32_t FIndex = 0;       // number of the input line being read, from 1

  void Put(std::string_view text) override;
  void PutLn(std::string_view text) override;
  const std::string& Get() override;
  std::string GetLn() override;
  const std::string& Peek() override;
  // In-place reading, for the element parser: the same tokens as Get and Peek, as views that stay
  // valid until the next token is read. Reading this way leaves Token and FIndex behind; SyncToken
  // brings them up to date, and must run before anything else reads them (Peek, Get, ParseError).
  std::string_view PeekView() { return fHaveToken ? fView : NextView(); }
  std::string_view NextView();
  void SyncToken();
  // Whether PeekView and NextView read what Peek and Get would: Get and Peek are this class's own.
  bool ReadsInPlace() const;
  // For reading a whole element straight from the input bytes: when the current token is a "<"
  // read in place in tag mode, the input up to where reading stops and the offset of the byte after
  // that "<"; false otherwise. Nothing changes until ResumeInContent.
  bool StartTagInPlace(std::string_view& input, size_t& after) const;
  // Continues as after a ">" or "/>" token that ends before byte `offset` of that input: the
  // token there, read in element content, becomes the current one (as NextView).
  void ResumeInContent(size_t offset);
  // After a ">" or "/>" token and the token read after it in element content: the offset in the
  // input where reading that token began (the end of the input when it was the end).
  size_t ContentOffset() const { return fScanFrom >= 2 ? std::min(fScanFrom - 2, fLimit) : 0; }
  // Raises EPortalServiceError with "XML Parse error ( <message> ) in line : <n>:", CR LF and
  // "<<" the input line ">>"; the same text goes to the debug output in pieces.
  void ParseError(const std::string& message) override;
  void Flush() override;
  std::string ReadString(std::string_view name) override;
  void WriteString(std::string_view name, const std::string& text) override;
  void ReadObject(std::string_view name, TSerializable* object) override;
  void WriteObject(std::string_view name, TSerializable* object) override;
  void WriteList(std::string_view name, TSerializableList* list) override;
  void WriteStrings(std::string_view name, const std::vector<std::string>& strings) override;

  // The indentation of the current level: 4 blanks per level.
  std::string Indentation() const { return std::string(static_cast<size_t>(Indent > 0 ? Indent : 0) * 4, ' '); }
  static bool IsEndToken(std::string_view token) { return token.size() == 1 && token[0] == EndChar; }
  // White space only (tab, line feed, carriage return, blank).
  static bool IsBlankToken(std::string_view token);
  // While the token is "<?": every token up to "?>" and the one after it.
  void SkipProcessingInstructions();

 protected:
  void BeforeDestruction() override;

 protected:
  // The whole input, taken in at the first token: the lines that GetLine gives, each followed by a
  // line feed (a line with ill-formed UTF-8 has its bad bytes replaced by U+FFFD, as each line read
  // does). The tokenizer reads it in place as the sequence of current characters: a blank (before
  // anything is read), then a line feed before every line (every change of line reads as one),
  // where a run of carriage returns that ends a line, and a line feed that ends the text, are not
  // read.
  virtual void LoadInput(std::string& text);
  // For a LoadInput that looks at every byte of the text it hands over: one pass that notes what
  // reading it needs (its end character, its line feeds) and answers whether the text is ASCII.
  // A LoadInput that changes the text after it calls it again; without a call, EnsureInput makes
  // the pass itself.
  bool SurveyInput(const std::string& text);

 private:
  // Positions count the two characters before the text (the blank and the first line feed), then
  // the text's bytes: position p >= 2 is byte p - 2 of fText.
  void EnsureInput();
  char CharAt(size_t position) const {
    if (position >= 2) return position - 2 < fLimit ? fText[position - 2] : EndChar;
    return position == 0 ? ' ' : (fHasLines ? '\n' : EndChar);
  }
  // Makes the character at `position` the current one; a run of carriage returns that ends a
  // line is passed over to its line feed; past fLimit the current character is the end.
  void MoveTo(size_t position);
  size_t Current() const { return fNext - 1; }
  size_t EndPosition() const { return fHasLines ? fLimit + 2 : 1; }
  // The next token, read in place; FIndex is left behind.
  std::string_view ScanToken();
  // The characters from `from` up to `to` as a view: the text's bytes, or the characters read
  // spelt out in fScratch (carriage returns ending a line, or the characters before the text).
  std::string_view TokenView(size_t from, size_t to);
  // The same, and `to` becomes the current character.
  std::string_view TakeToken(size_t from, size_t to);
  void AppendCharacters(std::string& out, size_t from, size_t to) const;
  std::string_view ReadMarkupToken();
  // FIndex counts the line feeds read so far; InBuf and Bufp describe the current line.
  void SyncLineIndex();
  void SyncCurrentLine();
  void SkipCommentsAndInstructions();
  void ExpectToken(std::string_view token);
  void SkipAttributeTokens();

  bool fHaveToken = false;
  std::string_view fView;  // the current token, in fText or fScratch
  size_t fScanFrom = 0;    // the position where reading the current token began
  std::string fScratch;
  bool fLoaded = false;
  bool fHasLines = false;  // GetLine gave at least one line
  std::string fText;
  size_t fEnd = 0;      // the text's end less a line feed ending it and carriage returns before it
  size_t fLimit = 0;    // fEnd, or the first end character in the text (a literal one stops reading)
  size_t fNext = 1;     // the position after the current character
  size_t fCounted = 0;  // the line feeds before this position are counted in FIndex
  // What SurveyInput found in the text at fSurveyed (its first end character, the line feeds
  // before every block of it).
  const char* fSurveyed = nullptr;
  size_t fSurveyedSize = 0;
  size_t fFirstEndChar = 0;
  std::vector<size_t> fLineFeedsBefore;
};

class TXMLStringSerializer : public TXMLTextSerializer {
  ZP_SERIALIZABLE(TXMLStringSerializer, TXMLTextSerializer)

 public:
  // Output lines are appended (each with CR LF); input lines are taken from the front.
  std::string Buffer;

  // The text up to the first line feed (or the rest), trailing carriage returns removed; true when
  // nothing was left, which is the end of the input. Advances an offset rather than cutting Buffer.
  bool GetLine(std::string& line) override;
  int32_t PutLine(std::string_view text) override;
  int32_t Write(std::string_view text) override;

  // Replaces Buffer with a text to read from its start (before the first token is asked for).
  void SetInput(std::string text);

 protected:
  // Takes all of Buffer from the read offset at once (Buffer is left empty, the whole input read),
  // without copying it when it is well-formed UTF-8.
  void LoadInput(std::string& text) override;

 private:
  size_t fReadOffset = 0;
};

}  // namespace portal
