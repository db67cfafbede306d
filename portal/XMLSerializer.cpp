#include "portal/XMLSerializer.h"

#include "base/RT_Text.h"
#include "platform/DebugOutput.h"
#include "portal/PortalServiceError.h"

namespace portal {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name starts with an ASCII letter, "_" or any byte of a non-ASCII character.
bool IsNameStart(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

std::string Escape(std::string_view text, bool quotes) {
  size_t extra = 0;
  for (char c : text)
    if (c == '&' || c == '<' || c == '>' || (quotes && c == '"')) ++extra;
  if (extra == 0) return std::string(text);
  std::string out;
  out.reserve(text.size() + extra * 5);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (quotes) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
  return out;
}

// Sends a text to the debug output in pieces of at most 200 bytes, broken at line ends, else at the
// last blank before the limit, else cut (never inside a character).
void SendToDebugOutput(std::string_view text) {
  constexpr size_t kLimit = 200;
  while (!text.empty()) {
    size_t lineEnd = text.find('\n');
    std::string_view piece;
    if (lineEnd != std::string_view::npos && lineEnd <= kLimit) {
      piece = text.substr(0, lineEnd);
      text.remove_prefix(lineEnd + 1);
      if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    } else if (text.size() <= kLimit) {
      piece = text;
      text = {};
    } else {
      size_t blank = text.rfind(' ', kLimit);
      if (blank != std::string_view::npos && blank > 0) {
        piece = text.substr(0, blank);
        text.remove_prefix(blank + 1);
      } else {
        size_t cut = kLimit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        if (cut == 0) cut = kLimit;
        piece = text.substr(0, cut);
        text.remove_prefix(cut);
      }
    }
    OutputDebugString(piece);
  }
}

}  // namespace

std::string XMLEscapeData(std::string_view text) { return Escape(text, false); }

std::string XMLEscapeAttribute(std::string_view text) { return Escape(text, true); }

std::string XMLReplaceEntities(std::string_view text) {
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
  std::string out(text.substr(0, amp));
  for (size_t i = amp; i < text.size();) {
    if (text[i] == '&') {
      bool replaced = false;
      for (const auto& [entity, c] : kEntities)
        if (text.compare(i, entity.size(), entity) == 0) {
          out += c;
          i += entity.size();
          replaced = true;
          break;
        }
      if (replaced) continue;
    }
    out += text[i++];
  }
  return out;
}

// ---- TXMLTextSerializer: output ------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLTextSerializer, TSerializer)

void TXMLTextSerializer::Put(std::string_view text) { OutBuf += text; }

void TXMLTextSerializer::PutLn(std::string_view text) {
  OutBuf += text;
  PutLine(OutBuf);
  OutBuf.clear();
}

void TXMLTextSerializer::Flush() {
  if (OutBuf.empty()) return;
  Write(OutBuf);
  OutBuf.clear();
}

void TXMLTextSerializer::BeforeDestruction() {
  Flush();
  TSerializer::BeforeDestruction();
}

// ---- TXMLTextSerializer: tokenizer ---------------------------------------------------------------

bool TXMLTextSerializer::IsBlankToken(std::string_view token) {
  if (token.empty()) return false;
  for (char c : token)
    if (!IsBlank(c)) return false;
  return true;
}

void TXMLTextSerializer::NextChar() {
  if (fInputEnded) {
    BufCh = EndChar;
    return;
  }
  if (static_cast<size_t>(Bufp) <= InBuf.size()) {
    BufCh = InBuf[static_cast<size_t>(Bufp) - 1];
    ++Bufp;
    return;
  }
  std::string line;
  if (GetLine(line)) {
    fInputEnded = true;
    BufCh = EndChar;
    return;
  }
  if (!IsValidUtf8(line)) line = Utf32ToUtf8(Utf8ToUtf32(line));  // ill-formed bytes become U+FFFD
  InBuf = std::move(line);
  Bufp = 1;
  ++FIndex;
  BufCh = '\n';  // every change of line reads as a line feed
}

const std::string& TXMLTextSerializer::Peek() {
  if (!fHaveToken) Get();
  return Token;
}

const std::string& TXMLTextSerializer::Get() {
  Token.clear();
  fHaveToken = true;

  if (InCDAta || InComment) {
    const std::string_view terminator = InCDAta ? "]]>" : "-->";
    while (BufCh != EndChar) {
      Token += BufCh;
      NextChar();
      if (Token.size() >= 3 && std::string_view(Token).substr(Token.size() - 3) == terminator) {
        Token.resize(Token.size() - 3);
        break;
      }
    }
    InCDAta = InComment = false;
    InMarkup = true;
    return Token;
  }

  if (InMarkup) {
    while (IsBlank(BufCh)) {
      Token += BufCh;
      NextChar();
    }
    if (BufCh == EndChar) {
      if (Token.empty()) Token.assign(1, EndChar);
      return Token;
    }
    if (BufCh != '<') {
      while (BufCh != '<' && BufCh != EndChar) {
        Token += BufCh;
        NextChar();
      }
      return Token;
    }
    Token.clear();  // white space before markup is dropped
  }

  ReadMarkupToken();
  return Token;
}

void TXMLTextSerializer::ReadMarkupToken() {
  while (IsBlank(BufCh)) NextChar();
  char c = BufCh;
  if (c == EndChar) {
    Token.assign(1, EndChar);
    return;
  }
  auto take = [&] {
    Token += BufCh;
    NextChar();
  };
  switch (c) {
    case '"':
    case '\'':
      take();
      while (BufCh != c && BufCh != EndChar) take();
      if (BufCh == c) take();
      return;
    case '&':
      take();
      while (BufCh != ';' && !IsBlank(BufCh) && BufCh != EndChar) take();
      if (BufCh == ';') take();
      return;
    case '-':
      take();
      if (BufCh == '-') {
        take();
        if (BufCh == '>') {
          take();
          InMarkup = true;
        }
      }
      return;
    case '/':
    case '?':
      take();
      if (BufCh == '>') {
        take();
        InMarkup = true;
      }
      return;
    case '=':
      take();
      return;
    case '>':
      take();
      InMarkup = true;
      return;
    case '<':
      take();
      InMarkup = false;
      if (BufCh == '/' || BufCh == '?') {
        take();
      } else if (BufCh == '!') {
        take();
        if (BufCh == '-') {
          take();
          if (BufCh == '-') {
            take();
            InComment = true;
          }
        } else if (BufCh == '[') {
          static constexpr std::string_view kCData = "[CDATA[";
          size_t matched = 0;
          while (matched < kCData.size() && BufCh == kCData[matched]) {
            take();
            ++matched;
          }
          if (matched == kCData.size()) InCDAta = true;
        }
        if ((InComment || InCDAta) && BufCh == '\n') NextChar();
      }
      return;
    default:
      break;
  }
  if (IsNameStart(c)) {
    while (IsNameChar(BufCh)) take();
    return;
  }
  take();
}

std::string TXMLTextSerializer::GetLn() {
  if (static_cast<size_t>(Bufp) > InBuf.size()) {
    if (fInputEnded) return std::string();
    std::string line;
    if (GetLine(line)) {
      fInputEnded = true;
      return std::string();
    }
    InBuf = std::move(line);
    Bufp = 1;
    ++FIndex;
  }
  std::string rest = InBuf.substr(static_cast<size_t>(Bufp) - 1);
  Bufp = static_cast<int32_t>(InBuf.size()) + 1;
  return rest;
}

void TXMLTextSerializer::ParseError(const std::string& message) {
  std::string text = "XML Parse error ( " + message + " ) in line : " + std::to_string(FIndex) + ":\r\n<<" +
                     InBuf + ">>";
  SendToDebugOutput(text);
  throw EPortalServiceError(text);
}

// ---- TXMLTextSerializer: streaming values --------------------------------------------------------

void TXMLTextSerializer::WriteString(std::string_view name, const std::string& text) {
  std::string line = Indentation();
  line += '<';
  line += StartTag(name);
  if (text.empty()) {
    line += " />";
  } else {
    line += '>';
    line += XMLEscapeData(text);
    line += "</";
    line += EndTag(name);
    line += '>';
  }
  PutLn(line);
}

void TXMLTextSerializer::WriteObject(std::string_view name, TSerializable* object) {
  if (!object) return;
  PutLn(Indentation() + "<" + std::string(StartTag(name)) + ">");
  ++Indent;
  object->Serialize(this);
  --Indent;
  PutLn(Indentation() + "</" + std::string(EndTag(name)) + ">");
}

void TXMLTextSerializer::WriteList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  PutLn(Indentation() + "<" + std::string(StartTag(name)) + ">");
  ++Indent;
  for (int32_t i = 0; i < list->Count(); ++i) WriteObject(name, list->Get_Items(i));
  --Indent;
  PutLn(Indentation() + "</" + std::string(EndTag(name)) + ">");
}

void TXMLTextSerializer::WriteStrings(std::string_view name, const std::vector<std::string>& strings) {
  for (const std::string& s : strings) WriteString(name, s);
}

void TXMLTextSerializer::SkipProcessingInstructions() {
  while (Peek() == "<?") {
    while (!IsEndToken(Get()) && Token != "?>") {
    }
    Get();
  }
}

void TXMLTextSerializer::SkipCommentsAndInstructions() {
  while (true) {
    SkipProcessingInstructions();
    if (Peek() == "<!--") {
      Get();  // the comment's content
      Get();
      continue;
    }
    if (IsBlankToken(Peek())) {
      Get();
      continue;
    }
    return;
  }
}

void TXMLTextSerializer::ExpectToken(std::string_view token) {
  while (IsBlankToken(Peek())) Get();
  if (Peek() != token) ParseError("Expected : " + std::string(token));
  Get();
}

void TXMLTextSerializer::SkipAttributeTokens() {
  while (!IsEndToken(Peek()) && Token != ">" && Token != "/>") Get();
}

std::string TXMLTextSerializer::ReadString(std::string_view name) {
  const std::string_view wanted = EndTag(name);
  while (true) {
    SkipCommentsAndInstructions();
    if (IsEndToken(Peek()))
      ParseError("Reached EOF - Unable to find string tag name \"" + std::string(wanted) + "\"");
    if (Token != "<") {
      Get();  // end tags and text of elements passed over
      continue;
    }
    Get();
    const bool match = Token == wanted;
    Get();
    SkipAttributeTokens();
    if (Token == "/>") {
      Get();
      if (match) return std::string();
      continue;
    }
    if (IsEndToken(Token)) continue;
    Get();  // past ">"
    std::string text;
    while (!IsEndToken(Peek()) && Token != "<" && Token != "</" && Token != "<?" && Token != "<!--" &&
           Token != "<![CDATA[" && Token != "<!") {
      text += XMLReplaceEntities(Token);
      Get();
    }
    if (match) {
      ExpectToken("</");
      ExpectToken(wanted);
      ExpectToken(">");
      return text;
    }
  }
}

void TXMLTextSerializer::ReadObject(std::string_view name, TSerializable* object) {
  const std::string_view wanted = EndTag(name);
  while (true) {
    SkipCommentsAndInstructions();
    if (IsEndToken(Peek()))
      ParseError("Reached EOF - Unable to find object tag name \"" + std::string(wanted) + "\"");
    if (Token != "<") {
      Get();
      continue;
    }
    Get();
    const bool match = Token == wanted;
    Get();
    SkipAttributeTokens();
    if (IsEndToken(Token)) continue;
    const bool empty = Token == "/>";
    Get();
    if (!match) continue;
    if (empty || !object) return;
    object->DeSerialize(this);
    ExpectToken("</");
    ExpectToken(wanted);
    ExpectToken(">");
    return;
  }
}

// ---- TXMLStringSerializer ------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLStringSerializer, TXMLTextSerializer)

bool TXMLStringSerializer::GetLine(std::string& line) {
  line.clear();
  if (fReadOffset >= Buffer.size()) return true;
  size_t lineFeed = Buffer.find('\n', fReadOffset);
  size_t end = lineFeed == std::string::npos ? Buffer.size() : lineFeed;
  line.assign(Buffer, fReadOffset, end - fReadOffset);
  fReadOffset = lineFeed == std::string::npos ? Buffer.size() : lineFeed + 1;
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return false;
}

int32_t TXMLStringSerializer::PutLine(std::string_view text) {
  Buffer += text;
  Buffer += "\r\n";
  return 0;
}

int32_t TXMLStringSerializer::Write(std::string_view text) {
  Buffer += text;
  return 0;
}

void TXMLStringSerializer::SetInput(std::string text) {
  Buffer = std::move(text);
  fReadOffset = 0;
}

}  // namespace portal
