#include "portal/XMLDocument.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <sstream>
#include <type_traits>
#include <utility>

#include "base/RT_Text.h"
#include "portal/PortalServiceError.h"
#include "portal/XMLScan.h"
#include "portal/XMLSerializer.h"

namespace portal {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view kListItem = "_listitem_";
constexpr std::string_view kTypeAttribute = "xsi:type";

std::string_view NamePart(std::string_view text) { return text.substr(0, text.find(' ')); }

std::string_view ShortName(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Case-insensitive comparison, ASCII fast path.
bool SameName(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return AsciiSameText(a, b);
  return SameText(a, b);
}

// The name rule of the lookups: with a colon the whole name, else the short name.
bool NameMatches(std::string_view childName, std::string_view name, bool ignoreCase) {
  std::string_view candidate = name.find(':') == std::string_view::npos ? ShortName(childName) : childName;
  return ignoreCase ? SameName(candidate, name) : candidate == name;
}

std::string Indentation(int32_t level) { return std::string(static_cast<size_t>(level > 0 ? level : 0) * 4, ' '); }

// The indentation of a level (4 blanks each) as a view; deep levels are spelt out in `spill`.
std::string_view IndentationView(int32_t level, std::string& spill) {
  static constexpr std::string_view kBlanks =
      "                                                                                "
      "                                                                                ";
  const size_t count = static_cast<size_t>(level > 0 ? level : 0) * 4;
  if (count <= kBlanks.size()) return kBlanks.substr(0, count);
  spill = Indentation(level);
  return spill;
}

// The element data with "&", "<" and ">" as entities, as a view: the text itself when nothing needs
// escaping, else the escaped copy in `spill`.
std::string_view EscapedData(std::string_view text, std::string& spill) {
  if (text.find_first_of("&<>") == std::string_view::npos) return text;
  spill = XMLEscapeData(text);
  return spill;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool StartsName(std::string_view token) {
  if (token.empty()) return false;
  unsigned char c = static_cast<unsigned char>(token[0]);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsEnd(std::string_view token) { return token.empty() || TXMLTextSerializer::IsEndToken(token); }

// Parse errors come from the serializer; one that does not raise still stops the reading.
[[noreturn]] void Fail(TSerializer* serializer, const std::string& message) {
  serializer->ParseError(message);
  throw EPortalServiceError(message);
}

std::string Expecting(std::string_view expected, std::string_view found) {
  return "expecting \"" + std::string(expected) + "\" but found \"" + std::string(found) + "\"";
}

// Between a pair of quotes of either kind.
bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

// One pair of surrounding quotes (either kind) removed.
std::string_view Unquote(std::string_view value) { return IsQuoted(value) ? value.substr(1, value.size() - 2) : value; }

// An XML encoding name: a Latin letter, then Latin letters, digits, ".", "_" and "-".
bool IsEncodingName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.empty() || !letter(name.front())) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// In-memory attribute text: blank-separated name=value words, double quotes removed.
void ParseAttributeText(std::string_view text, TXMLAttributes& into) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    size_t end = text.find(' ', i);
    std::string_view word = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    i = end == std::string_view::npos ? text.size() : end;
    size_t eq = word.find('=');
    std::string_view name = word.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : word.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    into.Add(std::string(name), std::string(value));
  }
}

// The content of a CDATA section or comment as read: split into lines, a last line blank after
// trimming dropped, the first line's leading white space removed from every line that has as much.
std::string SectionContent(std::string_view token) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    size_t lf = token.find('\n', start);
    lines.push_back(token.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  auto blank = [](std::string_view line) {
    for (char c : line)
      if (!IsBlankChar(c)) return false;
    return true;
  };
  if (!lines.empty() && blank(lines.back())) lines.pop_back();
  size_t lead = 0;
  if (!lines.empty())
    while (lead < lines[0].size() && IsBlankChar(lines[0][lead])) ++lead;
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    size_t n = 0;
    while (n < line.size() && n < lead && IsBlankChar(line[n])) ++n;
    if (n == lead) line.remove_prefix(lead);
    if (i) out += '\n';
    out += line;
  }
  return out;
}

std::vector<std::string_view> ContentLines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  while (true) {
    size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

// The attribute name rules (TXMLAttribute), over the name alone.
bool IsEncodingAttributeName(std::string_view name) { return name.find(kTypeAttribute) != std::string_view::npos; }

bool IsNamespaceDeclarationName(std::string_view name) {
  if (AsciiSameText(name, "xmlns")) return true;
  return name.size() > 6 && AsciiSameText(name.substr(0, 6), "xmlns:");
}

bool IsDefaultNamespaceName(std::string_view name) { return name == "xmlns"; }

std::string_view NamespaceAliasOf(std::string_view name) {
  if (!IsNamespaceDeclarationName(name)) return {};
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(colon + 1);
}

// The attribute text after an element's start tag, for attributes given by each(visit), which
// calls visit(name, data) for every attribute in order: encoding attributes only when the
// serializer's Encoded is set; one line up to an attribute length of 80, else one per line.
template <class Each>
void WriteAttributeText(TSerializer* serializer, Each&& each) {
  // The attribute length (characters of the names and the escaped values, 4 more each) decides the
  // layout before anything is written.
  size_t length = 0;
  each([&](std::string_view name, std::string_view data) {
    if (IsEncodingAttributeName(name) && !serializer->Encoded) return false;
    size_t entities = 0;
    for (char c : data) entities += c == '&' ? 4 : c == '<' || c == '>' ? 3 : c == '"' ? 5 : 0;
    length += Utf8Length(name) + Utf8Length(data) + entities + 4;
    return false;
  });
  std::string spill;
  bool first = true;
  each([&](std::string_view name, std::string_view data) {
    if (IsEncodingAttributeName(name) && !serializer->Encoded) return false;
    if (first || length <= 80) {
      serializer->Put(" ");
    } else {
      serializer->PutLn("");
      serializer->Put(IndentationView(serializer->Indent, spill));
    }
    first = false;
    serializer->Put(name);
    serializer->Put("=\"");
    if (data.find_first_of("&<>\"") == std::string_view::npos) serializer->Put(data);
    else serializer->Put(XMLEscapeAttribute(data));
    serializer->Put("\"");
    return false;
  });
}

}  // namespace

// Attributes as read. After this header, in the same piece of memory: the lengths of each
// attribute's name and data, then their characters, in order.
struct TXMLElement::TAttributeTexts {
  uint32_t Count;
  bool Counted;  // a piece of its own (XMLBlockStore.h), else memory that goes with the element's

  static size_t Size(size_t count, size_t characters) {
    return sizeof(TAttributeTexts) + 2 * count * sizeof(uint32_t) + characters;
  }
  uint32_t* Lengths() { return reinterpret_cast<uint32_t*>(this + 1); }
  const uint32_t* Lengths() const { return reinterpret_cast<const uint32_t*>(this + 1); }
  char* Characters() { return reinterpret_cast<char*>(Lengths() + 2 * Count); }

  // Calls visit(name, data) for each attribute in order until it answers true; whether one did.
  template <class Visit>
  bool Any(Visit&& visit) const {
    const uint32_t* lengths = Lengths();
    const char* at = reinterpret_cast<const char*>(lengths + 2 * Count);
    for (uint32_t a = 0; a < Count; ++a) {
      const std::string_view name(at, lengths[2 * a]);
      at += lengths[2 * a];
      const std::string_view data(at, lengths[2 * a + 1]);
      at += lengths[2 * a + 1];
      if (visit(name, data)) return true;
    }
    return false;
  }
};

// ---- Reading elements from tokens ---------------------------------------------------------------

namespace {

// Tokens through the serializer's own Peek and Get.
struct TSerializerTokens {
  TSerializer* Serializer;
  std::string_view Peek() { return Serializer->Peek(); }
  std::string_view Get() { return Serializer->Get(); }
  TSerializer* Synced() { return Serializer; }
  [[noreturn]] void Error(const std::string& message) { Fail(Serializer, message); }
};

// Tokens read in place from a text serializer, which is brought up to date whenever anything else
// is to look at it.
struct TInPlaceTokens {
  TXMLTextSerializer* Serializer;
  std::string_view Peek() { return Serializer->PeekView(); }
  std::string_view Get() { return Serializer->NextView(); }
  TSerializer* Synced() {
    Serializer->SyncToken();
    return Serializer;
  }
  [[noreturn]] void Error(const std::string& message) { Fail(Synced(), message); }

  // Brings the serializer up to date however the reading ends.
  struct TSyncGuard {
    TInPlaceTokens& Tokens;
    ~TSyncGuard() {
      try {
        Tokens.Serializer->SyncToken();
      } catch (...) {
        // Out of memory for the token's copy: the reading has failed already or fails now.
      }
    }
  };
};

// Outside input must not run the parser's recursion out of stack.
constexpr int kMaxNesting = 1000;
thread_local int tNesting = 0;
struct TNestingGuard {
  TNestingGuard() { ++tNesting; }
  ~TNestingGuard() { --tNesting; }
};

bool IsNameStartByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

constexpr size_t kGiveUp = std::string_view::npos;

// An attribute of a start tag read straight from the bytes: name and value as they stand in the
// input.
struct TReadAttribute {
  std::string_view Name;
  std::string_view Value;
  bool Entity;  // the value holds a "&"
};

// What reading straight from the bytes keeps between elements (one per thread).
struct TDirectScratch {
  // The children of the elements being read, each element's after its parent's, so that every
  // child list is made once at its final size.
  std::vector<ComPtr<TXMLElement>> Children;
  // The attributes of the start tag being read.
  std::vector<TReadAttribute> Attributes;
  // A text token spelt out.
  std::string Text;
};
thread_local TDirectScratch tDirectScratch;

// The nesting level the token rules count from while they read part of a direct reading.
struct TNestingAt {
  int Saved = tNesting;
  explicit TNestingAt(int level) { tNesting = level; }
  ~TNestingAt() { tNesting = Saved; }
};

// The bytes from `from` on, `length` of them (within the input).
std::string_view Part(std::string_view input, size_t from, size_t length) {
  return std::string_view(input.data() + from, length);
}

}  // namespace

// The parsing rules of elements and attributes over a token source (TSerializerTokens or
// TInPlaceTokens, which give the same tokens), and the same rules applied straight to the input
// bytes for the shapes nearly every message is made of.
class TXMLReader {
 public:
  // Reads a fresh element (no children, attributes or data) straight from the input bytes, with
  // the same results as the token rules: start tags with quoted attribute values, texts, child
  // elements and end tags are read here; wherever anything else comes (processing instructions,
  // sections, a carriage return inside a value, the end of the input, whatever would be a parse
  // error) the rest of that element's content, or a child whose start tag is of another shape, is
  // read by the token rules, and reading goes on here after it. False when the element's own start
  // tag is of another shape: then the element is as it was, the serializer untouched, and the
  // caller reads the element by the tokens.
  static bool ElementInPlace(TXMLElement& element, TXMLTextSerializer& serializer) {
    if (!element.fChildren.empty() || element.fHasChildList || element.fAttributes || element.fAttributeTexts ||
        !element.fElementData.empty())
      return false;
    std::string_view input;
    size_t at = 0;
    if (!serializer.StartTagInPlace(input, at)) return false;
    std::string name = element.ElementName;
    TDirect direct{input, serializer, tDirectScratch};
    const size_t after = ElementBytes(element, direct, at, tNesting + 1, false);
    if (direct.Scratch.Children.empty() && direct.Scratch.Children.capacity() > 4096) direct.Scratch.Children = {};
    if (after != kGiveUp) {
      serializer.ResumeInContent(after);
      return true;
    }
    element.Clear();
    element.fElementData.clear();
    element.ElementName = std::move(name);
    return false;
  }

 private:
  // What a direct reading works with.
  struct TDirect {
    std::string_view Input;
    TXMLTextSerializer& Serializer;
    TDirectScratch& Scratch;
  };

  // One element's children read so far (the last ones of `All`): they become its children at its
  // end, before its content is handed to the token rules, or when an error ends the reading, so
  // that the element then has what the token rules would have given it.
  struct TPendingChildren {
    TXMLElement& Element;
    std::vector<ComPtr<TXMLElement>>& All;
    size_t Start = All.size();

    ~TPendingChildren() {
      try {
        PutInPlace();
      } catch (...) {
        All.resize(Start);  // out of memory for the list: the reading fails already
      }
    }
    size_t Count() const { return All.size() - Start; }
    void PutInPlace() {
      if (All.size() == Start) return;
      Element.fChildren.reserve(Element.fChildren.size() + Count());
      for (size_t c = Start; c < All.size(); ++c) Element.fChildren.push_back(std::move(All[c]));
      Element.fHasChildList = true;
      All.resize(Start);
    }
  };

  // The rest of an element's content, from byte `from` on, by the token rules; the offset where
  // reading goes on after the element.
  static size_t ContentByTokens(TXMLElement& element, TDirect& direct, size_t from, int depth,
                                TPendingChildren& children) {
    children.PutInPlace();
    direct.Serializer.ResumeInContent(from);
    TInPlaceTokens tokens{&direct.Serializer};
    TNestingAt nesting(depth);
    Content(element, tokens, element.fChildren.size());
    return direct.Serializer.ContentOffset();
  }

  // A child whose "<" is at byte `less`, read by the token rules from there; the offset where
  // reading goes on after it.
  static size_t ChildByTokens(TXMLElement& child, TDirect& direct, size_t less, int depth) {
    child.ElementName.clear();
    child.DropAttributes();
    direct.Serializer.ResumeInContent(less);
    TInPlaceTokens tokens{&direct.Serializer};
    TNestingAt nesting(depth);
    Element(child, tokens);
    return direct.Serializer.ContentOffset();
  }

  static size_t SkipBlanks(std::string_view input, size_t i) {
    return static_cast<size_t>(xmlscan::SkipBlanks(input.data() + i, input.data() + input.size()) - input.data());
  }

  static size_t NameEnd(std::string_view input, size_t i) {
    return static_cast<size_t>(xmlscan::NameEnd(input.data() + i, input.data() + input.size()) - input.data());
  }

  // The first `stop` from i on, passing over "&" (noted in `entity`); the input's size when there
  // is none, or the place of a carriage return before it.
  static size_t FindOrCarriageReturn(std::string_view input, size_t i, char stop, bool& entity) {
    const char* end = input.data() + input.size();
    const char* p = input.data() + i;
    while ((p = xmlscan::FindAny(p, end, stop, '\r', '&')) < end && *p == '&') {
      entity = true;
      ++p;
    }
    return static_cast<size_t>(p - input.data());
  }

  // A text token as the tokenizer gives it: every run of carriage returns that ends a line (comes
  // right before a line feed) left out; spelt out in `spill`.
  static std::string_view WithoutLineEndCarriageReturns(std::string_view text, std::string& spill) {
    spill.clear();
    size_t from = 0;
    for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', from)) {
      size_t run = cr;
      while (run < text.size() && text[run] == '\r') ++run;
      const bool endsLine = run < text.size() && text[run] == '\n';
      spill.append(text.substr(from, (endsLine ? cr : run) - from));
      from = run;
    }
    spill.append(text.substr(from));
    return spill;
  }

  // Equal texts; short ones compared here rather than by a call.
  static bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() > 16) return a == b;
    for (size_t c = 0; c < a.size(); ++c)
      if (a[c] != b[c]) return false;
    return true;
  }

  // Short texts are copied here rather than by a call.
  static void CopyText(char* out, std::string_view text) {
    const size_t n = text.size();
    const char* in = text.data();
    if (n >= 8 && n <= 16) {
      uint64_t head, tail;
      std::memcpy(&head, in, 8);
      std::memcpy(&tail, in + n - 8, 8);
      std::memcpy(out, &head, 8);
      std::memcpy(out + n - 8, &tail, 8);
    } else if (n < 8) {
      for (size_t c = 0; c < n; ++c) out[c] = in[c];
    } else {
      std::memcpy(out, in, n);
    }
  }

  static bool ClosesEmpty(std::string_view input, size_t i) {
    return input[i] == '/' && i + 1 < input.size() && input[i + 1] == '>';
  }

  // The attributes of a start tag (names and values as they stand in the input) as the element's
  // attribute texts, the values' entities replaced. `owned`: the element's memory came from
  // TXMLBlockStore (an element this reader made), so the texts may share its lifetime.
  static void KeepAttributeTexts(TXMLElement& element, const std::vector<TReadAttribute>& read, bool owned) {
    size_t characters = 0;
    for (const TReadAttribute& a : read) characters += a.Name.size() + a.Value.size();
    const size_t size = TXMLElement::TAttributeTexts::Size(read.size(), characters);
    void* memory = owned ? TXMLBlockStore::AllocateWithin(&element, size) : nullptr;
    const bool counted = !memory;
    if (counted) memory = TXMLBlockStore::Allocate(size);
    auto* texts = new (memory) TXMLElement::TAttributeTexts{static_cast<uint32_t>(read.size()), counted};
    uint32_t* lengths = texts->Lengths();
    char* out = texts->Characters();
    for (size_t a = 0; a < read.size(); ++a) {
      CopyText(out, read[a].Name);
      out += read[a].Name.size();
      size_t length = read[a].Value.size();
      if (read[a].Entity) length = XMLReplaceEntitiesInto(read[a].Value, out);
      else CopyText(out, read[a].Value);
      out += length;
      lengths[2 * a] = static_cast<uint32_t>(read[a].Name.size());
      lengths[2 * a + 1] = static_cast<uint32_t>(length);
    }
    element.fAttributeTexts = texts;
  }

  // The element whose "<" ends before byte `i`; the offset after it. kGiveUp when its start tag is
  // of another shape (only its name and attributes may have been set then). `owned`: an element
  // this reader made.
  static size_t ElementBytes(TXMLElement& element, TDirect& direct, size_t i, int depth, bool owned) {
    if (depth > kMaxNesting) return kGiveUp;
    const std::string_view input = direct.Input;
    TDirectScratch& scratch = direct.Scratch;
    const size_t n = input.size();
    i = SkipBlanks(input, i);
    if (i >= n || !IsNameStartByte(input[i])) return kGiveUp;
    size_t end = NameEnd(input, i);
    element.ElementName.assign(input.data() + i, end - i);
    i = SkipBlanks(input, end);
    if (i >= n) return kGiveUp;
    if (input[i] != '>' && !ClosesEmpty(input, i)) {
      std::vector<TReadAttribute>& attributes = scratch.Attributes;
      attributes.clear();
      while (input[i] != '>' && !ClosesEmpty(input, i)) {
        if (!IsNameStartByte(input[i])) return kGiveUp;
        end = NameEnd(input, i);
        const std::string_view attributeName = Part(input, i, end - i);
        i = SkipBlanks(input, end);
        if (i >= n || input[i] != '=') return kGiveUp;
        i = SkipBlanks(input, i + 1);
        if (i >= n || (input[i] != '"' && input[i] != '\'')) return kGiveUp;
        bool entity = false;
        const size_t close = FindOrCarriageReturn(input, i + 1, input[i], entity);
        if (close >= n || input[close] == '\r') return kGiveUp;
        if (close - i > UINT32_MAX || attributeName.size() > UINT32_MAX) return kGiveUp;  // lengths are kept in 32 bits
        attributes.push_back({attributeName, Part(input, i + 1, close - i - 1), entity});
        i = SkipBlanks(input, close + 1);
        if (i >= n) return kGiveUp;
      }
      KeepAttributeTexts(element, attributes, owned);
    }
    if (input[i] == '/') return i + 2;

    ++i;  // past ">": the content
    TPendingChildren children{element, scratch.Children};
    TXMLDocument* document = nullptr;  // the children's, found with the first child
    while (true) {
      size_t less = SkipBlanks(input, i);
      if (less >= n) return ContentByTokens(element, direct, i, depth, children);
      if (input[less] != '<') {
        bool entity = false;
        bool carriageReturn = Part(input, i, less - i).find('\r') != std::string_view::npos;
        while ((less = FindOrCarriageReturn(input, less, '<', entity)) < n && input[less] == '\r') {
          carriageReturn = true;
          ++less;
        }
        if (less >= n) return ContentByTokens(element, direct, i, depth, children);
        std::string_view text = Part(input, i, less - i);
        if (carriageReturn) text = WithoutLineEndCarriageReturns(text, scratch.Text);
        if (entity) XMLAppendReplacingEntities(element.fElementData, text);
        else element.fElementData.append(text);
      }
      // The next token begins at `less`.
      if (less + 1 >= n || input[less + 1] == '?' || input[less + 1] == '!')
        return ContentByTokens(element, direct, less, depth, children);
      if (input[less + 1] == '/') {
        i = SkipBlanks(input, less + 2);
        if (i < n && IsNameStartByte(input[i])) {
          end = NameEnd(input, i);
          if (SameBytes(Part(input, i, end - i), element.ElementName)) {
            i = SkipBlanks(input, end);
            if (i < n && input[i] == '>') {
              children.PutInPlace();
              return i + 1;
            }
          }
        }
        return ContentByTokens(element, direct, less, depth, children);
      }
      ComPtr<TXMLElement>& slot = children.All.emplace_back();
      // As made by AddChild, without the name text to parse.
      TXMLElement* child = NewInstance<TXMLElement>();
      // Seen by nobody else yet: its first reference is taken without an atomic step.
      child->FRefCount.store(1, std::memory_order_relaxed);
      slot.Attach(child);
      if (children.Count() == 1) document = element.Document();
      child->Parent = &element;
      child->fDocument = document;
      child->Encoded = element.Encoded;
      i = ElementBytes(*child, direct, less + 1, depth + 1, true);
      if (i == kGiveUp) i = ChildByTokens(*child, direct, less, depth);
    }
  }

 public:
  template <class Tokens>
  static void Expect(Tokens& tokens, std::string_view expected) {
    if (tokens.Peek() != expected) tokens.Error(Expecting(expected, tokens.Peek()));
    tokens.Get();
  }

  template <class Tokens>
  static void SkipInstructions(Tokens& tokens) {
    while (tokens.Peek() == "<?"sv) {
      while (!IsEnd(tokens.Get()) && tokens.Peek() != "?>"sv) {
      }
      tokens.Get();
    }
  }

  // name="value" pairs up to ">", "/>" or the end of the input.
  template <class Tokens>
  static void Attributes(TXMLAttributes& into, Tokens& tokens) {
    while (true) {
      const std::string_view token = tokens.Peek();
      if (IsEnd(token) || token == ">"sv || token == "/>"sv) return;
      if (!StartsName(token)) tokens.Error("identifier expected.");
      std::string name(token);
      if (tokens.Get() != "="sv) tokens.Error("expected \"=\"");
      std::string value = XMLReplaceEntities(Unquote(tokens.Get()));
      into.Add(std::move(name), std::move(value));
      tokens.Get();
    }
  }

  template <class Tokens>
  static void Element(TXMLElement& element, Tokens& tokens) {
    TNestingGuard nesting;
    if (tNesting > kMaxNesting)
      tokens.Error("elements nested deeper than " + std::to_string(kMaxNesting) + " levels");
    SkipInstructions(tokens);
    Expect(tokens, "<");
    const std::string_view name = tokens.Peek();
    if (element.ElementName.empty() && !StartsName(name)) tokens.Error("Identifier expected.");
    element.ElementName.assign(name);
    tokens.Get();
    if (tokens.Peek() != ">"sv && tokens.Peek() != "/>"sv) {
      element.DropAttributes();
      Attributes(*element.EnsureAttributes(), tokens);
    }
    if (tokens.Peek() == "/>"sv) {
      tokens.Get();
      return;
    }
    Expect(tokens, ">");
    Content(element, tokens, 0);
  }

  // An element's content after its start tag, and its end tag; `n` child elements, CDATA sections
  // and comments have been read already.
  template <class Tokens>
  static void Content(TXMLElement& element, Tokens& tokens, size_t n) {    while (true) {
      SkipInstructions(tokens);
      const std::string_view token = tokens.Peek();
      if (token == "</"sv || IsEnd(token)) break;
      if (token == "<![CDATA["sv || token == "<!--"sv) {
        const bool cdata = token == "<![CDATA["sv;
        std::string content = SectionContent(tokens.Get());
        if (cdata) element.AddCDataSection(content);
        else element.AddCommentSection(content);
        tokens.Get();
        ++n;
      } else if (token == "<"sv) {
        auto& children = element.fChildren;
        if (n < children.size() && !children[n]->IsSection()) {
          // An existing child reads itself, whatever its class.
          children[n]->DeSerialize(tokens.Synced());
        } else {
          TXMLElement* child = element.AppendChild(NewInstance<TXMLElement>(std::string_view(), &element));
          child->Encoded = element.Encoded;
          // Read in place, a new child is read straight from the bytes where it can be.
          bool read = false;
          if constexpr (std::is_same_v<Tokens, TInPlaceTokens>) read = ElementInPlace(*child, *tokens.Serializer);
          if (!read) Element(*child, tokens);
        }
        ++n;
      } else {
        XMLAppendReplacingEntities(element.fElementData, token);
        tokens.Get();
      }
    }
    Expect(tokens, "</");
    Expect(tokens, element.ElementName);
    if (tokens.Peek() != ">"sv) tokens.Error(Expecting(">", tokens.Peek()));
    tokens.Get();
  }
};

// ---- TXMLAttribute -------------------------------------------------------------------------------

TXMLAttribute::TXMLAttribute(std::string name, std::string data)
    : AttributeName(std::move(name)), AttributeData(std::move(data)) {}

bool TXMLAttribute::IsEncodingAttribute() const { return IsEncodingAttributeName(AttributeName); }

bool TXMLAttribute::IsNamespaceDeclaration() const { return IsNamespaceDeclarationName(AttributeName); }

bool TXMLAttribute::IsDefaultNamespace() const { return IsDefaultNamespaceName(AttributeName); }

bool TXMLAttribute::IsTargetNamespace() const { return AsciiSameText(AttributeName, "targetNamespace"); }

std::string TXMLAttribute::NamespaceAlias() const { return std::string(NamespaceAliasOf(AttributeName)); }

std::string TXMLAttribute::NamespaceURI() const { return IsNamespaceDeclaration() ? AttributeData : std::string(); }

// ---- TXMLAttributes ------------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLAttributes, TSerializable)

TXMLAttribute* TXMLAttributes::Add(std::string name, std::string data) {
  Items.emplace_back(NewInstance<TXMLAttribute>(std::move(name), std::move(data)));
  return Items.back().Get();
}

void TXMLAttributes::Serialize(TSerializer* serializer) {
  WriteAttributeText(serializer, [this](auto&& visit) {
    for (const ComPtr<TXMLAttribute>& a : Items)
      if (visit(a->AttributeName, a->AttributeData)) return;
  });
}

void TXMLAttributes::DeSerialize(TSerializer* serializer) {
  TSerializerTokens tokens{serializer};
  TXMLReader::Attributes(*this, tokens);
}

// ---- TXMLElement: structure ----------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLElement, TSerializer)

TXMLElement::TXMLElement() = default;

TXMLElement::TXMLElement(std::string_view nameAndAttributes, TXMLElement* parent, std::string_view data)
    : Parent(parent), fElementData(data) {
  ElementName = std::string(NamePart(nameAndAttributes));
  if (ElementName.size() < nameAndAttributes.size()) {
    std::string_view rest = nameAndAttributes.substr(ElementName.size() + 1);
    if (!rest.empty()) ParseAttributeText(rest, *EnsureAttributes());
  }
  if (parent) fDocument = parent->Document();
}

TXMLElement::~TXMLElement() {
  // One pass: each child is looked at once, while its memory is at hand.
  for (ComPtr<TXMLElement>& child : fChildren) {
    if (child->RefCount() > 1) Detach(child.Get());
    child = nullptr;
  }
  FreeAttributeTexts();
}

void TXMLElement::Detach(TXMLElement* child) {
  child->Parent = nullptr;
  child->ForgetDocument();
}

void TXMLElement::ForgetDocument() {
  if (!fDocument) return;
  fDocument = nullptr;
  for (ComPtr<TXMLElement>& child : fChildren) child->ForgetDocument();
}

TXMLAttributes* TXMLElement::EnsureAttributes() {
  if (!fAttributes) {
    ComPtr<TXMLAttributes> attributes(NewInstance<TXMLAttributes>());
    if (fAttributeTexts) {
      attributes->Items.reserve(fAttributeTexts->Count);
      fAttributeTexts->Any([&](std::string_view name, std::string_view data) {
        attributes->Add(std::string(name), std::string(data));
        return false;
      });
    }
    fAttributes = attributes;
    FreeAttributeTexts();
  }
  return fAttributes.Get();
}

void TXMLElement::FreeAttributeTexts() {
  if (!fAttributeTexts) return;
  if (fAttributeTexts->Counted) TXMLBlockStore::Free(fAttributeTexts);
  fAttributeTexts = nullptr;
}

void TXMLElement::DropAttributes() {
  fAttributes = nullptr;
  FreeAttributeTexts();
}

template <class Visit>
bool TXMLElement::AnyAttribute(Visit&& visit) const {
  if (fAttributeTexts) {
    return fAttributeTexts->Any(visit);
  } else if (fAttributes) {
    for (const ComPtr<TXMLAttribute>& a : fAttributes->Items)
      if (visit(std::string_view(a->AttributeName), std::string_view(a->AttributeData))) return true;
  }
  return false;
}

bool TXMLElement::FindAttributeData(std::string_view name, std::string_view& data) const {
  return AnyAttribute([&](std::string_view n, std::string_view d) {
    if (n != name) return false;
    data = d;
    return true;
  });
}

int32_t TXMLElement::AttributesCount() const {
  if (fAttributeTexts) return static_cast<int32_t>(fAttributeTexts->Count);
  return fAttributes ? fAttributes->Count() : 0;
}

void TXMLElement::Clear() {
  decltype(fChildren) children;
  children.swap(fChildren);
  fHasChildList = false;
  for (ComPtr<TXMLElement>& child : children)
    if (child->RefCount() > 1) Detach(child.Get());
  DropAttributes();
}

TXMLElement* TXMLElement::AppendChild(TXMLElement* child) {
  fChildren.emplace_back(child);
  fHasChildList = true;
  return child;
}

TXMLElement* TXMLElement::AddChild(std::string_view name, std::string_view data) {
  TXMLElement* child = AppendChild(NewInstance<TXMLElement>(name, this, data));
  child->Encoded = Encoded;
  return child;
}

TXMLElement* TXMLElement::InsertChild(int32_t index, std::string_view name, std::string_view data) {
  if (index < 0) index = 0;
  if (index > ChildCount()) index = ChildCount();
  ComPtr<TXMLElement> child(NewInstance<TXMLElement>(name, this, data));
  fChildren.insert(fChildren.begin() + index, child);
  fHasChildList = true;
  return child.Get();
}

void TXMLElement::MoveChild(int32_t index, int32_t indexTo) {
  if (index == indexTo || index < 0 || indexTo < 0 || index >= ChildCount() || indexTo >= ChildCount()) return;
  ComPtr<TXMLElement> child = std::move(fChildren[static_cast<size_t>(index)]);
  fChildren.erase(fChildren.begin() + index);
  fChildren.insert(fChildren.begin() + indexTo, std::move(child));
}

TXMLCDataSection* TXMLElement::AddCDataSection(std::string_view data) {
  auto* section = NewInstance<TXMLCDataSection>(std::string_view(), this, data);
  AppendChild(section);
  return section;
}

TXmlCommentSection* TXMLElement::AddCommentSection(std::string_view data) {
  auto* section = NewInstance<TXmlCommentSection>(std::string_view(), this, data);
  AppendChild(section);
  return section;
}

TXMLElement* TXMLElement::AddCDataSections(std::string_view tag, std::istream& stream) {
  std::istream::pos_type saved = stream.tellg();
  stream.clear();
  stream.seekg(0, std::ios::beg);
  std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  stream.clear();
  if (saved != std::istream::pos_type(-1)) stream.seekg(saved);
  if (!IsValidUtf8(content)) content = Utf32ToUtf8(Utf8ToUtf32(content));

  TXMLElement* holder = AddChild(tag);
  size_t start = 0;
  while (true) {
    size_t end = content.find("]]>", start);
    if (end == std::string::npos) break;
    holder->AddCDataSection(std::string_view(content).substr(start, end + 2 - start));
    start = end + 2;  // the next section begins with ">"
  }
  holder->AddCDataSection(std::string_view(content).substr(start));
  return holder;
}

void TXMLElement::RemoveChild(TXMLElement* child) {
  for (size_t i = 0; i < fChildren.size(); ++i)
    if (fChildren[i].Get() == child) {
      ComPtr<TXMLElement> removed = std::move(fChildren[i]);
      fChildren.erase(fChildren.begin() + static_cast<std::ptrdiff_t>(i));
      Detach(removed.Get());
      return;
    }
}

void TXMLElement::RemoveChild(std::string_view name) {
  if (TXMLElement* child = GetProperty_Children(name)) RemoveChild(child);
}

void TXMLElement::RemoveAttribute(std::string_view name) {
  if (TXMLAttribute* a = GetProperty_AttributeByName(name)) RemoveAttribute(a);
}

void TXMLElement::RemoveAttribute(TXMLAttribute* attribute) {
  if (!fAttributes) return;
  auto& items = fAttributes->Items;
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->Get() == attribute) {
      items.erase(it);
      return;
    }
}

// ---- TXMLElement: data and lookups ---------------------------------------------------------------

std::string TXMLElement::GetProperty_ChildData(std::string_view name) {
  TXMLElement* child = GetProperty_Children(name);
  return child ? child->fElementData : std::string();
}

void TXMLElement::SetProperty_ChildData(std::string_view name, std::string_view data) {
  if (TXMLElement* child = GetProperty_Children(name)) child->fElementData = std::string(data);
  else AddChild(name, data);
}

TXMLElement* TXMLElement::GetProperty_Children(std::string_view name) const {
  name = NamePart(name);
  for (const ComPtr<TXMLElement>& child : fChildren)
    if (!child->IsSection() && NameMatches(child->ElementName, name, true)) return child.Get();
  return nullptr;
}

bool TXMLElement::ChildExist(std::string_view name) { return GetProperty_Children(name) != nullptr; }

TXMLElement* TXMLElement::GetProperty_ChildIndexed(std::string_view name, int32_t index) const {
  name = NamePart(name);
  for (const ComPtr<TXMLElement>& child : fChildren)
    if (!child->IsSection() && NameMatches(child->ElementName, name, false) && index-- == 0) return child.Get();
  return nullptr;
}

int32_t TXMLElement::ChildCountByName(std::string_view name) const {
  name = NamePart(name);
  int32_t count = 0;
  for (const ComPtr<TXMLElement>& child : fChildren)
    if (!child->IsSection() && NameMatches(child->ElementName, name, false)) ++count;
  return count;
}

TXMLElement* TXMLElement::GetProperty_ChildByAttribute(std::string_view name, std::string_view attr,
                                                       std::string_view attrVal) const {
  name = NamePart(name);
  for (const ComPtr<TXMLElement>& child : fChildren) {
    if (child->IsSection() || !NameMatches(child->ElementName, name, false)) continue;
    std::string_view data;
    if (child->FindAttributeData(attr, data) && data == attrVal) return child.Get();
  }
  return nullptr;
}

TXMLElement* TXMLElement::GetProperty_ChildrenByIndex(int32_t index) const {
  return index >= 0 && index < ChildCount() ? fChildren[static_cast<size_t>(index)].Get() : nullptr;
}

void TXMLElement::SetProperty_Children(std::string_view name, TXMLElement* element) {
  if (!element) return;
  for (const TXMLElement* e = this; e; e = e->Parent)
    if (e == element) return;  // would put an element inside itself
  name = NamePart(name);
  for (const ComPtr<TXMLElement>& child : fChildren)
    if (child.Get() == element) {
      if (child->ElementName == name) return;  // it is already that child
      break;
    }
  ComPtr<TXMLElement> keep(element);
  if (element->Parent) element->Parent->RemoveChild(element);
  element->ElementName = std::string(name);
  element->Parent = this;
  element->fDocument = Document();
  for (ComPtr<TXMLElement>& child : fChildren)
    if (!child->IsSection() && child->ElementName == name) {
      ComPtr<TXMLElement> replaced = std::exchange(child, keep);
      Detach(replaced.Get());
      return;
    }
  AppendChild(element);
}

TXMLElement* TXMLElement::GetProperty_Element(std::string_view path) {
  TXMLElement* current = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view step = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!step.empty()) {
      TXMLElement* next = current->GetProperty_Children(step);
      current = next ? next : current->AddChild(step);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return current;
}

TXMLElement* TXMLElement::GetProperty_Ancestor(std::string_view name) const {
  name = NamePart(name);
  for (TXMLElement* e = Parent; e; e = e->Parent)
    if (e->ElementName == name) return e;
  return nullptr;
}

TXMLAttribute* TXMLElement::GetProperty_AttributeByName(std::string_view name) const {
  std::string_view data;
  if (!FindAttributeData(name, data)) return nullptr;
  for (const ComPtr<TXMLAttribute>& a : const_cast<TXMLElement*>(this)->EnsureAttributes()->Items)
    if (a->AttributeName == name) return a.Get();
  return nullptr;
}

std::string TXMLElement::GetProperty_Attribute(std::string_view name) const {
  std::string_view data;
  return FindAttributeData(name, data) ? std::string(data) : std::string();
}

TXMLAttribute* TXMLElement::GetProperty_AttributeByIndex(int32_t index) const {
  if (index < 0 || index >= AttributesCount()) return nullptr;
  return const_cast<TXMLElement*>(this)->EnsureAttributes()->Items[static_cast<size_t>(index)].Get();
}

void TXMLElement::SetProperty_Attribute(std::string_view name, std::string_view data) {
  if (TXMLAttribute* a = GetProperty_AttributeByName(name)) a->AttributeData = std::string(data);
  else AddAttribute(name, data);
}

TXMLAttribute* TXMLElement::AddAttribute(std::string_view name, std::string_view data) {
  return EnsureAttributes()->Add(std::string(name), std::string(data));
}

std::string TXMLElement::GetProperty_Attributes() const {
  std::string text;
  AnyAttribute([&](std::string_view name, std::string_view data) {
    if (!text.empty()) text += ' ';
    text.append(name).append("=\"").append(data).append("\"");
    return false;
  });
  return text;
}

void TXMLElement::SetProperty_Attributes(std::string_view text) {
  if (text.empty()) return;
  ComPtr<TXMLAttributes> attributes(NewInstance<TXMLAttributes>());
  ParseAttributeText(text, *attributes);
  DropAttributes();
  fAttributes = attributes;
}

TXMLDocument* TXMLElement::XMLDocument() const {
  const TXMLElement* root = this;
  while (root->Parent) root = root->Parent;
  return dynamic_cast<TXMLDocument*>(const_cast<TXMLElement*>(root));
}

std::string TXMLElement::GetProperty_Value() {
  ComPtr<TXMLStringSerializer> serializer(NewInstance<TXMLStringSerializer>());
  Serialize(serializer.Get());
  serializer->Flush();
  return std::move(serializer->Buffer);
}

void TXMLElement::SetProperty_Value(const std::string& text) {
  Clear();
  fElementData.clear();
  ComPtr<TXMLStringSerializer> serializer(NewInstance<TXMLStringSerializer>());
  serializer->SetInput(text);
  DeSerialize(serializer.Get());
}

bool TXMLElement::NETEncoding() const {
  TXMLDocument* doc = Document();
  return doc && doc->FNETEncoding;
}

// ---- TXMLElement: namespaces ---------------------------------------------------------------------

std::string TXMLElement::GetNamespaceURI(std::string_view alias) const {
  for (const TXMLElement* e = this; e; e = e->Parent) {
    std::string uri;
    if (e->AnyAttribute([&](std::string_view name, std::string_view data) {
          if (!IsNamespaceDeclarationName(name) || !SameName(NamespaceAliasOf(name), alias)) return false;
          uri = data;
          return true;
        }))
      return uri;
  }
  return std::string();
}

std::string TXMLElement::GetNamespaceAlias(std::string_view uri) const {
  for (const TXMLElement* e = this; e; e = e->Parent) {
    std::string alias;
    if (e->AnyAttribute([&](std::string_view name, std::string_view data) {
          if (!IsNamespaceDeclarationName(name) || !SameName(data, uri)) return false;
          alias = NamespaceAliasOf(name);
          return true;
        }))
      return alias;
  }
  return std::string();
}

bool TXMLElement::IsNamespaceDefined(std::string_view uri) const {
  for (const TXMLElement* e = this; e; e = e->Parent)
    if (e->AnyAttribute([&](std::string_view name, std::string_view data) {
          return IsNamespaceDeclarationName(name) && SameName(data, uri);
        }))
      return true;
  return false;
}

bool TXMLElement::IsDefaultNamespace(std::string_view uri) const {
  for (const TXMLElement* e = this; e; e = e->Parent)
    if (e->AnyAttribute([&](std::string_view name, std::string_view data) {
          return IsDefaultNamespaceName(name) && SameName(data, uri);
        }))
      return true;
  return false;
}

std::string TXMLElement::QualifyName(std::string_view uri, std::string_view name, bool checkDefault) const {
  if (name.find(':') != std::string_view::npos) return std::string(name);
  if (checkDefault && IsDefaultNamespace(uri)) return std::string(name);
  std::string alias = GetNamespaceAlias(uri);
  return alias.empty() ? std::string() : alias + ":" + std::string(name);
}

TXMLElement* TXMLElement::GetProperty_NSChild(std::string_view name, std::string_view uri) const {
  for (bool checkDefault : {false, true}) {
    std::string q = QualifyName(uri, name, checkDefault);
    if (TXMLElement* child = q.empty() ? nullptr : GetProperty_Children(q)) return child;
  }
  return nullptr;
}

TXMLElement* TXMLElement::GetProperty_NSChildIIndexed(std::string_view name, std::string_view uri,
                                                      int32_t index) const {
  for (bool checkDefault : {false, true}) {
    std::string q = QualifyName(uri, name, checkDefault);
    if (TXMLElement* child = q.empty() ? nullptr : GetProperty_ChildIndexed(q, index)) return child;
  }
  return nullptr;
}

TXMLElement* TXMLElement::GetProperty_NSChildByAttribute(std::string_view name, std::string_view uri,
                                                         std::string_view attrVal, std::string_view attr) const {
  for (bool checkDefault : {false, true}) {
    std::string q = QualifyName(uri, name, checkDefault);
    if (TXMLElement* child = q.empty() ? nullptr : GetProperty_ChildByAttribute(q, attr, attrVal)) return child;
  }
  return nullptr;
}

// ---- TXMLElement: polymorphic names --------------------------------------------------------------

std::string TXMLElement::GetInstanceName(std::string_view name, const TSerializable* object) {
  std::string registered = GetSerializableClassName(object);
  if (registered.empty()) return std::string(name);
  return std::string(NamePart(name)) + " xsi:type=\"ns1:" + registered + "\"";
}

std::string TXMLElement::GetInstanceType(std::string_view name, const TSerializable* object) {
  std::string registered = GetSerializableClassName(object);
  if (registered.empty()) return std::string(name);
  return std::string(NamePart(name)) + " xsi:type=\"" + registered + "\"";
}

const TSerializableClass& TXMLElement::GetObjectClass(const TSerializableClass& baseClass) const {
  std::string_view data;
  if (!FindAttributeData(kTypeAttribute, data)) return baseClass;
  std::string_view type = NamePart(data);
  size_t colon = type.find(':');
  if (colon != std::string_view::npos) type = type.substr(colon + 1);
  return FindSerializableClass(type, baseClass);
}

const TSerializableClass& TXMLElement::GetObjectClass(std::string_view name,
                                                      const TSerializableClass& baseClass) const {
  TXMLElement* child = GetProperty_Children(name);
  return child ? child->GetObjectClass(baseClass) : baseClass;
}

// ---- TXMLElement: text form ----------------------------------------------------------------------

void TXMLElement::Serialize(TSerializer* serializer) {
  std::string indentationSpill;
  const std::string_view indentation = IndentationView(serializer->Indent, indentationSpill);
  serializer->Put(indentation);
  serializer->Put("<");
  serializer->Put(serializer->StartTag(ElementName));
  if (AttributesCount() > 0 && !serializer->ShortXMLTag) {
    ++serializer->Indent;
    bool saved = std::exchange(serializer->Encoded, Encoded || IsPolymorphic);
    if (fAttributeTexts) WriteAttributeText(serializer, [this](auto&& visit) { AnyAttribute(visit); });
    else fAttributes->Serialize(serializer);
    serializer->Encoded = saved;
    --serializer->Indent;
  }
  const std::string_view endTag = TSerializer::EndTag(ElementName);
  std::string dataSpill;
  if (fHasChildList) {
    serializer->Put(">");
    serializer->PutLn(EscapedData(fElementData, dataSpill));
    ++serializer->Indent;
    for (size_t i = 0; i < fChildren.size(); ++i) fChildren[i]->Serialize(serializer);
    --serializer->Indent;
    serializer->Put(indentation);
    serializer->Put("</");
    serializer->Put(endTag);
    serializer->PutLn(">");
  } else if (!fElementData.empty()) {
    serializer->Put(">");
    serializer->Put(EscapedData(fElementData, dataSpill));
    serializer->Put("</");
    serializer->Put(endTag);
    serializer->PutLn(">");
  } else {
    serializer->PutLn(" />");
  }
}

void TXMLElement::DeSerialize(TSerializer* serializer) {
  TXMLBlockStore::TScope store;
  auto* text = dynamic_cast<TXMLTextSerializer*>(serializer);
  if (text && text->ReadsInPlace()) {
    TInPlaceTokens tokens{text};
    TInPlaceTokens::TSyncGuard sync{tokens};
    tokens.Peek();
    if (!TXMLReader::ElementInPlace(*this, *text)) TXMLReader::Element(*this, tokens);
  } else {
    TSerializerTokens tokens{serializer};
    TXMLReader::Element(*this, tokens);
  }
}

// ---- TXMLElement: the element as a serialiser ----------------------------------------------------

TXMLElement* TXMLElement::ChildForWrite(std::string_view nameText) {
  TXMLElement* child = GetProperty_Children(nameText);
  return child ? child : AddChild(nameText);
}

std::string TXMLElement::ReadString(std::string_view name) {
  if (name == kListItem) return fElementData;
  TXMLElement* child = GetProperty_Children(name);
  return child ? child->fElementData : std::string();
}

void TXMLElement::WriteString(std::string_view name, const std::string& text) {
  if (text == NullMarker) return;
  if (name == kListItem) fElementData = text;
  else ChildForWrite(name)->fElementData = text;
}

void TXMLElement::ReadObject(std::string_view name, TSerializable* object) {
  if (!object) return;
  if (TXMLElement* child = GetProperty_Children(name)) object->DeSerialize(child);
}

void TXMLElement::WriteObject(std::string_view name, TSerializable* object) {
  if (object) object->Serialize(ChildForWrite(name));
}

ComPtr<TSerializable> TXMLElement::ReadPolyObject(std::string_view name, const TSerializableClass& baseClass) {
  ComPtr<TSerializable> object = GetObjectClass(name, baseClass).Create();
  ReadObject(name, object.Get());
  return object;
}

void TXMLElement::WritePolyObject(std::string_view name, TSerializable* object) {
  if (!object) return;
  TXMLElement* child = ChildForWrite(GetInstanceName(name, object));
  child->IsPolymorphic = true;
  object->Serialize(child);
}

void TXMLElement::WriteEncodedArray(std::string_view name, TSerializableList* list) {
  TXMLElement* holder = ChildForWrite(name);
  holder->Clear();
  if (!list) return;
  const bool byClass = NETEncoding();
  std::string itemName;
  for (int32_t i = 0; i < list->Count(); ++i) {
    if (byClass && itemName.empty()) itemName = GetSerializableClassName(list->Get_Items(i));
    // Items before the first registered one are still named: "item" rather than an empty name.
    TXMLElement* item = holder->AddChild(byClass && !itemName.empty() ? std::string_view(itemName) : "item");
    list->SerializeItem(kListItem, i, item);
  }
}

void TXMLElement::ReadEncodedArray(std::string_view name, TSerializableList* list) {
  if (!list) return;
  list->Clear();
  TXMLElement* holder = GetProperty_Children(name);
  if (!holder) return;
  for (const ComPtr<TXMLElement>& child : holder->fChildren) {
    if (child->IsSection()) continue;
    if (!list->AddNewItem()) return;
    list->DeSerializeItem(kListItem, list->Count() - 1, child.Get());
  }
}

void TXMLElement::WriteList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) {
    TXMLElement* child = GetProperty_ChildIndexed(name, i);
    if (!child) child = AddChild(name);
    list->SerializeItem(name, i, child);
  }
}

void TXMLElement::ReadList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  list->FreeAll();
  if (!list->MemberClass) return;
  int32_t count = ChildCountByName(name);
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<TSerializable> item = list->MemberClass->Create();
    item->DeSerialize(GetProperty_ChildIndexed(name, i));
    list->Add(item.Get());
  }
}

void TXMLElement::WritePolyList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) {
    TSerializable* item = list->Get_Items(i);
    std::string instanceName = GetInstanceName(name, item);
    TXMLElement* child = GetProperty_ChildIndexed(instanceName, i);
    if (!child) child = AddChild(instanceName);
    child->IsPolymorphic = true;
    if (item) item->Serialize(child);
  }
}

void TXMLElement::ReadPolyList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  list->FreeAll();
  if (!list->MemberClass) return;
  int32_t count = ChildCountByName(name);
  for (int32_t i = 0; i < count; ++i) {
    TXMLElement* child = GetProperty_ChildIndexed(name, i);
    ComPtr<TSerializable> item = child->GetObjectClass(*list->MemberClass).Create();
    item->DeSerialize(child);
    list->Add(item.Get());
  }
}

void TXMLElement::WriteDOTNetPolyList(std::string_view name, std::string_view elementType, TSerializableList* list) {
  TXMLElement* holder = ChildForWrite(name);
  holder->Clear();
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) {
    TSerializable* item = list->Get_Items(i);
    TXMLElement* child = holder->AddChild(GetInstanceType(elementType, item));
    child->Encoded = true;
    if (item) item->Serialize(child);
  }
}

void TXMLElement::ReadDOTNETPolyList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  list->Clear();
  TXMLElement* holder = GetProperty_Children(name);
  if (!holder || !list->MemberClass) return;
  for (const ComPtr<TXMLElement>& child : holder->fChildren) {
    if (child->IsSection()) continue;
    ComPtr<TSerializable> item = child->GetObjectClass(*list->MemberClass).Create();
    item->DeSerialize(child.Get());
    list->Add(item.Get());
  }
}

void TXMLElement::WriteStrings(std::string_view name, const std::vector<std::string>& strings) {
  for (size_t i = 0; i < strings.size(); ++i) {
    TXMLElement* child = GetProperty_ChildIndexed(name, static_cast<int32_t>(i));
    if (!child) child = AddChild(name);
    child->fElementData = strings[i];
  }
}

void TXMLElement::ReadStrings(std::string_view name, std::vector<std::string>& strings) {
  strings.clear();
  std::string_view part = NamePart(name);
  for (const ComPtr<TXMLElement>& child : fChildren)
    if (!child->IsSection() && NameMatches(child->ElementName, part, false)) strings.push_back(child->fElementData);
}

void TXMLElement::WriteEncodedStrings(std::string_view name, const std::vector<std::string>& strings) {
  TXMLElement* holder = ChildForWrite(name);
  holder->Clear();
  const std::string_view itemName = NETEncoding() ? "string" : "item";
  for (const std::string& s : strings) holder->AddChild(itemName, s);
}

void TXMLElement::ReadEncodedStrings(std::string_view name, std::vector<std::string>& strings) {
  strings.clear();
  TXMLElement* holder = GetProperty_Children(name);
  if (!holder) return;
  for (const ComPtr<TXMLElement>& child : holder->fChildren)
    if (!child->IsSection()) strings.push_back(child->fElementData);
}

// ---- Sections ------------------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLCDataSection, TXMLElement)

void TXMLCDataSection::Serialize(TSerializer* serializer) {
  const std::string indentation = Indentation(serializer->Indent);
  if (!SerializeContent) serializer->PutLn(indentation + "<![CDATA[");
  std::vector<std::string_view> lines = ContentLines(fElementData);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SerializeContent) {
      if (i + 1 == lines.size()) {
        serializer->Put(lines[i]);
        serializer->Flush();
      } else {
        serializer->PutLn(lines[i]);
      }
    } else {
      serializer->PutLn(lines[i].empty() ? std::string() : indentation + std::string(lines[i]));
    }
  }
  if (!SerializeContent) serializer->PutLn(indentation + "]]>");
}

ZP_SERIALIZABLE_IMPL(TXmlCommentSection, TXMLElement)

void TXmlCommentSection::Serialize(TSerializer* serializer) {
  const std::string indentation = Indentation(serializer->Indent);
  serializer->PutLn(indentation + "<!--");
  for (std::string_view line : ContentLines(fElementData)) serializer->PutLn(indentation + std::string(line));
  serializer->PutLn(indentation + "-->");
}

// ---- TXMLDocument --------------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLDocument, TXMLElement)

TXMLDocument::TXMLDocument() = default;

TXMLDocument::TXMLDocument(std::string_view rootName) : TXMLElement(rootName) {
  AddAttribute("xmlns:xsd", XSDNamespace);
  AddAttribute("xmlns:xsi", XSINamespace);
}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::Clear() {
  TXMLElement::Clear();
  FComments.clear();
}

void TXMLDocument::Serialize(TSerializer* serializer) {
  // The parser takes nothing else, so a text that is not an encoding name is never written.
  if (!IsEncodingName(FCharset))
    throw EPortalServiceError("The character set \"" + FCharset + "\" is not an encoding name");
  serializer->PutLn("<?xml version=\"1.0\" encoding=\"" + XMLEscapeAttribute(FCharset) + "\"?>");
  for (const ComPtr<TXmlCommentSection>& comment : FComments) comment->Serialize(serializer);
  TXMLElement::Serialize(serializer);
}

void TXMLDocument::DeSerialize(TSerializer* serializer) {
  while (true) {
    if (serializer->Peek() == "<?"sv) {
      serializer->Get();
      while (!IsEnd(serializer->Peek()) && serializer->Peek() != "?>"sv) {
        if (serializer->Peek() == "encoding"sv) {
          if (serializer->Get() == "="sv) {
            const std::string value = serializer->Get();
            const std::string name = XMLReplaceEntities(Unquote(value));
            if (!IsQuoted(value) || !IsEncodingName(name))
              Fail(serializer, "encoding name expected but found \"" + value + "\"");
            FCharset = name;
            serializer->Get();
          }
          continue;
        }
        serializer->Get();
      }
      serializer->Get();
      continue;
    }
    if (serializer->Peek() == "<!--"sv) {
      std::string content = SectionContent(serializer->Get());
      FComments.emplace_back(NewInstance<TXmlCommentSection>(std::string_view(), this, content));
      serializer->Get();
      continue;
    }
    break;
  }
  TXMLElement::DeSerialize(serializer);
}

// ---- TXMLVariantSchema ---------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLVariantSchema, TSerializable)

void TXMLVariantSchema::SetXMLString(const std::string& text) {
  if (text == FXMLString) return;
  FXMLString = text;
  FXMLElement = nullptr;
}

TXMLElement* TXMLVariantSchema::XMLElement() {
  if (!FXMLElement) BuildXMLElement();
  return FXMLElement.Get();
}

void TXMLVariantSchema::BuildXMLElement() {
  ComPtr<TXMLElement> element(NewInstance<TXMLElement>());
  ComPtr<TXMLStringSerializer> serializer(NewInstance<TXMLStringSerializer>());
  serializer->SetInput(FXMLString);
  element->DeSerialize(serializer.Get());
  FXMLElement = element;
}

void TXMLVariantSchema::Serialize(TSerializer* serializer) {
  if (TXMLElement* element = XMLElement()) element->Serialize(serializer);
}

void TXMLVariantSchema::DeSerialize(TSerializer* serializer) {
  ComPtr<TXMLStringSerializer> text(NewInstance<TXMLStringSerializer>());
  serializer->Serialize(text.Get());
  text->Flush();
  SetXMLString(text->Buffer);
}

void RegisterXMLSerializableClasses() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterSerializableClass("schema", TXMLVariantSchema::SerializableClass); });
}

}  // namespace portal
