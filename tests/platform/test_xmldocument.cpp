/*
 * Checks the XML document from both sides: parsing text or files into elements, and building a
 * tree that is saved and parsed again. TXmlElement acts as a handle into its document, and a
 * lookup that finds nothing gives an empty handle that can still be read. Failed parses and loads
 * must report a message and leave the document empty.
 */
#include "platform/XmlDocument.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestFolders.h"

namespace {

TEST(XmlDocument, ReadsElementsAttributesAndFirstChildValues) {
  TXmlDocument document;
  TXmlParseError error;
  // The text starts with a byte-order mark, a declaration, a comment and a second top-level
  // element, all of which the search for "Root" has to pass over.
  ASSERT_TRUE(document.Parse("\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- note --><Other/>"
                             "<Root a=\"1 &amp; 2\"><Item>text &lt;x&gt;</Item><Item><Sub/>after</Item>"
                             "<Empty/><item>lower</item><Data><![CDATA[<raw>]]></Data></Root>",
                             error))
      << error.Message;
  TXmlElement root = document.FirstTopLevelElement("Root");
  ASSERT_TRUE(root);
  // Element names are compared with case, so "item" below is a different element from "Item".
  EXPECT_FALSE(document.FirstTopLevelElement("root"));
  EXPECT_EQ(root.Attribute("a"), "1 & 2");
  EXPECT_TRUE(root.HasAttribute("a"));
  EXPECT_FALSE(root.HasAttribute("b"));
  // A missing attribute reads as empty text, so HasAttribute is needed to tell it from one that is
  // present but empty.
  EXPECT_EQ(root.Attribute("b"), "");

  const std::vector<TXmlElement> children = root.ChildElements();
  ASSERT_EQ(children.size(), 5u);
  EXPECT_EQ(children[3].Name(), "item");
  EXPECT_EQ(root.FirstChildElement("Item").FirstChildValue(), "text <x>");
  EXPECT_EQ(children[1].FirstChildValue(), "");  // its first child is an element
  EXPECT_TRUE(children[1].HasChildNodes());
  EXPECT_FALSE(root.FirstChildElement("Empty").HasChildNodes());
  EXPECT_EQ(root.FirstChildElement("Data").FirstChildValue(), "<raw>");
  EXPECT_FALSE(root.FirstChildElement("Missing"));
  // Lookups can be chained without a check after each step, because reading from an element that
  // was not found gives empty text.
  EXPECT_EQ(root.FirstChildElement("Missing").FirstChildValue(), "");
}

TEST(XmlDocument, LoadsAFileInTheEncodingItsStartTells) {
  TTestFolder folder;
  // UTF-16 little-endian with its byte-order mark: <a k="ä"/>
  const std::string utf16("\xFF\xFE<\0a\0 \0k\0=\0\"\0\xE4\0\"\0/\0>\0", 22);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // LoadFile opens it.
  std::ofstream(folder / "wide.xml", std::ios::binary) << utf16;
  std::ofstream(folder / "plain.xml", std::ios::binary) << "<a k=\"\xC3\xA4\"><b/></a>";
  std::ofstream(folder / "broken.xml", std::ios::binary) << "<a><b></a>";
  for (const char* name : {"wide.xml", "plain.xml"}) {
    TXmlDocument document;
    TXmlParseError error;
    ASSERT_TRUE(document.LoadFile(folder / name, error)) << name << ": " << error.Message;
    EXPECT_EQ(document.FirstTopLevelElement("a").Attribute("k"), "\xC3\xA4") << name;
  }
  for (const char* name : {"broken.xml", "missing.xml"}) {
    TXmlDocument document;
    TXmlParseError error;
    // Gives the document content first, so that the check for "old" shows the failed load cleared
    // it.
    ASSERT_TRUE(document.Parse("<old/>", error));
    EXPECT_FALSE(document.LoadFile(folder / name, error)) << name;
    EXPECT_FALSE(error.Message.empty()) << name;
    EXPECT_FALSE(document.FirstTopLevelElement("old")) << name << ": the document is left empty";
  }
}

TEST(XmlDocument, AMalformedTextGivesItsFaultAndPosition) {
  TXmlDocument document;
  TXmlParseError error;
  EXPECT_FALSE(document.Parse("<Root><Item></Root>", error));
  EXPECT_FALSE(error.Message.empty());
  // The fault lies at the closing tag that does not match, well after the start, so an offset left
  // at 0 would be wrong.
  EXPECT_GT(error.Offset, 0u);
  EXPECT_FALSE(document.FirstTopLevelElement("Root"));
}

// A document type with an external subset and entities is skipped: nothing is fetched and no
// entity is expanded.
TEST(XmlDocument, NeverLoadsADocumentTypeOrAnExternalEntity) {
  TXmlDocument document;
  TXmlParseError error;
  ASSERT_TRUE(document.Parse("<?xml version=\"1.0\"?>\n<!DOCTYPE Root SYSTEM \"file:///etc/passwd\" [\n"
                             "<!ENTITY secret SYSTEM \"file:///etc/hostname\">\n<!ENTITY word \"expanded\">\n]>\n"
                             "<Root><A>&secret;</A><B>&word;</B></Root>",
                             error))
      << error.Message;
  TXmlElement root = document.FirstTopLevelElement("Root");
  // The references stay in the value as they were written, both for the external entity and for
  // the one with its text given inline.
  EXPECT_EQ(root.FirstChildElement("A").FirstChildValue(), "&secret;");
  EXPECT_EQ(root.FirstChildElement("B").FirstChildValue(), "&word;");
}

TEST(XmlDocument, SavesIndentedUtf8WithoutMarkAndReadsBack) {
  TXmlDocument document;
  TXmlElement root = document.CreateRoot("Extensions");
  TXmlElement item = root.AppendElement("Item");
  item.SetAttribute("HRID", "X \"q\" <&>");
  // Setting the same name again replaces the value. A second HRID attribute would make the saved
  // text malformed.
  item.SetAttribute("HRID", "X \"q\" <&> \xC3\xA9");
  item.AppendElement("Title").SetText("a < b & c");
  // Empty text leaves no child node, as the check after reading back confirms.
  item.AppendElement("Empty").SetText("");
  const std::string text = document.SaveToText();
  // Searching backwards from position 0 can match only at the very start, so this also proves that
  // no byte-order mark comes first.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Extensions>\n  <Item ", 0), 0u) << text;
  EXPECT_NE(text.find("\n    <Title>a &lt; b &amp; c</Title>\n"), std::string::npos) << text;

  TXmlDocument again;
  TXmlParseError error;
  ASSERT_TRUE(again.Parse(text, error)) << error.Message;
  TXmlElement read = again.FirstTopLevelElement("Extensions").FirstChildElement("Item");
  // Quotes, angle brackets and the ampersand have to be escaped on saving and restored on parsing
  // for this to match.
  EXPECT_EQ(read.Attribute("HRID"), "X \"q\" <&> \xC3\xA9");
  EXPECT_EQ(read.FirstChildElement("Title").FirstChildValue(), "a < b & c");
  EXPECT_FALSE(read.FirstChildElement("Empty").HasChildNodes());

  TXmlElement none;
  // An element that refers to nothing can be read but not changed: a write throws rather than
  // being lost silently.
  EXPECT_THROW(none.AppendElement("X"), std::exception);
  EXPECT_THROW(none.SetAttribute("a", "b"), std::exception);
}

}  // namespace
