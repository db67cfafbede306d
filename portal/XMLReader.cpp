#include "portal/XMLReader.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

#include "portal/PortalServiceError.h"
#include "portal/XMLAttributeTexts.h"
#include "portal/XMLScan.h"

namespace portal {

using namespace std::string_view_literals;

namespace xmlread {

// Parse errors come from the serializer; one that does not raise still stops the reading.
[[noreturn]] void Fail(TSerializer* serializer, const std::string& message) {
  serializer->ParseError(message);
  throw EPortalServiceError(message);
}

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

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

}  // namespace xmlread

namespace {

using xmlread::Fail;
using xmlread::IsEnd;
using xmlread::SectionContent;
using xmlread::Unquote;

bool StartsName(std::string_view token) {
  if (token.empty()) return false;
  unsigned char c = static_cast<unsigned char>(token[0]);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

std::string Expecting(std::string_view expected, std::string_view found) {
  return "expecting \"" + std::string(expected) + "\" but found \"" + std::string(found) + "\"";
}

}  // namespace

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
    if (!element.fChildren.empty() || element.fHasChildList || element.fAttributeData ||
        !element.DataView().empty())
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
    element.SetElementData(std::string());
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
    bool Owned;  // an element this reader made, whose memory came from TXMLBlockStore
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
    // Inline, as most elements have no children to put.
    void PutInPlace() {
      if (All.size() != Start) MoveInPlace();
    }

   private:
    [[gnu::noinline]] void MoveInPlace() {
      Element.fChildren.AppendMoved(All.data() + Start, All.data() + All.size(), Owned ? &Element : nullptr);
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

  // The data text of an element this reader made, its entities replaced, as the element's data
  // text in memory that lives as long as the element; false when there is no such memory.
  static bool KeepReadData(TXMLElement& element, std::string_view text, bool entity) {
    void* memory = TXMLBlockStore::AllocateWithin(&element, sizeof(TXMLElement::TDataText) + text.size());
    if (!memory) return false;
    auto* data = new (memory) TXMLElement::TDataText{text.size()};
    char* characters = const_cast<char*>(data->Characters());
    if (entity) {
      data->Length = XMLReplaceEntitiesInto(text, characters);
    } else {
      CopyText(characters, text);
    }
    element.fData.store(reinterpret_cast<uintptr_t>(data) | TXMLElement::kDataText, std::memory_order_relaxed);
    return true;
  }

  static bool ClosesEmpty(std::string_view input, size_t i) {
    return input[i] == '/' && i + 1 < input.size() && input[i + 1] == '>';
  }

  // The attributes of a start tag (names and values as they stand in the input) as the element's
  // attribute texts, the values' entities replaced. `owned`: the element's memory came from
  // TXMLBlockStore (an element this reader made), so the texts may share its lifetime, and are
  // shared with the other elements of its store whose attributes are spelt the same (the texts
  // never change once made).
  static void KeepAttributeTexts(TXMLElement& element, const std::vector<TReadAttribute>& read, bool owned) {
    size_t characters = 0;
    for (const TReadAttribute& a : read) characters += a.Name.size() + a.Value.size();
    const size_t size = TXMLElement::TAttributeTexts::Size(read.size(), characters);
    void* memory = nullptr;
    if (owned) {
      // From the first name to the last value's closing quote: the same bytes read the same.
      const char* first = read.front().Name.data();
      const std::string_view spelling(first, read.back().Value.data() + read.back().Value.size() + 1 - first);
      bool made = false;
      memory = TXMLBlockStore::AllocateSharedWithin(&element, spelling, size, made);
      if (memory && !made) {
        element.SetAttributeTexts(static_cast<TXMLElement::TAttributeTexts*>(memory));
        return;
      }
    }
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
    element.SetAttributeTexts(texts);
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
    const std::string_view name = Part(input, i, end - i);
    const bool share = owned && !TXMLName::FitsInside(name.size());
    if (const char* shared = share ? TXMLBlockStore::SharedTextWithin(&element, name) : nullptr)
      element.ElementName.Share(shared, name.size());
    else
      element.ElementName.assign(name);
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
    TPendingChildren children{element, owned, scratch.Children};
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
        if (owned && !element.fData.load(std::memory_order_relaxed) &&
            KeepReadData(element, text, entity)) {
          // Kept as read, in the parse's memory.
        } else if (entity) {
          XMLAppendReplacingEntities(element.MutableData(), text);
        } else {
          element.MutableData().append(text);
        }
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
      // As made by AddChild, without the name text to parse. A plain element has nothing to do
      // after its construction: it keeps the count of 1 it is made with as its first reference.
      TXMLElement* child = new TXMLElement();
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
  static void Content(TXMLElement& element, Tokens& tokens, size_t n) {
    while (true) {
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
        XMLAppendReplacingEntities(element.MutableData(), token);
        tokens.Get();
      }
    }
    Expect(tokens, "</");
    Expect(tokens, element.ElementName);
    if (tokens.Peek() != ">"sv) tokens.Error(Expecting(">", tokens.Peek()));
    tokens.Get();
  }
};

// ---- Entry points --------------------------------------------------------------------------------

void ReadXMLElement(TXMLElement& element, TSerializer* serializer) {
  TSerializerTokens tokens{serializer};
  TXMLReader::Element(element, tokens);
}

void ReadXMLElementInPlace(TXMLElement& element, TXMLTextSerializer& serializer) {
  TInPlaceTokens tokens{&serializer};
  TInPlaceTokens::TSyncGuard sync{tokens};
  tokens.Peek();
  if (!TXMLReader::ElementInPlace(element, serializer)) TXMLReader::Element(element, tokens);
}

void ReadXMLAttributes(TXMLAttributes& into, TSerializer* serializer) {
  TSerializerTokens tokens{serializer};
  TXMLReader::Attributes(into, tokens);
}

}  // namespace portal
