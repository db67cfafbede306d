// The XML document model: text form, parsing, lookups, structure changes and ownership.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DebugOutput.h"
#include "portal/PortalServiceError.h"
#include "portal/XMLDocument.h"
#include "tests/portal/PortalTestSupport.h"

using namespace portal;
using namespace portal_test;

namespace {

// The caller's ComPtr holds the only reference the test is sure of. Children come back from
// AddChild as plain pointers that live through their parent, so a test keeps the root in a ComPtr
// for as long as it uses them.
ComPtr<TXMLElement> NewModelElement(std::string_view nameAndAttributes = {}, std::string_view data = {}) {
  return ComPtr<TXMLElement>(NewInstance<TXMLElement>(nameAndAttributes, nullptr, data));
}

// The message of the parse error raised while reading `text` into a new element.
std::string ParseErrorOf(const std::string& text) {
  ComPtr<TXMLElement> element = NewModelElement();
  // Only a service error is turned into text; an exception of another class passes through and
  // fails the test that called. A reading without a fault gives "(no error)", which the tests on
  // nesting compare with.
  try {
    ReadText(element.Get(), text);
  } catch (const EPortalServiceError& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(XMLText, NewDocumentIsDeclarationAndRootWithWrappedNamespaces) {
  ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>("Root"));
  // The two namespace declarations come with a new document, without a call that adds them. Their
  // lengths are 9 + 32 + 4 = 45 and 9 + 41 + 4 = 54, together 99, which is above 80, so the second
  // one goes on a line of its own.
  std::string text = WriteText(doc.Get());
  EXPECT_EQ(text, CrLfLines({kDeclaration, "<Root xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
                             "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />"}));
  EXPECT_TRUE(ParsesAsXml(text));
}

TEST(XMLText, AttributesWrapOnlyAboveLength80) {
  // Each attribute counts name + value + 4: "a" and 35 characters give 40.
  const std::string v35(35, 'v');
  // Two attributes of 40 make 80 and stay on one line. One more character in the second value
  // makes 81, and the second attribute then moves to its own line, indented by four.
  struct Case {
    std::string secondValue;
    std::string expected;
  } cases[] = {
      {v35, CrLfLines({"<C a=\"" + v35 + "\" b=\"" + v35 + "\" />"})},
      {v35 + "w", CrLfLines({"<C a=\"" + v35 + "\"", "    b=\"" + v35 + "w\" />"})},
  };
  for (const Case& c : cases) {
    ComPtr<TXMLElement> e = NewModelElement("C");
    e->AddAttribute("a", v35);
    e->AddAttribute("b", c.secondValue);
    EXPECT_EQ(WriteText(e.Get()), c.expected);
  }
}

TEST(XMLText, DataIsEscapedOnOneLineAndEmptyElementsClose) {
  // In element data the quotes are left as they are and only the two angle brackets and the
  // ampersand become entities. Empty data gives the short form with a blank before the slash.
  struct Case {
    std::string data;
    std::string expected;
  } cases[] = {
      {"a<b&c>\"'", "<N>a&lt;b&amp;c&gt;\"'</N>\r\n"},
      {"", "<N />\r\n"},
  };
  for (const Case& c : cases) {
    ComPtr<TXMLElement> e = NewModelElement("N", c.data);
    std::string text = WriteText(e.Get());
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(ParsesAsXml(text));
  }
}

TEST(XMLText, NestedElementsIndentByFourAndChildListAlwaysCloses) {
  ComPtr<TXMLElement> root = NewModelElement("a");
  TXMLElement* b = root->AddChild("b");
  // An element with data alone is written on one line, as c is here. One with a child list, as b,
  // has its end tag on a line of its own at its own indentation.
  b->AddChild("c", "1");
  TXMLElement* emptied = root->AddChild("d");
  emptied->RemoveChild(emptied->AddChild("x"));  // children removed one by one keep the child list
  root->AddCommentSection("note");
  root->AddCDataSection("raw <text>");
  std::string text = WriteText(root.Get());
  EXPECT_EQ(text, CrLfLines({"<a>", "    <b>", "        <c>1</c>", "    </b>", "    <d>", "    </d>",
                             "    <!--", "    note", "    -->", "    <![CDATA[", "    raw <text>", "    ]]>",
                             "</a>"}));
  EXPECT_TRUE(ParsesAsXml(text));

  // Left in, the element d would spoil the comparison: it is written as a start tag and an end
  // tag, but would come back without a list and be written in the short form. Sections and nested
  // children do survive the round trip unchanged.
  root->RemoveChild(emptied);  // read back, an empty element has no child list
  text = WriteText(root.Get());
  ComPtr<TXMLElement> back = NewModelElement();
  ReadText(back.Get(), text);
  EXPECT_EQ(WriteText(back.Get()), text);
}

TEST(XMLParse, ContentTextEntitiesAndChildren) {
  ComPtr<TXMLElement> a = NewModelElement();
  ReadText(a.Get(), "<a>x&amp;y<b/>z</a>");
  EXPECT_EQ(a->ElementName, "a");
  // The data is one text for the whole element: the piece before the child, with its entity
  // decoded, and the piece after it are joined, and the place where the child stood is not kept in
  // it.
  EXPECT_EQ(a->ElementData(), "x&yz");
  ASSERT_EQ(a->ChildCount(), 1);
  EXPECT_EQ(a->GetProperty_ChildrenByIndex(0)->ElementName, "b");

  // Text of blanks alone is dropped, but beside other characters the blanks stay and each CR LF
  // becomes a single line feed. Entities are decoded once, so "&amp;lt;" gives "&lt;" and not "<",
  // and an entity that isn't known is kept letter for letter. A declaration ahead of the element
  // is skipped.
  struct Case {
    std::string text;
    std::string data;
  } cases[] = {
      {"<a>  \r\n\t  </a>", ""},
      {"<a>&lt;&gt;&apos;&quot;&amp;lt;&unknown;</a>", "<>'\"&lt;&unknown;"},
      {"<a>\r\n  two\r\n  lines\r\n</a>", "\n  two\n  lines\n"},
      {"<?xml version=\"1.0\"?>\r\n<a>v</a>", "v"},
      {"<a>\xFFx\xC3</a>", "\xEF\xBF\xBDx\xEF\xBF\xBD"},  // ill-formed bytes become U+FFFD
  };
  for (const Case& c : cases) {
    ComPtr<TXMLElement> e = NewModelElement();
    ReadText(e.Get(), c.text);
    EXPECT_EQ(e->ElementData(), c.data) << c.text;
  }
}

TEST(XMLParse, DocumentHeaderCharsetAndLeadingComments) {
  ComPtr<TXMLDocument> doc = ParseDocument(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!--\r\n  first\r\n-->\r\n<Root a=\"1\"><x>2</x></Root>");
  EXPECT_EQ(doc->FCharset, "utf-8");
  // A comment ahead of the root is kept by the document itself and not among the root's children.
  // The line breaks and blanks around its text are taken off, so "\r\n  first\r\n" gives "first".
  ASSERT_EQ(doc->FComments.size(), 1u);
  EXPECT_EQ(doc->FComments[0]->ElementData(), "first");
  EXPECT_EQ(doc->ElementName, "Root");
  EXPECT_EQ(doc->GetProperty_Attribute("a"), "1");
  EXPECT_EQ(doc->GetProperty_ChildData("x"), "2");
}

TEST(XMLParse, TheDeclarationsEncodingIsAPlainName) {
  // A name starts with a letter and goes on with letters, digits, dots, underscores or hyphens,
  // between quotes of either kind. The refused headers each break one part of that: a quote or a
  // blank inside, an entity, an empty name, a digit at the start, and no quotes at all.
  struct Case {
    std::string header;
    std::string charset;  // empty: a parse error
  } cases[] = {
      {"<?xml version=\"1.0\" encoding='ISO-8859-1'?>", "ISO-8859-1"},
      {"<?xml version=\"1.0\" encoding=\"x_a.b-9\"?>", "x_a.b-9"},
      {"<?xml version=\"1.0\" encoding='win\"1252'?>", ""},
      {"<?xml version=\"1.0\" encoding=\"win&quot;1252\"?>", ""},
      {"<?xml version=\"1.0\" encoding=\"utf 8\"?>", ""},
      {"<?xml version=\"1.0\" encoding=\"\"?>", ""},
      {"<?xml version=\"1.0\" encoding=\"8bit\"?>", ""},
      {"<?xml version=\"1.0\" encoding=utf-8?>", ""},
  };
  for (const Case& c : cases) {
    // The body carries quotes, an ampersand and angle brackets, so that the round trip below also
    // tests the escaping of attribute values and data, not just the header.
    const std::string text = c.header + "\r\n<R a=\"&quot;'&amp;\">x &lt;&amp;&gt; \"y\"</R>";
    if (c.charset.empty()) {
      ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>());
      std::string error = "(no error)";
      try {
        ReadText(doc.Get(), text);
      } catch (const EPortalServiceError& e) {
        error = e.Message();
      }
      // Only the start of the message is looked for, since the token quoted after it differs from
      // header to header.
      EXPECT_NE(error.find("( encoding name expected but found \""), std::string::npos) << c.header << ": " << error;
      continue;
    }
    // What is read is written so that it reads back the same.
    ComPtr<TXMLDocument> doc = ParseDocument(text);
    EXPECT_EQ(doc->FCharset, c.charset);
    // The written text is checked in three ways: another parser accepts it, reading it again gives
    // the same values, and writing that second document gives the same bytes.
    const std::string written = WriteText(doc.Get());
    EXPECT_TRUE(ParsesAsXml(written));
    ComPtr<TXMLDocument> again = ParseDocument(written);
    EXPECT_EQ(again->FCharset, c.charset);
    EXPECT_EQ(again->GetProperty_Attribute("a"), "\"'&");
    EXPECT_EQ(again->ElementData(), "x <&> \"y\"");
    EXPECT_EQ(WriteText(again.Get()), written);
  }

  // A character set that is not an encoding name is never written.
  ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>("R"));
  // Setting the field directly goes round the parser's check of the name, so the writer has to
  // make its own. Without it the quote inside the name would end the encoding value early.
  doc->FCharset = "win\"1252";
  EXPECT_THROW(WriteText(doc.Get()), EPortalServiceError);
}

TEST(XMLParse, ErrorsNameTheTokensAndTheLine) {
  std::string captured;
  // The capture is one setting for the whole program and the lambda refers to a local string, so
  // the earlier capture is put back before the test ends. The sign added after each piece makes
  // the borders between pieces visible in the joined text.
  TDebugOutputCapture previous =
      SetDebugOutputCapture([&](std::string_view piece) { captured += std::string(piece) + "|"; });
  testing::internal::CaptureStderr();
  std::string message = ParseErrorOf("<a></b>");
  std::string third = ParseErrorOf("<a>\r\n<b>\r\n</c>\r\n</a>");
  std::string stderrText = testing::internal::GetCapturedStderr();
  SetDebugOutputCapture(previous);

  // The faulty line is quoted between "<<" and ">>", so the line "<a></b>" shows up with three
  // angle brackets on each side.
  EXPECT_EQ(message, "XML Parse error ( expecting \"a\" but found \"b\" ) in line : 1:\r\n<<<a></b>>>");
  // Lines are counted from 1, and the wrong end tag stands on the third of the four.
  EXPECT_NE(third.find(") in line : 3:"), std::string::npos) << third;
  EXPECT_EQ(stderrText, "") << "the debug output stays off unless switched on";
  // The message reaches the debug output line by line: its CR LF is not passed on, and each of its
  // two lines arrives as a piece of its own.
  EXPECT_EQ(captured.rfind("XML Parse error ( expecting \"a\" but found \"b\" ) in line : 1:|<<<a></b>>>|", 0), 0u)
      << captured;

  // Where the text runs out, the parser sees the character 0x1A as its token, which is why the
  // unfinished element reports it as found. The long run of "<" fails at its second character,
  // where a name must stand, and so doesn't nest.
  struct Case {
    std::string text;
    std::string part;
  } cases[] = {
      {"<1a/>", "( Identifier expected. )"},
      {"<a 1=\"x\"/>", "( identifier expected. )"},
      {"<a b \"x\"/>", "( expected \"=\" )"},
      {"a", "( expecting \"<\" but found \"a\" )"},
      {"<a>text", "( expecting \"</\" but found \"\x1A\" )"},
      {std::string(100000, '<'), "( Identifier expected. )"},
  };
  for (const Case& c : cases) EXPECT_NE(ParseErrorOf(c.text).find(c.part), std::string::npos) << c.text;
}

// A string serializer of another class: elements read from it through Peek and Get, not in place.
class TXmlModelTokenReader : public TXMLStringSerializer {};

// These are the four results in which the two ways of reading must agree. They are plain copies,
// so they can be compared after the serializer and the element are gone.
struct TXmlModelReading {
  std::string written;  // the element as read, written out again
  std::string error;
  std::string next;  // the serializer's current token afterwards
  int32_t line = 0;
};

// The class of the serializer chooses the way: an object of exactly TXMLStringSerializer is read
// in place, while the derived class, which adds nothing, sends the element through the token
// calls. Everything else is the same for both.
TXmlModelReading XmlModelReadThroughTokens(const std::string& text, bool inPlace) {
  ComPtr<TXMLStringSerializer> serializer(inPlace ? NewInstance<TXMLStringSerializer>()
                                                  : NewInstance<TXmlModelTokenReader>());
  serializer->SetInput(text);
  ComPtr<TXMLElement> element = NewModelElement();
  TXmlModelReading reading;
  try {
    element->DeSerialize(serializer.Get());
  } catch (const EPortalServiceError& e) {
    reading.error = e.Message();
  }
  // The element is written out after an error as well, because what was read before the fault has
  // to be the same both ways. The next token and the line show where each reading stopped.
  reading.written = WriteText(element.Get());
  reading.next = serializer->Peek();
  reading.line = serializer->FIndex;
  return reading;
}

// The text read in place and through the tokens gives the same element, error, next token and line.
::testing::AssertionResult ReadAlike(const std::string& text) {
  const TXmlModelReading inPlace = XmlModelReadThroughTokens(text, true);
  const TXmlModelReading tokens = XmlModelReadThroughTokens(text, false);
  // All four values count. Equal elements alone would hide a reader that stops at another token or
  // loses count of the lines, which would mislead whoever reads on from the same serializer.
  if (inPlace.written == tokens.written && inPlace.error == tokens.error && inPlace.next == tokens.next &&
      inPlace.line == tokens.line)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "read in place: " << inPlace.written << " / " << inPlace.error << " / "
                                       << inPlace.next << " / " << inPlace.line << "\nthrough the tokens: "
                                       << tokens.written << " / " << tokens.error << " / " << tokens.next << " / "
                                       << tokens.line << "\nfrom: " << text;
}

TEST(XMLParse, ReadingInPlaceMatchesReadingThroughTheTokens) {
  // The texts have no expected results here: the test asks only that both ways agree, on
  // well-formed and on faulty input alike. A trailing element after the root shows that neither
  // way reads beyond the end tag it needs.
  const std::string texts[] = {
      "<a k=\"1\" j='2'>x&amp;y<b/>z<!--\r\n  c\r\n-->\r\n<![CDATA[\r\n  d\r\n]]>\r\n</a>\r\n<tail/>",
      "<?xml version=\"1.0\"?>\r\n<r>\r\n  <s t=\"a&lt;b\">v\r\r\nw</s>\r\n  <u\r\n v=\"x\r\ny\"/>\r\n</r>\r\n",
      "<a>\r\n<b>\r\n</c>\r\n</a>",
      "<a b \"x\"/>",
      "<a>text",
      // Read straight from the bytes: blanks inside tags, both quotes, entities, empty forms.
      "<r  a = 'x&amp;y'\r\n b=\"2\" >\r\n  <ns:c-1.x>t&lt;u</ns:c-1.x>\r\n  <d\r\n/>\r\n"
      "  <e f=\"g\"></e >x y</r >\r\n<tail/>",
      "<r><s/></r>",
      // Given up on deep inside, or at the very end.
      "<a><b><c>x</c><?p q?><d/></b></a>",
      "<a><b k=v>x</b></a>",
      "<a><b>x\r\ny</b></a>",
      "<a><b k=\"x\r\ny\">x</b></a>",
      "<a><b>x\x1Ay</b></a>",
      "<a><b>x</b>",
      "<a><b>x</b></a",
      "<a><b>x</b></A>",
      "<a><b><1/></b></a>",
      "<a><b>x</b></a>\r",
      // Line breaks inside texts: carriage returns before a line feed are not read, others are.
      "<a>\r\n<b>\r\r\nx\ry\r\r</b><c k=\"v\">a &amp;\r\nb\r\n  </c>\r\n  \r\n</a>\r\n",
      // Other shapes among the usual ones, and errors after them: what was read stays.
      "<r><a><b>1</b><!-- c --><b>2</b></a><a k=\"x\"><b>3</b></a></r><t/>",
      "<r><a>1</a><b k=v>2<c>3</c></b><d>4</d></r>",
      "<r><a>1</a><![CDATA[\r\n x\r\n]]><c>3</c>tail</r>",
      "<r><a>1</a><?p x?><b>2</b></r>",
      "<r><a><!--x--></a><b>1</b></c>",
      "<r><a>1</a><b k=v>2</x></r>",
      "<r><a><b k=\"1\r\n2\">t</b><c/></a><d><e>5</e></d></r>",
      "<r><!--c--><a k=\"1\"><b>x</b></a><c>y</c></r>",
  };
  // The nesting limit holds wherever the reading changes hands.
  std::string deep, fine;
  // This opens 600 + 600 = 1200 elements, above the limit of 1000, though neither half reaches it
  // alone. The depth must therefore carry over from one way of reading to the other and not start
  // again at zero.
  for (int i = 0; i < 600; ++i) deep += "<a><!--x-->";
  for (int i = 0; i < 600; ++i) deep += "<a>";
  // Here 500 + 490 = 990 levels stay just below the limit, and 990 end tags close them. A level
  // counted twice at the change of hands would push this text over.
  for (int i = 0; i < 500; ++i) fine += "<a k=v><!--x-->";
  for (int i = 0; i < 490; ++i) fine += "<a>";
  for (int i = 0; i < 990; ++i) fine += "</a>";
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  all.push_back(deep);
  all.push_back(fine);
  for (const std::string& text : all) EXPECT_TRUE(ReadAlike(text));
}

// Texts of many lines give the line of their fault, read in place and through the tokens: ASCII
// lines, lines of other UTF-8, lines with ill-formed bytes (read as U+FFFD), and an end character
// that stops the reading on its line.
TEST(XMLParse, LongTextsGiveTheLineOfTheirFault) {
  struct Case {
    std::string line;  // each line's element
    std::string fault;
    std::string expected;  // the error's start
  } cases[] = {
      {"<a k=\"1\">x</a>", "</b>", "XML Parse error ( expecting \"r\" but found \"b\" )"},
      {"<a>\xC3\xA9t\xC3\xA9</a>", "</b>", "XML Parse error ( expecting \"r\" but found \"b\" )"},
      {"<a>\xFFx</a>", "</b>", "XML Parse error ( expecting \"r\" but found \"b\" )"},
      {"<a>x</a>", "<b>\x1A</b>", "XML Parse error ( expecting \"</\" but found \"\x1A\" )"},
  };
  // Each case puts one fault into a long run of sound lines. The filler differs because ASCII,
  // other UTF-8 and ill-formed bytes may each need their own handling, and the line count must
  // come out right for all of them.
  for (const Case& c : cases) {
    for (int faultLine : {2, 1500, 4001}) {
      std::string text = "<r>\r\n";
      for (int line = 2; line < faultLine; ++line) text += "  " + c.line + "\r\n";
      text += "  " + c.fault + "\r\n";
      // The 500 lines after the fault make sure that the line reported is that of the fault and
      // not that of the end of the text.
      for (int line = 0; line < 500; ++line) text += "  " + c.line + "\r\n";
      text += "</r>\r\n";
      const TXmlModelReading inPlace = XmlModelReadThroughTokens(text, true);
      const TXmlModelReading tokens = XmlModelReadThroughTokens(text, false);
      // The quoted line starts with its indentation, so both the number and the text of the right
      // line are checked. With faultLine 1500 and the wrong end tag, the error goes on with " in
      // line : 1500:", a line break and "<<  </b>".
      const std::string where = " in line : " + std::to_string(faultLine) + ":\r\n<<  " + c.fault;
      EXPECT_EQ(inPlace.error.rfind(c.expected + where, 0), 0u) << inPlace.error;
      EXPECT_EQ(inPlace.error, tokens.error);
      EXPECT_EQ(inPlace.line, faultLine);
      EXPECT_EQ(tokens.line, faultLine);
    }
  }
}

TEST(XMLParse, DeepNestingIsAnErrorNotACrash) {
  std::string deep;
  // None of the 5000 elements is closed, but the limit is met long before the end of the text, so
  // the error is the one about depth and not about a missing end tag.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  EXPECT_NE(ParseErrorOf(deep).find("( elements nested deeper than 1000 levels )"), std::string::npos);
  // With 900 levels, below the limit, the same shape reads without an error once it is closed.
  std::string fine;
  for (int i = 0; i < 900; ++i) fine += "<a>";
  for (int i = 0; i < 900; ++i) fine += "</a>";
  EXPECT_EQ(ParseErrorOf(fine), "(no error)");
}

TEST(XMLParse, DebugOutputPiecesAreAtMost200Characters) {
  std::vector<std::string> pieces;
  TDebugOutputCapture previous = SetDebugOutputCapture([&](std::string_view p) { pieces.emplace_back(p); });
  // This line has 3 + 150 + 1 + 150 + 4 = 308 characters with one blank to break at. The other has
  // 3 + 450 + 4 = 457 and no blank, so it can only be cut in the middle of a word.
  std::string longLine = "<a>" + std::string(150, 'x') + " " + std::string(150, 'y') + "</b>";
  std::string noBlank = "<a>" + std::string(450, 'z') + "</b>";
  ParseErrorOf(longLine);
  size_t firstRun = pieces.size();
  ParseErrorOf(noBlank);
  SetDebugOutputCapture(previous);
  // The message's first line is one piece, and the quoted line of more than 300 characters needs
  // at least two of 200, which makes three or more.
  ASSERT_GT(firstRun, 2u);
  std::string joined;
  // The limit is checked for the pieces of both runs, but only those of the second are joined. A
  // missing or doubled character at a cut would break the row of 450 letters.
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i].size(), 200u);
    if (i >= firstRun) joined += pieces[i];
  }
  EXPECT_NE(joined.find(std::string(450, 'z')), std::string::npos) << "cut pieces keep every character";
}

TEST(XMLElement, CreateSplitsNameAndAttributeText) {
  // The text is split at the first blank: the name comes before it and the attributes after it.
  // The colon in the attribute's name belongs to the name.
  ComPtr<TXMLElement> e = NewModelElement("Message xsi:type=\"xsd:string\"");
  EXPECT_EQ(e->ElementName, "Message");
  ASSERT_EQ(e->AttributesCount(), 1);
  EXPECT_EQ(e->GetProperty_AttributeByIndex(0)->AttributeName, "xsi:type");
  EXPECT_EQ(e->GetProperty_Attribute("xsi:type"), "xsd:string");

  // Attribute text given to the constructor is read more loosely than a document's: values may
  // lack quotes, a bare word becomes an attribute with an empty value, and extra blanks don't
  // matter. Reading it back gives the quoted form with single blanks.
  ComPtr<TXMLElement> words = NewModelElement("E  a=1  flag b=\"x\"");
  EXPECT_EQ(words->GetProperty_Attributes(), "a=\"1\" flag=\"\" b=\"x\"");
  words->SetProperty_Attributes("");
  EXPECT_EQ(words->AttributesCount(), 3) << "an empty text changes nothing";
  // A text that isn't empty replaces the whole list, so none of the three earlier attributes is
  // left.
  words->SetProperty_Attributes("c=\"2\"");
  EXPECT_EQ(words->GetProperty_Attributes(), "c=\"2\"");
}

TEST(XMLElement, LookupsFollowTheNameAndCaseRules) {
  ComPtr<TXMLElement> root = NewModelElement("r");
  TXMLElement* message = root->AddChild("Message");
  TXMLElement* item1 = root->AddChild("ns1:Item", "1");
  root->AddChild("ns1:Item", "2")->AddAttribute("k", "v");

  // This lookup ignores case and drops attribute text after the name. The indexed one below
  // compares case, so "message" finds nothing there while "Message" does.
  EXPECT_EQ(root->GetProperty_Children("message"), message);
  EXPECT_EQ(root->GetProperty_Children("message xsi:type=\"xsd:string\""), message);
  EXPECT_EQ(root->GetProperty_ChildIndexed("message", 0), nullptr);
  EXPECT_EQ(root->GetProperty_ChildIndexed("Message", 0), message);
  // A name asked for without a prefix matches children with any prefix, and the first in order is
  // returned. A name with a prefix must match the child's prefix too, so "ns2:Item" doesn't find
  // "ns1:Item".
  EXPECT_EQ(root->GetProperty_Children("Item"), item1);
  EXPECT_EQ(root->GetProperty_Children("ns2:Item"), nullptr);
  EXPECT_EQ(root->ChildCountByName("Item"), 2);
  EXPECT_EQ(root->GetProperty_ChildIndexed("Item", 1)->ElementData(), "2");
  EXPECT_EQ(root->GetProperty_ChildByAttribute("Item", "k", "v")->ElementData(), "2");
  EXPECT_EQ(root->GetProperty_ChildByAttribute("Item", "k", "V"), nullptr);
  // An index beyond the last child gives null and missing data gives an empty text, so neither can
  // be told from an error by an exception. A caller that must know whether the child exists has to
  // ask for the child.
  EXPECT_EQ(root->GetProperty_ChildrenByIndex(7), nullptr);
  EXPECT_EQ(root->GetProperty_ChildData("missing"), "");
  EXPECT_EQ(message->GetProperty_Ancestor("r"), root.Get());
  EXPECT_EQ(message->GetProperty_Ancestor("R"), nullptr);

  // None of the steps exists yet, so the path makes a, b and c, one inside the other, and returns
  // the last. The second call finds all three and makes nothing, which the equal pointers show.
  TXMLElement* c = root->GetProperty_Element("a/b/c");
  EXPECT_EQ(c->ElementName, "c");
  EXPECT_EQ(root->GetProperty_Element("A/b/c"), c) << "steps are found without regard to case";
  EXPECT_EQ(c->Parent->Parent->Parent, root.Get());
}

TEST(XMLElement, SetChildrenReplacesButNeverItselfOrAnAncestor) {
  ComPtr<TXMLElement> root = NewModelElement("r");
  TXMLElement* a = root->AddChild("a", "old");
  TXMLElement* inner = a->AddChild("inner");

  // The three calls must leave the tree as it is. Replacing a child by itself would first detach
  // it, and putting an ancestor below its own descendant would close a ring in which the walk up
  // through Parent has no end.
  root->SetProperty_Children("a", a);  // the found child itself
  inner->SetProperty_Children("a", a);  // an ancestor into its descendant
  inner->SetProperty_Children("x", root.Get());
  ASSERT_EQ(root->ChildCount(), 1);
  EXPECT_EQ(root->GetProperty_ChildrenByIndex(0), a);
  EXPECT_EQ(a->ElementData(), "old");
  EXPECT_EQ(inner->ChildCount(), 0);

  // This reference is needed for the checks at the end: the parent lets go of the old child when
  // it is replaced, and the plain pointer alone would not keep it alive.
  ComPtr<TXMLElement> held(a);  // a caller still holds the replaced child
  ComPtr<TXMLElement> fresh = NewModelElement("whatever", "new");
  root->SetProperty_Children("a", fresh.Get());
  ASSERT_EQ(root->ChildCount(), 1);
  EXPECT_EQ(root->GetProperty_ChildrenByIndex(0), fresh.Get());
  // The new child takes the name it was set under, so "whatever" is lost, while its data stays.
  // Its Parent is set to the element that took it in.
  EXPECT_EQ(fresh->ElementName, "a");
  EXPECT_EQ(fresh->Parent, root.Get());
  EXPECT_EQ(held->Parent, nullptr) << "the replaced child is detached, not destroyed";
  EXPECT_EQ(held->ElementData(), "old");
}

TEST(XMLElement, StructureOperations) {
  ComPtr<TXMLElement> root = NewModelElement("r");
  root->Encoded = true;
  root->AddChild("a");
  root->AddChild("b");
  root->InsertChild(0, "first x=\"1\"");
  EXPECT_TRUE(root->GetProperty_Children("a")->Encoded) << "AddChild copies the Encoded flag";
  EXPECT_FALSE(root->GetProperty_Children("first")->Encoded) << "InsertChild does not";
  // The order before is first, a, b, and moving index 0 to 2 gives a, b, first. The next call has
  // a target beyond the list and is ignored; had it been cut down to the last place, a would have
  // ended up there.
  root->MoveChild(0, 2);
  root->MoveChild(0, 9);
  std::vector<std::string> names;
  for (int i = 0; i < root->ChildCount(); ++i) names.push_back(root->GetProperty_ChildrenByIndex(i)->ElementName);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "first"}));

  root->SetProperty_ChildData("b", "B");
  // Setting the data of a missing child adds it, with the attributes that follow the name. For b,
  // which exists, only the data changes.
  root->SetProperty_ChildData("c y=\"2\"", "C");
  EXPECT_EQ(root->GetProperty_ChildData("B"), "B");
  EXPECT_EQ(root->GetProperty_Children("c")->GetProperty_Attribute("y"), "2");
  root->RemoveChild("A");
  EXPECT_EQ(root->GetProperty_Children("a"), nullptr);

  // Setting changes the first attribute of the name or adds one, while AddAttribute appends even
  // when the name is there already. Removing by name takes away the first match only, so the
  // appended 3 is what remains.
  root->SetProperty_Attribute("k", "1");
  root->SetProperty_Attribute("k", "2");
  root->AddAttribute("k", "3");
  EXPECT_EQ(root->GetProperty_Attributes(), "k=\"2\" k=\"3\"");
  root->RemoveAttribute("k");
  EXPECT_EQ(root->GetProperty_Attributes(), "k=\"3\"");

  root->Clear();
  EXPECT_EQ(root->ChildCount(), 0);
  EXPECT_EQ(root->AttributesCount(), 0);
  EXPECT_EQ(WriteText(root.Get()), "<r />\r\n") << "Clear drops the child list";
}

TEST(XMLElement, ParsedChildListsChangeAsBuiltOnes) {
  ComPtr<TXMLDocument> doc = ParseDocument("<R><r><a/><b>B</b><c/></r></R>");
  TXMLElement* r = doc->GetProperty_Children("r");  // its child list lies in the parse's memory
  ComPtr<TXMLElement> held = r->GetProperty_Children("b");
  // Starting from a, b, c, the steps give a, x, b, c after the insertion, x, b, c, a after the
  // move, x, b, a after the removal and x, b, a, d at the end. The list has to be able to grow
  // although it came from the parse.
  r->InsertChild(1, "x");
  r->MoveChild(0, 3);
  r->RemoveChild("c");
  r->AddChild("d", "D");
  std::vector<std::string> names;
  for (int i = 0; i < r->ChildCount(); ++i) names.push_back(r->GetProperty_ChildrenByIndex(i)->ElementName);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "b", "a", "d"}));
  // Clearing drops the list but not a child that someone else still holds: b loses its Parent and
  // keeps its data. The element r is then written in the short form, as one that never had
  // children.
  r->Clear();
  EXPECT_EQ(held->Parent, nullptr);
  EXPECT_EQ(held->ElementData(), "B");
  EXPECT_EQ(WriteText(doc.Get()), CrLfLines({kDeclaration, "<R>", "    <r />", "</R>"}));
}

TEST(XMLElement, AttributeValuesAreEscapedAndReadBack) {
  const std::string value = "say \"<&\" \xC3\xA9t\xC3\xA9";
  ComPtr<TXMLElement> e = NewModelElement("e");
  e->AddAttribute("v", value);
  std::string text = WriteText(e.Get());
  ASSERT_TRUE(ParsesAsXml(text));
  // A second, unrelated parser reads the text first. If only the model read its own output, a
  // mistake made alike in writing and reading would cancel out and go unseen.
  pugi::xml_document oracle;
  oracle.load_string(text.c_str());
  EXPECT_EQ(std::string(oracle.first_child().attribute("v").value()), value);

  ComPtr<TXMLElement> back = NewModelElement();
  ReadText(back.Get(), text);
  EXPECT_EQ(back->GetProperty_Attribute("v"), value);

  ComPtr<TXMLElement> single = NewModelElement();
  ReadText(single.Get(), "<e a='x' b=\"y\"/>");
  EXPECT_EQ(single->GetProperty_Attribute("a"), "x");
  EXPECT_EQ(single->GetProperty_Attribute("b"), "y");
}

TEST(XMLElement, CDataSectionsKeepEveryTerminatorOfTheStream) {
  // A CDATA section ends at its first "]]>", so content holding that sign has to be spread over
  // several sections. The cases have it in the middle, alone, twice in a row, not at all, and in
  // an empty stream.
  for (std::string content : {"a]]>b", "]]>", "plain", "x]]>]]>y", ""}) {
    std::istringstream stream(content);
    // The stream starts one character in, yet all of the content is expected below, so the call
    // must read from the start of the stream and not from where it stands, and then put the
    // position back.
    stream.seekg(1 < content.size() ? 1 : 0);
    std::streampos before = stream.tellg();
    ComPtr<TXMLElement> root = NewModelElement("r");
    TXMLElement* holder = root->AddCDataSections("Body", stream);
    EXPECT_EQ(stream.tellg(), before) << "the stream's position is restored";
    EXPECT_EQ(holder->ElementName, "Body");

    std::string text = WriteText(root.Get());
    ASSERT_TRUE(ParsesAsXml(text)) << content;
    pugi::xml_document oracle;
    oracle.load_string(text.c_str());
    std::string oracleJoined;  // the oracle sees the writer's line breaks and indentation as well
    // The line breaks and blanks are the writer's layout and are filtered out. No content here has
    // any of its own, so nothing that counts is lost by it.
    for (pugi::xml_node n : oracle.first_child().child("Body").children())
      for (const char* p = n.value(); *p; ++p)
        if (*p != ' ' && *p != '\r' && *p != '\n') oracleJoined += *p;

    ComPtr<TXMLElement> back = NewModelElement();
    ReadText(back.Get(), text);
    std::string joined;
    TXMLElement* body = back->GetProperty_Children("Body");
    // No filter is needed here, because the model's own reader takes the layout off each section.
    // Joining the children in order must give the content back exactly.
    for (int i = 0; i < body->ChildCount(); ++i) joined += body->GetProperty_ChildrenByIndex(i)->ElementData();
    EXPECT_EQ(joined, content);
    EXPECT_EQ(oracleJoined, content);
  }
}

TEST(XMLElement, CDataContentAloneAndServiceErrorTexts) {
  ComPtr<TXMLElement> root = NewModelElement("r");
  TXMLCDataSection* section = root->AddCDataSection("one\ntwo");
  // With this flag the section writes its text alone, without markers, indentation or a final line
  // break. The line feed inside still becomes CR LF.
  section->SerializeContent = true;
  EXPECT_EQ(WriteText(section), "one\r\ntwo");

  // Without a second argument the message serves as the service's text too. With one, the two stay
  // apart, and Message still gives the first.
  EPortalServiceError plain("broken");
  EPortalServiceError service("broken", "the service's text");
  EXPECT_EQ(plain.ServiceMessage, "broken");
  EXPECT_EQ(service.ServiceMessage, "the service's text");
  EXPECT_EQ(service.Message(), "broken");
}

TEST(XMLElement, SettingValueReplacesTheElement) {
  ComPtr<TXMLElement> e = NewModelElement();
  e->SetProperty_Value("<a k=\"1\">x<b/></a>");
  // The second value shares nothing with the first, so any data, attribute or child left over from
  // it would show. Setting the value thus starts afresh, unlike reading into the element again.
  e->SetProperty_Value("<c>y</c>");
  EXPECT_EQ(e->ElementName, "c");
  EXPECT_EQ(e->ElementData(), "y");
  EXPECT_EQ(e->ChildCount(), 0);
  EXPECT_EQ(e->AttributesCount(), 0);
  EXPECT_EQ(e->GetProperty_Value(), "<c>y</c>\r\n");
}

TEST(XMLElement, RereadingFillsExistingChildrenByPosition) {
  ComPtr<TXMLElement> e = NewModelElement();
  ReadText(e.Get(), "<a><b>1</b><c>2</c></a>");
  TXMLElement* first = e->GetProperty_ChildrenByIndex(0);
  // The element isn't emptied before the second reading. The child at position 0 is used again and
  // renamed from b to x, its data grows from "1" to "13", and c stays at position 1 because the
  // new text has nothing for it, which makes two children.
  ReadText(e.Get(), "<a><x>3</x></a>");
  EXPECT_EQ(e->GetProperty_ChildrenByIndex(0), first);
  EXPECT_EQ(first->ElementName, "x");
  EXPECT_EQ(first->ElementData(), "13") << "the parser appends data";
  EXPECT_EQ(e->ChildCount(), 2);
}

TEST(XMLElement, ChildrenOutliveTheirParentDetached) {
  ComPtr<TXMLElement> kept;
  {
    ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>("Root"));
    // The reference outlives the block and the document doesn't. When the document goes it must
    // clear the child's Parent, or the lookups after the block would follow a pointer to a
    // destroyed object.
    kept = doc->AddChild("child");
    kept->AddChild("grandchild");
    EXPECT_EQ(kept->Document(), doc.Get());
    EXPECT_EQ(kept->XMLDocument(), doc.Get());
  }
  EXPECT_EQ(kept->Parent, nullptr);
  EXPECT_EQ(kept->Document(), nullptr);
  // The grandchild still hangs on the kept child, but its way up now ends there, so it has no
  // document either.
  EXPECT_EQ(kept->GetProperty_ChildrenByIndex(0)->Document(), nullptr);
  EXPECT_EQ(kept->XMLDocument(), nullptr);
}

TEST(XMLElement, ParsedChildrenOutliveTheirDocument) {
  ComPtr<TXMLElement> kept;
  ComPtr<TXMLAttribute> attribute;
  {
    ComPtr<TXMLDocument> doc = ParseDocument(
        "<Root><child k=\"a value of some length\">data longer than a short text<g/></child>"
        "<other x=\"a parsed attribute\"/></Root>");
    kept = doc->GetProperty_Children("child");
    // The attribute is held apart from its element, and the next line drops it from there. From
    // then on this reference is the only one to it.
    attribute = doc->GetProperty_Children("other")->GetProperty_AttributeByName("x");
    doc->GetProperty_Children("other")->SetProperty_Value("<other/>");  // drops its attributes
  }
  EXPECT_EQ(kept->Parent, nullptr);
  EXPECT_EQ(kept->ElementData(), "data longer than a short text");
  EXPECT_EQ(kept->GetProperty_Attribute("k"), "a value of some length");
  // Adding to the child after its document is gone shows that its list and its memory are still
  // usable, not only readable.
  kept->AddChild("later", "x");
  EXPECT_EQ(WriteText(kept.Get()), CrLfLines({"<child k=\"a value of some length\">data longer than a short text",
                                              "    <g />", "    <later>x</later>", "</child>"}));
  kept = nullptr;
  EXPECT_EQ(attribute->AttributeData, "a parsed attribute") << "an attribute alone keeps its memory too";
}

TEST(XMLElement, ParsedDataReadsTheSameThroughEveryCall) {
  ComPtr<TXMLDocument> doc = ParseDocument(
      "<Root><a>x &amp; y &lt;z&gt; and more</a><b>a plain text of some length</b><c>1<d/>2</c>"
      "<s>first string item</s><s>second</s><e k=\"v\">t</e></Root>");
  EXPECT_EQ(doc->GetProperty_ChildData("a"), "x & y <z> and more");
  EXPECT_EQ(doc->ReadString("b"), "a plain text of some length");
  EXPECT_EQ(doc->GetProperty_Children("c")->ElementData(), "12") << "texts around a child join";
  std::vector<std::string> strings;
  doc->ReadStrings("s", strings);
  EXPECT_EQ(strings, (std::vector<std::string>{"first string item", "second"}));
  TXMLElement* b = doc->GetProperty_Children("b");
  // The addresses are compared, not the texts: both calls return a reference to the same string,
  // so a caller may keep it as long as the data isn't changed.
  EXPECT_EQ(&b->ElementData(), &b->ElementData()) << "made once";
  // Three different calls replace data that came from the parse. The name s occurs twice, and only
  // the first of the two is changed.
  doc->SetProperty_ChildData("a", "new");
  doc->GetProperty_Children("e")->SetElementData("u");
  doc->WriteString("s", "w");
  // The data of c is written as "12" ahead of its child, although the 2 stood behind it in the
  // source. The order of text and children is not kept by the model.
  EXPECT_EQ(WriteText(doc.Get()),
            CrLfLines({kDeclaration, "<Root>", "    <a>new</a>", "    <b>a plain text of some length</b>",
                       "    <c>12", "        <d />", "    </c>", "    <s>w</s>", "    <s>second</s>",
                       "    <e k=\"v\">u</e>", "</Root>"}));
}

TEST(XMLElement, ParsedDataAskedForByThreadsAtOnceIsTheSame) {
  std::string text = "<Root>";
  for (int i = 0; i < 2000; ++i) text += "<item>the data of item number " + std::to_string(i) + "</item>";
  text += "</Root>";
  ComPtr<TXMLDocument> doc = ParseDocument(text);
  // Each thread fills a vector of its own, so the only thing they share is the document. What is
  // stored is the address of each string, taken by up to four threads at about the same time.
  std::vector<const std::string*> seen[4];
  std::vector<std::thread> threads;
  for (auto& mine : seen)
    threads.emplace_back([&doc, &mine] {
      for (int i = 0; i < doc->ChildCount(); ++i) mine.push_back(&doc->GetProperty_ChildrenByIndex(i)->ElementData());
    });
  // The results may be read only after all threads are joined. Equal addresses then show that a
  // single string was made for each element, whichever thread asked first.
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < doc->ChildCount(); ++i) {
    EXPECT_EQ(*seen[0][static_cast<size_t>(i)], "the data of item number " + std::to_string(i));
    for (const auto& other : seen) EXPECT_EQ(other[static_cast<size_t>(i)], seen[0][static_cast<size_t>(i)]);
  }
}

TEST(XMLElement, ParsedAttributesReadAsTextsAndChangeAsObjects) {
  ComPtr<TXMLDocument> doc = ParseDocument(
      "<Root xmlns:ns1=\"urn:one\" xmlns=\"urn:default\"><item k=\"a&amp;b\" xsi:type=\"ns1:schema\" k=\"2\"/>"
      "<item k=\"3\"/></Root>");
  TXMLElement* first = doc->GetProperty_ChildrenByIndex(0);
  EXPECT_EQ(first->AttributesCount(), 3);
  EXPECT_EQ(first->GetProperty_Attribute("k"), "a&b");
  // The list is given with its values decoded and not escaped, so "a&b" stands there with a plain
  // ampersand and the text isn't fit to be put into a document. Both attributes named k are kept,
  // and a lookup by name returns the first.
  EXPECT_EQ(first->GetProperty_Attributes(), "k=\"a&b\" xsi:type=\"ns1:schema\" k=\"2\"");
  EXPECT_EQ(doc->GetProperty_ChildByAttribute("item", "k", "3"), doc->GetProperty_ChildrenByIndex(1));
  EXPECT_EQ(first->GetNamespaceAlias("URN:ONE"), "ns1");
  EXPECT_TRUE(first->IsDefaultNamespace("urn:default"));
  // The class is chosen by the type attribute, whose value "ns1:schema" is resolved with the alias
  // declared on the root. The argument is the class asked for.
  EXPECT_STREQ(first->GetObjectClass(TSerializable::SerializableClass).ClassName, "TXMLVariantSchema");
  EXPECT_EQ(first->GetProperty_AttributeByName("missing"), nullptr);

  TXMLAttribute* second = first->GetProperty_AttributeByIndex(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetProperty_AttributeByName("xsi:type"), second) << "the same object once made";
  // The three changes go to the first k, to the end of the list and to the attribute object taken
  // above. What is left is k with its new value, the second k and z, in that order.
  first->SetProperty_Attribute("k", "x");
  first->AddAttribute("z", "<");
  first->RemoveAttribute(second);
  EXPECT_EQ(first->GetProperty_Attributes(), "k=\"x\" k=\"2\" z=\"<\"");
  EXPECT_EQ(WriteText(doc->GetProperty_ChildrenByIndex(1)), "<item k=\"3\" />\r\n");
}

TEST(XMLElement, ParsedNamesAndAttributesSpeltAlikeReadAndChangeApart) {
  // Twelve spellings in turn, more than a parse remembers, some of them alike but for an entity or
  // a blank.
  auto spelling = [](int i) {
    switch (i % 12) {
      case 0: return std::string("k=\"same\" t=\"x\"");
      case 1: return std::string("k=\"same\"  t=\"x\"");
      case 2: return std::string("k=\"s&amp;me\" t=\"x\"");
      default: return "k=\"v" + std::to_string(i % 12) + "\"";
    }
  };
  auto expected = [](int i) {
    switch (i % 12) {
      case 0: case 1: return std::string("k=\"same\" t=\"x\"");
      case 2: return std::string("k=\"s&me\" t=\"x\"");
      default: return "k=\"v" + std::to_string(i % 12) + "\"";
    }
  };
  std::string text = "<Root>";
  for (int i = 0; i < 60; ++i) text += "<item " + spelling(i) + ">" + std::to_string(i) + "</item>";
  text += "</Root>";
  ComPtr<TXMLElement> kept;
  {
    ComPtr<TXMLDocument> doc = ParseDocument(text);
    ASSERT_EQ(doc->ChildCount(), 60);
    for (int i = 0; i < 60; ++i)
      EXPECT_EQ(doc->GetProperty_ChildrenByIndex(i)->GetProperty_Attributes(), expected(i)) << i;
    // Items 0, 12, 24, 36 and 48 are spelt exactly alike, so they are the ones that could share
    // their attributes. A change to one of them must not reach the others.
    doc->GetProperty_ChildrenByIndex(0)->SetProperty_Attribute("k", "changed");
    doc->GetProperty_ChildrenByIndex(0)->ElementName = "renamed";
    EXPECT_EQ(doc->GetProperty_ChildrenByIndex(12)->ElementName, "item");
    EXPECT_EQ(doc->ChildCountByName("item"), 59);
    doc->GetProperty_ChildrenByIndex(24)->RemoveAttribute("t");
    EXPECT_EQ(doc->GetProperty_ChildrenByIndex(0)->GetProperty_Attributes(), "k=\"changed\" t=\"x\"");
    EXPECT_EQ(doc->GetProperty_ChildrenByIndex(24)->GetProperty_Attributes(), "k=\"same\"");
    // This looks at 12, 36 and 48, the items of the same spelling that were not changed. Item 24
    // lost an attribute and has been checked above.
    for (int i = 12; i < 60; i += 12) {
      if (i == 24) continue;
      EXPECT_EQ(doc->GetProperty_ChildrenByIndex(i)->GetProperty_Attributes(), expected(i)) << i;
    }
    kept = doc->GetProperty_ChildrenByIndex(48);
  }
  EXPECT_EQ(WriteText(kept.Get()), "<item k=\"same\" t=\"x\">48</item>\r\n") << "a held child keeps its attributes";
}

TEST(XMLElement, NamespacesResolveThroughTheParents) {
  ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>("Root"));
  doc->AddAttribute("xmlns", "urn:default");
  // The child is made before its prefix is declared on the root. The lookups below still resolve
  // it, so namespaces are searched for at each call and not settled when the element is made.
  TXMLElement* child = doc->AddChild("ns1:Item");
  doc->AddAttribute("xmlns:ns1", "urn:one");
  EXPECT_EQ(child->GetNamespaceURI("XSI"), TXMLDocument::XSINamespace);
  EXPECT_EQ(child->GetNamespaceAlias("URN:ONE"), "ns1");
  EXPECT_TRUE(child->IsNamespaceDefined("urn:default"));
  EXPECT_TRUE(child->IsDefaultNamespace("urn:default"));
  EXPECT_FALSE(child->IsDefaultNamespace("urn:one"));
  // The name gets the alias declared for the namespace. The default namespace needs none when the
  // last argument allows it, an undeclared one gives an empty text, and a name that has a prefix
  // already comes back as it is, even with a prefix that isn't declared.
  EXPECT_EQ(child->QualifyName("urn:one", "Item", false), "ns1:Item");
  EXPECT_EQ(child->QualifyName("urn:default", "Item", true), "Item");
  EXPECT_EQ(child->QualifyName("urn:none", "Item", false), "");
  EXPECT_EQ(child->QualifyName("urn:one", "x:Item", false), "x:Item");
  EXPECT_EQ(doc->GetProperty_NSChild("Item", "urn:one"), child);
  EXPECT_EQ(doc->GetProperty_NSChildIIndexed("Item", "urn:one", 0), child);

  TXMLAttribute* xsi = doc->GetProperty_AttributeByName("xmlns:xsi");
  EXPECT_TRUE(xsi->IsNamespaceDeclaration());
  EXPECT_EQ(xsi->NamespaceAlias(), "xsi");
  EXPECT_EQ(doc->GetProperty_AttributeByName("xmlns")->NamespaceAlias(), "");
}

}  // namespace

// Generated documents of the usual shapes and of the others among them (sections, texts with line
// breaks or entities, unquoted values, a wrong end tag) read alike in place and through the tokens.
TEST(XMLParse, GeneratedDocumentsReadAlikeInPlaceAndThroughTheTokens) {
  // The seed is fixed, so the generator gives the same numbers in every run and a failure can be
  // met again.
  std::mt19937 random(12345);
  const char* names[] = {"a", "item", "LastModifiedDate", "ns1:Item", "b-c.d", "x"};
  const char* attributes[] = {" k=\"1\"", " xsi:type=\"xsd:string\"", " k='v&amp;w'", "  k=\"1\"", " j=\"a\r\nb\"", " q=v", ""};
  const char* texts[] = {"t", "x &lt; y", "\r\n    ", "a\r\nb", "long text of some length", "&amp;"};
  // Now and then one of many more names and attribute texts, some the start of others, so that
  // more of them are met than a parse remembers.
  const auto nameOf = [&] {
    // One name in three comes from a range of 150, where "n1" is the start of "n12" and "n123". A
    // comparison that looked at the start alone would confuse them.
    return random() % 3 ? std::string(names[random() % 6]) : "n" + std::to_string(random() % 150);
  };
  const auto attribute = [&] {
    if (random() % 3) return std::string(attributes[random() % 7]);
    const std::string value = std::to_string(random() % 60);
    return random() % 2 ? " k=\"" + value + "\"" : " k=\"" + value + "\" j=\"" + value + "\"";
  };
  std::function<std::string(int)> element = [&](int depth) {
    const std::string name = nameOf();
    std::string out = "<" + name + attribute() + attribute();
    if (random() % 4 == 0) return out + "/>";
    out += ">";
    // Below depth 4 no more children are made, so the nesting ends at depth 5, far from the
    // parser's limit. Without this bound the recursion would have no certain end.
    const int n = depth > 4 ? 0 : static_cast<int>(random() % 5);
    for (int i = 0; i < n; ++i) {
      // Of ten numbers six give a child, two a text, one a comment and one a CDATA section. The
      // usual shapes prevail, with the others scattered among them.
      const unsigned r = random() % 10;
      if (r < 6) out += element(depth + 1);
      else if (r < 8) out += texts[random() % 6];
      else if (r == 8) out += "<!-- c -->";
      else out += "<![CDATA[\r\n z\r\n]]>";
    }
    // About one element in forty gets a wrong end tag, so some documents end in an error at any
    // depth. The two ways must then agree on the message and on what was read before it.
    if (random() % 40 == 0) return out + "</wrong>";
    return out + "</" + name + ">";
  };
  for (int round = 0; round < 1000; ++round) {
    ASSERT_TRUE(ReadAlike(element(0) + (random() % 2 ? "\r\n<tail/>" : "")));
  }
}

// The names and attributes a parse shares between elements change for one element alone: the same
// changes to a generated document read in place and to one read through the tokens (which shares
// nothing) give the same text.
TEST(XMLElement, ChangesToAParsedDocumentTouchOnlyTheElementsChanged) {
  std::mt19937 random(777);
  const char* names[] = {"a", "item", "LastModifiedDate", "ns1:Item"};
  const char* attributes[] = {" k=\"1\"", " xsi:type=\"xsd:string\"", " k='v&amp;w'", ""};
  // Unlike the documents above, these have matching end tags throughout, so both readings give a
  // whole tree to change. With few names and attribute texts, equal ones come up often.
  std::function<std::string(int)> element = [&](int depth) {
    std::string name = names[random() % 4];
    std::string out = "<" + name + attributes[random() % 4] + attributes[random() % 4] + ">";
    const int n = depth > 3 ? 0 : static_cast<int>(random() % 5);
    for (int i = 0; i < n; ++i) out += random() % 3 ? element(depth + 1) : std::string("text");
    return out + "</" + name + ">";
  };
  for (int round = 0; round < 300; ++round) {
    const std::string text = element(0);
    ComPtr<TXMLElement> both[2];
    for (int k = 0; k < 2; ++k) {
      // Tree 0 is read through the tokens and serves as the measure; tree 1 is read in place and
      // is the one that may share.
      ComPtr<TXMLStringSerializer> serializer(k ? NewInstance<TXMLStringSerializer>() : NewInstance<TXmlModelTokenReader>());
      serializer->SetInput(text);
      both[k] = NewModelElement();
      both[k]->DeSerialize(serializer.Get());
    }
    // The seed is drawn once, before the loop, and each tree gets a new generator from it. Drawing
    // it inside the loop would change the two trees in different ways.
    const unsigned seed = static_cast<unsigned>(random());
    for (int k = 0; k < 2; ++k) {
      std::mt19937 changes(seed);
      // The walk draws one number for each element, parent before children. As none of the changes
      // adds or removes a child, both walks meet the elements in the same order and make the same
      // choice for each.
      std::function<void(TXMLElement*)> walk = [&](TXMLElement* e) {
        switch (changes() % 6) {
          case 0: e->ElementName = "renamed"; break;
          case 1: e->SetProperty_Attribute("k", "z"); break;
          case 2: e->SetElementData("d"); break;
          case 3: e->RemoveAttribute("xsi:type"); break;
          // Numbers 4 and 5 leave the element alone. These untouched elements matter most, since a
          // change that leaked through something shared would show up in them.
          default: break;
        }
        for (int i = 0; i < e->ChildCount(); ++i) walk(e->GetProperty_ChildrenByIndex(i));
      };
      walk(both[k].Get());
    }
    ASSERT_EQ(WriteText(both[0].Get()), WriteText(both[1].Get())) << text;
  }
}
