// A small XML document model for the files the host keeps in XML: parse a text (reporting where it
// fails), walk elements and attributes, build a new document and write it out indented as UTF-8
// without a byte-order mark.
//
// Safety: a document type declaration is skipped unread and no external entity or external subset is
// ever fetched; entity references other than the five predefined ones and character references are
// kept as literal text. Parsing never touches the file system or the network.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TXmlParseError {
  // The parser's description of the fault ("Error parsing start element tag", ...).
  std::string Message;
  // Byte offset into the parsed text where the parser stopped.
  std::size_t Offset = 0;
};

// An element of a TXmlDocument: a light handle, valid while its document lives. A default handle is
// "no element": every query on it answers empty and every change raises Exception.
class TXmlElement {
 public:
  TXmlElement() = default;

  explicit operator bool() const { return FNode != nullptr; }
  std::string Name() const;

  bool HasAttribute(std::string_view name) const;
  // The attribute's value; empty when absent.
  std::string Attribute(std::string_view name) const;
  // Adds the attribute or replaces its value.
  void SetAttribute(std::string_view name, std::string_view value);

  // The first child element named exactly `name` (letter case counts); no element when none.
  TXmlElement FirstChildElement(std::string_view name) const;
  // The child elements in document order.
  std::vector<TXmlElement> ChildElements() const;
  // Whether the element has any child node (element, text, comment, ...).
  bool HasChildNodes() const;
  // The value of the element's first child node: the text of a text or CDATA node, empty for any
  // other kind of node (an element, a comment) and when there is no child.
  std::string FirstChildValue() const;

  // Appends a child element and answers it.
  TXmlElement AppendElement(std::string_view name);
  // Replaces the element's children by one text node (none for an empty text).
  void SetText(std::string_view text);

 private:
  friend class TXmlDocument;
  explicit TXmlElement(void* node) : FNode(node) {}
  void* FNode = nullptr;
};

class TXmlDocument {
 public:
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // Replaces the document by the parse of the UTF-8 text (a leading UTF-8 byte-order mark is allowed).
  // False with the fault in `error` when the text is not well-formed; the document is then empty.
  bool Parse(std::string_view text, TXmlParseError& error);
  // Replaces the document by the parse of the file. Its encoding is told by its byte-order mark or
  // its first bytes (UTF-8 when neither tells), so UTF-16 files load too. False with the fault in
  // `error` when the file cannot be read or is not well-formed; the document is then empty.
  bool LoadFile(const std::string& path, TXmlParseError& error);

  // The first top-level element named exactly `name`; no element when there is none.
  TXmlElement FirstTopLevelElement(std::string_view name) const;
  // Empties the document and gives it a root element of that name.
  TXmlElement CreateRoot(std::string_view name);

  // The document as text: an XML declaration naming UTF-8, then the elements indented by two blanks
  // a level, lines ended by LF; no byte-order mark.
  std::string SaveToText() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
