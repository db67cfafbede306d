// The record machinery on a table of its own: every row kind (text, Boolean, Integer, Double,
// date-time, enumeration, owned nested record, lists grouped by kind), a record as base and an
// unregistered class, exactly as a record family declares them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/RT_DateTime.h"
#include "portal/KorvanPortalService.h"
#include "portal/XMLDocument.h"
#include "tests/portal/PortalRecordTestSupport.h"

// One row per record: class, base class, interface, base interface, interface id and registered
// name. The empty name in the second row makes TTest_Extended the unregistered class. A base must
// stand above the records built on it, since each pass over the table declares them in row order.
#define PORTAL_RECORDS_MACHINERY_TEST(R)                                                                      \
  R(TTest_Sample, TPRT_Object, ITest_Sample, IPRT_Object, "{0B7F3A52-3C0E-4C5E-9E56-6A1D2B7C8D01}", "Test_Sample") \
  R(TTest_Extended, TTest_Sample, ITest_Extended, ITest_Sample, "{0B7F3A52-3C0E-4C5E-9E56-6A1D2B7C8D02}", "")

// One row per field: kind, member name, element name, type name and, where the kind needs them,
// the C++ types. Row order is the order of the XML elements. The operations follow another order,
// grouped by kind, and the lists and the nested record stand between the plain fields here so that
// the two orders differ.
#define PORTAL_FIELDS_TTest_Sample(X)                                                    \
  X(Text, Name, "Name", "xsd:string")                                                    \
  X(Integer, Count, "Count", "xsd:int")                                                  \
  X(List, Updates, "Updates", "Result_AddUpdate", TResult_AddUpdate, IResult_AddUpdate)  \
  X(Enum, Kind, "Kind", "TestKind", TTestKind)                                           \
  X(Object, Result, "Result", "Result_AddUpdate", TResult_AddUpdate, IResult_AddUpdate)  \
  X(Double, Rate, "Rate", "xsd:double")                                                  \
  X(List, Rates, "Rates", "FIN_ExchangeRate", TFIN_ExchangeRate, IFIN_ExchangeRate)      \
  X(Boolean, Active, "Active", "xsd:boolean")                                            \
  X(DateTime, When, "When", "xsd:dateTime")

#define PORTAL_FIELDS_TTest_Extended(X) X(Text, Note, "Note", "xsd:string")

namespace portal {
// The ordinals follow the list from 0, so eKind_Two is 2. It has to precede the passes below,
// because the interfaces they declare use TTestKind in their operations.
ZP_DECLARE_ENUM(TTestKind, "TestKind", eKind_None, eKind_One, eKind_Two)
PORTAL_RECORDS_MACHINERY_TEST(ZP_FORWARD_INTERFACE)
PORTAL_RECORDS_MACHINERY_TEST(ZP_DECLARE_INTERFACE)
PORTAL_RECORDS_MACHINERY_TEST(ZP_FORWARD_CLASS)
PORTAL_RECORDS_MACHINERY_TEST(ZP_DECLARE_IMPL)
PORTAL_RECORDS_MACHINERY_TEST(ZP_DECLARE_CLASS)
}  // namespace portal

#include "portal/PortalRecordDefinitions.h"

namespace portal {
PORTAL_RECORDS_MACHINERY_TEST(ZP_DEFINE_CLASS)
const std::vector<TPortalRecordInfo>& MachineryTestInfos() {
  // Each expansion brings its own separator, as the table puts none between rows. The entries keep
  // row order: index 0 is TTest_Sample and index 1 is TTest_Extended.
  static const std::vector<TPortalRecordInfo> infos = {PORTAL_RECORDS_MACHINERY_TEST(ZP_RECORD_INFO)};
  return infos;
}
}  // namespace portal

using namespace portal;
using namespace portal_test;

namespace {

// A record with a value in every field kind. The nested record has no setter, so it is fetched and
// changed in place. The rates 0.125 and 1.25 are exact in binary, which lets the tests compare
// them without a tolerance.
ComPtr<ITest_Extended> Filled() {
  ComPtr<ITest_Extended> r = NewRecord<ITest_Extended, TTest_Extended>();
  r->SetGUID("G");
  r->SetName("n");
  r->SetCount(-7);
  r->SetKind(eKind_Two);
  r->SetRate(0.125);
  r->SetActive(1);
  r->SetWhen(EncodeDateTime(2014, 3, 5, 8, 9, 10, 250));
  r->SetNote("note");
  ComPtr<IResult_AddUpdate> nested;
  r->GetResult(nested.Put());
  nested->SetGUID("nested");
  ComPtr<IResult_AddUpdate> update = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  update->SetGUID("U1");
  r->AddUpdates(update.Get());
  ComPtr<IFIN_ExchangeRate> rate = NewRecord<IFIN_ExchangeRate, TFIN_ExchangeRate>();
  rate->SetRate(1.25);
  r->AddRates(rate.Get());
  return r;
}

TEST(Machinery, OwnOperationsInSlotOrder) {
  const std::vector<TPortalRecordInfo>& infos = MachineryTestInfos();
  ASSERT_EQ(infos.size(), 2u);
  // The order is six setters, six getters, the nested record's getter, then count, get, clear, add
  // and delete for both lists: 6 + 6 + 1 + 5 * 2 = 23 operations. Within each group the fields
  // keep their table order.
  EXPECT_EQ(std::vector<std::string>(infos[0].OwnOperations.begin(), infos[0].OwnOperations.end()),
            (std::vector<std::string>{"SetName", "SetCount", "SetKind", "SetRate", "SetActive", "SetWhen",
                                      "GetName", "GetCount", "GetKind", "GetRate", "GetActive", "GetWhen",
                                      "GetResult", "GetUpdatesCount", "GetRatesCount", "GetUpdates", "GetRates",
                                      "ClearUpdates", "ClearRates", "AddUpdates", "AddRates", "DeleteUpdates",
                                      "DeleteRates"}));
  EXPECT_EQ(std::vector<std::string>(infos[1].OwnOperations.begin(), infos[1].OwnOperations.end()),
            (std::vector<std::string>{"SetNote", "GetNote"}));
  EXPECT_STREQ(infos[1].RegisteredName, "");
}

// Checks the compiled vtable against the order the previous test reads from the record infos, so
// the two have to change together.
TEST(Machinery, SlotOrderOfTheDeclaredInterface) {
  // IInterface 3, IPortalObject 4, IPRT_Object 8, then the own operations.
  EXPECT_EQ(VtableSlot(&ITest_Sample::SetName), 15);
  // Twelve plain setters and getters come first, then GetResult at 12, the two counts at 13 and
  // 14, and so on to DeleteRates at 22.
  EXPECT_EQ(VtableSlot(&ITest_Sample::GetResult), 15 + 12);
  EXPECT_EQ(VtableSlot(&ITest_Sample::GetRatesCount), 15 + 14);
  EXPECT_EQ(VtableSlot(&ITest_Sample::DeleteRates), 15 + 22);
  // The extension starts right after the 23 operations of its base, at slot 38.
  EXPECT_EQ(VtableSlot(&ITest_Extended::SetNote), 15 + 23);
  // A shipped record for comparison: its base adds four operations where IPRT_Object adds eight,
  // so its first own slot is 11.
  EXPECT_EQ(VtableSlot(&IResult_GetFIN_ExchangeRates::SetExecutionDate), 3 + 4 + 4);
}

TEST(Machinery, EveryKindWritesInTableOrderAndReadsBack) {
  ComPtr<ITest_Extended> r = Filled();
  ComPtr<TXMLDocument> doc = WrittenDocument(r.Get(), true, "Root");
  // The base's elements come first at each level: GUID and OwnerGUID, then the fields of
  // TTest_Sample, then Note. OwnerGUID was never set and is still written.
  EXPECT_EQ(ChildNames(doc.Get()),
            (std::vector<std::string>{"GUID", "OwnerGUID", "Name", "Count", "Updates", "Kind", "Result", "Rate",
                                      "Rates", "Active", "When", "Note"}));
  EXPECT_EQ(doc->GetProperty_ChildData("Kind"), "eKind_Two");
  EXPECT_EQ(doc->GetProperty_Children("Kind")->GetProperty_Attribute("xsi:type"), "TestKind");
  EXPECT_EQ(doc->GetProperty_Children("Count")->GetProperty_Attribute("xsi:type"), "xsd:int");
  EXPECT_EQ(doc->GetProperty_Element("Result/GUID")->ElementData(), "nested");
  // The milliseconds are kept, and the time gets its Z without being shifted.
  EXPECT_EQ(doc->GetProperty_ChildData("When"), "2014-03-05T08:09:10.250Z");
  std::string text = WriteText(doc.Get());
  EXPECT_TRUE(ParsesAsXml(text));
  EXPECT_NE(text.find("<Result xsi:type=\"Result_AddUpdate\">"), std::string::npos);

  ComPtr<ITest_Extended> back = NewRecord<ITest_Extended, TTest_Extended>();
  ComPtr<IResult_AddUpdate> nestedBefore;
  // Fetched before reading, so that the pointer comparison below can tell a nested record filled
  // in place from one that was replaced.
  back->GetResult(nestedBefore.Put());
  RecordObject(back.Get())->DeSerialize(ParseDocument(text).Get());
  std::string name, note, guid;
  int32_t count = 0;
  TTestKind kind = eKind_None;
  uint8_t active = 0;
  double rate = 0;
  TDateTime when = 0;
  back->GetName(name);
  back->GetNote(note);
  back->GetGUID(guid);
  back->GetCount(count);
  back->GetKind(kind);
  back->GetActive(active);
  back->GetRate(rate);
  back->GetWhen(when);
  EXPECT_EQ(name, "n");
  EXPECT_EQ(note, "note");
  EXPECT_EQ(guid, "G");
  EXPECT_EQ(count, -7);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(rate, 0.125);
  // Compared with a small tolerance, since the date-time is a floating-point number rebuilt from
  // its text.
  EXPECT_DOUBLE_EQ(when, EncodeDateTime(2014, 3, 5, 8, 9, 10, 250));
  ComPtr<IResult_AddUpdate> nestedAfter;
  back->GetResult(nestedAfter.Put());
  EXPECT_EQ(nestedAfter.Get(), nestedBefore.Get()) << "a nested record is read in place";
  nestedAfter->GetGUID(guid);
  EXPECT_EQ(guid, "nested");
  int32_t updates = 0, rates = 0;
  back->GetUpdatesCount(updates);
  back->GetRatesCount(rates);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(rates, 1) << "each list reads only its own element";
}

TEST(Machinery, NullsAndEnumerationsBeyondTheList) {
  ComPtr<ITest_Sample> r = NewRecord<ITest_Sample, TTest_Sample>();
  r->SetCount(NullInteger);
  r->SetRate(NullDouble);
  r->SetActive(NullBoolean);
  // Beyond the last ordinal, 2. Writing falls back to the last name, while the getter still
  // returns 9.
  r->SetKind(static_cast<TTestKind>(9));
  ComPtr<TXMLDocument> doc = WrittenDocument(r.Get(), false, "Root");
  // Null Count, Rate and Active get no element, nor does When, which was never set. An empty Name,
  // empty lists and the untouched nested record are written all the same.
  EXPECT_EQ(ChildNames(doc.Get()),
            (std::vector<std::string>{"GUID", "OwnerGUID", "Name", "Updates", "Kind", "Result", "Rates"}));
  EXPECT_EQ(doc->GetProperty_ChildData("Kind"), "eKind_Two");
  TTestKind kind = eKind_None;
  r->GetKind(kind);
  EXPECT_EQ(kind, 9) << "the setter stores any ordinal";

  ComPtr<ITest_Sample> back = NewRecord<ITest_Sample, TTest_Sample>();
  back->SetCount(3);
  // Reads the document in memory directly, without going through text.
  RecordObject(back.Get())->DeSerialize(doc.Get());
  int32_t count = 0;
  back->GetCount(count);
  EXPECT_EQ(count, 3) << "no element, no change";
  // Differs from eKind_One only in case. The name is not recognised, and the field falls to
  // ordinal 0 instead of keeping the 2 read before.
  doc->GetProperty_Children("Kind")->SetElementData("EKIND_ONE");
  RecordObject(back.Get())->DeSerialize(doc.Get());
  back->GetKind(kind);
  EXPECT_EQ(kind, 0);
}

TEST(Machinery, CopiesFollowTheBaseAndKeepNestedIdentity) {
  ComPtr<ITest_Extended> source = Filled();
  ComPtr<ITest_Extended> target = NewRecord<ITest_Extended, TTest_Extended>();
  ComPtr<IResult_AddUpdate> targetNested;
  target->GetResult(targetNested.Put());
  // Held until the end of the test, so its address cannot be reused and the later comparison with
  // the cloned rate means something.
  ComPtr<IFIN_ExchangeRate> stale = NewRecord<IFIN_ExchangeRate, TFIN_ExchangeRate>();
  target->AddRates(stale.Get());
  ASSERT_EQ(source->AssignTo(target.Get()), S_OK);

  std::string note, guid;
  target->GetNote(note);
  target->GetGUID(guid);
  EXPECT_EQ(note, "note");
  EXPECT_EQ(guid, "G") << "the base's fields come along";
  ComPtr<IResult_AddUpdate> nested;
  target->GetResult(nested.Put());
  // Copying fills the nested record the target already had, so pointers fetched earlier stay
  // valid.
  EXPECT_EQ(nested.Get(), targetNested.Get());
  nested->GetGUID(guid);
  EXPECT_EQ(guid, "nested");
  int32_t rates = 0;
  target->GetRatesCount(rates);
  // One rate was in each list; appending would have given 2.
  EXPECT_EQ(rates, 1) << "the target's list is replaced by clones";
  ComPtr<IFIN_ExchangeRate> cloned, original;
  target->GetRates(0, cloned.Put());
  source->GetRates(0, original.Put());
  EXPECT_NE(static_cast<IInterface*>(cloned.Get()), static_cast<IInterface*>(original.Get()));
  EXPECT_NE(static_cast<IInterface*>(cloned.Get()), static_cast<IInterface*>(stale.Get()));

  // Base into extension copies the base part; extension into a plain base record copies its base part
  // too, since the target answers the base's interface.
  ComPtr<ITest_Sample> plain = NewRecord<ITest_Sample, TTest_Sample>();
  // The status is S_OK although the plain record's Name stays empty, so success alone does not
  // show that fields were copied.
  ASSERT_EQ(source->AssignTo(plain.Get()), S_OK);
  std::string name;
  plain->GetName(name);
  EXPECT_EQ(name, "") << "a plain record does not answer the extension's interface";
  plain->SetName("p");
  // The other direction does copy: Name becomes "p", while Note, unknown to the plain record,
  // keeps the value from the first assignment.
  ASSERT_EQ(plain->AssignTo(target.Get()), S_OK);
  target->GetName(name);
  target->GetNote(note);
  EXPECT_EQ(name, "p");
  EXPECT_EQ(note, "note");

  ComPtr<IPortalObject> clone;
  ASSERT_EQ(source->Clone(clone.Put()), S_OK);
  std::string className;
  clone->GetClassName(className);
  // Clone makes an object of the source's actual class, even when the caller holds it only as
  // IPortalObject.
  EXPECT_EQ(className, "TTest_Extended");
}

TEST(Machinery, UnregisteredClassesAreNotInTheRegistry) {
  RegisterSerializableClass("Test_Sample", TTest_Sample::SerializableClass);
  ComPtr<TTest_Extended> extended(NewInstance<TTest_Extended>());
  // The registered name of the base class is not inherited.
  EXPECT_EQ(GetSerializableClassName(extended.Get()), "");
  EXPECT_EQ(&FindSerializableClass("Test_Sample", TPRT_Object::SerializableClass), &TTest_Sample::SerializableClass);
  // The second argument is both the class required and the fallback: TTest_Sample does not derive
  // from TTest_Extended, so the lookup returns TTest_Extended itself. Above, TTest_Sample does
  // derive from TPRT_Object and is returned.
  EXPECT_EQ(&FindSerializableClass("Test_Sample", TTest_Extended::SerializableClass),
            &TTest_Extended::SerializableClass);
  EXPECT_TRUE(TTest_Extended::SerializableClass.InheritsFrom(TPRT_Object::SerializableClass));
}

}  // namespace
