// The portal record framework: the common and FIN records, their SOAP form, copies and lists.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/RT_DateTime.h"
#include "portal/KorvanPortalService.h"
#include "portal/XMLDocument.h"
#include "tests/portal/PortalRecordTestSupport.h"

using namespace portal;
using namespace portal_test;

namespace {

// The whole text is compared, so the order Message, Success, GUID, the four-space indent and the
// line ends are fixed along with the values.
TEST(Records, SoapEncodingOfAnAddUpdateResult) {
  ComPtr<IResult_AddUpdate> r = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  ASSERT_EQ(r->SetMessage("ok"), S_OK);
  ASSERT_EQ(r->SetSuccess(1), S_OK);
  ASSERT_EQ(r->SetGUID("G1"), S_OK);
  // The root start tag spans two lines: the first ends without a closing bracket and the second
  // closes it. Both comparisons below share these strings.
  const std::string open = "<Result xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
  const std::string xsi = "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  EXPECT_EQ(WriteRecord(r.Get(), true),
            CrLfLines({kDeclaration, open, xsi, "    <Message xsi:type=\"xsd:string\">ok</Message>",
                       "    <Success xsi:type=\"xsd:boolean\">true</Success>",
                       "    <GUID xsi:type=\"xsd:string\">G1</GUID>", "</Result>"}));
  // Passing false drops the xsi:type attributes from the values, but the two namespace
  // declarations stay on the root.
  std::string plain = WriteRecord(r.Get(), false);
  EXPECT_EQ(plain, CrLfLines({kDeclaration, open, xsi, "    <Message>ok</Message>", "    <Success>true</Success>",
                              "    <GUID>G1</GUID>", "</Result>"}));

  ComPtr<IResult_AddUpdate> back = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  // The plain form is read back, so the values must be recovered without type attributes to guide
  // the reader.
  ReadRecord(back.Get(), plain);
  std::string guid;
  uint8_t success = 0;
  back->GetGUID(guid);
  back->GetSuccess(success);
  EXPECT_EQ(guid, "G1");
  EXPECT_EQ(success, 1);
}

// Writing and reading treat absent values by kind: a zero date writes no element while an empty
// text writes an empty one, and on reading a missing element empties a text but leaves a date or
// Boolean as it was.
TEST(Records, NullDatesWriteNoElementAndMissingElementsEmptyOnlyTexts) {
  ComPtr<IResult_Login> login = NewRecord<IResult_Login, TResult_Login>();
  login->SetSessionHandle("S");
  std::string text = WriteRecord(login.Get(), true);
  EXPECT_EQ(text.find("LastLoginDate"), std::string::npos);
  EXPECT_NE(text.find("<SessionHandle xsi:type=\"xsd:string\">S</SessionHandle>"), std::string::npos);
  EXPECT_NE(text.find("<UserName xsi:type=\"xsd:string\" />"), std::string::npos);

  ComPtr<IResult_Login> back = NewRecord<IResult_Login, TResult_Login>();
  // These three values are absent from the text read below, so what they hold afterwards shows how
  // each kind treats a missing element.
  back->SetLastLoginDate(7);
  back->SetPasswordExpired(1);
  back->SetEmail("keep?");
  ReadRecord(back.Get(), CrLfLines({"<Result><SessionHandle>S</SessionHandle></Result>"}));
  // The start values differ from the expected ones (-1 against 7, 0 against 1, "x" against empty),
  // so a getter that leaves its argument alone fails the test.
  TDateTime date = -1;
  uint8_t expired = 0;
  std::string email = "x", handle;
  back->GetLastLoginDate(date);
  back->GetPasswordExpired(expired);
  back->GetEmail(email);
  back->GetSessionHandle(handle);
  EXPECT_EQ(date, 7) << "a missing element leaves a date alone";
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(email, "") << "a missing element empties a text";
  EXPECT_EQ(handle, "S");

  // The written login has no date element, so 7 survives this second read too. Reading into a used
  // record can therefore keep an old date; the fresh record below ends at 0.
  ReadRecord(back.Get(), WriteRecord(login.Get(), false));
  back->GetLastLoginDate(date);
  EXPECT_EQ(date, 7);
  ComPtr<IResult_Login> fresh = NewRecord<IResult_Login, TResult_Login>();
  ReadRecord(fresh.Get(), text);
  fresh->GetLastLoginDate(date);
  EXPECT_EQ(date, 0);
}

// Derives the texts from the code, so "EUR" gets the name "name of EUR" and the GUID "guid-EUR".
// The fixed date has a 6 ms part, so a copy that drops milliseconds is noticed.
ComPtr<IFIN_ExchangeRate> Rate(const char* code, double rate) {
  ComPtr<IFIN_ExchangeRate> r = NewRecord<IFIN_ExchangeRate, TFIN_ExchangeRate>();
  r->SetCurrencyCode(code);
  r->SetAutoName(std::string("name of ") + code);
  r->SetRate(rate);
  r->SetGUID(std::string("guid-") + code);
  r->SetLastModifiedDate(EncodeDateTime(2020, 1, 2, 3, 4, 5, 6));
  return r;
}

TEST(Records, CloneIsDeep) {
  ComPtr<IResult_GetFIN_ExchangeRates> rates = NewRecord<IResult_GetFIN_ExchangeRates, TResult_GetFIN_ExchangeRates>();
  rates->SetExecutionDate(EncodeDateTime(2021, 6, 7, 8, 9, 10, 11));
  rates->SetMessage("m");
  // The temporary pointer lets go at the end of the statement, so from then on the list's own
  // reference keeps the rate alive.
  rates->AddRecords(Rate("EUR", 1.25).Get());
  rates->AddRecords(Rate("CHF", 0.5).Get());
  // The nil entry goes in last, so indexes 0 and 1 name the same rates in source and copy even
  // though the clone leaves it out.
  rates->AddRecords(nullptr);

  ComPtr<IPortalObject> copyObject;
  ASSERT_EQ(rates->Clone(copyObject.Put()), S_OK);
  // Clone hands back the general IPortalObject, so the record's own interface has to be asked for.
  // The pointer is empty if that fails, hence the stop before its first use.
  ComPtr<IResult_GetFIN_ExchangeRates> copy = copyObject.As<IResult_GetFIN_ExchangeRates>();
  ASSERT_TRUE(copy);
  TDateTime a = 0, b = 0;
  rates->GetExecutionDate(a);
  copy->GetExecutionDate(b);
  EXPECT_EQ(a, b);
  int32_t count = 0;
  copy->GetRecordsCount(count);
  EXPECT_EQ(count, 2) << "nil entries are not cloned";
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<IFIN_ExchangeRate> original, cloned;
    rates->GetRecords(i, original.Put());
    copy->GetRecords(i, cloned.Put());
    // A failed count check above does not end the test, so this stop protects the calls on the
    // cloned entry.
    ASSERT_TRUE(cloned);
    // Both sides are cast to IInterface so that like pointers are compared. Different addresses
    // show that the entry was cloned and not shared with the source list.
    EXPECT_NE(static_cast<IInterface*>(original.Get()), static_cast<IInterface*>(cloned.Get()));
    double r1 = 0, r2 = 0;
    std::string c1, c2;
    TDateTime d1 = 0, d2 = 0;
    original->GetRate(r1);
    cloned->GetRate(r2);
    original->GetCurrencyCode(c1);
    cloned->GetCurrencyCode(c2);
    original->GetLastModifiedDate(d1);
    cloned->GetLastModifiedDate(d2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(d1, d2);
  }
  ComPtr<IFIN_ExchangeRate> first;
  copy->GetRecords(0, first.Put());
  // Changing the copy to 9 and still reading 1.25 from the source shows that the two lists share
  // no entry state.
  first->SetRate(9);
  ComPtr<IFIN_ExchangeRate> source;
  rates->GetRecords(0, source.Put());
  double rate = 0;
  source->GetRate(rate);
  EXPECT_EQ(rate, 1.25);
}

// AssignTo answers 0 for a target of another kind and for nil. That is also the value of S_OK, so
// the result does not tell a caller whether anything was copied; the target's values do.
TEST(Records, CopyIntoAnotherKindChangesNothing) {
  ComPtr<IFIN_ExchangeRate> rate = Rate("EUR", 1.25);
  ComPtr<IResult_AddUpdate> target = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  // Both kinds have a GUID, so a copy that matched fields by name would turn "T" into "guid-EUR".
  target->SetGUID("T");
  target->SetMessage("M");
  EXPECT_EQ(rate->AssignTo(target.Get()), 0);
  EXPECT_EQ(rate->AssignTo(nullptr), 0);
  std::string guid, message;
  target->GetGUID(guid);
  target->GetMessage(message);
  EXPECT_EQ(guid, "T");
  EXPECT_EQ(message, "M");

  std::string name;
  EXPECT_EQ(rate->GetClassName(name), S_OK);
  // The record has two names: the class name with its leading T, and the registered name without
  // it.
  EXPECT_EQ(name, "TFIN_ExchangeRate");
  EXPECT_EQ(GetSerializableClassName(RecordObject(rate.Get())), "FIN_ExchangeRate");

  ComPtr<IFIN_ExchangeRate> same = Rate("CHF", 2);
  // With a target of the same kind the values are replaced, so the CHF record now answers "EUR".
  EXPECT_EQ(rate->AssignTo(same.Get()), S_OK);
  same->GetCurrencyCode(name);
  EXPECT_EQ(name, "EUR");
  EXPECT_EQ(rate->AssignTo(rate.Get()), S_OK);
  rate->GetCurrencyCode(name);
  EXPECT_EQ(name, "EUR") << "copying into itself keeps the values";
}

TEST(Records, ListOperationsAndTheirFailures) {
  ComPtr<IResult_AddUpdateList> list = NewRecord<IResult_AddUpdateList, TResult_AddUpdateList>();
  ComPtr<IResult_AddUpdate> item;
  // 0x8000FFFF is the bit pattern of E_UNEXPECTED. The signed result is cast because it is
  // negative as an int32_t.
  EXPECT_EQ(static_cast<uint32_t>(list->GetRecords(0, item.Put())), 0x8000FFFFu);
  EXPECT_EQ(list->DeleteRecords(0), E_UNEXPECTED);
  // Index 0 is out of range here as well, so E_POINTER shows that the null output is tested before
  // the index.
  EXPECT_EQ(list->GetRecords(0, nullptr), E_POINTER);

  ComPtr<IResult_AddUpdate> update = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  EXPECT_EQ(list->AddRecords(update.Get()), S_OK);
  // AddRecords takes a record of another kind and counts it. The mismatch shows up on reading,
  // where index 1 gives S_OK with nil, so callers must test the pointer as well as the result.
  EXPECT_EQ(list->AddRecords(Rate("EUR", 1).Get()), S_OK) << "added unchecked";
  int32_t count = 0;
  list->GetRecordsCount(count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list->GetRecords(1, item.Put()), S_OK);
  EXPECT_FALSE(item) << "an entry without the item interface gives nil";
  EXPECT_EQ(list->GetRecords(0, item.Put()), S_OK);
  EXPECT_EQ(static_cast<IInterface*>(item.Get()), static_cast<IInterface*>(update.Get()));
  // A negative index fails like one past the end. The pointer held the update from the call before
  // and is empty afterwards.
  EXPECT_EQ(list->GetRecords(-1, item.Put()), E_UNEXPECTED);
  EXPECT_FALSE(item);

  std::string text = WriteRecord(list.Get(), true);
  EXPECT_EQ(text.find("CurrencyCode"), std::string::npos) << "only entries with the item interface are written";
  EXPECT_EQ(list->DeleteRecords(1), S_OK);
  EXPECT_EQ(list->ClearRecords(), S_OK);
  list->GetRecordsCount(count);
  EXPECT_EQ(count, 0);
}

// An empty list still writes its element. Reading appends to what the target holds, so a caller
// that wants just the new entries has to clear the list first.
TEST(Records, ListsWriteAndAppendOnRead) {
  ComPtr<IResult_AddUpdateList> empty = NewRecord<IResult_AddUpdateList, TResult_AddUpdateList>();
  std::string text = WriteRecord(empty.Get(), true);
  EXPECT_NE(text.find("\r\n    <Records />\r\n"), std::string::npos) << text;

  ComPtr<IResult_AddUpdateList> two = NewRecord<IResult_AddUpdateList, TResult_AddUpdateList>();
  for (const char* guid : {"A", "B"}) {
    ComPtr<IResult_AddUpdate> u = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
    u->SetGUID(guid);
    two->AddRecords(u.Get());
  }
  text = WriteRecord(two.Get(), true);
  // Each level adds four spaces: Records stands at 4, item at 8 and Message at 12.
  EXPECT_NE(text.find("    <Records>\r\n        <item>\r\n            <Message xsi:type=\"xsd:string\" />"),
            std::string::npos)
      << text;

  ComPtr<IResult_AddUpdateList> target = NewRecord<IResult_AddUpdateList, TResult_AddUpdateList>();
  ComPtr<IResult_AddUpdate> existing = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  existing->SetGUID("OLD");
  target->AddRecords(existing.Get());
  // Without a Records element the list keeps its one entry, just as a missing date element leaves
  // a date alone.
  ReadRecord(target.Get(), CrLfLines({"<Result><Message>no records here</Message></Result>"}));
  int32_t count = 0;
  target->GetRecordsCount(count);
  EXPECT_EQ(count, 1) << "a text without Records leaves the list";
  ReadRecord(target.Get(), text);
  target->GetRecordsCount(count);
  // One old entry plus the two read make 3. The count must be right before the loop uses it as its
  // bound.
  ASSERT_EQ(count, 3);
  std::vector<std::string> guids;
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IResult_AddUpdate> u;
    target->GetRecords(i, u.Put());
    std::string g;
    u->GetGUID(g);
    guids.push_back(g);
  }
  // The old entry stays in front and the new ones follow in text order.
  EXPECT_EQ(guids, (std::vector<std::string>{"OLD", "A", "B"}));
}

TEST(Records, FinClassInfoAndDeleteRecordsRoundTrip) {
  ComPtr<IFIN_ClassInfo> info = NewRecord<IFIN_ClassInfo, TFIN_ClassInfo>();
  // A rate this small would become 0 if its text were cut to a few decimals, so the exact
  // comparison below covers the number text as well as the nested list.
  info->AddExchangeRates(Rate("USD", 1e-7).Get());
  ComPtr<IFIN_ClassInfo> back = NewRecord<IFIN_ClassInfo, TFIN_ClassInfo>();
  ReadRecord(back.Get(), WriteRecord(info.Get(), true));
  ComPtr<IFIN_ExchangeRate> rate;
  ASSERT_EQ(back->GetExchangeRates(0, rate.Put()), S_OK);
  double value = 0;
  rate->GetRate(value);
  EXPECT_EQ(value, 1e-7);

  ComPtr<IResult_DeleteRecords> deleted = NewRecord<IResult_DeleteRecords, TResult_DeleteRecords>();
  ComPtr<IResult_DeleteRecord> one = NewRecord<IResult_DeleteRecord, TResult_DeleteRecord>();
  one->SetGUID("X");
  deleted->AddRecords(one.Get());
  ComPtr<IResult_DeleteRecords> deletedBack = NewRecord<IResult_DeleteRecords, TResult_DeleteRecords>();
  // The exchange rates above went through the encoded form and this list goes through the plain
  // one, so lists are read back from both.
  ReadRecord(deletedBack.Get(), WriteRecord(deleted.Get(), false));
  ComPtr<IResult_DeleteRecord> oneBack;
  ASSERT_EQ(deletedBack->GetRecords(0, oneBack.Put()), S_OK);
  std::string guid;
  oneBack->GetGUID(guid);
  EXPECT_EQ(guid, "X");

  ComPtr<IPRT_ResetPasswordResult> reset = NewRecord<IPRT_ResetPasswordResult, TPRT_ResetPasswordResult>();
  reset->SetEmailAddress("a@b");
  EXPECT_NE(WriteRecord(reset.Get(), true).find("<EmailAddress xsi:type=\"xsd:string\">a@b</EmailAddress>"),
            std::string::npos);
}

// Takes the streaming way: the record writes its values straight to a text serializer, with no
// call to WriteRecord or ReadRecord.
TEST(Records, StreamingRoundTripOfAnAddUpdate) {
  ComPtr<IResult_AddUpdate> r = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  r->SetGUID("G1");
  // A bare ampersand would make the text malformed, so this value tests escaping on writing and
  // unescaping on reading.
  r->SetMessage("m & n");
  ComPtr<TXMLStringSerializer> writer(NewInstance<TXMLStringSerializer>());
  RecordObject(r.Get())->Serialize(writer.Get());
  EXPECT_TRUE(ParsesAsXml(writer->Buffer));
  ComPtr<IResult_AddUpdate> back = NewRecord<IResult_AddUpdate, TResult_AddUpdate>();
  ComPtr<TXMLStringSerializer> reader(NewInstance<TXMLStringSerializer>());
  reader->SetInput(writer->Buffer);
  RecordObject(back.Get())->DeSerialize(reader.Get());
  std::string guid, message;
  back->GetGUID(guid);
  back->GetMessage(message);
  EXPECT_EQ(guid, "G1");
  EXPECT_EQ(message, "m & n");
}

// The names come back in registration order. Just the first ten are compared, so classes
// registered later do not disturb the test, but one registered in between does.
TEST(Records, EarlyStartRegistersSchemaThenTheCommonNames) {
  std::vector<std::string> names = GetSerializableClassNames();
  const std::vector<std::string> expected = {"schema", "Result_Login", "PRT_ResetPasswordResult",
                                             "Result_AddUpdateList", "Result_AddUpdate", "Result_DeleteRecords",
                                             "Result_DeleteRecord", "FIN_ClassInfo",
                                             "Result_GetFIN_ExchangeRates", "FIN_ExchangeRate"};
  // Stops the test when there are fewer names than expected, since the prefix taken below would
  // otherwise run past the end of the vector.
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(expected.size())), expected);
  // Comparing addresses proves that the registered class object itself was found; TSerializable's
  // would come back on a miss.
  EXPECT_EQ(&FindSerializableClass("schema", TSerializable::SerializableClass), &TXMLVariantSchema::SerializableClass);
}

// The record infos of the interfaces above `info`'s own, up to IPortalObject (which has none).
std::vector<const TPortalRecordInfo*> ParentChain(const TPortalRecordInfo& info) {
  std::vector<const TPortalRecordInfo*> chain;
  // Climbs by interface name, nearest parent first, and stops at IPortalObject without adding it.
  for (std::string parent = info.ParentInterfaceName; parent != "IPortalObject";) {
    const TPortalRecordInfo* found = nullptr;
    for (const TPortalRecordInfo& candidate : GetPortalRecordInfos())
      if (parent == candidate.InterfaceName) found = &candidate;
    EXPECT_NE(found, nullptr) << parent;
    // Without this exit an unknown parent would be dereferenced as null below. The failure is
    // recorded already, and the chain found so far is returned.
    if (!found) break;
    chain.push_back(found);
    parent = found->ParentInterfaceName;
  }
  return chain;
}

// Runs over the record infos, so a newly listed record is checked for unique IIDs, identity,
// parents and operation names without a change here.
TEST(Records, InterfaceLayoutAndIdentity) {
  // Starting with IPortalObject's IID makes a record interface that reuses it fail as a duplicate,
  // because insert then reports false.
  std::set<GUID> guids = {IPortalObject::IID};
  for (const TPortalRecordInfo& info : GetPortalRecordInfos()) {
    EXPECT_TRUE(guids.insert(info.IID).second) << info.InterfaceName;
    ComPtr<TSerializable> object = info.Class->Create();
    ComPtr<IInterface> own, unknown, portal;
    ASSERT_EQ(object->QueryInterface(info.IID, own.PutVoid()), S_OK) << info.ClassName;
    ASSERT_EQ(object->QueryInterface(IInterface::IID, unknown.PutVoid()), S_OK);
    ASSERT_EQ(object->QueryInterface(IPortalObject::IID, portal.PutVoid()), S_OK);
    // COM asks for one stable IInterface pointer per object. This goes further: the record's own
    // interface and IPortalObject must also have that same address.
    EXPECT_EQ(own.Get(), unknown.Get()) << "one identity";
    EXPECT_EQ(own.Get(), portal.Get());
    for (const TPortalRecordInfo* parent : ParentChain(info)) {
      ComPtr<IInterface> answer;
      EXPECT_EQ(object->QueryInterface(parent->IID, answer.PutVoid()), S_OK)
          << info.ClassName << " " << parent->InterfaceName;
    }
    ComPtr<IInterface> none;
    EXPECT_EQ(object->QueryInterface(MakeGUID("{00000000-1111-2222-3333-444444444444}"), none.PutVoid()),
              E_NOINTERFACE);
  }
  // A derived interface must not repeat an inherited operation's name: C++ would merge the slots.
  for (const TPortalRecordInfo& info : GetPortalRecordInfos()) {
    std::set<std::string> seen(info.OwnOperations.begin(), info.OwnOperations.end());
    EXPECT_EQ(seen.size(), info.OwnOperations.size()) << info.InterfaceName;
    // The whole chain is compared, since a name repeated from a distant ancestor would merge slots
    // just as one from the direct parent would.
    for (const TPortalRecordInfo* parent : ParentChain(info))
      for (const char* op : parent->OwnOperations) EXPECT_EQ(seen.count(op), 0u) << info.InterfaceName << " " << op;
  }
  EXPECT_EQ(OwnOperationsOf("IPRT_Result"),
            (std::vector<std::string>{"SetMessage", "SetSuccess", "GetMessage", "GetSuccess"}));
  EXPECT_EQ(OwnOperationsOf("IPRT_Object"),
            (std::vector<std::string>{"SetLastModifiedDate", "SetLastRefreshed", "SetGUID", "SetOwnerGUID",
                                      "GetLastModifiedDate", "GetLastRefreshed", "GetGUID", "GetOwnerGUID"}));
  // The 26 operations are 13 setters at 0 to 12 and then 13 getters from 13 on, which is why the
  // two entries at the border are checked. Order matters as much as the names.
  EXPECT_EQ(OwnOperationsOf("IResult_Login").size(), 26u);
  EXPECT_EQ(OwnOperationsOf("IResult_Login")[12], "SetPasswordExpired");
  EXPECT_EQ(OwnOperationsOf("IResult_Login")[13], "GetSessionHandle");
  EXPECT_EQ(OwnOperationsOf("IResult_GetFIN_ExchangeRates"),
            (std::vector<std::string>{"SetExecutionDate", "GetExecutionDate", "GetRecordsCount", "GetRecords",
                                      "ClearRecords", "AddRecords", "DeleteRecords"}));
  EXPECT_EQ(OwnOperationsOf("IFIN_ExchangeRate"),
            (std::vector<std::string>{"SetAutoName", "SetCurrencyCode", "SetRate", "GetAutoName",
                                      "GetCurrencyCode", "GetRate"}));
}

// The counter is declared outside the block because the callback refers to it while the records
// are being released.
TEST(Records, LastReleaseFinalisesOnce) {
  int destroyed = 0;
  {
    ComPtr<IResult_GetFIN_ExchangeRates> rates =
        NewRecord<IResult_GetFIN_ExchangeRates, TResult_GetFIN_ExchangeRates>();
    ComPtr<IFIN_ExchangeRate> rate = Rate("EUR", 1);
    RecordObject(rate.Get())->FOnDestroy = [&](TSerializable*) { ++destroyed; };
    rates->AddRecords(rate.Get());
    // Drops the test's own reference and leaves the list's. When the block ends the list goes too,
    // and the count must move from 0 to exactly 1.
    rate = nullptr;
    EXPECT_EQ(destroyed, 0) << "the list holds it";
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
