/*
 * Implements the XML element tree: building and changing it, looking up children, attributes and
 * namespaces, writing it as text, and using an element as the serialiser that objects read from
 * and write to. A parse leaves data and attributes in a compact text form, held behind tagged
 * pointers; these are turned into strings and attribute objects when a caller needs those. Writing
 * walks the tree recursively, and sections and documents put their own form around that walk. A
 * child is owned by its parent's list, while its links to parent and document are plain pointers
 * that must be cleared when it outlives them or is taken out.
 */
#include "portal/XMLDocument.h"

#include <iterator>
#include <mutex>
#include <sstream>
#include <typeinfo>
#include <utility>

#include "base/RT_Text.h"
#include "portal/PortalServiceError.h"
#include "portal/XMLAttributeTexts.h"
#include "portal/XMLReader.h"
#include "portal/XMLSerializer.h"

namespace portal {

using namespace std::string_view_literals;

namespace {

using xmlread::Fail;
using xmlread::IsEnd;
using xmlread::IsQuoted;
using xmlread::SectionContent;
using xmlread::Unquote;

// The name under which a list makes an item read or write the element itself instead of a child of
// it.
constexpr std::string_view kListItem = "_listitem_";
constexpr std::string_view kTypeAttribute = "xsi:type";

// Lookups accept the same "name attribute=value" text as the constructor; cutting at the first
// blank leaves the name, and a text without a blank is taken whole.
std::string_view NamePart(std::string_view text) { return text.substr(0, text.find(' ')); }

// Cuts at the first colon: "s:Body" gives "Body".
std::string_view ShortName(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The name rule of the lookups: with a colon the whole name, else the short name.
bool NameMatches(std::string_view childName, std::string_view name, bool ignoreCase) {
  // Asking for "Body" finds "s:Body" and "Body", but asking for "s:Body" does not find "Body" or
  // "x:Body".
  std::string_view candidate = name.find(':') == std::string_view::npos ? ShortName(childName) : childName;
  return ignoreCase ? SameText(candidate, name) : candidate == name;
}

std::string Indentation(int32_t level) { return std::string(static_cast<size_t>(level > 0 ? level : 0) * 4, ' '); }

// The indentation of a level (4 blanks each) as a view; deep levels are spelt out in `spill`.
std::string_view IndentationView(int32_t level, std::string& spill) {
  // The view points either at this constant or into `spill`, so the caller's string must live,
  // unchanged, as long as the view is used.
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
  // Double quotes need no entity here, as this text stands between tags and not inside an
  // attribute value.
  if (text.find_first_of("&<>") == std::string_view::npos) return text;
  spill = XMLEscapeData(text);
  return spill;
}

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
  // Words are cut at blanks before quotes are looked at, so `a="1" b` gives a with the value 1 and
  // b with an empty value.
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    size_t end = text.find(' ', i);
    std::string_view word = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    i = end == std::string_view::npos ? text.size() : end;
    size_t eq = word.find('=');
    std::string_view name = word.substr(0, eq);
    // A word without "=" is a name alone; with several, the first one separates, so a value may
    // itself contain "=".
    std::string_view value = eq == std::string_view::npos ? std::string_view() : word.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    into.Add(std::string(name), std::string(value));
  }
}

// Splits at line feeds and drops a carriage return before them. An empty text has no lines, while
// "a\n" has two, "a" and an empty one. The views point into `text`.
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

// Case is ignored, and something must follow the colon: "XMLNS:s" is a declaration, "xmlns:" is
// not.
bool IsNamespaceDeclarationName(std::string_view name) {
  if (AsciiSameText(name, "xmlns")) return true;
  return name.size() > 6 && AsciiSameText(name.substr(0, 6), "xmlns:");
}

// Unlike the test above, this one is exact about case.
bool IsDefaultNamespaceName(std::string_view name) { return name == "xmlns"; }

// Empty both for a name that declares nothing and for the default declaration "xmlns", so callers
// test for a declaration first.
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
  // The first of two passes over the same attributes; returning false lets the visit go on. It
  // must skip the same encoding attributes as the second pass, or the length would count text that
  // is not written.
  each([&](std::string_view name, std::string_view data) {
    if (IsEncodingAttributeName(name) && !serializer->Encoded) return false;
    size_t entities = 0;
    // Counts what an entity adds to the character already counted: "&amp;" is five characters, so
    // 4 more. For an attribute a with the value x&y the sum is 1 + 3 + 4 + 4 = 12.
    for (char c : data) entities += c == '&' ? 4 : c == '<' || c == '>' ? 3 : c == '"' ? 5 : 0;
    length += Utf8Length(name) + Utf8Length(data) + entities + 4;
    return false;
  });
  std::string spill;
  bool first = true;
  each([&](std::string_view name, std::string_view data) {
    if (IsEncodingAttributeName(name) && !serializer->Encoded) return false;
    // The first attribute stays on the line of the tag name even in the long layout; the later
    // ones each start a new line.
    if (first || length <= 80) {
      serializer->Put(" ");
    } else {
      serializer->PutLn("");
      serializer->Put(IndentationView(serializer->Indent, spill));
    }
    first = false;
    serializer->Put(name);
    serializer->Put("=\"");
    // The escaped copy is made just for values that need one; the rest are written straight from
    // the view.
    if (data.find_first_of("&<>\"") == std::string_view::npos) serializer->Put(data);
    else serializer->Put(XMLEscapeAttribute(data));
    serializer->Put("\"");
    return false;
  });
}

}  // namespace

// ---- TXMLAttribute -------------------------------------------------------------------------------

TXMLAttribute::TXMLAttribute(std::string name, std::string data)
    : AttributeName(std::move(name)), AttributeData(std::move(data)) {}

bool TXMLAttribute::IsEncodingAttribute() const { return IsEncodingAttributeName(AttributeName); }

bool TXMLAttribute::IsNamespaceDeclaration() const { return IsNamespaceDeclarationName(AttributeName); }

bool TXMLAttribute::IsDefaultNamespace() const { return IsDefaultNamespaceName(AttributeName); }

bool TXMLAttribute::IsTargetNamespace() const { return AsciiSameText(AttributeName, "targetNamespace"); }

std::string TXMLAttribute::NamespaceAlias() const { return std::string(NamespaceAliasOf(AttributeName)); }

// Empty for an attribute that is not a namespace declaration, whatever its value.
std::string TXMLAttribute::NamespaceURI() const { return IsNamespaceDeclaration() ? AttributeData : std::string(); }

// ---- TXMLAttributes ------------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLAttributes, TSerializable)

TXMLAttribute* TXMLAttributes::Add(std::string name, std::string data) {
  // The list holds the new attribute; the returned pointer is borrowed and adds no check for a
  // name that is already there.
  Items.emplace_back(NewInstance<TXMLAttribute>(std::move(name), std::move(data)));
  return Items.back().Get();
}

void TXMLAttributes::Serialize(TSerializer* serializer) {
  // WriteAttributeText runs this visit twice, so it must give the same attributes in the same
  // order both times.
  WriteAttributeText(serializer, [this](auto&& visit) {
    for (const ComPtr<TXMLAttribute>& a : Items)
      if (visit(a->AttributeName, a->AttributeData)) return;
  });
}

void TXMLAttributes::DeSerialize(TSerializer* serializer) {
  ReadXMLAttributes(*this, serializer);
}

// ---- TXMLElement: structure ----------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLElement, TSerializer)

// The block store aligns its pieces for these classes and no more.
static_assert(alignof(TXMLElement) <= 8 && alignof(TXMLDocument) <= 8 && alignof(TXMLAttributes) <= 8 &&
              alignof(TXMLAttribute) <= 8 && alignof(TXMLCDataSection) <= 8);

TXMLElement::TXMLElement() = default;

TXMLElement::TXMLElement(std::string_view nameAndAttributes, TXMLElement* parent, std::string_view data)
    : Parent(parent) {
  // A text such as `item xsi:type="ns1:A"` becomes the element name item and an attribute xsi:type
  // with the value ns1:A. Without a blank no attribute storage is made.
  ElementName = NamePart(nameAndAttributes);
  if (ElementName.size() < nameAndAttributes.size()) {
    std::string_view rest = nameAndAttributes.substr(ElementName.size() + 1);
    if (!rest.empty()) ParseAttributeText(rest, *EnsureAttributes());
  }
  // The document is taken from the parent. The new element is not in the parent's child list yet;
  // the caller puts it there.
  if (parent) fDocument = parent->Document();
  // Last, as nothing frees the string when a step before fails.
  if (!data.empty()) AdoptDataString(std::string(data));
}

namespace {
// The elements of a parse lie in its memory in the order they are freed, with their attributes and
// data between them: memory this far ahead of the child being freed is asked for early.
constexpr int kFreeAhead = 2048;
}  // namespace

// Frees the attributes and the element's own string, then lets go of the children. A child that
// nobody else holds is destroyed on the spot, and its own destructor goes on down the tree; a
// child still held elsewhere survives as the root of its own tree.
TXMLElement::~TXMLElement() {
  if (fAttributeData) DropAttributes();
  // Data still in its form as read yields nil here, since its characters are not this element's to
  // free.
  delete OwnDataString();
  if (fChildren.empty()) return;
  // One pass: each child is looked at once, while its memory is at hand.
  TXMLBlockStore::TFreeBatch freed;
  // This element's own memory still keeps its store alive, so a child array in parse memory stays
  // readable throughout the loop.
  for (ComPtr<TXMLElement>& held : fChildren) {
    // Takes the pointer out without releasing it, so the later destruction of fChildren finds
    // empty references and does not release the child again.
    TXMLElement* child = held.Detach();
    __builtin_prefetch(reinterpret_cast<const char*>(child) + kFreeAhead);
    // Someone else holds this child, so its pointers to the dying parent and document are cleared
    // before our reference goes.
    if (child->RefCount() > 1) {
      Detach(child);
      child->Release();
    } else if (typeid(*child) == typeid(TXMLElement)) {
      // The last reference of a plain element: its last Release without the atomic steps (its
      // AutoFinalize is the empty one).
      if (child->FOnDestroy) child->BeforeDestruction();
      // The qualified call runs exactly this destructor and frees no memory; the batch then gives
      // the memory back. That is right for the exact type alone, which is why derived classes take
      // the Release path.
      child->TXMLElement::~TXMLElement();
      freed.Free(child);
    } else {
      child->Release();
    }
  }
}

// Returns the data as a string object, or nil when there is none. Data as read is a tagged pointer
// to characters; the first call copies them into a string and stores that pointer without the tag.
// The acquire load pairs with the release store, so a thread that sees the new pointer also sees
// the finished string.
std::string* TXMLElement::DataString() const {
  uintptr_t data = fData.load(std::memory_order_acquire);
  if (data & kDataText) {
    // Never destroyed: elements may go during the program's exit.
    static std::mutex* const keeping = new std::mutex;
    std::lock_guard<std::mutex> lock(*keeping);
    // Read again under the lock, as another thread may have made the string between the first load
    // and here. The lock itself gives the ordering, so a relaxed load is enough.
    data = fData.load(std::memory_order_relaxed);
    if (data & kDataText) {  // not made meanwhile
      const TDataText* text = reinterpret_cast<const TDataText*>(data & ~kDataText);
      data = reinterpret_cast<uintptr_t>(new std::string(text->Characters(), text->Length));
      fData.store(data, std::memory_order_release);
    }
  }
  return reinterpret_cast<std::string*>(data);
}

// Without data it returns a shared empty string, so the reference is valid in both cases.
const std::string& TXMLElement::ElementData() const {
  static const std::string* const none = new std::string;  // never destroyed, as the mutex above
  const std::string* data = DataString();
  return data ? *data : *none;
}

// Looks at the pointer without converting it, so setting or freeing data does not first copy a
// text that is about to be dropped.
std::string* TXMLElement::OwnDataString() const {
  const uintptr_t data = fData.load(std::memory_order_relaxed);
  return data & kDataText ? nullptr : reinterpret_cast<std::string*>(data);
}

// Overwrites the pointer without freeing what it held, so it must not be called while the element
// has a string of its own.
std::string& TXMLElement::AdoptDataString(std::string data) {
  auto* own = new std::string(std::move(data));
  fData.store(reinterpret_cast<uintptr_t>(own), std::memory_order_release);
  return *own;
}

void TXMLElement::SetElementData(std::string data) {
  // An existing string object is reused, even for empty data, so references handed out by
  // ElementData stay valid and show the new text.
  if (std::string* own = OwnDataString()) *own = std::move(data);
  else if (data.empty()) fData.store(0, std::memory_order_release);  // a data text as read is no longer used
  else AdoptDataString(std::move(data));
}

// Gives a string that can be changed in place, creating an empty one when the element has no data.
std::string& TXMLElement::MutableData() {
  if (std::string* own = DataString()) return *own;
  return AdoptDataString(std::string());
}

void TXMLElement::Detach(TXMLElement* child) {
  // Clears links alone; the child's place in the list and its reference count are the caller's
  // business.
  child->Parent = nullptr;
  child->ForgetDocument();
}

void TXMLElement::ForgetDocument() {
  // The walk stops at an element without a document, taking those below it to have none either. A
  // subtree is thus cleared once and not walked again.
  if (!fDocument) return;
  fDocument = nullptr;
  for (ComPtr<TXMLElement>& child : fChildren) child->ForgetDocument();
}

// Switches from the compact texts to attribute objects, keeping order and number. Views of names
// or values taken from the texts before this call must not be used after it, since the texts may
// be freed.
TXMLAttributes* TXMLElement::EnsureAttributes() {
  if (TXMLAttributes* objects = AttributeObjects()) return objects;
  ComPtr<TXMLAttributes> attributes(NewInstance<TXMLAttributes>());
  // With neither form present the result is an empty object list, which still counts as zero
  // attributes.
  if (const TAttributeTexts* texts = AttributeTexts()) {
    attributes->Items.reserve(texts->Count);
    texts->Any([&](std::string_view name, std::string_view data) {
      attributes->Add(std::string(name), std::string(data));
      return false;
    });
  }
  // Done last, when the copies are complete, because it drops the texts they were read from. If a
  // step before fails, the element keeps its texts.
  SetAttributeObjects(attributes);
  return attributes.Get();
}

void TXMLElement::DropAttributes() {
  // The field is cleared before anything is released, so it never points at freed attributes.
  const uintptr_t held = std::exchange(fAttributeData, 0);
  if (!held) return;
  if (held & kAttributeTexts) {
    auto* texts = reinterpret_cast<TAttributeTexts*>(held & ~kAttributeTexts);
    // Texts without a count of their own live as long as the parse's store and are not given back
    // alone.
    if (texts->Counted) TXMLBlockStore::Free(texts);
  } else {
    reinterpret_cast<TXMLAttributes*>(held)->Release();
  }
}

// Takes over `texts` as they are. The low tag bit marks this form, which works because the pointer
// itself leaves that bit clear.
void TXMLElement::SetAttributeTexts(TAttributeTexts* texts) {
  DropAttributes();
  fAttributeData = reinterpret_cast<uintptr_t>(texts) | kAttributeTexts;
}

void TXMLElement::SetAttributeObjects(ComPtr<TXMLAttributes> attributes) {
  DropAttributes();
  // Detach hands the reference held by the parameter to the field, so the count does not change;
  // DropAttributes later releases it.
  fAttributeData = reinterpret_cast<uintptr_t>(attributes.Detach());
}

template <class Visit>
bool TXMLElement::AnyAttribute(Visit&& visit) const {
  // Visits whichever form the element holds, without converting it, and stops at the first
  // attribute for which `visit` returns true.
  if (const TAttributeTexts* texts = AttributeTexts()) {
    return texts->Any(visit);
  } else if (const TXMLAttributes* objects = AttributeObjects()) {
    for (const ComPtr<TXMLAttribute>& a : objects->Items)
      if (visit(std::string_view(a->AttributeName), std::string_view(a->AttributeData))) return true;
  }
  return false;
}

// The name must match exactly, prefix and case included. `data` is a view into the attribute,
// valid until the attributes change, and is left untouched when nothing is found.
bool TXMLElement::FindAttributeData(std::string_view name, std::string_view& data) const {
  return AnyAttribute([&](std::string_view n, std::string_view d) {
    if (n != name) return false;
    data = d;
    return true;
  });
}

int32_t TXMLElement::AttributesCount() const {
  if (const TAttributeTexts* texts = AttributeTexts()) return static_cast<int32_t>(texts->Count);
  const TXMLAttributes* objects = AttributeObjects();
  return objects ? objects->Count() : 0;
}

// Removes children and attributes; the name and the data stay.
void TXMLElement::Clear() {
  TXMLChildList children;
  // The children are moved to a local list first, so the element is already empty while they are
  // released at the end of this method.
  children.Swap(fChildren);
  fHasChildList = false;
  for (ComPtr<TXMLElement>& child : children)
    if (child->RefCount() > 1) Detach(child.Get());
  DropAttributes();
}

TXMLElement* TXMLElement::AppendChild(TXMLElement* child) {
  // Parent and document are not set here; the callers create the child with this element as its
  // parent.
  fChildren.Append(child);
  fHasChildList = true;
  return child;
}

TXMLElement* TXMLElement::AddChild(std::string_view name, std::string_view data) {
  TXMLElement* child = AppendChild(NewInstance<TXMLElement>(name, this, data));
  // The encoding flag is passed down, so that type attributes are also written for children added
  // under an encoded element.
  child->Encoded = Encoded;
  return child;
}

TXMLElement* TXMLElement::InsertChild(int32_t index, std::string_view name, std::string_view data) {
  // The index is clamped, not refused: with two children, -3 inserts at the front and 9 at the
  // end.
  if (index < 0) index = 0;
  if (index > ChildCount()) index = ChildCount();
  // Holding a reference here frees the new child if the list cannot grow.
  ComPtr<TXMLElement> child(NewInstance<TXMLElement>(name, this, data));
  fChildren.Insert(static_cast<size_t>(index), child);
  fHasChildList = true;
  return child.Get();
}

void TXMLElement::MoveChild(int32_t index, int32_t indexTo) {
  if (index == indexTo || index < 0 || indexTo < 0 || index >= ChildCount() || indexTo >= ChildCount()) return;
  // Remove runs before Insert, so indexTo is the final position: moving 0 to 2 in A, B, C gives B,
  // C, A.
  fChildren.Insert(static_cast<size_t>(indexTo), fChildren.Remove(static_cast<size_t>(index)));
}

TXMLCDataSection* TXMLElement::AddCDataSection(std::string_view data) {
  // Sections have an empty name, and the lookups by name skip them.
  auto* section = NewInstance<TXMLCDataSection>(std::string_view(), this, data);
  AppendChild(section);
  return section;
}

TXmlCommentSection* TXMLElement::AddCommentSection(std::string_view data) {
  auto* section = NewInstance<TXmlCommentSection>(std::string_view(), this, data);
  AppendChild(section);
  return section;
}

// Puts the whole content of a stream, from its beginning, into a new child as one or more CDATA
// sections, then tries to restore the stream's position.
TXMLElement* TXMLElement::AddCDataSections(std::string_view tag, std::istream& stream) {
  std::istream::pos_type saved = stream.tellg();
  // A stream left at its end or in a failed state would refuse the seek, so its state is cleared
  // first. The position is asked for before that and is -1 when it cannot be told.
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
    // The end mark "]]>" must not appear inside a section, so it is split over two: "a]]>b"
    // becomes "a]]" and ">b".
    holder->AddCDataSection(std::string_view(content).substr(start, end + 2 - start));
    start = end + 2;  // the next section begins with ">"
  }
  // The rest is added even when it is empty, so an empty stream still gives one section.
  holder->AddCDataSection(std::string_view(content).substr(start));
  return holder;
}

void TXMLElement::RemoveChild(TXMLElement* child) {
  for (size_t i = 0; i < fChildren.size(); ++i)
    if (fChildren[i].Get() == child) {
      // The local reference keeps the child alive until its links are cleared; if it was the last
      // one, the child is destroyed on return.
      ComPtr<TXMLElement> removed = fChildren.Remove(i);
      Detach(removed.Get());
      return;
    }
}

void TXMLElement::RemoveChild(std::string_view name) {
  // Takes out the first match under the lookup rules, which ignore case and may ignore a prefix.
  if (TXMLElement* child = GetProperty_Children(name)) RemoveChild(child);
}

void TXMLElement::RemoveAttribute(std::string_view name) {
  if (TXMLAttribute* a = GetProperty_AttributeByName(name)) RemoveAttribute(a);
}

void TXMLElement::RemoveAttribute(TXMLAttribute* attribute) {
  // An attribute pointer can belong to this element only once its attributes are objects, so the
  // compact form needs no search.
  TXMLAttributes* objects = AttributeObjects();
  if (!objects) return;
  auto& items = objects->Items;
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->Get() == attribute) {
      items.erase(it);
      return;
    }
}

// ---- TXMLElement: data and lookups ---------------------------------------------------------------

std::string TXMLElement::GetProperty_ChildData(std::string_view name) {
  // A missing child and a child without data both give an empty string.
  TXMLElement* child = GetProperty_Children(name);
  return child ? std::string(child->DataView()) : std::string();
}

void TXMLElement::SetProperty_ChildData(std::string_view name, std::string_view data) {
  if (TXMLElement* child = GetProperty_Children(name)) child->SetElementData(std::string(data));
  else AddChild(name, data);
}

// Finds the first match and ignores case, unlike the lookups by index, count and attribute, which
// compare case.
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
    // A matching child whose attribute is missing or has another value is passed over, and the
    // search goes on.
    if (child->FindAttributeData(attr, data) && data == attrVal) return child.Get();
  }
  return nullptr;
}

TXMLElement* TXMLElement::GetProperty_ChildrenByIndex(int32_t index) const {
  return index >= 0 && index < ChildCount() ? fChildren[static_cast<size_t>(index)].Get() : nullptr;
}

// Puts `element` under this one with the given name: in place of the first child of exactly that
// name, else at the end. It is taken away from its former parent first.
void TXMLElement::SetProperty_Children(std::string_view name, TXMLElement* element) {
  if (!element) return;
  for (const TXMLElement* e = this; e; e = e->Parent)
    if (e == element) return;  // would put an element inside itself
  name = NamePart(name);
  for (const ComPtr<TXMLElement>& child : fChildren)
    if (child.Get() == element) {
      // Returning here matters: going on would take the element out of the list and lose its
      // position.
      if (child->ElementName == name) return;  // it is already that child
      break;
    }
  // The old parent's list may hold the last reference, so one is kept here across the removal.
  ComPtr<TXMLElement> keep(element);
  // Must come before the new links are set, since RemoveChild clears the parent and document.
  if (element->Parent) element->Parent->RemoveChild(element);
  element->ElementName = name;
  element->Parent = this;
  element->fDocument = Document();
  for (ComPtr<TXMLElement>& child : fChildren)
    if (!child->IsSection() && child->ElementName == name) {
      // The replaced child is held until its links are cleared; it may then be destroyed.
      ComPtr<TXMLElement> replaced = std::exchange(child, keep);
      Detach(replaced.Get());
      return;
    }
  AppendChild(element);
}

// Follows a path separated by "/" and adds the steps that are missing, so it never returns nil.
// Empty steps are skipped: "a//b" and "a/b/" lead to the same element as "a/b", and an empty path
// gives this element.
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
  // Starts at the parent, so an element is never its own ancestor. The whole name must match, with
  // prefix and case.
  for (TXMLElement* e = Parent; e; e = e->Parent)
    if (e->ElementName == name) return e;
  return nullptr;
}

TXMLAttribute* TXMLElement::GetProperty_AttributeByName(std::string_view name) const {
  std::string_view data;
  // Searching first without conversion means that a miss leaves the compact texts as they are.
  if (!FindAttributeData(name, data)) return nullptr;
  // The caller gets an object it may change, so a hit turns the texts into objects, even though
  // the method is const.
  for (const ComPtr<TXMLAttribute>& a : const_cast<TXMLElement*>(this)->EnsureAttributes()->Items)
    if (a->AttributeName == name) return a.Get();
  return nullptr;
}

std::string TXMLElement::GetProperty_Attribute(std::string_view name) const {
  std::string_view data;
  return FindAttributeData(name, data) ? std::string(data) : std::string();
}

TXMLAttribute* TXMLElement::GetProperty_AttributeByIndex(int32_t index) const {
  // An index out of range returns before any objects are made.
  if (index < 0 || index >= AttributesCount()) return nullptr;
  return const_cast<TXMLElement*>(this)->EnsureAttributes()->Items[static_cast<size_t>(index)].Get();
}

void TXMLElement::SetProperty_Attribute(std::string_view name, std::string_view data) {
  // The first attribute of that name keeps its place and gets the new value; otherwise one is
  // added at the end.
  if (TXMLAttribute* a = GetProperty_AttributeByName(name)) a->AttributeData = std::string(data);
  else AddAttribute(name, data);
}

TXMLAttribute* TXMLElement::AddAttribute(std::string_view name, std::string_view data) {
  // Adds without looking for the same name, so a caller that wants to replace a value uses
  // SetProperty_Attribute.
  return EnsureAttributes()->Add(std::string(name), std::string(data));
}

std::string TXMLElement::GetProperty_Attributes() const {
  std::string text;
  AnyAttribute([&](std::string_view name, std::string_view data) {
    if (!text.empty()) text += ' ';
    // The values go in as they are, without entities: this is the in-memory form that
    // ParseAttributeText reads, not XML output.
    text.append(name).append("=\"").append(data).append("\"");
    return false;
  });
  return text;
}

void TXMLElement::SetProperty_Attributes(std::string_view text) {
  // An empty text keeps the present attributes rather than removing them.
  if (text.empty()) return;
  ComPtr<TXMLAttributes> attributes(NewInstance<TXMLAttributes>());
  // Parsing into a new list first means the old attributes stay if it fails.
  ParseAttributeText(text, *attributes);
  SetAttributeObjects(attributes);
}

TXMLDocument* TXMLElement::XMLDocument() const {
  // Climbs the parent links to the root; the result is nil when that root is not a document.
  const TXMLElement* root = this;
  while (root->Parent) root = root->Parent;
  return dynamic_cast<TXMLDocument*>(const_cast<TXMLElement*>(root));
}

std::string TXMLElement::GetProperty_Value() {
  ComPtr<TXMLStringSerializer> serializer(NewInstance<TXMLStringSerializer>());
  Serialize(serializer.Get());
  // Flush comes before the buffer is taken, so that the result is complete.
  serializer->Flush();
  return std::move(serializer->Buffer);
}

void TXMLElement::SetProperty_Value(const std::string& text) {
  Clear();
  // Clear keeps the data, so old text would otherwise remain when the new element has none.
  SetElementData(std::string());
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
  // Searches from this element outwards, so the nearest declaration of an alias wins. An empty
  // alias finds the default namespace, since "xmlns" has an empty alias.
  for (const TXMLElement* e = this; e; e = e->Parent) {
    std::string uri;
    if (e->AnyAttribute([&](std::string_view name, std::string_view data) {
          if (!IsNamespaceDeclarationName(name) || !SameText(NamespaceAliasOf(name), alias)) return false;
          uri = data;
          return true;
        }))
      return uri;
  }
  return std::string();
}

// The nearest declaration of the URI decides. An empty result means either that there is none or
// that the nearest one is the default namespace.
std::string TXMLElement::GetNamespaceAlias(std::string_view uri) const {
  for (const TXMLElement* e = this; e; e = e->Parent) {
    std::string alias;
    if (e->AnyAttribute([&](std::string_view name, std::string_view data) {
          if (!IsNamespaceDeclarationName(name) || !SameText(data, uri)) return false;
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
          return IsNamespaceDeclarationName(name) && SameText(data, uri);
        }))
      return true;
  return false;
}

bool TXMLElement::IsDefaultNamespace(std::string_view uri) const {
  for (const TXMLElement* e = this; e; e = e->Parent)
    if (e->AnyAttribute([&](std::string_view name, std::string_view data) {
          return IsDefaultNamespaceName(name) && SameText(data, uri);
        }))
      return true;
  return false;
}

// Builds the name under which an element of namespace `uri` would appear here: with "s" declared
// for the URI, "Body" becomes "s:Body". A name that already has a prefix is returned unchanged,
// and an empty result means that no such name can be formed.
std::string TXMLElement::QualifyName(std::string_view uri, std::string_view name, bool checkDefault) const {
  if (name.find(':') != std::string_view::npos) return std::string(name);
  if (checkDefault && IsDefaultNamespace(uri)) return std::string(name);
  std::string alias = GetNamespaceAlias(uri);
  return alias.empty() ? std::string() : alias + ":" + std::string(name);
}

TXMLElement* TXMLElement::GetProperty_NSChild(std::string_view name, std::string_view uri) const {
  // The prefixed name is tried first. The second round also accepts the bare name when `uri` is a
  // default namespace here, and a bare name matches children by their short name.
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
  // The attribute is part of the returned text, and AddChild splits it off again: "item" with the
  // class TFoo gives `item xsi:type="ns1:TFoo"`. Without a registered class the name comes back
  // unchanged.
  return std::string(NamePart(name)) + " xsi:type=\"ns1:" + registered + "\"";
}

std::string TXMLElement::GetInstanceType(std::string_view name, const TSerializable* object) {
  std::string registered = GetSerializableClassName(object);
  if (registered.empty()) return std::string(name);
  // The same form as GetInstanceName, but without the "ns1:" prefix before the class name.
  return std::string(NamePart(name)) + " xsi:type=\"" + registered + "\"";
}

const TSerializableClass& TXMLElement::GetObjectClass(const TSerializableClass& baseClass) const {
  std::string_view data;
  // Without a type attribute the base class is used.
  if (!FindAttributeData(kTypeAttribute, data)) return baseClass;
  std::string_view type = NamePart(data);
  size_t colon = type.find(':');
  // The prefix is dropped without being resolved, so "ns1:TFoo" and "TFoo" name the same class.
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
  // The view is used again for the end tag after the children are written. They change the
  // serialiser's Indent but not this view.
  const std::string_view indentation = IndentationView(serializer->Indent, indentationSpill);
  serializer->Put(indentation);
  serializer->Put("<");
  serializer->Put(serializer->StartTag(ElementName));
  if (AttributesCount() > 0 && !serializer->ShortXMLTag) {
    // Attributes that are wrapped onto lines of their own stand one level deeper than the tag.
    ++serializer->Indent;
    // Type attributes are written only for encoded or polymorphic elements. The flag is put back
    // afterwards, so it does not carry over to the children.
    bool saved = std::exchange(serializer->Encoded, Encoded || IsPolymorphic);
    // Texts as read are written directly, without making attribute objects.
    if (AttributeTexts()) WriteAttributeText(serializer, [this](auto&& visit) { AnyAttribute(visit); });
    else AttributeObjects()->Serialize(serializer);
    serializer->Encoded = saved;
    --serializer->Indent;
  }
  const std::string_view endTag = TSerializer::EndTag(ElementName);
  std::string dataSpill;
  // The flag decides, not the number of children: an element whose last child was removed still
  // gets separate start and end tags.
  if (fHasChildList) {
    serializer->Put(">");
    serializer->PutLn(EscapedData(DataView(), dataSpill));
    ++serializer->Indent;
    // The call is virtual, so sections among the children write their own form.
    for (size_t i = 0; i < fChildren.size(); ++i) fChildren[i]->Serialize(serializer);
    --serializer->Indent;
    serializer->Put(indentation);
    serializer->Put("</");
    serializer->Put(endTag);
    serializer->PutLn(">");
  } else if (!DataView().empty()) {
    serializer->Put(">");
    serializer->Put(EscapedData(DataView(), dataSpill));
    serializer->Put("</");
    serializer->Put(endTag);
    serializer->PutLn(">");
  } else {
    serializer->PutLn(" />");
  }
}

void TXMLElement::DeSerialize(TSerializer* serializer) {
  // Objects made during the read are placed in one store. A scope inside another joins the outer
  // one, so nested reads share its store.
  TXMLBlockStore::TScope store;
  auto* text = dynamic_cast<TXMLTextSerializer*>(serializer);
  // A text serialiser that can read in place takes the direct path; others go through the general
  // reader.
  if (text && text->ReadsInPlace()) ReadXMLElementInPlace(*this, *text);
  else ReadXMLElement(*this, serializer);
}

// ---- TXMLElement: the element as a serialiser ----------------------------------------------------

TXMLElement* TXMLElement::ChildForWrite(std::string_view nameText) {
  // The lookup uses the name alone. Attributes given in `nameText` are applied when the child is
  // created; an existing child keeps its own.
  TXMLElement* child = GetProperty_Children(nameText);
  return child ? child : AddChild(nameText);
}

std::string TXMLElement::ReadString(std::string_view name) {
  if (name == kListItem) return std::string(DataView());
  TXMLElement* child = GetProperty_Children(name);
  return child ? std::string(child->DataView()) : std::string();
}

void TXMLElement::WriteString(std::string_view name, const std::string& text) {
  // The null marker writes nothing, not even an empty child, so on reading the string appears as
  // missing.
  if (text == NullMarker) return;
  if (name == kListItem) SetElementData(text);
  else ChildForWrite(name)->SetElementData(text);
}

void TXMLElement::ReadObject(std::string_view name, TSerializable* object) {
  if (!object) return;
  // The child itself is the serialiser the object reads from. When there is no such child the
  // object stays as it was.
  if (TXMLElement* child = GetProperty_Children(name)) object->DeSerialize(child);
}

void TXMLElement::WriteObject(std::string_view name, TSerializable* object) {
  if (object) object->Serialize(ChildForWrite(name));
}

ComPtr<TSerializable> TXMLElement::ReadPolyObject(std::string_view name, const TSerializableClass& baseClass) {
  // The class comes from the child's type attribute. Without the child an object of the base class
  // is still returned, with nothing read into it.
  ComPtr<TSerializable> object = GetObjectClass(name, baseClass).Create();
  ReadObject(name, object.Get());
  return object;
}

void TXMLElement::WritePolyObject(std::string_view name, TSerializable* object) {
  if (!object) return;
  TXMLElement* child = ChildForWrite(GetInstanceName(name, object));
  // Without this flag, Serialize would leave out the type attribute on an element that is not
  // encoded.
  child->IsPolymorphic = true;
  object->Serialize(child);
}

// Writes the items inside one holder element, which is emptied first. A nil list leaves the holder
// in place but empty, whereas a nil object in WriteObject writes nothing.
void TXMLElement::WriteEncodedArray(std::string_view name, TSerializableList* list) {
  TXMLElement* holder = ChildForWrite(name);
  holder->Clear();
  if (!list) return;
  const bool byClass = NETEncoding();
  std::string itemName;
  for (int32_t i = 0; i < list->Count(); ++i) {
    // The name is taken from the first registered item and then kept for the rest, even when their
    // classes differ.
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
    // Items are read by position, whatever their names; comments and CDATA sections between them
    // are not items.
    if (child->IsSection()) continue;
    if (!list->AddNewItem()) return;
    // AddNewItem has just put the item at the end, hence the index Count() - 1.
    list->DeSerializeItem(kListItem, list->Count() - 1, child.Get());
  }
}

void TXMLElement::WriteList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) {
    // List items are direct children of this element, without a holder. The i-th child of the name
    // is reused when it is there, so writing again does not double the items.
    TXMLElement* child = GetProperty_ChildIndexed(name, i);
    if (!child) child = AddChild(name);
    list->SerializeItem(name, i, child);
  }
}

void TXMLElement::ReadList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  list->FreeAll();
  if (!list->MemberClass) return;
  // Counting and the indexed lookup apply the same name rule, so each index below the count finds
  // a child.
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
    // The lookup cuts the instance name at the blank, so it counts children of that name whatever
    // their type attribute says.
    TXMLElement* child = GetProperty_ChildIndexed(instanceName, i);
    if (!child) child = AddChild(instanceName);
    child->IsPolymorphic = true;
    // A nil item still keeps its child, so the items after it hold their positions.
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
    // Each child chooses its own class through its type attribute, with the list's member class as
    // the base.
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
    // Marks the child as encoded, so that its type attribute is written.
    child->Encoded = true;
    if (item) item->Serialize(child);
  }
}

void TXMLElement::ReadDOTNETPolyList(std::string_view name, TSerializableList* list) {
  if (!list) return;
  list->Clear();
  TXMLElement* holder = GetProperty_Children(name);
  // The list is already cleared at this point, so a missing holder or member class leaves it
  // empty.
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
    child->SetElementData(strings[i]);
  }
}

void TXMLElement::ReadStrings(std::string_view name, std::vector<std::string>& strings) {
  strings.clear();
  // Cutting the name once and going through the children in a single pass avoids starting a search
  // from the front for each string.
  std::string_view part = NamePart(name);
  for (const ComPtr<TXMLElement>& child : fChildren)
    if (!child->IsSection() && NameMatches(child->ElementName, part, false)) strings.emplace_back(child->DataView());
}

void TXMLElement::WriteEncodedStrings(std::string_view name, const std::vector<std::string>& strings) {
  TXMLElement* holder = ChildForWrite(name);
  // The holder is emptied, so strings from an earlier write do not remain; no strings at all give
  // an empty holder.
  holder->Clear();
  const std::string_view itemName = NETEncoding() ? "string" : "item";
  for (const std::string& s : strings) holder->AddChild(itemName, s);
}

void TXMLElement::ReadEncodedStrings(std::string_view name, std::vector<std::string>& strings) {
  strings.clear();
  TXMLElement* holder = GetProperty_Children(name);
  if (!holder) return;
  for (const ComPtr<TXMLElement>& child : holder->fChildren)
    if (!child->IsSection()) strings.emplace_back(child->DataView());
}

// ---- Sections ------------------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLCDataSection, TXMLElement)

void TXMLCDataSection::Serialize(TSerializer* serializer) {
  const std::string indentation = Indentation(serializer->Indent);
  // With SerializeContent set, the bare text is written without markers or indentation.
  if (!SerializeContent) serializer->PutLn(indentation + "<![CDATA[");
  std::vector<std::string_view> lines = ContentLines(DataView());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SerializeContent) {
      // The last line gets no line end, as the content had none after it. The flush then passes on
      // the unfinished line.
      if (i + 1 == lines.size()) {
        serializer->Put(lines[i]);
        serializer->Flush();
      } else {
        serializer->PutLn(lines[i]);
      }
    } else {
      // Content is written without entities. Empty lines stay empty instead of getting trailing
      // blanks.
      serializer->PutLn(lines[i].empty() ? std::string() : indentation + std::string(lines[i]));
    }
  }
  if (!SerializeContent) serializer->PutLn(indentation + "]]>");
}

ZP_SERIALIZABLE_IMPL(TXmlCommentSection, TXMLElement)

void TXmlCommentSection::Serialize(TSerializer* serializer) {
  // The markers stand on lines of their own, and the text between them is written without
  // entities, each line indented to the comment's level.
  const std::string indentation = Indentation(serializer->Indent);
  serializer->PutLn(indentation + "<!--");
  for (std::string_view line : ContentLines(DataView())) serializer->PutLn(indentation + std::string(line));
  serializer->PutLn(indentation + "-->");
}

// ---- TXMLDocument --------------------------------------------------------------------------------

ZP_SERIALIZABLE_IMPL(TXMLDocument, TXMLElement)

TXMLDocument::TXMLDocument() = default;

TXMLDocument::TXMLDocument(std::string_view rootName) : TXMLElement(rootName) {
  // Declared on the root, so that the xsd and xsi prefixes can be used throughout the document.
  AddAttribute("xmlns:xsd", XSDNamespace);
  AddAttribute("xmlns:xsi", XSINamespace);
}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::Clear() {
  TXMLElement::Clear();
  // Comments before the root are kept apart from the children, so the base class does not remove
  // them. The character set stays.
  FComments.clear();
}

void TXMLDocument::Serialize(TSerializer* serializer) {
  // The parser takes nothing else, so a text that is not an encoding name is never written.
  if (!IsEncodingName(FCharset))
    throw EPortalServiceError("The character set \"" + FCharset + "\" is not an encoding name");
  serializer->PutLn("<?xml version=\"1.0\" encoding=\"" + XMLEscapeAttribute(FCharset) + "\"?>");
  // Comments come after the XML declaration, which must stand first in a document.
  for (const ComPtr<TXmlCommentSection>& comment : FComments) comment->Serialize(serializer);
  TXMLElement::Serialize(serializer);
}

void TXMLDocument::DeSerialize(TSerializer* serializer) {
  // Reads declarations and comments before the root in whatever order they come, then leaves the
  // root to the base class. Peek looks at the current token, while Get moves on to the next one
  // and returns it.
  while (true) {
    if (serializer->Peek() == "<?"sv) {
      serializer->Get();
      // The test for the end of the input stops the loop when "?>" never comes.
      while (!IsEnd(serializer->Peek()) && serializer->Peek() != "?>"sv) {
        if (serializer->Peek() == "encoding"sv) {
          if (serializer->Get() == "="sv) {
            const std::string value = serializer->Get();
            const std::string name = XMLReplaceEntities(Unquote(value));
            // The value must be quoted and be an encoding name; FCharset changes only after both
            // tests pass.
            if (!IsQuoted(value) || !IsEncodingName(name))
              Fail(serializer, "encoding name expected but found \"" + value + "\"");
            FCharset = name;
            serializer->Get();
          }
          // The current token has already moved past "encoding", so it is tested afresh rather
          // than skipped.
          continue;
        }
        serializer->Get();
      }
      // Moves past the closing "?>" to the next token.
      serializer->Get();
      continue;
    }
    if (serializer->Peek() == "<!--"sv) {
      std::string content = SectionContent(serializer->Get());
      // The document is the comment's parent, though the comment is not in its child list.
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
  // The same text keeps the element already built; a new one drops it, and XMLElement builds it
  // again when next asked.
  if (text == FXMLString) return;
  FXMLString = text;
  FXMLElement = nullptr;
}

TXMLElement* TXMLVariantSchema::XMLElement() {
  // The pointer returned is held by this object, so it is valid until the text changes unless the
  // caller takes a reference.
  if (!FXMLElement) BuildXMLElement();
  return FXMLElement.Get();
}

void TXMLVariantSchema::BuildXMLElement() {
  ComPtr<TXMLElement> element(NewInstance<TXMLElement>());
  ComPtr<TXMLStringSerializer> serializer(NewInstance<TXMLStringSerializer>());
  serializer->SetInput(FXMLString);
  element->DeSerialize(serializer.Get());
  // Stored only after the parse has succeeded, so a failed parse leaves no half-built element and
  // the next call tries again.
  FXMLElement = element;
}

void TXMLVariantSchema::Serialize(TSerializer* serializer) {
  if (TXMLElement* element = XMLElement()) element->Serialize(serializer);
}

void TXMLVariantSchema::DeSerialize(TSerializer* serializer) {
  ComPtr<TXMLStringSerializer> text(NewInstance<TXMLStringSerializer>());
  // Here the serialiser is the source: it writes itself out as text, and that text is kept, to be
  // parsed when the element is needed.
  serializer->Serialize(text.Get());
  text->Flush();
  SetXMLString(text->Buffer);
}

void RegisterXMLSerializableClasses() {
  static std::once_flag once;
  // May be called repeatedly and from several threads; the registration runs once.
  std::call_once(once, [] { RegisterSerializableClass("schema", TXMLVariantSchema::SerializableClass); });
}

}  // namespace portal
