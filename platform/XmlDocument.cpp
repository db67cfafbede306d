/*
 * Wraps pugixml behind small element handles and exceptions. A handle stores a raw pointer to a
 * node owned by the document's tree, and NodeOf turns it back into a pugixml node when needed.
 * Queries on an empty handle give empty results, while changes pass through ChangeableNode and
 * raise. Parse, LoadFile and CreateRoot discard the old tree, so handles taken before them must
 * not be used again.
 */
#include "platform/XmlDocument.h"

#include <sstream>

#include <pugixml.hpp>

#include "base/RT_Exceptions.h"

namespace {

// Elements, attributes, text, CDATA and the predefined and character references; neither the
// document type declaration nor processing instructions or comments become nodes.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                   pugi::parse_eol;

pugi::xml_node NodeOf(void* node) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node)); }

pugi::xml_node ChangeableNode(void* node) {
  // pugixml lets changes to a null node fail without an exception, so the test here makes a
  // missing element visible.
  if (!node) throw Exception("There is no XML element to change");
  return NodeOf(node);
}

// pugixml's calls here take zero-terminated text, which a string_view does not promise.
std::string Text(std::string_view text) { return std::string(text); }

}  // namespace

// ---- TXmlElement ----------------------------------------------------------------------------------

std::string TXmlElement::Name() const { return FNode ? NodeOf(FNode).name() : std::string(); }

bool TXmlElement::HasAttribute(std::string_view name) const {
  return FNode && NodeOf(FNode).attribute(Text(name).c_str());
}

std::string TXmlElement::Attribute(std::string_view name) const {
  // pugixml reads a missing attribute as empty text, so HasAttribute is needed to tell it from one
  // set to empty.
  return FNode ? NodeOf(FNode).attribute(Text(name).c_str()).value() : std::string();
}

void TXmlElement::SetAttribute(std::string_view name, std::string_view value) {
  pugi::xml_node node = ChangeableNode(FNode);
  const std::string key(name);
  pugi::xml_attribute attribute = node.attribute(key.c_str());
  // An existing attribute keeps its position; a new one goes last.
  if (!attribute) attribute = node.append_attribute(key.c_str());
  if (!attribute || !attribute.set_value(Text(value).c_str()))
    throw Exception("Cannot set the XML attribute \"" + key + "\"");
}

TXmlElement TXmlElement::FirstChildElement(std::string_view name) const {
  if (!FNode) return {};
  const std::string key(name);
  // Text nodes are siblings too and have an empty name, so the loop tests the type as well as the
  // name.
  for (pugi::xml_node child = NodeOf(FNode).first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && key == child.name()) return TXmlElement(child.internal_object());
  return {};
}

std::vector<TXmlElement> TXmlElement::ChildElements() const {
  std::vector<TXmlElement> children;
  if (!FNode) return children;
  for (pugi::xml_node child = NodeOf(FNode).first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) children.push_back(TXmlElement(child.internal_object()));
  return children;
}

bool TXmlElement::HasChildNodes() const { return FNode && NodeOf(FNode).first_child(); }

std::string TXmlElement::FirstChildValue() const {
  if (!FNode) return {};
  // Text followed by an element gives the text; an element followed by text gives nothing. The
  // parse options drop text made only of blanks, so indentation before a child element does not
  // count as the first node.
  const pugi::xml_node child = NodeOf(FNode).first_child();
  if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return child.value();
  return {};
}

TXmlElement TXmlElement::AppendElement(std::string_view name) {
  pugi::xml_node child = ChangeableNode(FNode).append_child(Text(name).c_str());
  if (!child) throw Exception("Cannot add the XML element \"" + Text(name) + "\"");
  return TXmlElement(child.internal_object());
}

void TXmlElement::SetText(std::string_view text) {
  // Child elements go too, which invalidates handles to them; the attributes stay.
  pugi::xml_node node = ChangeableNode(FNode);
  while (node.first_child()) node.remove_child(node.first_child());
  if (text.empty()) return;
  // A failed append yields a null node whose set_value returns false, so one test covers both
  // steps.
  if (!node.append_child(pugi::node_pcdata).set_value(Text(text).c_str()))
    throw Exception("Cannot set the text of the XML element \"" + std::string(node.name()) + "\"");
}

// ---- TXmlDocument ---------------------------------------------------------------------------------

struct TXmlDocument::TImpl {
  pugi::xml_document Document;
};

TXmlDocument::TXmlDocument() : FImpl(std::make_unique<TImpl>()) {}
// Defined here because unique_ptr needs the complete TImpl to delete it.
TXmlDocument::~TXmlDocument() = default;

bool TXmlDocument::Parse(std::string_view text, TXmlParseError& error) {
  const pugi::xml_parse_result result =
      FImpl->Document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (result) return true;
  // A failed parse can leave the nodes read before the fault, so they are dropped.
  FImpl->Document.reset();
  error.Message = result.description();
  error.Offset = result.offset < 0 ? 0 : static_cast<std::size_t>(result.offset);
  return false;
}

bool TXmlDocument::LoadFile(const std::string& path, TXmlParseError& error) {
  const pugi::xml_parse_result result = FImpl->Document.load_file(path.c_str(), kParseOptions, pugi::encoding_auto);
  if (result) return true;
  // An unreadable file takes this path as well, with pugixml's description of the failure.
  FImpl->Document.reset();
  error.Message = result.description();
  error.Offset = result.offset < 0 ? 0 : static_cast<std::size_t>(result.offset);
  return false;
}

TXmlElement TXmlDocument::FirstTopLevelElement(std::string_view name) const {
  const std::string key(name);
  for (pugi::xml_node child = FImpl->Document.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && key == child.name()) return TXmlElement(child.internal_object());
  return {};
}

TXmlElement TXmlDocument::CreateRoot(std::string_view name) {
  FImpl->Document.reset();
  pugi::xml_node root = FImpl->Document.append_child(Text(name).c_str());
  if (!root) throw Exception("Cannot create the XML element \"" + Text(name) + "\"");
  return TXmlElement(root.internal_object());
}

std::string TXmlDocument::SaveToText() const {
  std::ostringstream out;
  // Written by hand, while format_no_declaration below stops pugixml from adding a second
  // declaration.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  FImpl->Document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}
