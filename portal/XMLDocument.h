// The XML document model of the portal client. An element has a name, attributes, a data text and
// child elements; CDATA sections and comments are special children; a document is the root element
// with the header's character set and the comments before the root. Every element is itself a
// tagged serialiser: a record written into an element becomes child elements, and a record read
// from an element takes its values from them. Text in and out goes through TXMLTextSerializer.
//
// Names: an element name may carry a namespace prefix ("ns1:Item"); its short name is the part after
// the first colon. Every operation taking a name accepts "name attributes..." and uses the part
// before the first blank; the creating operations parse the rest as attributes (name=value words).
//
// Ownership: elements, attributes and sections are counted. A parent holds a reference to each child
// and to its attributes; removing or clearing drops that reference, so a child that a caller still
// holds lives on, detached. Lookups return plain pointers into the tree. The objects a parse creates
// share the memory blocks of that parse (XMLBlockStore.h): a held one keeps them all allocated.
// Names and attribute texts the parse reads alike are one copy in those blocks, which never changes:
// changing them gives the element its own.
// Attributes a parse reads are kept as their texts inside their element until one of them is asked
// for as an object (by name or index, or to change them): then the element's attributes become
// objects, once; reading their texts (data by name, namespaces, the text form) leaves them as texts.
// Making the objects changes the element, so two threads must not ask for them at the same time.
// The data text of an element a parse reads likewise stays in the parse's memory until it is asked
// for as a string (ElementData): then it becomes the element's string, once, safely also when
// threads ask at the same time; copies of it (ReadString, the text form) are made from the text.
#pragma once

#include <atomic>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "portal/Serializer.h"
#include "portal/XMLBlockStore.h"
#include "portal/XMLChildList.h"
#include "portal/XMLName.h"

namespace portal {

class TXMLDocument;
class TXMLElement;
class TXMLCDataSection;
class TXmlCommentSection;
class TXMLReader;

class TXMLAttribute : public TReferencedObject {
  ZEB_CLASS_DESCRIPTOR(TXMLAttribute, TReferencedObject)
  ZP_XML_BLOCK_ALLOCATED(0)

 public:
  TXMLAttribute(std::string name, std::string data);

  std::string AttributeName;
  std::string AttributeData;

  // The name contains "xsi:type".
  bool IsEncodingAttribute() const;
  // "xmlns", or "xmlns:" and an alias (any case).
  bool IsNamespaceDeclaration() const;
  bool IsDefaultNamespace() const;
  bool IsTargetNamespace() const;
  // The alias of a namespace declaration; empty for the default one and other attributes.
  std::string NamespaceAlias() const;
  // The data of a namespace declaration, else empty.
  std::string NamespaceURI() const;
};

class TXMLAttributes : public TSerializable {
  ZP_SERIALIZABLE(TXMLAttributes, TSerializable)
  ZP_XML_BLOCK_ALLOCATED(0)

 public:
  std::vector<ComPtr<TXMLAttribute>> Items;

  TXMLAttribute* Add(std::string name, std::string data);
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }

  // Writes the attribute text after an element's start tag: encoding attributes only when the
  // serializer's Encoded is set; one line up to an attribute length of 80, else one per line.
  void Serialize(TSerializer* serializer) override;
  // Reads name="value" pairs up to ">", "/>" or the end of the input.
  void DeSerialize(TSerializer* serializer) override;
};

// Elements from the heap take at least 121 bytes: the C library keeps freed blocks of up to 128
// bytes on quick lists that it merges one by one at the next large request, which made building
// and freeing large documents slower than the memory saved is worth.
inline constexpr std::size_t kXMLElementLeastFromHeap = 121;

class TXMLElement : public TSerializer {
  ZP_SERIALIZABLE(TXMLElement, TSerializer)
  ZP_XML_BLOCK_ALLOCATED(kXMLElementLeastFromHeap)

 public:
  TXMLElement();
  // The part before the first blank is the name; the rest, when not empty, is attribute text:
  // blank-separated words, each split at its first "=" into name and value (one pair of double
  // quotes removed from the value). Values cannot hold blanks.
  explicit TXMLElement(std::string_view nameAndAttributes, TXMLElement* parent = nullptr,
                       std::string_view data = {});
  ~TXMLElement() override;

  TXMLName ElementName;
  TXMLElement* Parent = nullptr;  // not counted; nil once detached
  // IsPolymorphic is at the class's end, where it takes no room of its own.

  // The document the element belongs to (taken from the parent at creation); a document is its own.
  virtual TXMLDocument* Document() const { return fDocument; }
  // Frees all children and the attributes (the child list itself is dropped).
  virtual void Clear();
  // CDATA sections and comments are children without a name.
  virtual bool IsSection() const { return false; }

  // ---- Structure
  TXMLElement* AddChild(std::string_view name, std::string_view data = {});
  TXMLElement* InsertChild(int32_t index, std::string_view name, std::string_view data = {});
  void MoveChild(int32_t index, int32_t indexTo);
  TXMLCDataSection* AddCDataSection(std::string_view data);
  TXmlCommentSection* AddCommentSection(std::string_view data);
  // A child named `tag` holding the whole stream (read as UTF-8) as CDATA sections: the content is
  // split between each "]]" and ">" so that the sections' data joined is the content. The stream's
  // position is restored.
  TXMLElement* AddCDataSections(std::string_view tag, std::istream& stream);
  void RemoveChild(TXMLElement* child);
  void RemoveChild(std::string_view name);
  void RemoveAttribute(std::string_view name);
  void RemoveAttribute(TXMLAttribute* attribute);

  // ---- Data
  const std::string& ElementData() const;
  void SetElementData(std::string data);
  std::string GetProperty_ChildData(std::string_view name);
  void SetProperty_ChildData(std::string_view name, std::string_view data);

  // ---- Lookups (nil, empty or 0 when nothing matches)
  // The first child whose short name equals `name` (no colon in it) or whose whole name does (with
  // a colon), without regard to case.
  TXMLElement* GetProperty_Children(std::string_view name) const;
  bool ChildExist(std::string_view name) override;
  // The same name rule with regard to case.
  TXMLElement* GetProperty_ChildIndexed(std::string_view name, int32_t index) const;
  int32_t ChildCountByName(std::string_view name) const;
  TXMLElement* GetProperty_ChildByAttribute(std::string_view name, std::string_view attr,
                                            std::string_view attrVal) const;
  TXMLElement* GetProperty_ChildrenByIndex(int32_t index) const;
  int32_t ChildCount() const { return static_cast<int32_t>(fChildren.size()); }
  int32_t AttributesCount() const;
  // Names `element` and puts it in place of the first child with exactly that name, or appends it.
  // An element that is that child, or this element or one of its ancestors, changes nothing.
  void SetProperty_Children(std::string_view name, TXMLElement* element);
  // Walks "a/b/c", creating missing steps; the last element.
  TXMLElement* GetProperty_Element(std::string_view path);
  TXMLElement* GetProperty_Ancestor(std::string_view name) const;
  TXMLAttribute* GetProperty_AttributeByName(std::string_view name) const;
  std::string GetProperty_Attribute(std::string_view name) const;
  TXMLAttribute* GetProperty_AttributeByIndex(int32_t index) const;
  void SetProperty_Attribute(std::string_view name, std::string_view data);
  TXMLAttribute* AddAttribute(std::string_view name, std::string_view data);
  // name="data" joined by blanks; setting parses as the constructor does and replaces all
  // attributes (an empty text changes nothing).
  std::string GetProperty_Attributes() const;
  void SetProperty_Attributes(std::string_view text);
  // The root of the parent chain when it is a document, else nil.
  TXMLDocument* XMLDocument() const;
  // The element as XML text; setting clears the element and reads it from such a text.
  std::string GetProperty_Value();
  void SetProperty_Value(const std::string& text);

  // ---- Namespaces (this element's declarations, then the parents')
  std::string GetNamespaceURI(std::string_view alias) const;
  std::string GetNamespaceAlias(std::string_view uri) const;
  bool IsNamespaceDefined(std::string_view uri) const;
  bool IsDefaultNamespace(std::string_view uri) const;
  // A name that already holds a colon is returned as it is.
  std::string QualifyName(std::string_view uri, std::string_view name, bool checkDefault) const;
  TXMLElement* GetProperty_NSChild(std::string_view name, std::string_view uri) const;
  TXMLElement* GetProperty_NSChildIIndexed(std::string_view name, std::string_view uri, int32_t index) const;
  TXMLElement* GetProperty_NSChildByAttribute(std::string_view name, std::string_view uri,
                                              std::string_view attrVal, std::string_view attr) const;

  // ---- Polymorphic names
  // `name` xsi:type="ns1:<registered name>"; the name unchanged when the class is not registered.
  static std::string GetInstanceName(std::string_view name, const TSerializable* object);
  // The same without "ns1:".
  static std::string GetInstanceType(std::string_view name, const TSerializable* object);
  const TSerializableClass& GetObjectClass(const TSerializableClass& baseClass) const;
  const TSerializableClass& GetObjectClass(std::string_view name, const TSerializableClass& baseClass) const;

  // ---- Text form and the element as a serialiser
  void Serialize(TSerializer* serializer) override;
  void DeSerialize(TSerializer* serializer) override;
  std::string ReadString(std::string_view name) override;
  void WriteString(std::string_view name, const std::string& text) override;
  void ReadObject(std::string_view name, TSerializable* object) override;
  void WriteObject(std::string_view name, TSerializable* object) override;
  ComPtr<TSerializable> ReadPolyObject(std::string_view name, const TSerializableClass& baseClass) override;
  void WritePolyObject(std::string_view name, TSerializable* object) override;
  void WriteEncodedArray(std::string_view name, TSerializableList* list) override;
  void ReadEncodedArray(std::string_view name, TSerializableList* list) override;
  void ReadList(std::string_view name, TSerializableList* list) override;
  void WriteList(std::string_view name, TSerializableList* list) override;
  void ReadPolyList(std::string_view name, TSerializableList* list) override;
  void ReadDOTNETPolyList(std::string_view name, TSerializableList* list) override;
  void WritePolyList(std::string_view name, TSerializableList* list) override;
  void WriteDOTNetPolyList(std::string_view name, std::string_view elementType, TSerializableList* list) override;
  void ReadStrings(std::string_view name, std::vector<std::string>& strings) override;
  void WriteStrings(std::string_view name, const std::vector<std::string>& strings) override;
  void WriteEncodedStrings(std::string_view name, const std::vector<std::string>& strings) override;
  void ReadEncodedStrings(std::string_view name, std::vector<std::string>& strings) override;

 protected:
  // Appends an element (or section) made elsewhere; the parent takes a reference.
  TXMLElement* AppendChild(TXMLElement* child);
  // The child found by name, created from the whole name text when missing.
  TXMLElement* ChildForWrite(std::string_view nameText);
  bool NETEncoding() const;

  TXMLChildList fChildren;
  // The data as it stands, without making it a string.
  std::string_view DataView() const {
    const uintptr_t data = fData.load(std::memory_order_acquire);
    if (data & kDataText) {
      const TDataText* text = reinterpret_cast<const TDataText*>(data & ~kDataText);
      return {text->Characters(), text->Length};
    }
    return data ? std::string_view(*reinterpret_cast<const std::string*>(data)) : std::string_view();
  }
  // The data as a string to change.
  std::string& MutableData();
  TXMLDocument* fDocument = nullptr;  // not counted

 private:
  friend class TXMLReader;  // the parser (XMLReader.cpp)
  // Attributes as read, in one piece of memory of the parse (XMLBlockStore.h).
  struct TAttributeTexts;
  // The attributes: nil while there are none; else their objects (a counted reference), or their
  // texts as read, marked by kAttributeTexts, until they are asked for as objects.
  static constexpr uintptr_t kAttributeTexts = 1;
  uintptr_t fAttributeData = 0;
  TXMLAttributes* AttributeObjects() const {
    return fAttributeData & kAttributeTexts ? nullptr : reinterpret_cast<TXMLAttributes*>(fAttributeData);
  }
  TAttributeTexts* AttributeTexts() const {
    return fAttributeData & kAttributeTexts ? reinterpret_cast<TAttributeTexts*>(fAttributeData & ~kAttributeTexts)
                                            : nullptr;
  }
  // Each drops the attributes held before.
  void SetAttributeTexts(TAttributeTexts* texts);
  void SetAttributeObjects(ComPtr<TXMLAttributes> attributes);
  // The data as read, in memory of the parse (XMLBlockStore.h) that lives as long as the element.
  struct TDataText {
    std::size_t Length;
    const char* Characters() const { return reinterpret_cast<const char*>(this + 1); }
  };
  // The data: nil while there is none; else the element's own string (from the heap), or a data
  // text as read, marked by kDataText, until it is asked for as a string.
  static constexpr uintptr_t kDataText = 1;
  mutable std::atomic<uintptr_t> fData{0};

  // The data's string, made from the data text once; nil while there is no data.
  std::string* DataString() const;
  // The data's string when the element holds one already (no data text to make it from), else nil.
  std::string* OwnDataString() const;
  // The data becomes a string of the element's own (it held none of its own before).
  std::string& AdoptDataString(std::string data);

  // The attributes as objects, made from the texts when they are held as such.
  TXMLAttributes* EnsureAttributes();
  // Drops the attributes in either form.
  void DropAttributes();
  // Calls visit(name, data) for each attribute in order until it answers true; whether one did.
  template <class Visit>
  bool AnyAttribute(Visit&& visit) const;
  // The data of the first attribute with exactly that name; false when there is none.
  bool FindAttributeData(std::string_view name, std::string_view& data) const;
  void Detach(TXMLElement* child);
  void ForgetDocument();

 public:
  bool IsPolymorphic = false;

 protected:
  bool fHasChildList = false;
};

class TXMLCDataSection : public TXMLElement {
  ZP_SERIALIZABLE(TXMLCDataSection, TXMLElement)

 public:
  using TXMLElement::TXMLElement;
  // Writes the content alone, without the "<![CDATA[" and "]]>" lines.
  bool SerializeContent = false;
  bool IsSection() const override { return true; }
  void Serialize(TSerializer* serializer) override;
};

class TXmlCommentSection : public TXMLElement {
  ZP_SERIALIZABLE(TXmlCommentSection, TXMLElement)

 public:
  using TXMLElement::TXMLElement;
  bool IsSection() const override { return true; }
  void Serialize(TSerializer* serializer) override;
};

class TXMLDocument : public TXMLElement {
  ZP_SERIALIZABLE(TXMLDocument, TXMLElement)

 public:
  static constexpr std::string_view XSDNamespace = "http://www.w3.org/2001/XMLSchema";
  static constexpr std::string_view XSINamespace = "http://www.w3.org/2001/XMLSchema-instance";

  TXMLDocument();
  // A root named `rootName` declaring "xmlns:xsd" and then "xmlns:xsi".
  explicit TXMLDocument(std::string_view rootName);
  ~TXMLDocument() override;

  std::vector<ComPtr<TXmlCommentSection>> FComments;
  std::string FCharset = "windows-1252";
  // Encoded arrays name their items by class; encoded string lists use "string" items.
  bool FNETEncoding = false;

  TXMLDocument* Document() const override { return const_cast<TXMLDocument*>(this); }
  void Clear() override;
  void Serialize(TSerializer* serializer) override;
  void DeSerialize(TSerializer* serializer) override;
};

// An XML text held as an element, built on first use. Registered as "schema".
class TXMLVariantSchema : public TSerializable {
  ZP_SERIALIZABLE(TXMLVariantSchema, TSerializable)

 public:
  const std::string& XMLString() const { return FXMLString; }
  // A different text frees the built element.
  void SetXMLString(const std::string& text);
  TXMLElement* XMLElement();
  virtual void BuildXMLElement();

  void Serialize(TSerializer* serializer) override;
  void DeSerialize(TSerializer* serializer) override;

 protected:
  std::string FXMLString;
  ComPtr<TXMLElement> FXMLElement;
};

// Registers "schema" (once).
void RegisterXMLSerializableClasses();

}  // namespace portal
