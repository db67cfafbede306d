/*
 * Turns XML text into tokens and C++ values into XML text. Input is taken in whole by EnsureInput
 * at the first read, and scanning then moves over fText by position: positions 0 and 1 stand
 * before the text, and position p from 2 on is byte p - 2. NextView yields a view of the next
 * token, Get also copies it to Token and brings the line number up to date, and ReadString and
 * ReadObject search forward through these tokens. InMarkup, InCDAta and InComment carry the
 * scanner's state from one token to the next. Output gathers in OutBuf until PutLn or Flush passes
 * it on.
 */
#include "portal/XMLSerializer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "base/RT_Text.h"
#include "platform/DebugOutput.h"
#include "portal/PortalServiceError.h"
#include "portal/XMLScan.h"

namespace portal {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name starts with an ASCII letter, "_" or any byte of a non-ASCII character.
constexpr bool IsNameStart(char c) {
  // The comparison with 0x80 needs the unsigned value: where char is signed, the bytes of
  // non-ASCII characters are negative.
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

constexpr bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// IsNameChar as a table, for the tokenizer's name loop.
struct TNameCharTable {
  // Indexed by the byte as unsigned char; a plain char could give a negative index. Filled at
  // compile time.
  bool Is[256] = {};
  constexpr TNameCharTable() {
    for (int c = 0; c < 256; ++c) Is[c] = IsNameChar(static_cast<char>(c));
  }
};
constexpr TNameCharTable kNameChars;

// The first pass counts the characters to replace, so text without them is copied as it is.
// Otherwise room is reserved for the longest case, "&quot;", which adds 5 bytes to the one it
// replaces: "a<b&c" reserves 5 + 2 * 5 = 15 bytes and becomes the 12 bytes of "a&lt;b&amp;c".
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
      // The search starts at index 200, so a blank found there still leaves a piece of 200 bytes.
      // A blank at index 0 is not used, as it would give an empty piece.
      size_t blank = text.rfind(' ', kLimit);
      if (blank != std::string_view::npos && blank > 0) {
        piece = text.substr(0, blank);
        text.remove_prefix(blank + 1);
      } else {
        size_t cut = Utf8BoundaryBefore(text, kLimit);
        // A cut of 0 would remove nothing and the loop would not end.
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

// The result is never longer than the input, so `out` needs room for text.size() bytes; it must
// not overlap `text`, because the plain stretches go through memcpy. An "&" that starts none of
// the five entities is copied alone and reading goes on behind it. Replaced characters are not
// read again: "&amp;lt;" becomes "&lt;", not "<".
size_t XMLReplaceEntitiesInto(std::string_view text, char* out) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
  char* const start = out;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const size_t plain = amp == std::string_view::npos ? text.size() : amp;
    std::memcpy(out, text.data(), plain);
    out += plain;
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp);
    char replacement = '&';
    size_t length = 1;
    for (const auto& [entity, c] : kEntities)
      if (text.starts_with(entity)) {
        replacement = c;
        length = entity.size();
        break;
      }
    *out++ = replacement;
    text.remove_prefix(length);
  }
  return static_cast<size_t>(out - start);
}

void XMLAppendReplacingEntities(std::string& out, std::string_view text) {
  if (text.find('&') == std::string_view::npos) {
    out.append(text);
    return;
  }
  // Grows `out` by the longest possible result, decodes into the new room, then cuts off what was
  // not used: 3 bytes plus "a&lt;" grow to 8 and end as 5. `text` must not point into `out`, whose
  // bytes may move when it grows.
  const size_t size = out.size();
  out.resize(size + text.size());
  out.resize(size + XMLReplaceEntitiesInto(text, out.data() + size));
}

std::string XMLReplaceEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  XMLAppendReplacingEntities(out, text);
  return out;
}

// ---- TXMLTextSerializer: output ------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLTextSerializer, TSerializer)

void TXMLTextSerializer::Put(std::string_view text) { OutBuf += text; }

// Whatever Put has left in OutBuf comes first on the same line.
void TXMLTextSerializer::PutLn(std::string_view text) {
  OutBuf += text;
  PutLine(OutBuf);
  OutBuf.clear();
}

// Sends pending text through Write, so without the line end that PutLine stands for.
void TXMLTextSerializer::Flush() {
  if (OutBuf.empty()) return;
  Write(OutBuf);
  OutBuf.clear();
}

// Flushed before the base class's step, so that text put without a closing PutLn still gets
// written.
void TXMLTextSerializer::BeforeDestruction() {
  Flush();
  TSerializer::BeforeDestruction();
}

// ---- TXMLTextSerializer: tokenizer ---------------------------------------------------------------

bool TXMLTextSerializer::IsBlankToken(std::string_view token) {
  // An empty token does not count as blank: the content of an empty comment or CDATA section is a
  // token of its own, and loops that skip blank tokens must not swallow it.
  if (token.empty()) return false;
  for (char c : token)
    if (!IsBlank(c)) return false;
  return true;
}

// GetLine returns true when there are no more lines. Each line gets a line feed, the last one too;
// EnsureInput leaves that one out of the range it reads.
void TXMLTextSerializer::LoadInput(std::string& text) {
  text.clear();
  std::string line;
  while (!GetLine(line)) {
    if (!IsValidUtf8(line)) line = Utf32ToUtf8(Utf8ToUtf32(line));  // ill-formed bytes become U+FFFD
    text += line;
    text += '\n';
  }
}

// Records which text was surveyed by address and size, so that EnsureInput can tell whether
// LoadInput has already done it. The line feed counts serve SyncLineIndex and hold for this text
// only: after a change of the text the survey has to be made again.
bool TXMLTextSerializer::SurveyInput(const std::string& text) {
  const xmlscan::TSurvey survey = xmlscan::Survey(text.data(), text.size(), EndChar, fLineFeedsBefore);
  fSurveyed = text.data();
  fSurveyedSize = text.size();
  fFirstEndChar = survey.FirstStop;
  return survey.Ascii;
}

void TXMLTextSerializer::EnsureInput() {
  if (fLoaded) return;
  fLoaded = true;
  // Cleared so that an earlier survey cannot be taken for one of the text about to be loaded.
  fSurveyed = nullptr;
  LoadInput(fText);
  if (fSurveyed != fText.data() || fSurveyedSize != fText.size()) SurveyInput(fText);
  // Taken before the last line end is dropped: a text of just "\n" has one line, though nothing in
  // it is left to read.
  fHasLines = !fText.empty();
  fEnd = fText.size();
  if (fEnd > 0 && fText[fEnd - 1] == '\n') --fEnd;
  while (fEnd > 0 && fText[fEnd - 1] == '\r') --fEnd;
  // The first end character of the whole text, when before fEnd, is the first one before fEnd.
  fLimit = std::min(fFirstEndChar, fEnd);
  // Starts at position 0, ahead of the text, with a blank as the current character; the scanner
  // skips it like other white space.
  fNext = 1;
  fCounted = 0;
  BufCh = ' ';
}

// Makes the character at `position` the current one, with fNext one past it. A position on a
// carriage return that ends a line moves on to the line feed, or to the end: in "a\r\nb", position
// 3 becomes 4. In "a\rb" the carriage return is a character like others and stays. At or past the
// end, BufCh becomes EndChar.
void TXMLTextSerializer::MoveTo(size_t position) {
  if (position >= 2 && position < EndPosition() && fText[position - 2] == '\r') {
    size_t after = position - 2;
    while (after < fEnd && fText[after] == '\r') ++after;
    if (after == fEnd || fText[after] == '\n') position = after + 2;
  }
  if (position < EndPosition()) {
    BufCh = CharAt(position);
    fNext = position + 1;
  } else {
    BufCh = EndChar;
    fNext = EndPosition() + 1;
  }
}

void TXMLTextSerializer::AppendCharacters(std::string& out, size_t from, size_t to) const {
  to = std::min(to, EndPosition());
  for (; from < to && from < 2; ++from) out += CharAt(from);
  if (from >= to) return;
  const std::string_view bytes(fText.data() + (from - 2), to - from);
  if (bytes.find('\r') == std::string_view::npos) {
    out.append(bytes);
    return;
  }
  // Carriage returns that end a line are not read.
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] != '\r') {
      out += bytes[i++];
      continue;
    }
    // The run of carriage returns is followed in the whole text, past `to` if need be, since only
    // what comes after it tells whether it ends a line. What is appended still stops at `to`.
    size_t after = from - 2 + i;
    while (after < fEnd && fText[after] == '\r') ++after;
    const bool endsLine = after == fEnd || fText[after] == '\n';
    const size_t runEnd = std::min(after - (from - 2), bytes.size());
    if (!endsLine) out.append(bytes.substr(i, runEnd - i));
    i = runEnd;
  }
}

// Gives a view straight into fText when the range has no carriage return. Otherwise the characters
// are built in fScratch, and that view holds only until the next token that needs fScratch.
std::string_view TXMLTextSerializer::TokenView(size_t from, size_t to) {
  to = std::min(to, EndPosition());
  if (from >= 2 && from <= to) {
    const std::string_view bytes(fText.data() + (from - 2), to - from);
    if (bytes.find('\r') == std::string_view::npos) return bytes;
  }
  fScratch.clear();
  AppendCharacters(fScratch, from, to);
  return fScratch;
}

std::string_view TXMLTextSerializer::TakeToken(size_t from, size_t to) {
  const std::string_view token = TokenView(from, to);
  MoveTo(to);
  return token;
}

// Adds to FIndex the line feeds between fCounted, the position counted so far, and fNext, so no
// stretch is counted twice. With "a\nb" read to its end, the first line adds 1 and the line feed
// another 1. Moving back subtracts nothing.
void TXMLTextSerializer::SyncLineIndex() {
  if (fCounted < 2 && fNext >= 2) {
    if (fHasLines) ++FIndex;  // the first line
    fCounted = 2;
  }
  const size_t upTo = std::min(fNext, fEnd + 2);
  if (fCounted >= 2 && upTo > fCounted) {
    FIndex += static_cast<int32_t>(xmlscan::LineFeeds(fText.data(), fCounted - 2, upTo - 2, fLineFeedsBefore));
    fCounted = upTo;
  }
}

// Rebuilds InBuf and Bufp, the current line and the place in it, from the read position;
// ParseError uses the line in its message.
void TXMLTextSerializer::SyncCurrentLine() {
  SyncLineIndex();
  const size_t read = std::min(fNext, fEnd + 2);
  if (read < 2 || !fHasLines) {
    InBuf.clear();
    Bufp = 1;
    return;
  }
  const std::string_view text(fText.data(), fEnd);
  // The last character read is byte read - 3. In "ab\ncd" with "c" read, `read` is 6: the search
  // from byte 3 finds the line feed at 2, the line starts at 3, one byte of it is consumed, and
  // Bufp becomes 2.
  const size_t lineFeed = read > 2 ? text.rfind('\n', read - 3) : std::string_view::npos;
  const size_t start = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
  size_t end = std::min(text.find('\n', start), text.size());
  const size_t consumed = read - 2 - start;
  while (end > start && text[end - 1] == '\r') --end;
  InBuf.assign(text.substr(start, end - start));
  Bufp = static_cast<int32_t>(std::min(consumed, InBuf.size())) + 1;
}

const std::string& TXMLTextSerializer::Peek() {
  if (!fHaveToken) Get();
  return Token;
}

// The copy into Token stays valid while scanning goes on, which a view from NextView need not.
const std::string& TXMLTextSerializer::Get() {
  Token.assign(NextView());
  SyncLineIndex();
  return Token;
}

// Leaves Token and FIndex as they were; a caller that uses it directly calls SyncToken before
// relying on either. fScanFrom keeps the position where the scan began, before any skipped white
// space.
std::string_view TXMLTextSerializer::NextView() {
  EnsureInput();
  fHaveToken = true;
  fScanFrom = BufCh == EndChar ? EndPosition() : Current();
  fView = ScanToken();
  return fView;
}

bool TXMLTextSerializer::ReadsInPlace() const {
  // The exact class: a subclass may read its tokens otherwise, whatever class reference it names.
  const std::type_info& type = typeid(*this);
  return type == typeid(TXMLTextSerializer) || type == typeid(TXMLStringSerializer);
}

// Succeeds only when the current token is a plain "<" lying in fText. `input` is then the text up
// to fLimit and `after` the byte offset behind the "<". Nothing moves; ResumeInContent takes the
// offset at which token reading is to go on.
bool TXMLTextSerializer::StartTagInPlace(std::string_view& input, size_t& after) const {
  if (!fHaveToken || InMarkup || InCDAta || InComment || fView != "<") return false;
  const char* text = fText.data();
  if (fView.data() < text || fView.data() >= text + fLimit) return false;  // spelt out in fScratch
  input = std::string_view(text, fLimit);
  after = static_cast<size_t>(fView.data() - text) + 1;
  return true;
}

// `offset` is a byte offset in the text, hence the 2 added to make it a position. The state is set
// as after a ">", and the next token is read at once, so fView is current again.
void TXMLTextSerializer::ResumeInContent(size_t offset) {
  MoveTo(offset + 2);
  InMarkup = true;
  InCDAta = InComment = false;
  NextView();
}

void TXMLTextSerializer::SyncToken() {
  if (!fHaveToken) return;
  Token.assign(fView);
  SyncLineIndex();
}

namespace {
// A view of a static character, so it stays valid whatever happens to fText or fScratch.
constexpr std::string_view kEndToken(&TXMLTextSerializer::EndChar, 1);
}  // namespace

std::string_view TXMLTextSerializer::ScanToken() {
  const size_t start = BufCh == EndChar ? EndPosition() : Current();
  const size_t end = EndPosition();

  // Set by the opening token, so the whole content comes back as one token, possibly empty.
  // `terminator` is a byte offset: adding 2 gives its position, and 3 more passes the "]]>" or
  // "-->".
  if (InCDAta || InComment) {
    // Everything up to the terminator, which is consumed; or up to the end.
    size_t terminator = std::string_view::npos;
    if (start < end) {
      const size_t from = start < 2 ? 0 : start - 2;
      terminator = std::string_view(fText.data(), fLimit).find(InCDAta ? "]]>" : "-->", from);
    }
    std::string_view token;
    if (terminator == std::string_view::npos) {
      token = TakeToken(start, end);
    } else {
      token = TokenView(start, terminator + 2);
      MoveTo(terminator + 5);
    }
    InCDAta = InComment = false;
    InMarkup = true;
    return token;
  }

  // InMarkup means that content between tags is being read. In "<a> x <b>" the text token is " x "
  // with its blanks, while in "<a> <b>" the blank is dropped. White space that runs to the end of
  // the input is a token of its own, followed by the end token.
  if (InMarkup) {
    size_t i = start;
    while (i < end && IsBlank(CharAt(i))) ++i;
    if (i >= end) {
      const std::string_view token = i == start ? kEndToken : TokenView(start, i);
      MoveTo(end);
      return token;
    }
    if (CharAt(i) != '<') {
      // Text up to the next "<" or the end, with its white space and line breaks.
      const void* less = std::memchr(fText.data() + (i - 2), '<', fLimit - (i - 2));
      const size_t stop = less ? static_cast<size_t>(static_cast<const char*>(less) - fText.data()) + 2 : end;
      return TakeToken(start, stop);
    }
    MoveTo(i);  // white space before markup is dropped
  }

  return ReadMarkupToken();
}

// Reads one token inside a tag, or the opening of one. Tokens that close a tag, ">", "/>", "?>"
// and "-->", set InMarkup so that the next call reads content; those starting with "<" clear it.
std::string_view TXMLTextSerializer::ReadMarkupToken() {
  const size_t end = EndPosition();
  size_t i = BufCh == EndChar ? end : Current();
  while (i < end && IsBlank(CharAt(i))) ++i;
  if (i >= end) {
    MoveTo(end);
    return kEndToken;
  }
  const size_t start = i;
  const char c = CharAt(i++);
  switch (c) {
    case '"':
    case '\'': {
      // The token keeps both quotes, so a ">" or "?>" in a value cannot end the tag. The closing
      // quote at byte k is position k + 2, and the token ends one past it, at k + 3. Without a
      // closing quote the token runs to the end.
      const void* close = std::memchr(fText.data() + (i - 2), c, fLimit - (i - 2));
      i = close ? static_cast<size_t>(static_cast<const char*>(close) - fText.data()) + 3 : end;
      break;
    }
    case '&':
      while (i < end && CharAt(i) != ';' && !IsBlank(CharAt(i))) ++i;
      if (CharAt(i) == ';') ++i;
      break;
    case '-':
      if (CharAt(i) == '-') {
        ++i;
        if (CharAt(i) == '>') {
          ++i;
          InMarkup = true;
        }
      }
      break;
    case '/':
    case '?':
      if (CharAt(i) == '>') {
        ++i;
        InMarkup = true;
      }
      break;
    case '=':
      break;
    case '>':
      InMarkup = true;
      break;
    case '<':
      InMarkup = false;
      if (CharAt(i) == '/' || CharAt(i) == '?') {
        ++i;
      } else if (CharAt(i) == '!') {
        ++i;
        if (CharAt(i) == '-') {
          ++i;
          if (CharAt(i) == '-') {
            ++i;
            InComment = true;
          }
        } else if (CharAt(i) == '[') {
          // Characters that matched stay in the token even if the opening is not complete:
          // "<![CDx" gives "<![CD", and the "x" starts the next token.
          static constexpr std::string_view kCData = "[CDATA[";
          size_t matched = 0;
          while (matched < kCData.size() && CharAt(i) == kCData[matched]) {
            ++i;
            ++matched;
          }
          if (matched == kCData.size()) InCDAta = true;
        }
        if (InComment || InCDAta) {
          // A line feed right after the opening belongs to no token.
          const std::string_view token = TokenView(start, i);
          MoveTo(i);
          if (BufCh == '\n') MoveTo(fNext);
          return token;
        }
      }
      break;
    default:
      if (IsNameStart(c)) {
        // A name holds no carriage return: its bytes are the token.
        const char* text = fText.data() - 2;
        while (i < end && kNameChars.Is[static_cast<unsigned char>(text[i])]) ++i;
        MoveTo(i);
        return std::string_view(text + start, i - start);
      }
      break;
  }
  return TakeToken(start, i);
}

// Returns what follows the current character on its line, without the line end. An empty result
// can also mean the end of the input. Token is not changed, so Peek still gives the token read
// before.
std::string TXMLTextSerializer::GetLn() {
  EnsureInput();
  if (!fHasLines || fNext >= EndPosition()) return std::string();
  size_t from = fNext;
  if (CharAt(from) == '\n') ++from;  // the current line is read: the next one
  if (from >= EndPosition()) {
    MoveTo(from);
    SyncLineIndex();
    return std::string();
  }
  const std::string_view text(fText.data(), fEnd);
  const size_t lineEnd = std::min(text.find('\n', from - 2), text.size());
  size_t contentEnd = lineEnd;
  while (contentEnd > from - 2 && text[contentEnd - 1] == '\r') --contentEnd;
  std::string rest(text.substr(from - 2, contentEnd - (from - 2)));
  // The line break after the line (or the end) becomes the current character.
  MoveTo(lineEnd + 2);
  SyncLineIndex();
  return rest;
}

// Loads the input first, so an error can be reported before any token was read. It throws, and the
// readers below count on that: they have no path of their own for going on after an error.
void TXMLTextSerializer::ParseError(const std::string& message) {
  EnsureInput();
  SyncCurrentLine();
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

// Each item is an element of the same name as the list's own element and lies inside it. A null
// list writes nothing; an empty one writes its two tags.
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

// Stops at the end of the input too, where Get keeps returning the end token. Leaves the token
// after "?>" as the current one.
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
      // The content is one token even when empty, so two calls of Get always lead past the
      // comment.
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

// Goes one token past the expected one, so calls can be chained, as for "</", the name and ">".
void TXMLTextSerializer::ExpectToken(std::string_view token) {
  while (IsBlankToken(Peek())) Get();
  if (Peek() != token) ParseError("Expected : " + std::string(token));
  Get();
}

// Leaves the ">", "/>" or end token as the current one, for the caller to tell them apart.
void TXMLTextSerializer::SkipAttributeTokens() {
  while (!IsEndToken(Peek()) && Token != ">" && Token != "/>") Get();
}

// Searches forward from the current token for the first element of this name, entering the
// elements it passes, so one nested deeper is found as well. What was passed over is not read
// again: values have to be asked for in document order. The element found may hold only text; a
// child element, comment or CDATA section in it makes ExpectToken raise an error.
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
    // Compared now, because the next Get overwrites Token. The rest of the tag has to be read
    // whether it matches or not.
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

// Finds the element as ReadString does, then lets the object read from the first token of the
// content. DeSerialize must leave the element's own "</" as the next token, blank tokens aside, or
// ExpectToken raises an error. An empty element leaves the object unchanged, and with a null
// object the content stays unread.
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

// Takes the text over from Buffer without a copy when no line has been read with GetLine, else
// copies what is left. Buffer is empty afterwards. A survey that finds only ASCII makes the UTF-8
// check unnecessary.
void TXMLStringSerializer::LoadInput(std::string& text) {
  if (fReadOffset == 0) text = std::move(Buffer);
  else text.assign(Buffer, std::min(fReadOffset, Buffer.size()));
  Buffer.clear();
  fReadOffset = 0;
  if (SurveyInput(text) || IsValidUtf8(text)) return;
  // Lines with ill-formed bytes have them replaced by U+FFFD; line ends stay.
  std::string converted;
  converted.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t lineFeed = std::min(text.find('\n', at), text.size());
    size_t end = lineFeed;
    while (end > at && text[end - 1] == '\r') --end;
    const std::string_view line(text.data() + at, end - at);
    if (IsValidUtf8(line)) converted.append(line);
    else converted += Utf32ToUtf8(Utf8ToUtf32(line));
    // Copies the carriage returns and the line feed as they stood: for "a\r\n", `end` is 1 and
    // lineFeed 2, so 1 + 1 bytes. A last line without a line feed gets none.
    converted.append(text, end, lineFeed - end + (lineFeed < text.size() ? 1 : 0));
    at = lineFeed + 1;
  }
  text = std::move(converted);
  // The converted text has other offsets and another address, so the first survey no longer fits
  // it.
  SurveyInput(text);
}

// Only stores the text; EnsureInput takes it at the first read and loads just once, so the input
// is to be set before any token is asked for.
void TXMLStringSerializer::SetInput(std::string text) {
  Buffer = std::move(text);
  fReadOffset = 0;
}

}  // namespace portal
