// The reader of the XML document model (XMLDocument.h): elements and attributes parsed from a
// serializer's tokens, or, from a text serializer that reads in place, straight from its bytes where
// the shapes allow. Used by the model's DeSerialize calls, and its helpers by the document's reading
// of what comes before the root; nothing else includes it.
#pragma once

#include <string>
#include <string_view>

#include "portal/XMLDocument.h"
#include "portal/XMLSerializer.h"

namespace portal {

// Reads `element` (its start tag, attributes, content and end tag) from the serializer's tokens.
// Parse errors go to the serializer's ParseError and are raised as EPortalServiceError.
void ReadXMLElement(TXMLElement& element, TSerializer* serializer);
// The same from a text serializer that reads in place: straight from the bytes where it can, by the
// tokens elsewhere, with the same results; the serializer is brought up to date however it ends.
void ReadXMLElementInPlace(TXMLElement& element, TXMLTextSerializer& serializer);
// name="value" pairs up to ">", "/>" or the end of the input.
void ReadXMLAttributes(TXMLAttributes& into, TSerializer* serializer);

namespace xmlread {

inline bool IsEnd(std::string_view token) { return token.empty() || TXMLTextSerializer::IsEndToken(token); }

// Parse errors come from the serializer; one that does not raise still stops the reading.
[[noreturn]] void Fail(TSerializer* serializer, const std::string& message);

// Between a pair of quotes of either kind.
inline bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

// One pair of surrounding quotes (either kind) removed.
inline std::string_view Unquote(std::string_view value) {
  return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

// The content of a CDATA section or comment as read: split into lines, a last line blank after
// trimming dropped, the first line's leading white space removed from every line that has as much.
std::string SectionContent(std::string_view token);

}  // namespace xmlread
}  // namespace portal
