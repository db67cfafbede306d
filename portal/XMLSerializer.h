// The XML text serializer: writes elements as indented XML text (4 blanks per level, lines ending
// CR LF) and cuts XML text into the tokens from which elements are parsed. On its own it is also a
// streaming serialiser of flat tagged values. TXMLStringSerializer keeps its input and output in
// one text in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "portal/Serializer.h"

namespace portal {

// "&", "<" and ">" as entities (element data).
std::string XMLEscapeData(std::string_view text);
// "&", "<", ">" and the double quote as entities (attribute values).
std::string XMLEscapeAttribute(std::string_view text);
// "&amp;", "&lt;", "&gt;", "&apos;" and "&quot;" replaced by their characters; any other "&"
// sequence stays. A replaced "&" is never read again.
std::string XMLReplaceEntities(std::string_view text);

class TXMLTextSerializer : public TSerializer {
  ZP_SERIALIZABLE(TXMLTextSerializer, TSerializer)

 public:
  // The end of the input; as a token, the text of this one character.
  static constexpr char EndChar = '\x1A';

  std::string OutBuf;       // the output line being built
  std::string InBuf;        // the input line being read
  int32_t Bufp = 1;         // 1-based position of the next character in InBuf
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

 private:
  void NextChar();
  void ReadMarkupToken();
  void SkipCommentsAndInstructions();
  void ExpectToken(std::string_view token);
  void SkipAttributeTokens();

  bool fHaveToken = false;
  bool fInputEnded = false;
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

  // Replaces Buffer with a text to read from its start.
  void SetInput(std::string text);

 private:
  size_t fReadOffset = 0;
};

}  // namespace portal
