// The tagged serialiser: value kinds and their null values, number and date texts, the class
// registry, the element's object and list operations, and the streaming text serializer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/RT_DateTime.h"
#include "base/RT_Exceptions.h"
#include "platform/UserLocale.h"
#include "portal/KorvanPortalService.h"
#include "portal/PortalServiceError.h"
#include "portal/XMLDocument.h"
#include "tests/portal/PortalTestSupport.h"

using namespace portal;
using namespace portal_test;

namespace {

// A std::string copy of the marker text that stands for a null value, so it can be passed as a
// string and joined to others with +.
const std::string kMarker(NullMarker);
// The names are separated by bars and their position is the value: eIdBy_Unknown is 0,
// eIdBy_Barcode is 2 and eIdBy_UNIO_EEPROM is 4.
constexpr std::string_view kIdBy = "eIdBy_Unknown|eIdBy_OneWire|eIdBy_Barcode|eIdBy_FTDI_EEPROM|eIdBy_UNIO_EEPROM";

ComPtr<TXMLElement> NewElement(std::string_view name = "E") {
  return ComPtr<TXMLElement>(NewInstance<TXMLElement>(name));
}

// An element holding one child "V" with `text` (none for an empty text).
ComPtr<TXMLElement> Holding(const std::string& text) {
  ComPtr<TXMLElement> e = NewElement();
  if (!text.empty()) e->AddChild("V", text);
  return e;
}

// Three inputs must be kept apart: a missing element leaves the variable as it was, the marker
// sets the kind's null value, and an unparsable text sets 0. For an integer that holds 5 they give
// 5, -2147483648 and 0.
TEST(ValueKinds, WriteAndReadThroughAnElement) {
  // Each case writes (or reads) one value through an element and reports what it saw as text.
  struct Case {
    // Printed on failure to tell which row of the table broke.
    const char* what;
    // Each function builds its own element, so no case sees what another one wrote.
    std::function<std::string()> run;
    // Results are compared as text so that one table serves all the kinds. A null Boolean shows as
    // 255, the value of its byte.
    std::string expected;
  } cases[] = {
      {"Integer null writes nothing", [] { auto e = NewElement(); e->WriteInteger("V", NullInteger); return std::to_string(e->ChildCount()); }, "0"},
      {"Integer marker reads the null value", [] { int32_t v = 5; Holding(kMarker)->ReadInteger("V", v); return std::to_string(v); }, "-2147483648"},
      {"Integer text", [] { auto e = NewElement(); e->WriteInteger("V", -42); return e->GetProperty_ChildData("V"); }, "-42"},
      {"Integer unparsable reads 0", [] { int32_t v = 5; Holding("12x")->ReadInteger("V", v); return std::to_string(v); }, "0"},
      {"Integer missing leaves it", [] { int32_t v = 5; Holding("")->ReadInteger("V", v); return std::to_string(v); }, "5"},
      {"Boolean true", [] { uint8_t v = 0; Holding("true")->ReadBoolean("V", v); return std::to_string(v); }, "1"},
      {"Boolean 1", [] { uint8_t v = 0; Holding("1")->ReadBoolean("V", v); return std::to_string(v); }, "1"},
      {"Boolean True", [] { uint8_t v = 1; Holding("True")->ReadBoolean("V", v); return std::to_string(v); }, "0"},
      {"Boolean yes", [] { uint8_t v = 1; Holding("yes")->ReadBoolean("V", v); return std::to_string(v); }, "0"},
      {"Boolean marker", [] { uint8_t v = 0; Holding(kMarker)->ReadBoolean("V", v); return std::to_string(v); }, "255"},
      {"Boolean null writes nothing", [] { auto e = NewElement(); e->WriteBoolean("V", NullBoolean); return std::to_string(e->ChildCount()); }, "0"},
      {"Boolean any other byte is true", [] { auto e = NewElement(); e->WriteBoolean("V", 7); return e->GetProperty_ChildData("V"); }, "true"},
      {"Enum beyond the list writes the last", [] { auto e = NewElement(); e->WriteEnum("V", 9, kIdBy); return e->GetProperty_ChildData("V"); }, "eIdBy_UNIO_EEPROM"},
      {"Enum in the list", [] { auto e = NewElement(); e->WriteEnum("V", 2, kIdBy); return e->GetProperty_ChildData("V"); }, "eIdBy_Barcode"},
      {"Enum other case reads 0", [] { uint8_t v = 3; Holding("EIDBY_BARCODE")->ReadEnum("V", v, kIdBy); return std::to_string(v); }, "0"},
      {"Enum exact", [] { uint8_t v = 0; Holding("eIdBy_UNIO_EEPROM")->ReadEnum("V", v, kIdBy); return std::to_string(v); }, "4"},
      {"Int64 leading number", [] { int64_t v = 1; Holding("  -12abc")->ReadInt64("V", v); return std::to_string(v); }, "-12"},
      {"Int64 dollar hex", [] { int64_t v = 1; Holding("$1F")->ReadInt64("V", v); return std::to_string(v); }, "31"},
      {"Int64 0x hex", [] { int64_t v = 1; Holding("0x10")->ReadInt64("V", v); return std::to_string(v); }, "16"},
      {"Int64 no digits", [] { int64_t v = 1; Holding("abc")->ReadInt64("V", v); return std::to_string(v); }, "0"},
      {"Int64 has no null", [] { auto e = NewElement(); e->WriteInt64("V", INT64_MIN); return e->GetProperty_ChildData("V"); }, "-9223372036854775808"},
      {"Double null writes nothing", [] { auto e = NewElement(); e->WriteDouble("V", NullDouble); return std::to_string(e->ChildCount()); }, "0"},
      {"Double marker", [] { double v = 0; Holding(kMarker)->ReadDouble("V", v); return SerializerFloatToStr(v); }, "-1.17E38"},
      {"Double text", [] { auto e = NewElement(); e->WriteDouble("V", 1.25); return e->GetProperty_ChildData("V"); }, "1.25"},
      {"Double unparsable", [] { double v = 3; Holding("1.2.3")->ReadDouble("V", v); return SerializerFloatToStr(v); }, "0"},
      {"Single null writes nothing", [] { auto e = NewElement(); e->WriteFloat("V", NullSingle); return std::to_string(e->ChildCount()); }, "0"},
      {"Single marker", [] { float v = 0; Holding(kMarker)->ReadFloat("V", v); return std::to_string(v == NullSingle); }, "1"},
      {"DateTime zero writes nothing", [] { auto e = NewElement(); e->WriteDateTime("V", 0); return std::to_string(e->ChildCount()); }, "0"},
      {"String marker leaves the element", [] { auto e = NewElement(); e->WriteString("V", kMarker); return std::to_string(e->ChildCount()); }, "0"},
      {"List item is the element's own data", [] { auto e = NewElement(); e->WriteString("_listitem_", "d"); return e->ElementData() + e->ReadString("_listitem_"); }, "dd"},
  };
  // Int64 differs from Integer in two ways: it takes the leading number of a text ("  -12abc"
  // gives -12, where Integer turns "12x" into 0), and its lowest value is written as digits
  // because it has no null. Enum names must match in case, and a value beyond the list is written
  // as the last name.
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// Texts carry at most 15 significant digits. 999999999999999 is still written in full, 1e15 turns
// to "1E15", and 123456789012345678 is rounded to "1.23456789012346E17". Among small values
// 0.00001 stays plain while 1.5e-7 takes an exponent.
TEST(ValueKinds, NumberText) {
  struct Case {
    double value;
    std::string text;
  } cases[] = {
      {1.25, "1.25"}, {0.1, "0.1"}, {-3, "-3"}, {0, "0"}, {1e-5, "0.00001"}, {1.5e-7, "1.5E-7"},
      {1e20, "1E20"}, {-1.17e38, "-1.17E38"}, {999999999999999.0, "999999999999999"}, {1e15, "1E15"},
      {123456789012345678.0, "1.23456789012346E17"}, {1.0 / 3, "0.333333333333333"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerializerFloatToStr(c.value), c.text);
    double back = 0;
    ASSERT_TRUE(SerializerTryStrToFloat(c.text, back)) << c.text;
    // Compares texts and not numbers, because rounding loses digits: one third reads back as
    // 0.333333333333333, a different double that still writes the same text.
    EXPECT_EQ(SerializerFloatToStr(back), c.text);
  }
}

// Plain numbers are written with a point whatever the user's separator is, and reading falls back
// to that separator. Currency uses the user's separator in both directions.
TEST(ValueKinds, NumbersFallBackToTheUserDecimalSeparator) {
  TUserLocaleSettings comma;
  comma.DecimalSeparator = ',';
  // The setting outlasts this call, so the last line puts the defaults back for the tests that
  // follow. The checks are EXPECTs, which let the test go on to that line after a failure.
  SetUserLocaleSettings(comma);
  double v = 0;
  // "1,5" does not parse with a point as separator, so the user's comma is tried next and gives
  // 1.5.
  Holding("1,5")->ReadDouble("V", v);
  EXPECT_EQ(v, 1.5);
  Holding("2.5")->ReadDouble("V", v);
  EXPECT_EQ(v, 2.5) << "the number format comes first";
  auto e = NewElement();
  e->WriteDouble("V", 0.5);
  EXPECT_EQ(e->GetProperty_ChildData("V"), "0.5") << "written with the number format";
  e->WriteCurrency("C", 2.75);
  EXPECT_EQ(e->GetProperty_ChildData("C"), "2,75") << "currency keeps the user locale";
  double c = 0;
  e->ReadCurrency("C", c);
  EXPECT_EQ(c, 2.75);
  SetUserLocaleSettings(TUserLocaleSettings{});
}

// Shortens the tables below: the time parts default to midnight, so a date alone needs three
// numbers.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

TEST(DateTimeText, XMLForms) {
  ComPtr<TXMLElement> s = NewElement();
  // Every part has a different value, so swapped fields show up in the texts.
  const TDateTime value = At(2014, 3, 5, 8, 9, 10, 250);
  EXPECT_EQ(s->DTtoStr(dtf_datetime, value), "2014-03-05T08:09:10.250Z");
  EXPECT_EQ(s->DTtoStr(dtf_date, value), "2014-03-05");
  EXPECT_EQ(s->DTtoStr(dtf_time, value), "08:09:10.250Z");
  // Zero is the null date and gives the marker instead of a formatted date.
  EXPECT_EQ(s->DTtoStr(dtf_datetime, 0), kMarker);

  struct Case {
    std::string text;
    TDateTimeFormat format;
    // The rows pin how incomplete or odd texts are read. A fraction is cut to milliseconds, so .25
    // is 250 and .2519 is 251. A text with the offset +02:00 gives its date at midnight, a time
    // alone gives just the time, and an impossible month, garbage or the marker gives 0.
    TDateTime expected;
  } cases[] = {
      {"2014-03-05T08:09:10.25Z", dtf_datetime, At(2014, 3, 5, 8, 9, 10, 250)},
      {"2014-03-05T08:09:10.2519Z", dtf_datetime, At(2014, 3, 5, 8, 9, 10, 251)},
      {"2014-03-05T08:09:10+02:00", dtf_datetime, At(2014, 3, 5)},
      {"08:09:10", dtf_datetime, EncodeTime(8, 9, 10, 0)},
      {"2014-03-05T", dtf_datetime, At(2014, 3, 5)},
      {"2014-03-05", dtf_date, At(2014, 3, 5)},
      {"08:09:10.5Z", dtf_time, EncodeTime(8, 9, 10, 500)},
      {"2014-13-05T08:09:10Z", dtf_datetime, 0},
      {"garbage", dtf_datetime, 0},
      {kMarker, dtf_datetime, 0},
  };
  // A TDateTime is a double that holds days and a fraction of a day, so the comparison allows the
  // tiny rounding differences of that type.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(s->StrtoDT(c.text, c.format), c.expected) << c.text;
}

// Shows which user settings count once the XML form is off: the separators apply to the combined
// form, and the long time format applies to a time alone.
TEST(DateTimeText, LocaleFormsWithoutXMLDateTimeFormat) {
  TUserLocaleSettings settings;
  settings.DateSeparator = '.';
  settings.TimeSeparator = ':';
  settings.LongTimeFormat = "h:nn:ss AMPM";
  SetUserLocaleSettings(settings);
  ComPtr<TXMLElement> s = NewElement();
  // The switch belongs to the serializer object, so just this element uses the locale forms.
  s->XMLDateTimeFormat = false;
  const TDateTime value = At(2014, 3, 5, 14, 9, 10);
  // The combined form keeps the order year, month, day and a 24-hour clock, so the same moment
  // reads 14:09:10 here and 2:09:10 PM below.
  EXPECT_EQ(s->DTtoStr(dtf_datetime, value), "2014.03.05 14:09:10");
  EXPECT_EQ(s->DTtoStr(dtf_time, value), "2:09:10 PM");
  EXPECT_DOUBLE_EQ(s->StrtoDT("2014.03.05 14:09:10", dtf_datetime), value);
  EXPECT_DOUBLE_EQ(s->StrtoDT("2:09:10 PM", dtf_time), EncodeTime(14, 9, 10, 0));
  // Puts the default locale back, since the settings are not tied to this test's objects.
  SetUserLocaleSettings(TUserLocaleSettings{});
}

// In this form a record is a flat list of texts whose meaning lies in their position, so a changed
// field order changes what each entry stands for.
TEST(DataLists, NamesAndDataCarryNullValues) {
  ComPtr<TResult_Login> login(NewInstance<TResult_Login>());
  login->fSuccess = NullBoolean;
  login->fMessage = "hi";
  std::vector<std::string> data = login->GetData();
  // Message and Success come first at 0 and 1, ahead of the login's own values. LastLoginDate
  // stands at 13.
  ASSERT_EQ(data.size(), 15u);
  EXPECT_EQ(data[0], "hi");
  EXPECT_EQ(data[1], kMarker);
  EXPECT_EQ(data[13], kMarker) << "LastLoginDate 0";

  ComPtr<TResult_Login> copy(NewInstance<TResult_Login>());
  // The 5 must give way to 0, because the list holds a marker for the date. A missing XML element
  // would have left it alone.
  copy->fLastLoginDate = 5;
  copy->SetData(data);
  EXPECT_EQ(copy->fMessage, "hi");
  EXPECT_EQ(copy->fSuccess, NullBoolean);
  EXPECT_EQ(copy->fLastLoginDate, 0);

  ComPtr<TPRT_Result> result(NewInstance<TPRT_Result>());
  EXPECT_EQ(result->GetNames(), (std::vector<std::string>{"Message", "Success"}));

  ComPtr<TDataSerializer> reader(NewInstance<TDataSerializer>());
  std::vector<std::string> one = {"x"};
  // The reader is given a pointer to the vector, so the vector has to live for as long as values
  // are read.
  reader->Data = &one;
  // Values are handed out in order whatever name is asked for: "a" takes the single entry, and the
  // next read runs past the end and throws.
  EXPECT_EQ(reader->ReadString("a"), "x");
  EXPECT_THROW(reader->ReadString("b"), EListError);
}

// A lookup returns a reference and so has no null answer. A miss gives back the base that was
// passed in, and a caller notices it by comparing addresses.
TEST(Registry, LookupsUseExactNamesAndTheBase) {
  const TSerializableClass& base = TPortalSerializable::SerializableClass;
  EXPECT_EQ(&FindSerializableClass("Result_Login", base), &TResult_Login::SerializableClass);
  // Names are matched by case, so the lower-case spelling counts as unknown.
  EXPECT_EQ(&FindSerializableClass("result_login", base), &base);
  // The name is registered, but its class does not fit the base asked for, so the base comes back.
  // This keeps a name in the input from producing an object of an unexpected kind.
  EXPECT_EQ(&FindSerializableClass("Result_Login", TPRT_Object::SerializableClass), &TPRT_Object::SerializableClass);
  EXPECT_EQ(&FindSerializableClass("NoSuchName", base), &base);
  // The cast gives the null pointer a type. Null and an unregistered class both give an empty
  // name, not an error.
  EXPECT_EQ(GetSerializableClassName(static_cast<TSerializable*>(nullptr)), "");
  ComPtr<TPRT_Result> unregistered(NewInstance<TPRT_Result>());
  EXPECT_EQ(GetSerializableClassName(unregistered.Get()), "");
  ComPtr<TFIN_ExchangeRate> rate(NewInstance<TFIN_ExchangeRate>());
  EXPECT_EQ(GetSerializableClassName(rate.Get()), "FIN_ExchangeRate");
  // The tag name is "XML" followed by the class name with its T, unlike the registered name.
  EXPECT_EQ(rate->TagName(), "XMLTFIN_ExchangeRate");
}

ComPtr<TSerializableList> TwoUpdates() {
  ComPtr<TSerializableList> list(NewInstance<TSerializableList>(&TResult_AddUpdate::SerializableClass, true));
  for (const char* guid : {"G1", "G2"}) {
    // AddNewItem makes an item of the list's class and returns it as the base type, so this cast
    // holds because the list was built for TResult_AddUpdate. The list keeps the item; the pointer
    // here holds no reference.
    auto* item = static_cast<TResult_AddUpdate*>(list->AddNewItem());
    item->fGUID = guid;
  }
  return list;
}

TEST(ElementLists, EncodedArraysNameTheirItems) {
  ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>("Root"));
  // The name argument may carry attribute text after a space. For a list just the part before it
  // names the element, so it is found as "Records" below.
  doc->WriteEncodedArray("Records xsi:type=\"Result_AddUpdate\"", TwoUpdates().Get());
  ASSERT_EQ(doc->ChildCount(), 1);
  TXMLElement* records = doc->GetProperty_Children("Records");
  EXPECT_EQ(records->AttributesCount(), 0) << "the list element drops the xsi:type";
  ASSERT_EQ(records->ChildCount(), 2);
  EXPECT_EQ(records->GetProperty_ChildrenByIndex(0)->ElementName, "item");
  EXPECT_EQ(records->GetProperty_ChildrenByIndex(1)->GetProperty_ChildData("GUID"), "G2");

  ComPtr<TSerializableList> back(NewInstance<TSerializableList>(&TResult_AddUpdate::SerializableClass, true));
  // The plain name is enough for reading. The items get their class from the list passed in.
  doc->ReadEncodedArray("Records", back.Get());
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(static_cast<TResult_AddUpdate*>(back->Get_Items(1))->fGUID, "G2");

  // With .NET encoding the items take the first registered item's name; unregistered ones before
  // it are named "item", never an empty name.
  doc->FNETEncoding = true;
  ComPtr<TSerializableList> mixed(NewInstance<TSerializableList>(&TPortalSerializable::SerializableClass, true));
  // The new item is of the list's own base class, which has no registered name, and it stands
  // before any item that has one.
  mixed->AddNewItem();
  mixed->Add(TResult_DeleteRecord::SerializableClass.Create().Get());
  mixed->Add(TResult_AddUpdate::SerializableClass.Create().Get());
  doc->WriteEncodedArray("Mixed", mixed.Get());
  TXMLElement* m = doc->GetProperty_Children("Mixed");
  std::vector<std::string> names;
  for (int i = 0; i < m->ChildCount(); ++i) names.push_back(m->GetProperty_ChildrenByIndex(i)->ElementName);
  // The first item finds no name yet and becomes "item", the second supplies Result_DeleteRecord,
  // and the third keeps that name although it is a Result_AddUpdate. Element names in such a list
  // thus do not tell the class of each item.
  EXPECT_EQ(names, (std::vector<std::string>{"item", "Result_DeleteRecord", "Result_DeleteRecord"}));
  EXPECT_TRUE(ParsesAsXml(WriteText(doc.Get())));
}

// Here the class travels with the value: the writer puts the registered name in xsi:type and the
// reader creates that class, even though the list and the caller name just the common base.
TEST(ElementLists, PolymorphicValuesNameTheirClass) {
  ComPtr<TXMLElement> e = NewElement("Root");
  e->Encoded = true;
  ComPtr<TSerializableList> list(NewInstance<TSerializableList>(&TPRT_Result::SerializableClass, true));
  list->Add(TResult_AddUpdate::SerializableClass.Create().Get());
  list->Add(TResult_DeleteRecord::SerializableClass.Create().Get());
  static_cast<TResult_DeleteRecord*>(list->Get_Items(1))->fGUID = "D";
  e->WritePolyList("Entry", list.Get());
  // The entries stand directly under the element as two "Entry" children, with no list element
  // around them.
  ASSERT_EQ(e->ChildCount(), 2);
  EXPECT_EQ(e->GetProperty_ChildrenByIndex(1)->GetProperty_Attribute("xsi:type"), "ns1:Result_DeleteRecord");

  ComPtr<TSerializableList> back(NewInstance<TSerializableList>(&TPRT_Result::SerializableClass, true));
  // An entry placed here beforehand must be gone after the read, so the count is 2 and not 3.
  back->AddNewItem();
  e->ReadPolyList("Entry", back.Get());
  ASSERT_EQ(back->Count(), 2) << "ReadPolyList starts from an empty list";
  EXPECT_EQ(back->Get_Items(0)->ClassName(), std::string("TResult_AddUpdate"));
  EXPECT_EQ(back->Get_Items(1)->ClassName(), std::string("TResult_DeleteRecord"));
  // The cast relies on the class name checked one line above. The GUID then shows that fields
  // beyond the base were read too.
  EXPECT_EQ(static_cast<TResult_DeleteRecord*>(back->Get_Items(1))->fGUID, "D");

  ComPtr<TResult_Login> login(NewInstance<TResult_Login>());
  login->fUserName = "ann";
  e->WritePolyObject("Who", login.Get());
  EXPECT_TRUE(e->GetProperty_Children("Who")->IsPolymorphic);
  ComPtr<TSerializable> read = e->ReadPolyObject("Who", TPRT_Result::SerializableClass);
  // Stops here on an empty result, because the cast and the field access below need an object.
  ASSERT_TRUE(read);
  EXPECT_EQ(static_cast<TResult_Login*>(read.Get())->fUserName, "ann");
  std::string text = WriteText(e.Get());
  EXPECT_NE(text.find("<Who xsi:type=\"ns1:Result_Login\">"), std::string::npos) << text;
  EXPECT_TRUE(ParsesAsXml(text));
}

// String lists come in a flat and an encoded form. Both replace what the target vector holds, and
// the name of an encoded entry depends on the .NET switch.
TEST(ElementLists, StringListsAndPlainLists) {
  ComPtr<TXMLDocument> doc(NewInstance<TXMLDocument>("Root"));
  const std::vector<std::string> texts = {"a", "b&c"};
  doc->WriteStrings("S", texts);
  doc->WriteEncodedStrings("E", texts);
  // The old entry would show in the comparison if reading appended.
  std::vector<std::string> back = {"old"};
  doc->ReadStrings("S", back);
  EXPECT_EQ(back, texts);
  doc->ReadEncodedStrings("E", back);
  EXPECT_EQ(back, texts);
  EXPECT_EQ(doc->GetProperty_Children("E")->GetProperty_ChildrenByIndex(0)->ElementName, "item");
  // Turned on midway so that the same element "E" is written again: its entries change from "item"
  // to "string", and their number must stay 2.
  doc->FNETEncoding = true;
  doc->WriteEncodedStrings("E", texts);
  EXPECT_EQ(doc->GetProperty_Children("E")->ChildCount(), 2) << "the array is rewritten, not appended";
  EXPECT_EQ(doc->GetProperty_Children("E")->GetProperty_ChildrenByIndex(0)->ElementName, "string");

  doc->WriteList("L", TwoUpdates().Get());
  ComPtr<TSerializableList> list(NewInstance<TSerializableList>(&TResult_AddUpdate::SerializableClass, true));
  doc->ReadList("L", list.Get());
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(static_cast<TResult_AddUpdate*>(list->Get_Items(0))->fGUID, "G1");
  EXPECT_TRUE(ParsesAsXml(WriteText(doc.Get())));
}

// The list and outside pointers share ownership, so removing an item from the list destroys it
// just when nobody else holds it.
TEST(SerializableList, KeepsItemsAliveWhileReferenced) {
  bool destroyed = false;
  ComPtr<TSerializable> held;
  {
    ComPtr<TSerializableList> list(NewInstance<TSerializableList>(&TResult_AddUpdate::SerializableClass, false));
    TSerializable* item = list->AddNewItem();
    item->FOnDestroy = [&](TSerializable*) { destroyed = true; };
    // The reference must be taken before Clear, since the raw pointer alone would not keep the
    // item alive.
    held = item;
    list->Clear();
    EXPECT_FALSE(destroyed);
    // The two accessors treat a bad index differently: AddressOf gives null and Get_Items throws.
    EXPECT_EQ(list->AddressOf(0), nullptr);
    EXPECT_THROW(list->Get_Items(0), EListError);
  }
  // The list itself is gone by now, so the held pointer is the last reference, and clearing it
  // triggers the callback.
  EXPECT_FALSE(destroyed);
  held = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST(Serializable, DestroyCallbackCanBeReplacedAndCleared) {
  int first = 0, second = 0;
  {
    ComPtr<TResult_AddUpdate> record(NewInstance<TResult_AddUpdate>());
    // A raw pointer takes no reference, so it can be compared in the callback without keeping the
    // record alive.
    TSerializable* const self = record.Get();
    record->FOnDestroy = [&](TSerializable*) { ++first; };
    // One right call gives 1. A call with another object adds 100 and a second right call gives 2,
    // so the single check below covers both the number of calls and the argument.
    record->FOnDestroy = [&, self](TSerializable* object) { second += object == self ? 1 : 100; };
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  {
    ComPtr<TResult_AddUpdate> record(NewInstance<TResult_AddUpdate>());
    record->FOnDestroy = [&](TSerializable*) { ++first; };
    // Clearing the callback must leave it testing as false, and the counter must stay 0 after the
    // release.
    record->FOnDestroy = nullptr;
    EXPECT_FALSE(record->FOnDestroy);
  }
  EXPECT_EQ(first, 0);
}

// The streaming serializer writes lines of text and reads them back by tag name, without building
// an element tree.
TEST(StreamingSerializer, WritesFlatValuesAndReadsThemBack) {
  ComPtr<TResult_AddUpdate> record(NewInstance<TResult_AddUpdate>());
  record->fMessage = "a<b";
  record->fSuccess = 1;
  record->fGUID = "G1";
  ComPtr<TXMLStringSerializer> writer(NewInstance<TXMLStringSerializer>());
  writer->WriteObject("Result", record.Get());
  // Moves a line that is still open into Buffer, so the comparison sees the complete text.
  writer->Flush();
  EXPECT_EQ(writer->Buffer, CrLfLines({"<Result>", "    <Message xsi:type=\"xsd:string\">a&lt;b</Message>",
                                       "    <Success xsi:type=\"xsd:boolean\">true</Success>",
                                       "    <GUID xsi:type=\"xsd:string\">G1</GUID>", "</Result>"}));
  EXPECT_TRUE(ParsesAsXml(writer->Buffer));

  ComPtr<TResult_AddUpdate> back(NewInstance<TResult_AddUpdate>());
  ComPtr<TXMLStringSerializer> reader(NewInstance<TXMLStringSerializer>());
  // Reading uses a second serializer, so nothing left over from writing can help it.
  reader->SetInput(writer->Buffer);
  reader->ReadObject("Result", back.Get());
  EXPECT_EQ(back->fMessage, "a<b");
  EXPECT_EQ(back->fSuccess, 1);
  EXPECT_EQ(back->fGUID, "G1");

  ComPtr<TXMLStringSerializer> shortTags(NewInstance<TXMLStringSerializer>());
  shortTags->ShortXMLTag = true;
  // With short tags an empty text becomes a single closed tag, and the attribute part of the name
  // is dropped.
  shortTags->WriteString("Message xsi:type=\"xsd:string\"", "");
  // A zero date is written here as the marker, whereas an element leaves it out altogether.
  shortTags->WriteDateTime("When", 0);
  EXPECT_EQ(shortTags->Buffer, CrLfLines({"<Message />", "<When>" + kMarker + "</When>"}));
}

// A text serializer whose output goes to a caller's string.
class TCapturingSerializer : public TXMLTextSerializer {
 public:
  // Just the pointer is stored, so the string must outlive the serializer, which may still write
  // to it on its last release.
  explicit TCapturingSerializer(std::string* out) : FOut(out) {}
  // A plain line feed marks where a finished line arrived, which lets the test tell it from text
  // sent through Write.
  int32_t PutLine(std::string_view text) override {
    *FOut += std::string(text) + "\n";
    return 0;
  }
  int32_t Write(std::string_view text) override {
    *FOut += text;
    return 0;
  }

 private:
  std::string* FOut;
};

// Finished lines go out at once while an open line is held back, so the last release has to write
// it or the text would be lost.
TEST(StreamingSerializer, TheLastReleaseFlushesTheOpenLine) {
  // Declared before the block so that it can still be examined after the serializer is gone.
  std::string out;
  {
    ComPtr<TCapturingSerializer> s(NewInstance<TCapturingSerializer>(&out));
    s->PutLn("line");
    s->Put("open");
    EXPECT_EQ(out, "line\n");
  }
  EXPECT_EQ(out, "line\nopen");
}

TEST(StreamingSerializer, ReadErrorsAtTheEnd) {
  struct Case {
    // The call expected to fail. The null object in the second case does no harm, because the
    // search for the tag fails before an object is needed.
    std::function<void(TXMLStringSerializer*)> read;
    // Just a part of the message is compared, so text around it may vary.
    std::string part;
  } cases[] = {
      {[](TXMLStringSerializer* s) { s->ReadString("Missing"); }, "Reached EOF - Unable to find string tag name \"Missing\""},
      {[](TXMLStringSerializer* s) { s->ReadObject("Missing", nullptr); }, "Reached EOF - Unable to find object tag name \"Missing\""},
      {[](TXMLStringSerializer* s) { s->ReadString("a"); }, "Expected : </"},
  };
  // A search for an unknown tag runs to the end before it fails. ReadString("a") does find its
  // tag, but meets <b> where the closing tag should follow.
  for (const Case& c : cases) {
    ComPtr<TXMLStringSerializer> s(NewInstance<TXMLStringSerializer>());
    // Each case gets a fresh serializer, since a failed search has used up its input. The
    // declaration and the comment show that both are passed over.
    s->SetInput("<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<a><b>1</b></a>");
    try {
      c.read(s.Get());
      // Reached when the read returns normally, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << "no error for " << c.part;
    } catch (const EPortalServiceError& e) {
      EXPECT_NE(e.Message().find(c.part), std::string::npos) << e.Message();
    }
  }
  ComPtr<TXMLStringSerializer> s(NewInstance<TXMLStringSerializer>());
  s->SetInput("<x>1</x>\r\n<y />\r\n<z>t&amp;u</z>");
  // The search skips <x> on its way to <y />, and an empty closed tag reads as an empty text.
  EXPECT_EQ(s->ReadString("y"), "");
  // The attribute part of the name is ignored in the search, so a tag without attributes matches.
  // The entity is turned back into an ampersand.
  EXPECT_EQ(s->ReadString("z xsi:type=\"xsd:string\""), "t&u");
}

TEST(StreamingSerializer, TokensOfTheTokenizer) {
  ComPtr<TXMLStringSerializer> s(NewInstance<TXMLStringSerializer>());
  s->SetInput("<?xml a='1'?>\r\n<a b=\"x y\" c='z'>t &amp; u<!--\r\n note -->\r\n<![CDATA[\r\nraw]]></a >");
  std::vector<std::string> tokens;
  // Peek supplies the first token and Get each later one. The limit of 40 ends the loop if the end
  // token never comes.
  for (std::string t = s->Peek(); !TXMLTextSerializer::IsEndToken(t) && tokens.size() < 40; t = s->Get())
    tokens.push_back(t);
  // Tokens are raw: attribute values keep their quotes and entities stay undecoded. A comment and
  // a CDATA section each give an opening token and then their content, with no token for their
  // close. The space in the last tag is dropped.
  EXPECT_EQ(tokens, (std::vector<std::string>{"<?", "xml", "a", "=", "'1'", "?>", "<", "a", "b", "=",
                                              "\"x y\"", "c", "=", "'z'", ">", "t &amp; u", "<!--", " note ",
                                              "<![CDATA[", "raw", "</", "a", ">"}));
  // The text has five lines: the declaration, the start tag, the note, the CDATA opening and the
  // last line with "raw".
  EXPECT_EQ(s->FIndex, 5);
}

// Line ends as the tokens see them: a run of carriage returns that ends a line is not read, one
// inside a line is; every change of line reads as a line feed; a line feed ending the text starts
// no line. The line number and the line of a parse error follow.
TEST(StreamingSerializer, TokensAcrossLineEnds) {
  // The end token is this single character, made into a string so that it can stand in the
  // expected lists.
  const std::string end(1, TXMLTextSerializer::EndChar);
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
    // The line number once the end is reached. In the third case the text has two line feeds but
    // just 2 lines, because the last one starts none.
    int32_t lines;
    // The line the parser stands on at the end, as quoted by the error. It is empty when the text
    // ends with a blank line.
    std::string errorLine;
  } cases[] = {
      {"<a>x\r\r\ny</a>\r\n", {"<", "a", ">", "x\ny", "</", "a", ">", end}, 2, "y</a>"},
      {"<a>x\ry</a>", {"<", "a", ">", "x\ry", "</", "a", ">", end}, 1, "<a>x\ry</a>"},
      {"<a>t</a>\r\n\r\n", {"<", "a", ">", "t", "</", "a", ">", "\n", end}, 2, ""},
      {"<r><!--\r\n c\r\n--><![CDATA[\r\nraw\r\n]]></r>",
       {"<", "r", ">", "<!--", " c\n", "<![CDATA[", "raw\n", "</", "r", ">", end}, 5, "]]></r>"},
      {"<a b='x\r\ny'/>", {"<", "a", "b", "=", "'x\ny'", "/>", end}, 2, "y'/>"},
      {"<a>\r\n  </a>\r\n", {"<", "a", ">", "</", "a", ">", end}, 2, "  </a>"},
  };
  for (const Case& c : cases) {
    ComPtr<TXMLStringSerializer> s(NewInstance<TXMLStringSerializer>());
    s->SetInput(c.text);
    std::vector<std::string> tokens;
    // Unlike the loop in the test above, this one stores the end token before it stops, so the
    // lists also fix where the end comes. The limit of 20 guards against an endless run.
    for (std::string t = s->Peek(); tokens.size() < 20; t = s->Get()) {
      tokens.push_back(t);
      if (TXMLTextSerializer::IsEndToken(t)) break;
    }
    EXPECT_EQ(tokens, c.tokens) << c.text;
    EXPECT_EQ(s->FIndex, c.lines) << c.text;
    try {
      // Called after the last token, so the message must give the final line number and line: for
      // the first case, 2 and "y</a>".
      s->ParseError("at the end");
      ADD_FAILURE() << "no error";
    } catch (const EPortalServiceError& e) {
      EXPECT_EQ(e.Message(), "XML Parse error ( at the end ) in line : " + std::to_string(c.lines) + ":\r\n<<" +
                                 c.errorLine + ">>")
          << c.text;
    }
  }
}

}  // namespace
