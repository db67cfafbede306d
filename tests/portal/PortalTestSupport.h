// Helpers of the portal tests: text in and out of the XML model, and pugixml as the oracle that
// every text written is well-formed XML.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "portal/XMLDocument.h"
#include "portal/XMLSerializer.h"

namespace portal_test {

inline ::testing::AssertionResult ParsesAsXml(const std::string& text) {
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pugixml: " << result.description() << " at " << result.offset
                                       << " in:\n" << text;
}

// The element (or document) written through a string serializer.
inline std::string WriteText(portal::TXMLElement* element) {
  ComPtr<portal::TXMLStringSerializer> serializer(NewInstance<portal::TXMLStringSerializer>());
  element->Serialize(serializer.Get());
  serializer->Flush();
  return serializer->Buffer;
}

// Reads `text` into `element` through a string serializer.
inline void ReadText(portal::TXMLElement* element, const std::string& text) {
  ComPtr<portal::TXMLStringSerializer> serializer(NewInstance<portal::TXMLStringSerializer>());
  serializer->SetInput(text);
  element->DeSerialize(serializer.Get());
}

inline ComPtr<portal::TXMLDocument> ParseDocument(const std::string& text) {
  ComPtr<portal::TXMLDocument> doc(NewInstance<portal::TXMLDocument>());
  ReadText(doc.Get(), text);
  return doc;
}

// Lines joined, each ended by CR LF.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";

}  // namespace portal_test
