// The PRT and EPM record families: every class through one table-driven check, the interface
// layouts against the operation sequences the families document, and the cases where a family's
// records own nested records, hold several lists, carry enumerations or differ only by spelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// ---- Per-class checks, expanded from the record tables ------------------------------------------

struct TExpectedElement {
  std::string Name;
  std::string Type;  // the xsi:type written in encoded mode; empty for a list (written without one)
  // Lets whole vectors be compared with one EXPECT_EQ, so a missing, extra or misplaced element
  // fails just as a wrong type does.
  bool operator==(const TExpectedElement&) const = default;
};

// GoogleTest prints the elements of a mismatch through this operator, as name, colon, type. A list
// shows nothing after the colon.
std::ostream& operator<<(std::ostream& out, const TExpectedElement& e) { return out << e.Name << ":" << e.Type; }

template <class I>
ComPtr<I> As(IPortalObject* record) {
  ComPtr<I> result;
  if (record) record->QueryInterface(I::IID, result.PutVoid());
  return result;
}

// The markup characters and both kinds of quote make a round trip fail if the writer does not
// escape them or the reader does not undo it. The seed keeps the texts of neighbouring fields
// apart.
std::string SampleText(int seed) { return "t" + std::to_string(seed) + " <&> \"q\" 'a'"; }
// Odd seeds give negative numbers and even ones positive: 1 gives -1001 and 2 gives 1002. Both
// signs are therefore exercised, and with the small seeds used here the result is not 0.
int32_t SampleInteger(int seed) { return seed % 2 ? -(1000 + seed) : 1000 + seed; }
// An eighth is exact in binary, so a value such as 3.125 passes through decimal text without
// rounding.
double SampleDouble(int seed) { return seed + 0.125; }
// The seed sets the minute, modulo 60, so 61 gives 08:01:10.250. The 250 milliseconds show whether
// fractions of a second survive writing and reading.
TDateTime SampleDateTime(int seed) { return EncodeDateTime(2014, 3, 5, 8, seed % 60, 10, 250); }

// Picks the sample maker by pasting the field kind onto the macro name. Every maker must expand
// `seed` exactly once, because T_FILL_SCALAR passes `seed++` and relies on that one side effect.
#define T_SAMPLE(kind, seed, ...) ZP_CAT(T_SAMPLE_, kind)(seed, __VA_ARGS__)
#define T_SAMPLE_Text(seed, ...) SampleText(seed)
// The value is fixed at 1 because 0 is what a new record holds. Multiplying the seed by 0 still
// evaluates it, so the caller's `seed++` takes place and the following fields get a new seed.
#define T_SAMPLE_Boolean(seed, ...) uint8_t(1 + 0 * (seed))
#define T_SAMPLE_Integer(seed, ...) SampleInteger(seed)
#define T_SAMPLE_Double(seed, ...) SampleDouble(seed)
#define T_SAMPLE_DateTime(seed, ...) SampleDateTime(seed)
// Gives 2 for an odd seed and 1 for an even one, so the result differs from the zero default. It
// also stays within TAssemblyBatchStatus, whose last value is 2.
#define T_SAMPLE_Enum(seed, E, T, Enumeration) static_cast<Enumeration>(1 + (seed) % 2)

template <class V>
void ExpectSame(const V& a, const V& b, const std::string& where) {
  EXPECT_EQ(a, b) << where;
}
// A plain overload wins over the template for doubles. It allows a difference of a few units in
// the last place, which a trip through decimal text may cause.
void ExpectSame(double a, double b, const std::string& where) { EXPECT_DOUBLE_EQ(a, b) << where; }

// The general template is declared but not defined, so using a class that has no row in the record
// tables stops the build instead of skipping its checks.
template <class C>
struct Rows;

// The root of the record classes has no fields. Its empty functions end the chain in which each
// generated Rows<cls> first calls Rows<base>.
template <>
struct Rows<TPortalSerializable> {
  static void ScalarNames(std::vector<std::string>&) {}
  static void Elements(std::vector<TExpectedElement>&) {}
  static void Fill(IPortalObject*, int&) {}
  static void ExpectEqual(IPortalObject*, IPortalObject*, const std::string&) {}
};

// All specializations are declared before one of them is defined, because the bodies for nested
// records and lists call Rows<C> of other classes, which may come later in the table. The language
// also requires a specialization to be declared before its first use.
#define T_DECLARE_ROWS(cls, base, intf, pintf, guid, reg)                               \
  template <>                                                                           \
  struct Rows<cls> {                                                                    \
    /* The value names GetNames reports: base first, then the scalar rows. */           \
    static void ScalarNames(std::vector<std::string>& names);                           \
    /* The child elements of a record with every value set: base first, all rows. */    \
    static void Elements(std::vector<TExpectedElement>& elements);                      \
    /* Every scalar set to a distinct non-null value, nested records filled, one item   \
       added to every list. */                                                          \
    static void Fill(IPortalObject* object, int& seed);                                 \
    /* Equal values through every getter, nested records and list items included. */    \
    static void ExpectEqual(IPortalObject* a, IPortalObject* b, const std::string& path); \
  };
PORTAL_RECORD_CLASSES(T_DECLARE_ROWS)

#define T_NAME(kind, ...) ZP_DISPATCH(T_NAME, kind)(kind, __VA_ARGS__)
#define T_NAME_SCALAR(kind, F, E, ...) names.push_back(E);
#define T_NAME_NESTED(...)
#define T_NAME_LIST(...)

#define T_ELEMENT(kind, ...) ZP_DISPATCH(T_ELEMENT, kind)(kind, __VA_ARGS__)
#define T_ELEMENT_SCALAR(kind, F, E, T, ...) elements.push_back({E, T});
#define T_ELEMENT_NESTED(kind, F, E, T, ...) elements.push_back({E, T});
#define T_ELEMENT_LIST(kind, F, E, T, ...) elements.push_back({E, ""});

#define T_FILL(kind, ...) ZP_DISPATCH(T_FILL, kind)(kind, __VA_ARGS__)
#define T_FILL_SCALAR(kind, F, E, T, ...) EXPECT_EQ(record->Set##F(T_SAMPLE(kind, seed++, E, T, __VA_ARGS__)), S_OK);
#define T_FILL_NESTED(kind, F, E, T, C, I) \
  {                                        \
    ComPtr<I> nested;                      \
    ASSERT_EQ(record->Get##F(nested.Put()), S_OK); \
    Rows<C>::Fill(nested.Get(), seed);     \
  }
#define T_FILL_LIST(kind, F, E, T, C, I)                          \
  {                                                               \
    ComPtr<IPortalObject> item = NewRecordOf(C::SerializableClass); \
    Rows<C>::Fill(item.Get(), seed);                              \
    ASSERT_EQ(record->Add##F(item.Get()), S_OK);                  \
  }

#define T_EQUAL(kind, ...) ZP_DISPATCH(T_EQUAL, kind)(kind, __VA_ARGS__)
#define T_EQUAL_SCALAR(kind, F, E, T, ...)          \
  {                                                 \
    ZP_TYPE(kind, E, T, __VA_ARGS__) va{}, vb{};    \
    EXPECT_EQ(ra->Get##F(va), S_OK);                \
    EXPECT_EQ(rb->Get##F(vb), S_OK);                \
    ExpectSame(va, vb, path + "/" E);               \
  }
#define T_EQUAL_NESTED(kind, F, E, T, C, I)              \
  {                                                      \
    ComPtr<I> na, nb;                                    \
    ASSERT_EQ(ra->Get##F(na.Put()), S_OK);               \
    ASSERT_EQ(rb->Get##F(nb.Put()), S_OK);               \
    ASSERT_TRUE(na && nb) << path << "/" E;              \
    Rows<C>::ExpectEqual(na.Get(), nb.Get(), path + "/" E); \
  }
#define T_EQUAL_LIST(kind, F, E, T, C, I)                             \
  {                                                                   \
    int32_t ca = -1, cb = -2;                                         \
    EXPECT_EQ(ra->Get##F##Count(ca), S_OK);                           \
    EXPECT_EQ(rb->Get##F##Count(cb), S_OK);                           \
    EXPECT_EQ(ca, cb) << path << "/" E;                               \
    for (int32_t i = 0; i < std::min(ca, cb); ++i) {                  \
      ComPtr<I> ia, ib;                                               \
      ASSERT_EQ(ra->Get##F(i, ia.Put()), S_OK);                       \
      ASSERT_EQ(rb->Get##F(i, ib.Put()), S_OK);                       \
      ASSERT_TRUE(ia && ib) << path << "/" E;                         \
      Rows<C>::ExpectEqual(ia.Get(), ib.Get(), path + "/" E);         \
    }                                                                 \
  }

#define T_DEFINE_ROWS(cls, base, intf, pintf, guid, reg)                                  \
  void Rows<cls>::ScalarNames(std::vector<std::string>& names) {                          \
    Rows<base>::ScalarNames(names);                                                       \
    PORTAL_FIELDS_##cls(T_NAME)                                                           \
  }                                                                                       \
  void Rows<cls>::Elements(std::vector<TExpectedElement>& elements) {                     \
    Rows<base>::Elements(elements);                                                       \
    PORTAL_FIELDS_##cls(T_ELEMENT)                                                        \
  }                                                                                       \
  void Rows<cls>::Fill(IPortalObject* object, int& seed) {                                \
    Rows<base>::Fill(object, seed);                                                       \
    ComPtr<intf> record = As<intf>(object);                                               \
    ASSERT_TRUE(record) << #cls;                                                          \
    PORTAL_FIELDS_##cls(T_FILL)                                                           \
  }                                                                                       \
  void Rows<cls>::ExpectEqual(IPortalObject* a, IPortalObject* b, const std::string& path) { \
    Rows<base>::ExpectEqual(a, b, path);                                                  \
    ComPtr<intf> ra = As<intf>(a), rb = As<intf>(b);                                      \
    ASSERT_TRUE(ra && rb) << path;                                                        \
    PORTAL_FIELDS_##cls(T_EQUAL)                                                          \
  }
PORTAL_RECORD_CLASSES(T_DEFINE_ROWS)

struct TRowChecks {
  // Takes in scalar fields, enumerations among them. Nested records and lists add nothing here,
  // since GetNames does not report them.
  void (*ScalarNames)(std::vector<std::string>&);
  // Unlike ScalarNames, this covers every row, so nested records and lists appear at the place
  // where they are written among the scalars.
  void (*Elements)(std::vector<TExpectedElement>&);
  // The seed is passed by reference and runs on through base fields, nested records and list
  // items. Two fields of the same kind in different records therefore seldom share a value, and a
  // mix-up between them shows.
  void (*Fill)(IPortalObject*, int&);
  // The path grows with each level, so a failure inside a user's contact reads
  // "read/Contact/FirstName". List items add the list's name but not their index.
  void (*ExpectEqual)(IPortalObject*, IPortalObject*, const std::string&);
};

// Turns one table row into a map entry from the class name to its four functions. This lets a test
// choose the checks at run time although Rows is a compile-time template.
#define T_ROW_CHECKS(cls, ...) \
  {#cls, {&Rows<cls>::ScalarNames, &Rows<cls>::Elements, &Rows<cls>::Fill, &Rows<cls>::ExpectEqual}},

// The map is built on the first call and kept for the rest of the process. Its keys are the class
// names as spelled in the table, and `at` throws std::out_of_range for a name that is not there.
const TRowChecks& ChecksOf(const std::string& className) {
  static const std::map<std::string, TRowChecks> checks = {PORTAL_RECORD_CLASSES(T_ROW_CHECKS)};
  return checks.at(className);
}

// A record of `recordClass` with every value set (see Rows::Fill).
ComPtr<IPortalObject> FilledRecord(const TSerializableClass& recordClass, int seed = 1) {
  ComPtr<IPortalObject> record = NewRecordOf(recordClass);
  // Fill advances the local copy of the seed, so the caller's number is unchanged. A fatal failure
  // inside Fill ends just the innermost generated function; the record is still returned, perhaps
  // partly filled.
  ChecksOf(recordClass.ClassName).Fill(record.Get(), seed);
  return record;
}

// The records of the two families: the common and FIN rows come first in the tables.
constexpr size_t kCommonClasses = 11;
// Together with the common rows this makes 84 classes. A class added to a family also needs this
// number, the operation counts and, if it has a registered name, the registration list changed.
constexpr size_t kFamilyClasses = 73;

// The pointers refer to entries of the vector GetPortalRecordInfos returns, so they rely on that
// vector lasting beyond this call. Skipping by position works because the common rows stand first.
std::vector<const TPortalRecordInfo*> FamilyInfos() {
  std::vector<const TPortalRecordInfo*> infos;
  const std::vector<TPortalRecordInfo>& all = GetPortalRecordInfos();
  for (size_t i = kCommonClasses; i < all.size(); ++i) infos.push_back(&all[i]);
  return infos;
}

template <class R, class I>
int32_t CountOf(R* record, HRESULT (I::*count)(int32_t&)) {
  int32_t n = -1;
  EXPECT_EQ((record->*count)(n), S_OK);
  return n;
}

// V is deduced from the getter's parameter. A failed call is recorded but does not stop the test;
// the caller then sees whatever the getter left, starting from a zero or empty value.
template <class R, class I, class V>
V ValueOf(R* record, HRESULT (I::*getter)(V&)) {
  V value{};
  EXPECT_EQ((record->*getter)(value), S_OK);
  return value;
}

// Gives the class of a list entry whatever its kind, which the typed item getters cannot do
// because they return null for an entry of another kind. An entry without IPortalObject gives an
// empty name.
std::string ClassNameOf(IInterface* entry) {
  ComPtr<IPortalObject> record;
  std::string name;
  if (Supports<IPortalObject>(entry, record)) record->GetClassName(name);
  return name;
}

// The child named `name`; an empty stand-in (and a failure) when there is none.
TXMLElement* Child(TXMLElement* element, const char* name) {
  static ComPtr<TXMLElement> missing(NewInstance<TXMLElement>());
  TXMLElement* child = element->GetProperty_Children(name);
  EXPECT_NE(child, nullptr) << name;
  return child ? child : missing.Get();
}

// ---- 1. Every class --------------------------------------------------------------------------------

TEST(RecordFamilies, EveryClassNamesWritesReadsAndClonesItsRowsInTableOrder) {
  ASSERT_EQ(GetPortalRecordInfos().size(), kCommonClasses + kFamilyClasses);
  int registered = 0;
  // The name is empty for a class that is not registered, so testing its first character counts
  // the registered ones.
  for (const TPortalRecordInfo* info : FamilyInfos()) registered += *info->RegisteredName ? 1 : 0;
  // One fewer than the 73 family classes: TPRT_ContactDetailsBrief is left out of the registry.
  EXPECT_EQ(registered, 72);

  for (const TPortalRecordInfo& info : GetPortalRecordInfos()) {
    SCOPED_TRACE(info.ClassName);
    const TRowChecks& checks = ChecksOf(info.ClassName);
    std::vector<std::string> names;
    checks.ScalarNames(names);
    // A new record is enough here, since the list of names covers null values too. Those are left
    // out only when the record is written.
    EXPECT_EQ(RecordObject(NewRecordOf(*info.Class).Get())->GetNames(), names);

    // Every value has to be set before writing, because null dates and null integers are not
    // written and the element list would come out short.
    ComPtr<IPortalObject> filled = FilledRecord(*info.Class);
    ComPtr<TXMLDocument> doc = WrittenDocument(filled.Get(), true);
    std::vector<TExpectedElement> expected, written;
    checks.Elements(expected);
    // Going by index keeps the written order and any surplus element in the comparison, which
    // looking up by name would miss.
    for (int i = 0; i < doc->ChildCount(); ++i) {
      TXMLElement* child = doc->GetProperty_ChildrenByIndex(i);
      written.push_back({child->ElementName, child->GetProperty_Attribute("xsi:type")});
    }
    EXPECT_EQ(written, expected);
    std::string text = WriteText(doc.Get());
    EXPECT_TRUE(ParsesAsXml(text));

    ComPtr<IPortalObject> back = NewRecordOf(*info.Class);
    // A record is read into a new object, so each value compared below must have come from the
    // text and not from the record that wrote it.
    ReadRecord(back.Get(), text);
    checks.ExpectEqual(filled.Get(), back.Get(), "read");
    ComPtr<IPortalObject> clone;
    // The clone is compared through the same getters, so nested records and list items are checked
    // at every level and not just the top one.
    ASSERT_EQ(filled->Clone(clone.Put()), S_OK);
    checks.ExpectEqual(filled.Get(), clone.Get(), "clone");
  }
}

// Pins the exact bytes of an unfilled record in plain mode: CR LF line ends, four-space
// indentation, empty elements for empty texts and no xsi:type. The names of the case then show
// that inherited values precede its own.
TEST(RecordFamilies, ScalarNamesOfTheBriefContactAndTheCase) {
  ComPtr<IPRT_ContactDetailsBrief> brief = NewRecord<IPRT_ContactDetailsBrief, TPRT_ContactDetailsBrief>();
  EXPECT_EQ(RecordObject(brief.Get())->GetNames(), (std::vector<std::string>{"FirstName", "LastName", "Email"}));
  EXPECT_EQ(WriteRecord(brief.Get(), false),
            CrLfLines({kDeclaration, "<Result xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
                       "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">", "    <FirstName />",
                       "    <LastName />", "    <Email />", "</Result>"}));
  ComPtr<IPRT_Case> kase = NewRecord<IPRT_Case, TPRT_Case>();
  std::vector<std::string> names = RecordObject(kase.Get())->GetNames();
  // Four names come from the base and fourteen from the case itself, which agrees with the 28 own
  // operations of IPRT_Case: one setter and one getter per value.
  ASSERT_EQ(names.size(), 4u + 14u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
            (std::vector<std::string>{"CaseType", "IsVisibleInSelfService", "Product", "Version", "PreSales"}));
}

// ---- 2. Interface layout ---------------------------------------------------------------------------

// The own operations of a class with lists only: counts, item getters, clears, adds, deletes.
std::vector<std::string> ListOperations(const std::vector<std::string>& lists) {
  // The operations are grouped by what they do, not by list, and each list adds five. Seven lists
  // therefore give 35 operations and seventeen give 85.
  std::vector<std::string> ops;
  for (const std::string& l : lists) ops.push_back("Get" + l + "Count");
  for (const std::string& l : lists) ops.push_back("Get" + l);
  for (const std::string& l : lists) ops.push_back("Clear" + l);
  for (const std::string& l : lists) ops.push_back("Add" + l);
  for (const std::string& l : lists) ops.push_back("Delete" + l);
  return ops;
}

// A scalar adds two operations, a nested record one getter and a list five. IPRT_User has 20
// scalars and a contact, so 20 + 20 + 1 = 41; IEPM_StationConfiguration has one scalar and two
// lists, so 2 + 10 = 12. Inherited operations are not counted.
TEST(RecordFamilies, OwnOperationCountsOfEveryInterface) {
  std::map<std::string, size_t> counts = {
      {"IPRT_Account", 54}, {"IPRT_Contact", 72}, {"IPRT_User", 41}, {"IPRT_ContactGroup", 10},
      {"IPRT_ContactDetailsBrief", 6}, {"IPRT_Session", 26}, {"IPRT_Attachment", 10},
      {"IResult_GetAttachmentBody", 2}, {"IResult_CreateAccountContact", 7},
      {"IResult_CreateAccountContactAuthenticatedUser", 1}, {"IResult_CreateAccountContactSSUser", 1},
      {"IResult_ContactReferral", 4}, {"IResult_AccountDetails", 5}, {"IResult_CurrencyDetails", 5},
      {"IResult_OpportunityDetails", 5}, {"IResult_GetPRT_Attachments", 7}, {"IResult_GetPRT_Cases", 7},
      {"IResult_GetPRT_ContactGroupMemberships", 7}, {"IResult_GetPRT_ContactGroups", 7},
      {"IResult_GetPRT_Contacts", 7}, {"IResult_GetPRT_EventKinds", 7}, {"IResult_GetPRT_Events", 7},
      {"IResult_GetPRT_Sessions", 7}, {"IResult_ContactDetails", 5}, {"IResult_QueryAppInstances", 5},
      {"IPRT_ClassInfo", 35}, {"IPRT_Case", 28}, {"IPRT_Event", 12}, {"IPRT_EventKind", 4},
      {"IPRT_Opportunity", 48}, {"IPRT_Country", 10}, {"IPRT_Currency", 6}, {"IPRT_DefaultSalesRegionAccount", 4},
      {"IPRT_DeployedApplication", 16}, {"IResult_AppOwnerAccountId", 2}, {"IPRT_SelfServiceUser", 27},
      {"IPRT_ContactGroupMembership", 8}, {"IResult_DuplicateContact", 4},
      {"IEPM_ClassInfo", 85}, {"IEPM_BoardDetails", 10}, {"IResult_KestrelixSessionDetails", 5},
      {"IResult_KestrelixDetails", 15}, {"IEPM_Board", 36}, {"IEPM_BoardKind", 12}, {"IEPM_AssemblyBatch", 8},
      {"IEPM_OwnershipCertificate", 8}, {"IEPM_ProductionSite", 4}, {"IEPM_ProductionStation", 6},
      {"IEPM_StationConfiguration", 12}, {"IEPM_ConfigurationInstruction", 8}, {"IEPM_TestEquipmentUsage", 6},
      {"IEPM_TestEquipmentClass", 6}, {"IEPM_Test", 12}, {"IEPM_TestStage", 6}, {"IEPM_TestElement", 40},
      {"IEPM_TestInstruction", 8}, {"IEPM_TestResult", 32}, {"IEPM_KestrelixSession", 12}};
  // These fifteen results have the same shape: a setter and a getter for ExecutionDate and five
  // operations for the Records list, which makes 7.
  for (const char* l : {"AssemblyBatches", "BoardKinds", "Boards", "ConfigurationInstructions", "OwnershipCertificates",
                        "ProductionSites", "ProductionStations", "StationConfigurations", "TestElements",
                        "TestEquipmentClasses", "TestEquipmentUsages", "TestInstructions", "TestResults", "Tests",
                        "TestStages"})
    counts[std::string("IResult_GetEPM_") + l] = 7;
  // A name entered twice in the map collapses into one entry, and this size check brings that to
  // light.
  ASSERT_EQ(counts.size(), kFamilyClasses);
  for (const TPortalRecordInfo* info : FamilyInfos()) {
    // This must come before counts[...] is used, because the subscript would quietly insert a
    // missing name with a count of 0.
    ASSERT_EQ(counts.count(info->InterfaceName), 1u) << info->InterfaceName;
    EXPECT_EQ(info->OwnOperations.size(), counts[info->InterfaceName]) << info->InterfaceName;
  }
}

TEST(RecordFamilies, OwnOperationsInSlotOrder) {
  // Every interface opens with one setter per value it writes itself, then the getters, in the
  // order the values are written.
  for (const TPortalRecordInfo* info : FamilyInfos()) {
    // GetNames lists inherited names first, so a class's own names start at the index where its
    // parent's list ends. A parent that is the root class adds none, and baseNames stays empty.
    std::vector<std::string> names = RecordObject(NewRecordOf(*info->Class).Get())->GetNames();
    std::vector<std::string> baseNames;
    if (info->Class->Parent != &TPortalSerializable::SerializableClass)
      baseNames = RecordObject(NewRecordOf(*info->Class->Parent).Get())->GetNames();
    std::vector<std::string> expected;
    // For the brief contact this gives SetFirstName, SetLastName, SetEmail and then the three
    // getters in the same order. All setters precede the first getter.
    for (size_t i = baseNames.size(); i < names.size(); ++i) expected.push_back("Set" + names[i]);
    for (size_t i = baseNames.size(); i < names.size(); ++i) expected.push_back("Get" + names[i]);
    std::vector<std::string> ops = OwnOperationsOf(info->InterfaceName);
    // Stops the test when there are too few operations, since begin() plus the expected size would
    // otherwise run past the end.
    ASSERT_GE(ops.size(), expected.size()) << info->InterfaceName;
    // Just the opening stretch is compared. Getters of nested records and the list operations
    // follow it and are pinned by the literal lists below.
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + static_cast<long>(expected.size())), expected)
        << info->InterfaceName;
  }

  std::vector<std::string> user = OwnOperationsOf("IPRT_User");
  ASSERT_EQ(user.size(), 41u);
  // In the written record the contact stands directly before UserRightsString, but a nested record
  // takes no part in the setter and getter runs. Its one getter comes after them, as the last
  // operation.
  auto contactGUID = std::find(user.begin(), user.end(), "GetContactGUID");
  ASSERT_NE(contactGUID, user.end());
  EXPECT_EQ(*(contactGUID + 1), "GetUserRightsString");
  EXPECT_EQ(user.front(), "SetEmail");
  // Indexes 0 to 19 hold the twenty setters, so the first getter is at 20 and GetContact at 40.
  EXPECT_EQ(user[20], "GetEmail");
  EXPECT_EQ(user.back(), "GetContact");
  std::vector<std::string> ssUser = OwnOperationsOf("IPRT_SelfServiceUser");
  ASSERT_EQ(ssUser.size(), 27u);
  EXPECT_EQ(std::vector<std::string>(ssUser.end() - 3, ssUser.end()),
            (std::vector<std::string>{"GetIsActive", "GetUserRightsString", "GetContact"}));
  // The self-service user has thirteen values, so 12 is the last setter; its getter is at 25 and
  // GetContact at 26.
  EXPECT_EQ(ssUser[12], "SetUserRightsString");

  // Nested records have a getter but no setter. Callers change the record they are handed and
  // cannot put another in its place.
  EXPECT_EQ(OwnOperationsOf("IResult_CreateAccountContact"),
            (std::vector<std::string>{"GetResult_Account", "GetResult_Contact", "GetDuplicateContactsCount",
                                      "GetDuplicateContacts", "ClearDuplicateContacts", "AddDuplicateContacts",
                                      "DeleteDuplicateContacts"}));
  // An extension lists just what it adds; the seven operations of the plain creation result are
  // inherited and keep their slots.
  EXPECT_EQ(OwnOperationsOf("IResult_CreateAccountContactAuthenticatedUser"),
            (std::vector<std::string>{"GetResult_AuthenticatedUser"}));
  EXPECT_EQ(OwnOperationsOf("IResult_CreateAccountContactSSUser"), (std::vector<std::string>{"GetResult_SSUser"}));
  EXPECT_EQ(OwnOperationsOf("IResult_ContactReferral"),
            (std::vector<std::string>{"SetDescription", "GetDescription", "GetReferrer", "GetTarget"}));
  // With two lists the steps alternate: both counts, then both item getters, then both clears.
  // Keeping each list's operations together would put them in the wrong slots.
  EXPECT_EQ(OwnOperationsOf("IEPM_StationConfiguration"),
            (std::vector<std::string>{"SetConfigurationName", "GetConfigurationName", "GetInstructionsCount",
                                      "GetEquipmentCount", "GetInstructions", "GetEquipment", "ClearInstructions",
                                      "ClearEquipment", "AddInstructions", "AddEquipment", "DeleteInstructions",
                                      "DeleteEquipment"}));
  EXPECT_EQ(OwnOperationsOf("IEPM_BoardDetails"),
            (std::vector<std::string>{"GetBoardsCount", "GetTestResultsCount", "GetBoards", "GetTestResults",
                                      "ClearBoards", "ClearTestResults", "AddBoards", "AddTestResults",
                                      "DeleteBoards", "DeleteTestResults"}));

  const std::vector<std::string> query = {"SetExecutionDate", "GetExecutionDate", "GetRecordsCount", "GetRecords",
                                          "ClearRecords", "AddRecords", "DeleteRecords"};
  // The prefix picks out the PRT and EPM list results. IResult_GetAttachmentBody does not match it
  // and has operations of its own.
  for (const TPortalRecordInfo* info : FamilyInfos())
    if (std::string(info->InterfaceName).starts_with("IResult_GetEPM_") ||
        std::string(info->InterfaceName).starts_with("IResult_GetPRT_")) {
      EXPECT_EQ(OwnOperationsOf(info->InterfaceName), query) << info->InterfaceName;
    }
  EXPECT_EQ(OwnOperationsOf("IResult_AccountDetails"), ListOperations({"Accounts"}));
  EXPECT_EQ(OwnOperationsOf("IResult_CurrencyDetails"), ListOperations({"Currencies"}));
  EXPECT_EQ(OwnOperationsOf("IResult_OpportunityDetails"), ListOperations({"Opportunitys"}));
  EXPECT_EQ(OwnOperationsOf("IResult_ContactDetails"), ListOperations({"Contacts"}));
  EXPECT_EQ(OwnOperationsOf("IResult_QueryAppInstances"), ListOperations({"Records"}));
  EXPECT_EQ(OwnOperationsOf("IResult_KestrelixSessionDetails"), ListOperations({"KestrelixSessions"}));
  EXPECT_EQ(OwnOperationsOf("IResult_KestrelixDetails"),
            ListOperations({"Kestrelixs", "OwnershipCertificates", "RecentKestrelixSessions"}));
  EXPECT_EQ(OwnOperationsOf("IPRT_ClassInfo"),
            ListOperations({"Contacts", "Cases", "Countries", "ContactGroups", "ContactGroupMemberships",
                            "DefaultSalesRegionAccounts", "DeployedApplications"}));
  std::vector<std::string> epm = OwnOperationsOf("IEPM_ClassInfo");
  EXPECT_EQ(epm, ListOperations({"Boards", "BoardKinds", "ProductionSites", "ProductionStations",
                                 "TestEquipmentClasses", "TestEquipmentUsages", "StationConfigurations",
                                 "ConfigurationInstructions", "AssemblyBatches", "TestStages", "TestElements", "Tests",
                                 "TestResults", "TestInstructions", "KestrelixSessions", "OwnershipCertificates",
                                 "Attachments"}));
  ASSERT_EQ(epm.size(), 85u);
  EXPECT_EQ(epm.front(), "GetBoardsCount");
  EXPECT_EQ(epm.back(), "DeleteAttachments");

  // Slots as the compiler lays them out: IInterface 3, IPortalObject 4, IPRT_Result 4 or IPRT_Object 8.
  EXPECT_EQ(VtableSlot(&IPRT_User::GetContact), 15 + 40);
  EXPECT_EQ(VtableSlot(&IPRT_ContactDetailsBrief::SetFirstName), 7);
  // Slots are counted from 0: 3 for IInterface, 4 for IPortalObject and 4 for IPRT_Result give 11.
  // The plain creation result takes the next seven, so the extension's getter is at 18.
  EXPECT_EQ(VtableSlot(&IResult_CreateAccountContactSSUser::GetResult_SSUser), 11 + 7);
  EXPECT_EQ(VtableSlot(&IResult_CreateAccountContactAuthenticatedUser::GetResult_AuthenticatedUser), 11 + 7);
  // The catalogue has 85 own operations, so the last one has index 84 counted from the first own
  // slot, 11.
  EXPECT_EQ(VtableSlot(&IEPM_ClassInfo::DeleteAttachments), 11 + 84);
  EXPECT_EQ(VtableSlot(&IEPM_TestElement::GetScriptParameters), 15 + 39);
}

// ---- 3. Owned contacts ------------------------------------------------------------------------------

template <class I, class T>
void CheckOwnedContact() {
  SCOPED_TRACE(T::SerializableClass.ClassName);
  ComPtr<I> fresh = NewRecord<I, T>();
  ComPtr<TXMLDocument> doc = WrittenDocument(fresh.Get(), false);
  EXPECT_TRUE(ParsesAsXml(WriteText(doc.Get())));
  // These dates are null in a new record, and a null date has no element at all, not even an empty
  // one.
  for (const char* date : {"LastModifiedDate", "LastRefreshed", "LastLoginDate"})
    EXPECT_EQ(doc->GetProperty_Children(date), nullptr) << date;
  std::vector<std::string> rows = ChildNames(doc.Get());
  auto contactAt = std::find(rows.begin(), rows.end(), "Contact");
  ASSERT_NE(contactAt, rows.end());
  ASSERT_NE(contactAt + 1, rows.end());
  EXPECT_EQ(*(contactAt + 1), "UserRightsString");
  EXPECT_EQ(doc->GetProperty_ChildData("UserRightsString"), "");

  TXMLElement* contact = Child(doc.Get(), "Contact");
  // The nested contact must be written just like a free-standing new contact. The two names
  // removed are its null dates, which are listed by GetNames but not written.
  std::vector<std::string> expected = RecordObject(NewRecord<IPRT_Contact, TPRT_Contact>().Get())->GetNames();
  std::erase_if(expected, [](const std::string& n) { return n == "LastModifiedDate" || n == "LastRefreshed"; });
  ASSERT_EQ(ChildNames(contact), expected);
  // Flags are written as "false" in a new contact and everything else as empty text, so no number
  // is expected among the contact's elements.
  const std::set<std::string> flags = {"Active", "HardwareTester", "ShipInstallationDisks", "EmailOptOut",
                                       "ProfileEnabled"};
  for (const std::string& name : expected)
    EXPECT_EQ(contact->GetProperty_ChildData(name), flags.count(name) ? "false" : "") << name;

  ComPtr<I> source = NewRecord<I, T>();
  ComPtr<IPRT_Contact> sourceContact;
  ASSERT_EQ(source->GetContact(sourceContact.Put()), S_OK);
  // GetContact hands out the record's own contact, not a copy, so setting the name here changes
  // what the source writes and copies below.
  sourceContact->SetFirstName("Ann");
  sourceContact->SetActive(1);
  source->SetUserRightsString("rights");

  ComPtr<I> reader = NewRecord<I, T>();
  ComPtr<IPRT_Contact> before, after;
  // The pointer is taken before reading so that it can be compared afterwards. Code that holds a
  // user's contact must see the new values through the pointer it already has.
  reader->GetContact(before.Put());
  ReadRecord(reader.Get(), WriteRecord(source.Get(), true));
  reader->GetContact(after.Put());
  EXPECT_EQ(after.Get(), before.Get()) << "the contact is filled in place";
  EXPECT_EQ(ValueOf(before.Get(), &IPRT_Contact::GetFirstName), "Ann");
  EXPECT_EQ(ValueOf(before.Get(), &IPRT_Contact::GetActive), 1);

  ComPtr<I> target = NewRecord<I, T>();
  ComPtr<IPRT_Contact> targetContact, targetAfter;
  target->GetContact(targetContact.Put());
  // A copy goes into the contact the target already owns. Sharing the source's contact instead
  // would let a later change to one user alter the other.
  ASSERT_EQ(source->AssignTo(target.Get()), S_OK);
  target->GetContact(targetAfter.Put());
  EXPECT_EQ(targetAfter.Get(), targetContact.Get()) << "the target keeps its contact";
  EXPECT_EQ(ValueOf(targetContact.Get(), &IPRT_Contact::GetFirstName), "Ann");
  EXPECT_EQ(ValueOf(target.Get(), &I::GetUserRightsString), "rights");

  // A clone starts as a new object, so here the contacts must differ while their values agree.
  ComPtr<IPortalObject> cloneObject;
  ASSERT_EQ(source->Clone(cloneObject.Put()), S_OK);
  ComPtr<I> clone = As<I>(cloneObject.Get());
  ASSERT_TRUE(clone);
  ComPtr<IPRT_Contact> cloneContact;
  clone->GetContact(cloneContact.Put());
  EXPECT_NE(cloneContact.Get(), sourceContact.Get()) << "a clone has a contact of its own";
  EXPECT_EQ(ValueOf(cloneContact.Get(), &IPRT_Contact::GetFirstName), "Ann");
}

TEST(RecordFamilies, UsersOwnTheirContact) {
  CheckOwnedContact<IPRT_User, TPRT_User>();
  CheckOwnedContact<IPRT_SelfServiceUser, TPRT_SelfServiceUser>();
}

// ---- 4. Account-and-contact creation results ---------------------------------------------------------

ComPtr<IResult_DuplicateContact> Duplicate(const char* guid, const char* message, uint8_t success) {
  ComPtr<IResult_DuplicateContact> d = NewRecord<IResult_DuplicateContact, TResult_DuplicateContact>();
  d->SetContactGUID(guid);
  d->SetMessage(message);
  d->SetSuccess(success);
  return d;
}

// Copies a plain creation result into an extension of it. The inherited parts arrive, and the
// extension's own nested result, marked "keep", stays as it was. The getter is a parameter because
// the two extensions name theirs differently.
template <class I, class T>
void CheckPlainIntoExtension(HRESULT (I::*ownResult)(IResult_AddUpdate**)) {
  ComPtr<IResult_CreateAccountContact> plain = NewRecord<IResult_CreateAccountContact, TResult_CreateAccountContact>();
  plain->SetMessage("plain");
  ComPtr<IResult_AddUpdate> account;
  plain->GetResult_Account(account.Put());
  account->SetGUID("A");
  ComPtr<I> extension = NewRecord<I, T>();
  ComPtr<IResult_AddUpdate> own;
  (extension.Get()->*ownResult)(own.Put());
  own->SetGUID("keep");
  ASSERT_EQ(plain->AssignTo(extension.Get()), S_OK);
  EXPECT_EQ(ValueOf(extension.Get(), &I::GetMessage), "plain");
  ComPtr<IResult_AddUpdate> extensionAccount;
  extension->GetResult_Account(extensionAccount.Put());
  EXPECT_EQ(ValueOf(extensionAccount.Get(), &IResult_AddUpdate::GetGUID), "A");
  EXPECT_EQ(ValueOf(own.Get(), &IResult_AddUpdate::GetGUID), "keep") << T::SerializableClass.ClassName;
}

TEST(RecordFamilies, AccountContactCreationResults) {
  ComPtr<IResult_CreateAccountContact> fresh =
      NewRecord<IResult_CreateAccountContact, TResult_CreateAccountContact>();
  ComPtr<TXMLDocument> doc = WrittenDocument(fresh.Get(), true);
  EXPECT_TRUE(ParsesAsXml(WriteText(doc.Get())));
  EXPECT_EQ(ChildNames(doc.Get()),
            (std::vector<std::string>{"Message", "Success", "Result_Account", "Result_Contact", "DuplicateContacts"}));
  // Both nested results are written even when untouched, with their type and three elements, so a
  // reader finds them in every written result.
  for (const char* nested : {"Result_Account", "Result_Contact"}) {
    TXMLElement* element = Child(doc.Get(), nested);
    EXPECT_EQ(element->GetProperty_Attribute("xsi:type"), "Result_AddUpdate");
    EXPECT_EQ(ChildNames(element), (std::vector<std::string>{"Message", "Success", "GUID"})) << nested;
  }
  EXPECT_EQ(Child(doc.Get(), "DuplicateContacts")->ChildCount(), 0);
  // In encoded mode a list element has no xsi:type, unlike a nested record.
  EXPECT_EQ(Child(doc.Get(), "DuplicateContacts")->AttributesCount(), 0);

  ComPtr<IResult_CreateAccountContact> first = NewRecord<IResult_CreateAccountContact, TResult_CreateAccountContact>();
  first->SetMessage("first");
  first->AddDuplicateContacts(Duplicate("A", "mA", 1).Get());
  ComPtr<IResult_CreateAccountContact> second =
      NewRecord<IResult_CreateAccountContact, TResult_CreateAccountContact>();
  second->SetSuccess(1);
  second->AddDuplicateContacts(Duplicate("B", "mB", 0).Get());
  second->AddDuplicateContacts(Duplicate("C", "mC", 1).Get());

  ComPtr<IResult_CreateAccountContact> reader = NewRecord<IResult_CreateAccountContact, TResult_CreateAccountContact>();
  ComPtr<IResult_AddUpdate> accountBefore, accountAfter;
  reader->GetResult_Account(accountBefore.Put());
  // One text is encoded and the other plain, and the same record reads both, so the reader does
  // not depend on the types being present.
  ReadRecord(reader.Get(), WriteRecord(first.Get(), true));
  ReadRecord(reader.Get(), WriteRecord(second.Get(), false));
  reader->GetResult_Account(accountAfter.Put());
  EXPECT_EQ(accountAfter.Get(), accountBefore.Get());
  // The second text has an empty Message element, which replaces "first". Scalars take the latest
  // text, whereas list entries add up.
  EXPECT_EQ(ValueOf(reader.Get(), &IResult_CreateAccountContact::GetMessage), "");
  EXPECT_EQ(ValueOf(reader.Get(), &IResult_CreateAccountContact::GetSuccess), 1);
  // Reading appends to a list: one entry from the first text and two from the second make three,
  // in the order A, B, C.
  ASSERT_EQ(CountOf(reader.Get(), &IResult_CreateAccountContact::GetDuplicateContactsCount), 3);
  const struct {
    const char* guid;
    const char* message;
    uint8_t success;
  } expected[] = {{"A", "mA", 1}, {"B", "mB", 0}, {"C", "mC", 1}};
  for (int32_t i = 0; i < 3; ++i) {
    ComPtr<IResult_DuplicateContact> d;
    ASSERT_EQ(reader->GetDuplicateContacts(i, d.Put()), S_OK);
    ASSERT_TRUE(d);
    EXPECT_EQ(ValueOf(d.Get(), &IResult_DuplicateContact::GetContactGUID), expected[i].guid);
    EXPECT_EQ(ValueOf(d.Get(), &IResult_DuplicateContact::GetMessage), expected[i].message);
    EXPECT_EQ(ValueOf(d.Get(), &IResult_DuplicateContact::GetSuccess), expected[i].success);
  }

  ComPtr<IResult_CreateAccountContactSSUser> ssUser =
      NewRecord<IResult_CreateAccountContactSSUser, TResult_CreateAccountContactSSUser>();
  ssUser->SetMessage("extension");
  ssUser->AddDuplicateContacts(Duplicate("X", "", 0).Get());
  ComPtr<IResult_CreateAccountContact> plain = NewRecord<IResult_CreateAccountContact, TResult_CreateAccountContact>();
  plain->SetMessage("plain");
  // Copying in the other direction, from an extension into the plain result, changes nothing. The
  // status is 0, the same value as S_OK, so a caller cannot tell this case from a real copy by the
  // status.
  EXPECT_EQ(ssUser->AssignTo(plain.Get()), 0);
  EXPECT_EQ(ValueOf(plain.Get(), &IResult_CreateAccountContact::GetMessage), "plain");
  EXPECT_EQ(CountOf(plain.Get(), &IResult_CreateAccountContact::GetDuplicateContactsCount), 0);

  CheckPlainIntoExtension<IResult_CreateAccountContactSSUser, TResult_CreateAccountContactSSUser>(
      &IResult_CreateAccountContactSSUser::GetResult_SSUser);
  CheckPlainIntoExtension<IResult_CreateAccountContactAuthenticatedUser, TResult_CreateAccountContactAuthenticatedUser>(
      &IResult_CreateAccountContactAuthenticatedUser::GetResult_AuthenticatedUser);
}

// ---- 5. PRT list results ------------------------------------------------------------------------------

TEST(RecordFamilies, PrtListResultWithAnEntryOfAnotherKind) {
  ComPtr<IResult_GetPRT_Contacts> result = NewRecord<IResult_GetPRT_Contacts, TResult_GetPRT_Contacts>();
  ComPtr<IPRT_Contact> contact = NewRecord<IPRT_Contact, TPRT_Contact>();
  contact->SetFirstName("Ann");
  ComPtr<IPRT_Case> kase = NewRecord<IPRT_Case, TPRT_Case>();
  result->AddRecords(contact.Get());
  // The list accepts an entry that is not a contact, and the count includes it. The kind matters
  // later, when an entry is fetched through the typed getter or written.
  result->AddRecords(kase.Get());
  EXPECT_EQ(CountOf(result.Get(), &IResult_GetPRT_Contacts::GetRecordsCount), 2);
  ComPtr<IPRT_Contact> entry;
  // A valid index whose entry has another kind gives S_OK with a null result. Callers have to test
  // the pointer as well as the status.
  EXPECT_EQ(result->GetRecords(1, entry.Put()), S_OK);
  EXPECT_FALSE(entry);
  std::string text = WriteRecord(result.Get(), true);
  // Only the contact is written. The parsed document is a temporary that lives to the end of this
  // statement, so the element pointer must not be kept beyond it.
  EXPECT_EQ(Child(ParseDocument(text).Get(), "Records")->ChildCount(), 1);

  ComPtr<IResult_GetPRT_Contacts> copy = NewRecord<IResult_GetPRT_Contacts, TResult_GetPRT_Contacts>();
  ASSERT_EQ(result->AssignTo(copy.Get()), S_OK);
  // Copying, unlike writing, carries the foreign entry along, so the count stays 2.
  ASSERT_EQ(CountOf(copy.Get(), &IResult_GetPRT_Contacts::GetRecordsCount), 2);
  ComPtr<IPRT_Contact> copied;
  copy->GetRecords(0, copied.Put());
  ASSERT_TRUE(copied);
  EXPECT_NE(copied.Get(), contact.Get());
  // The class's own list field is read because GetRecords would give null for the case and hide
  // whether it had been copied.
  TResult_GetPRT_Contacts* copyObject = static_cast<TResult_GetPRT_Contacts*>(RecordObject(copy.Get()));
  EXPECT_EQ(ClassNameOf(copyObject->fRecords->Get(1).Get()), "TPRT_Case") << "cloned though not a contact";
  EXPECT_NE(copyObject->fRecords->Get(1).Get(), static_cast<IInterface*>(kase.Get()));
  // The copied contact is a separate object, so changing it must leave the source's contact alone.
  copied->SetFirstName("changed");
  EXPECT_EQ(ValueOf(contact.Get(), &IPRT_Contact::GetFirstName), "Ann");

  ComPtr<IResult_GetPRT_Contacts> twice = NewRecord<IResult_GetPRT_Contacts, TResult_GetPRT_Contacts>();
  ReadRecord(twice.Get(), text);
  ReadRecord(twice.Get(), text);
  // Each reading adds the one contact in the text to what is there, so two readings leave two. The
  // list is not cleared first.
  EXPECT_EQ(CountOf(twice.Get(), &IResult_GetPRT_Contacts::GetRecordsCount), 2);

  ComPtr<IResult_GetPRT_Events> events = NewRecord<IResult_GetPRT_Events, TResult_GetPRT_Events>();
  events->SetMessage("events");
  events->AddRecords(NewRecord<IPRT_Event, TPRT_Event>().Get());
  ComPtr<IResult_GetPRT_EventKinds> kinds = NewRecord<IResult_GetPRT_EventKinds, TResult_GetPRT_EventKinds>();
  kinds->SetMessage("kinds");
  // Both results have the same element names, but their kinds differ, so the copy takes neither
  // the message nor the event.
  EXPECT_EQ(events->AssignTo(kinds.Get()), 0);
  EXPECT_EQ(ValueOf(kinds.Get(), &IResult_GetPRT_EventKinds::GetMessage), "kinds");
  EXPECT_EQ(CountOf(kinds.Get(), &IResult_GetPRT_EventKinds::GetRecordsCount), 0);
  EXPECT_EQ(kinds->DeleteRecords(0), E_UNEXPECTED);
}

// ---- 6. EPM list results -------------------------------------------------------------------------------

TEST(RecordFamilies, EpmListResultElementsAndIndexFailures) {
  ComPtr<IResult_GetEPM_Boards> result = NewRecord<IResult_GetEPM_Boards, TResult_GetEPM_Boards>();
  // ExecutionDate is null at first and therefore missing here. Once set, it is written between
  // Success and Records.
  ComPtr<TXMLDocument> doc = WrittenDocument(result.Get(), false);
  EXPECT_EQ(ChildNames(doc.Get()), (std::vector<std::string>{"Message", "Success", "Records"}));
  EXPECT_EQ(doc->GetProperty_ChildData("Message"), "");
  EXPECT_EQ(doc->GetProperty_ChildData("Success"), "false");
  EXPECT_EQ(Child(doc.Get(), "Records")->ChildCount(), 0);
  const TDateTime when = EncodeDateTime(2021, 6, 7, 8, 9, 10, 11);
  result->SetExecutionDate(when);
  EXPECT_EQ(ChildNames(ParseDocument(WriteRecord(result.Get(), true)).Get()),
            (std::vector<std::string>{"Message", "Success", "ExecutionDate", "Records"}));

  ComPtr<IEPM_Board> board = NewRecord<IEPM_Board, TEPM_Board>();
  board->SetBoardInstanceName("B1");
  result->AddRecords(board.Get());
  // With one record in the list these are the nearest invalid indexes on either side of 0.
  for (int32_t index : {-1, 1}) {
    // Starting from a non-null pointer shows that the getter itself clears the result when it
    // fails. The pointer is raw and owns nothing, so overwriting it releases nothing.
    IEPM_Board* out = board.Get();
    EXPECT_EQ(result->GetRecords(index, &out), E_UNEXPECTED) << index;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(result->DeleteRecords(index), E_UNEXPECTED);
  }
  // A null entry is accepted and counted, and GetRecords(1) then gives S_OK with null.
  EXPECT_EQ(result->AddRecords(nullptr), S_OK);
  EXPECT_EQ(CountOf(result.Get(), &IResult_GetEPM_Boards::GetRecordsCount), 2);
  ComPtr<IEPM_Board> nil;
  EXPECT_EQ(result->GetRecords(1, nil.Put()), S_OK);
  EXPECT_FALSE(nil);
  std::string text = WriteRecord(result.Get(), true);
  EXPECT_EQ(Child(ParseDocument(text).Get(), "Records")->ChildCount(), 1);
  ComPtr<IResult_GetEPM_Boards> copy = NewRecord<IResult_GetEPM_Boards, TResult_GetEPM_Boards>();
  ASSERT_EQ(result->AssignTo(copy.Get()), S_OK);
  // AssignTo drops the null entry, so 2 become 1. This differs from an entry of another kind,
  // which is cloned into the copy.
  EXPECT_EQ(CountOf(copy.Get(), &IResult_GetEPM_Boards::GetRecordsCount), 1);
  EXPECT_DOUBLE_EQ(ValueOf(copy.Get(), &IResult_GetEPM_Boards::GetExecutionDate), when);

  // The text lacks ExecutionDate and Records, and both keep what they held: the date is unchanged
  // and the list still counts 2, its null entry included. Message alone is replaced.
  ReadRecord(result.Get(), CrLfLines({"<Result><Message>m</Message></Result>"}));
  EXPECT_DOUBLE_EQ(ValueOf(result.Get(), &IResult_GetEPM_Boards::GetExecutionDate), when);
  EXPECT_EQ(CountOf(result.Get(), &IResult_GetEPM_Boards::GetRecordsCount), 2);
  EXPECT_EQ(ValueOf(result.Get(), &IResult_GetEPM_Boards::GetMessage), "m");
}

// ---- 7. Catalogues and detail results ------------------------------------------------------------------

TEST(RecordFamilies, CataloguesAndDetailResults) {
  ComPtr<TXMLDocument> epm = WrittenDocument(NewRecord<IEPM_ClassInfo, TEPM_ClassInfo>().Get(), true);
  EXPECT_TRUE(ParsesAsXml(WriteText(epm.Get())));
  EXPECT_EQ(ChildNames(epm.Get()),
            (std::vector<std::string>{"Message", "Success", "Boards", "BoardKinds", "ProductionSites",
                                      "ProductionStations", "TestEquipmentClasses", "TestEquipmentUsages",
                                      "StationConfigurations", "ConfigurationInstructions", "AssemblyBatches",
                                      "TestStages", "TestElements", "Tests", "TestResults", "TestInstructions",
                                      "KestrelixSessions", "OwnershipCertificates", "Attachments"}));
  // Index 2 skips Message and Success; the seventeen lists after them are written as empty
  // elements.
  for (int i = 2; i < epm->ChildCount(); ++i) EXPECT_EQ(epm->GetProperty_ChildrenByIndex(i)->ChildCount(), 0);
  ComPtr<TXMLDocument> prt = WrittenDocument(NewRecord<IPRT_ClassInfo, TPRT_ClassInfo>().Get(), false);
  EXPECT_EQ(ChildNames(prt.Get()),
            (std::vector<std::string>{"Message", "Success", "Contacts", "Cases", "Countries", "ContactGroups",
                                      "ContactGroupMemberships", "DefaultSalesRegionAccounts",
                                      "DeployedApplications"}));

  ComPtr<IResult_KestrelixDetails> details = NewRecord<IResult_KestrelixDetails, TResult_KestrelixDetails>();
  ComPtr<IEPM_Board> board = NewRecord<IEPM_Board, TEPM_Board>();
  board->SetUniqueID("K1");
  details->AddKestrelixs(board.Get());
  std::string text = WriteRecord(details.Get(), true);
  ComPtr<TXMLDocument> written = ParseDocument(text);
  EXPECT_EQ(Child(written.Get(), "Kestrelixs")->ChildCount(), 1);
  // List entries are written as elements named "item" inside the list's element, whatever the list
  // is called.
  EXPECT_EQ(written->GetProperty_Element("Kestrelixs/item/UniqueID")->ElementData(), "K1");
  EXPECT_EQ(Child(written.Get(), "OwnershipCertificates")->ChildCount(), 0);
  EXPECT_EQ(Child(written.Get(), "RecentKestrelixSessions")->ChildCount(), 0);
  ComPtr<IResult_KestrelixDetails> back = NewRecord<IResult_KestrelixDetails, TResult_KestrelixDetails>();
  ReadRecord(back.Get(), text);
  // The result has three lists and only one of them is filled, so an entry read into the wrong
  // list would show in the other two counts.
  EXPECT_EQ(CountOf(back.Get(), &IResult_KestrelixDetails::GetKestrelixsCount), 1);
  EXPECT_EQ(CountOf(back.Get(), &IResult_KestrelixDetails::GetOwnershipCertificatesCount), 0);
  EXPECT_EQ(CountOf(back.Get(), &IResult_KestrelixDetails::GetRecentKestrelixSessionsCount), 0);

  ComPtr<IEPM_BoardDetails> source = NewRecord<IEPM_BoardDetails, TEPM_BoardDetails>();
  source->AddBoards(board.Get());
  source->AddTestResults(NewRecord<IEPM_TestResult, TEPM_TestResult>().Get());
  ComPtr<IEPM_BoardDetails> target = NewRecord<IEPM_BoardDetails, TEPM_BoardDetails>();
  ComPtr<IEPM_Board> earlier = NewRecord<IEPM_Board, TEPM_Board>();
  target->AddBoards(earlier.Get());
  target->AddBoards(earlier.Get());
  // AssignTo replaces the target's lists: two earlier boards give way to the one from the source.
  // Reading a text into the target would have added to them instead.
  ASSERT_EQ(source->AssignTo(target.Get()), S_OK);
  ASSERT_EQ(CountOf(target.Get(), &IEPM_BoardDetails::GetBoardsCount), 1);
  EXPECT_EQ(CountOf(target.Get(), &IEPM_BoardDetails::GetTestResultsCount), 1);
  ComPtr<IEPM_Board> copied;
  target->GetBoards(0, copied.Put());
  EXPECT_NE(copied.Get(), board.Get());
  EXPECT_NE(copied.Get(), earlier.Get());
  EXPECT_EQ(ValueOf(copied.Get(), &IEPM_Board::GetUniqueID), "K1");
  // The target got lists of its own, so what is added to the source afterwards does not reach it.
  source->AddBoards(NewRecord<IEPM_Board, TEPM_Board>().Get());
  EXPECT_EQ(CountOf(target.Get(), &IEPM_BoardDetails::GetBoardsCount), 1);
  ComPtr<IEPM_TestResult> none;
  EXPECT_EQ(target->GetTestResults(1, none.Put()), E_UNEXPECTED);
  EXPECT_FALSE(none);

  ComPtr<IResult_KestrelixSessionDetails> sessions =
      NewRecord<IResult_KestrelixSessionDetails, TResult_KestrelixSessionDetails>();
  for (const char* name : {"s1", "s2"}) {
    ComPtr<IEPM_KestrelixSession> session = NewRecord<IEPM_KestrelixSession, TEPM_KestrelixSession>();
    session->SetKestrelixSession(name);
    sessions->AddKestrelixSessions(session.Get());
  }
  text = WriteRecord(sessions.Get(), true);
  ComPtr<IResult_KestrelixSessionDetails> twice =
      NewRecord<IResult_KestrelixSessionDetails, TResult_KestrelixSessionDetails>();
  ReadRecord(twice.Get(), text);
  ReadRecord(twice.Get(), text);
  std::vector<std::string> names;
  // The count is asked for again on every pass, and the loop gathers the names in list order. Two
  // readings must give s1, s2, s1, s2, so the second batch follows the first.
  for (int32_t i = 0; i < CountOf(twice.Get(), &IResult_KestrelixSessionDetails::GetKestrelixSessionsCount); ++i) {
    ComPtr<IEPM_KestrelixSession> session;
    twice->GetKestrelixSessions(i, session.Put());
    names.push_back(ValueOf(session.Get(), &IEPM_KestrelixSession::GetKestrelixSession));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"s1", "s2", "s1", "s2"}));
}

// ---- 8. Enumerations -------------------------------------------------------------------------------------

TEST(RecordFamilies, EnumerationsWriteTheirNamesAndReadThemWithRegardToCase) {
  // The names are joined by bars in the order of their values, starting at 0. A changed order
  // would change which number a text from the service stands for.
  EXPECT_EQ(TPortalEnumInfo<TBoardIdentificationMethod>::Names(),
            "eIdBy_Unknown|eIdBy_OneWire|eIdBy_Barcode|eIdBy_FTDI_EEPROM|eIdBy_UNIO_EEPROM");
  EXPECT_EQ(TPortalEnumInfo<TAssemblyBatchStatus>::Names(),
            "eAssemblyBatch_Unknown|eAssemblyBatch_Open|eAssemblyBatch_Closed");
  EXPECT_EQ(TPortalEnumInfo<TTestElementKind>::Names(),
            "eTestElement_Download|eTestElement_ManualTest|eTestElement_OneWireProg|eTestElement_BoardRegistration|"
            "eTestElement_TestInitiation|eTestElement_RecordTestResults|eTestElement_RunTestScript");
  // Fixes the one-byte size and the last value of each enumeration at compile time, so a member
  // added or removed in between stops the build.
  static_assert(sizeof(TBoardIdentificationMethod) == 1 && eIdBy_UNIO_EEPROM == 4 && eAssemblyBatch_Closed == 2 &&
                eTestElement_RunTestScript == 6);

  ComPtr<IEPM_BoardKind> kind = NewRecord<IEPM_BoardKind, TEPM_BoardKind>();
  kind->SetIdMethod(eIdBy_Barcode);
  ComPtr<TXMLDocument> doc = WrittenDocument(kind.Get(), false);
  EXPECT_EQ(doc->GetProperty_ChildData("IdMethod"), "eIdBy_Barcode");
  EXPECT_NE(WriteRecord(kind.Get(), true)
                .find("<IdMethod xsi:type=\"BoardIdentificationMethod\">eIdBy_Barcode</IdMethod>"),
            std::string::npos);
  struct {
    const char* text;
    TBoardIdentificationMethod expected;
  } reads[] = {{"eIdBy_UNIO_EEPROM", eIdBy_UNIO_EEPROM}, {"eidby_barcode", eIdBy_Unknown}, {"", eIdBy_FTDI_EEPROM}};
  for (const auto& read : reads) {
    // The value is set again before each case so that "changed to 0" and "left alone" can be told
    // apart. An exact name is taken, a name with the wrong case gives eIdBy_Unknown, and an empty
    // element keeps eIdBy_FTDI_EEPROM.
    kind->SetIdMethod(eIdBy_FTDI_EEPROM);
    ReadRecord(kind.Get(), CrLfLines({std::string("<Result><IdMethod>") + read.text + "</IdMethod></Result>"}));
    EXPECT_EQ(ValueOf(kind.Get(), &IEPM_BoardKind::GetIdMethod), read.expected) << read.text;
  }
  // The setter stores a number beyond the enumeration as it is. Writing has no name for 9 and uses
  // the last one, so a round trip would turn 9 into 4.
  kind->SetIdMethod(static_cast<TBoardIdentificationMethod>(9));
  EXPECT_EQ(ValueOf(kind.Get(), &IEPM_BoardKind::GetIdMethod), 9);
  EXPECT_EQ(WrittenDocument(kind.Get(), false)->GetProperty_ChildData("IdMethod"), "eIdBy_UNIO_EEPROM");

  ComPtr<IEPM_AssemblyBatch> batch = NewRecord<IEPM_AssemblyBatch, TEPM_AssemblyBatch>();
  ReadRecord(batch.Get(), CrLfLines({"<Result><BatchStatus>eAssemblyBatch_Closed</BatchStatus></Result>"}));
  EXPECT_EQ(ValueOf(batch.Get(), &IEPM_AssemblyBatch::GetBatchStatus), 2);
  EXPECT_EQ(WrittenDocument(batch.Get(), false)->GetProperty_ChildData("BatchStatus"), "eAssemblyBatch_Closed");
  // CreateNew makes an empty record of the same class, not a copy: the batch's closed status does
  // not carry over.
  ComPtr<IEPM_AssemblyBatch> created = As<IEPM_AssemblyBatch>(RecordObject(batch.Get())->CreateNew().Get());
  ASSERT_TRUE(created);
  EXPECT_EQ(ValueOf(created.Get(), &IEPM_AssemblyBatch::GetBatchStatus), eAssemblyBatch_Unknown);
  EXPECT_EQ(WrittenDocument(created.Get(), false)->GetProperty_ChildData("BatchStatus"), "eAssemblyBatch_Unknown");

  ComPtr<IEPM_TestElement> element = NewRecord<IEPM_TestElement, TEPM_TestElement>();
  element->SetKind(eTestElement_RunTestScript);
  element->SetDownloadFlashWrite(1);
  element->SetTestIdentifier(-1);
  std::string text = WriteRecord(element.Get(), true);
  std::vector<std::string> rows = ChildNames(ParseDocument(text).Get());
  auto kindAt = std::find(rows.begin(), rows.end(), "Kind");
  // Both neighbours of Kind are dereferenced below, so the test stops unless there is an element
  // on each side.
  ASSERT_TRUE(kindAt != rows.begin() && kindAt != rows.end() && kindAt + 1 != rows.end());
  EXPECT_EQ(*(kindAt - 1), "DownloadReset");
  EXPECT_EQ(*(kindAt + 1), "TestIdentifier");
  ComPtr<IEPM_TestElement> back = NewRecord<IEPM_TestElement, TEPM_TestElement>();
  ReadRecord(back.Get(), text);
  EXPECT_EQ(ValueOf(back.Get(), &IEPM_TestElement::GetKind), eTestElement_RunTestScript);
  EXPECT_EQ(ValueOf(back.Get(), &IEPM_TestElement::GetDownloadFlashWrite), 1);
  // Only the flash-write flag was set. A flag read into a neighbouring field would show here.
  EXPECT_EQ(ValueOf(back.Get(), &IEPM_TestElement::GetDownloadReset), 0);
  EXPECT_EQ(ValueOf(back.Get(), &IEPM_TestElement::GetTestIdentifier), -1);
  ReadRecord(back.Get(), CrLfLines({"<Result><Kind>eTestElement_BoardRegistration</Kind></Result>"}));
  EXPECT_EQ(ValueOf(back.Get(), &IEPM_TestElement::GetKind), 3);
}

// ---- 9. Station configurations ----------------------------------------------------------------------------

ComPtr<IEPM_ConfigurationInstruction> Instruction(const std::string& number) {
  ComPtr<IEPM_ConfigurationInstruction> i = NewRecord<IEPM_ConfigurationInstruction, TEPM_ConfigurationInstruction>();
  i->SetInstructionNo(number);
  return i;
}

// Checks that lists keep and order their entries when texts are read in, that an entry of another
// kind survives cloning though it is not written, and that deleting from an empty list fails.
TEST(RecordFamilies, StationConfigurationLists) {
  ComPtr<IEPM_StationConfiguration> three = NewRecord<IEPM_StationConfiguration, TEPM_StationConfiguration>();
  for (const char* n : {"3", "4", "5"}) three->AddInstructions(Instruction(n).Get());
  ComPtr<IEPM_StationConfiguration> config = NewRecord<IEPM_StationConfiguration, TEPM_StationConfiguration>();
  ComPtr<IEPM_ConfigurationInstruction> old1 = Instruction("1"), old2 = Instruction("2");
  config->AddInstructions(old1.Get());
  config->AddInstructions(old2.Get());
  // Two entries are present and three are read, which gives five with the old ones in front.
  // Entries held before reading are kept as the same objects, not rebuilt.
  ReadRecord(config.Get(), WriteRecord(three.Get(), true));
  ASSERT_EQ(CountOf(config.Get(), &IEPM_StationConfiguration::GetInstructionsCount), 5);
  std::vector<std::string> numbers;
  for (int32_t i = 0; i < 5; ++i) {
    ComPtr<IEPM_ConfigurationInstruction> entry;
    config->GetInstructions(i, entry.Put());
    numbers.push_back(ValueOf(entry.Get(), &IEPM_ConfigurationInstruction::GetInstructionNo));
  }
  ComPtr<IEPM_ConfigurationInstruction> first;
  config->GetInstructions(0, first.Put());
  EXPECT_EQ(first.Get(), old1.Get()) << "the entries held before stay in front";
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4", "5"}));

  ComPtr<IEPM_StationConfiguration> odd = NewRecord<IEPM_StationConfiguration, TEPM_StationConfiguration>();
  ComPtr<IEPM_TestEquipmentUsage> usage = NewRecord<IEPM_TestEquipmentUsage, TEPM_TestEquipmentUsage>();
  // The usage is not an instruction, yet it is stored and counted. The typed getter gives null for
  // it, and the written list comes out empty.
  odd->AddInstructions(usage.Get());
  EXPECT_EQ(CountOf(odd.Get(), &IEPM_StationConfiguration::GetInstructionsCount), 1);
  ComPtr<IEPM_ConfigurationInstruction> nil;
  EXPECT_EQ(odd->GetInstructions(0, nil.Put()), S_OK);
  EXPECT_FALSE(nil);
  EXPECT_EQ(Child(ParseDocument(WriteRecord(odd.Get(), true)).Get(), "Instructions")->ChildCount(), 0);
  ComPtr<IPortalObject> cloneObject;
  ASSERT_EQ(odd->Clone(cloneObject.Put()), S_OK);
  // The list field is looked at directly, since GetInstructions would give null for the usage. The
  // clone holds a copy of it, not the same object.
  TEPM_StationConfiguration* clone = static_cast<TEPM_StationConfiguration*>(RecordObject(cloneObject.Get()));
  ASSERT_EQ(clone->fInstructions->GetCount(), 1);
  EXPECT_EQ(ClassNameOf(clone->fInstructions->Get(0).Get()), "TEPM_TestEquipmentUsage");
  EXPECT_NE(clone->fInstructions->Get(0).Get(), static_cast<IInterface*>(usage.Get()));

  ComPtr<IEPM_StationConfiguration> empty = NewRecord<IEPM_StationConfiguration, TEPM_StationConfiguration>();
  // Deleting index 0 of an empty list is reported as E_UNEXPECTED and leaves the count at 0.
  EXPECT_EQ(empty->DeleteEquipment(0), E_UNEXPECTED);
  EXPECT_EQ(CountOf(empty.Get(), &IEPM_StationConfiguration::GetEquipmentCount), 0);
}

// ---- 10. Copies between kinds that share element names ---------------------------------------------------

TEST(RecordFamilies, CopiesIntoAnotherKindChangeNothing) {
  const struct {
    // The classes of each pair share element names, so copying by name alone would carry some
    // values across. The kind of the target has to decide.
    const TSerializableClass* source;
    const TSerializableClass* target;
  } copies[] = {
      {&TPRT_Account::SerializableClass, &TPRT_Contact::SerializableClass},
      {&TPRT_Attachment::SerializableClass, &TPRT_Session::SerializableClass},
      {&TPRT_Country::SerializableClass, &TPRT_DefaultSalesRegionAccount::SerializableClass},
      {&TResult_DuplicateContact::SerializableClass, &TPRT_ContactGroupMembership::SerializableClass},
      {&TEPM_Board::SerializableClass, &TEPM_BoardKind::SerializableClass},
      {&TEPM_ProductionSite::SerializableClass, &TEPM_ProductionStation::SerializableClass},
      {&TEPM_Test::SerializableClass, &TEPM_TestInstruction::SerializableClass},
      {&TEPM_TestResult::SerializableClass, &TEPM_Board::SerializableClass},
  };
  for (const auto& copy : copies) {
    SCOPED_TRACE(std::string(copy.source->ClassName) + " into " + copy.target->ClassName);
    ComPtr<IPortalObject> source = FilledRecord(*copy.source, 1);
    // A seed of 500 gives the target other texts and numbers than the source has from seed 1, so
    // even one copied value would change the text compared below.
    ComPtr<IPortalObject> target = FilledRecord(*copy.target, 500);
    std::string before = WriteRecord(target.Get(), true);
    EXPECT_EQ(source->AssignTo(target.Get()), 0);
    EXPECT_EQ(WriteRecord(target.Get(), true), before);
  }
}

// ---- 11. Values and spellings ------------------------------------------------------------------------------

TEST(RecordFamilies, ValuesAndSpellingsAsTheServiceHasThem) {
  ComPtr<IPRT_Currency> currency = NewRecord<IPRT_Currency, TPRT_Currency>();
  ComPtr<TXMLDocument> doc = WrittenDocument(currency.Get(), false);
  // A double of zero is written as "0", without a decimal point, just like the integer next to it.
  EXPECT_EQ(doc->GetProperty_ChildData("ExchangeRate"), "0");
  EXPECT_EQ(doc->GetProperty_ChildData("DecimalPlaces"), "0");
  currency->SetExchangeRate(1.25);
  ComPtr<IPRT_Currency> currencyBack = NewRecord<IPRT_Currency, TPRT_Currency>();
  ReadRecord(currencyBack.Get(), WriteRecord(currency.Get(), true));
  // Exact comparison is sound here because 1.25 has an exact binary form.
  EXPECT_EQ(ValueOf(currencyBack.Get(), &IPRT_Currency::GetExchangeRate), 1.25);

  ComPtr<IPRT_Attachment> attachment = NewRecord<IPRT_Attachment, TPRT_Attachment>();
  attachment->SetBody("abc");
  // The length is a stored field of its own and is not worked out from the body: 99 survives next
  // to a body of three characters.
  attachment->SetBodyLength(99);
  attachment->SetContentType("text/plain");
  ComPtr<IPRT_Attachment> attachmentBack = NewRecord<IPRT_Attachment, TPRT_Attachment>();
  ReadRecord(attachmentBack.Get(), WriteRecord(attachment.Get(), true));
  EXPECT_EQ(ValueOf(attachmentBack.Get(), &IPRT_Attachment::GetBody), "abc");
  EXPECT_EQ(ValueOf(attachmentBack.Get(), &IPRT_Attachment::GetBodyLength), 99);
  // Integers have a null value too. Once set to it, the field is left out of the written text.
  attachment->SetBodyLength(NullInteger);
  EXPECT_EQ(WrittenDocument(attachment.Get(), true)->GetProperty_Children("BodyLength"), nullptr);

  const std::string lacking = CrLfLines({"<Result><AttachmentName>n</AttachmentName></Result>"});
  ReadRecord(attachmentBack.Get(), lacking);
  // A text whose element is missing is read as empty, whereas a missing integer keeps its old
  // value; BodyLength is still 99 below. Reading a partial text over a filled record therefore
  // clears its texts.
  EXPECT_EQ(ValueOf(attachmentBack.Get(), &IPRT_Attachment::GetBody), "");
  EXPECT_EQ(ValueOf(attachmentBack.Get(), &IPRT_Attachment::GetContentType), "");
  EXPECT_EQ(ValueOf(attachmentBack.Get(), &IPRT_Attachment::GetAttachmentName), "n");
  EXPECT_EQ(ValueOf(attachmentBack.Get(), &IPRT_Attachment::GetBodyLength), 99);
  ComPtr<IPRT_Session> session = NewRecord<IPRT_Session, TPRT_Session>();
  const TDateTime created = EncodeDateTime(2020, 1, 2, 3, 4, 5, 6);
  session->SetCreatedDate(created);
  session->SetSessionName("s");
  EXPECT_EQ(WrittenDocument(NewRecord<IPRT_Session, TPRT_Session>().Get(), true)->GetProperty_Children("CreatedDate"),
            nullptr);
  ReadRecord(session.Get(), lacking);
  // Dates behave like integers: with no element in the text the old date stays, while the
  // session's name is cleared.
  EXPECT_EQ(ValueOf(session.Get(), &IPRT_Session::GetCreatedDate), created);
  EXPECT_EQ(ValueOf(session.Get(), &IPRT_Session::GetSessionName), "");

  // A new opportunity: every row but the null dates, numbers as 0.
  ComPtr<IPRT_Opportunity> opportunity = NewRecord<IPRT_Opportunity, TPRT_Opportunity>();
  std::vector<std::string> rows = RecordObject(opportunity.Get())->GetNames();
  // The three dates are null in a new opportunity and are removed from the expected rows. What is
  // left must match the written elements in order.
  std::erase_if(rows, [](const std::string& n) {
    return n == "LastModifiedDate" || n == "LastRefreshed" || n == "CloseDate";
  });
  doc = WrittenDocument(opportunity.Get(), false);
  EXPECT_EQ(ChildNames(doc.Get()), rows);
  // The numbers of a new record are 0 and not null, so each of them has an element.
  for (const char* number : {"Amount", "ExpectedRevenue", "Probability", "FiscalQuarter", "FiscalYear"})
    EXPECT_EQ(doc->GetProperty_ChildData(number), "0") << number;
  EXPECT_EQ(doc->GetProperty_ChildData("IsWon"), "false");

  // Element names written exactly so, each by a new record of its class.
  const struct {
    const TSerializableClass* recordClass;
    const char* element;
  } spellings[] = {
      {&TPRT_Account::SerializableClass, "Account_Record_Type_formula"},
      {&TPRT_User::SerializableClass, "EMailEncodingKey"},
      {&TResult_OpportunityDetails::SerializableClass, "Opportunitys"},
      {&TPRT_Opportunity::SerializableClass, "RecordTypeId"},
      {&TResult_AppOwnerAccountId::SerializableClass, "OwnerAccountId"},
      {&TPRT_DeployedApplication::SerializableClass, "OwnerAccountID"},
      {&TResult_KestrelixDetails::SerializableClass, "Kestrelixs"},
  };
  // The spellings are part of the exchanged format and differ between classes: one has
  // OwnerAccountId and another OwnerAccountID. Making them uniform would change the written texts.
  for (const auto& spelling : spellings) {
    std::string text = WriteRecord(NewRecordOf(*spelling.recordClass).Get(), true);
    std::vector<std::string> names = ChildNames(ParseDocument(text).Get());
    EXPECT_EQ(std::count(names.begin(), names.end(), spelling.element), 1) << spelling.element;
  }
  std::vector<std::string> contact = ChildNames(WrittenDocument(NewRecord<IPRT_Contact, TPRT_Contact>().Get()).Get());
  auto jp = std::find(contact.begin(), contact.end(), "EmailSalutationJP");
  ASSERT_NE(jp, contact.end());
  // The two salutations are neighbours with the JP one first, an order easily reversed when the
  // table is edited.
  EXPECT_EQ(*(jp + 1), "EmailSalutation");
}

// ---- 12. Registration ---------------------------------------------------------------------------------------

TEST(RecordFamilies, EarlyStartRegistersEveryRecordNameInOrder) {
  const std::vector<std::string> expected = {
      "schema", "Result_Login", "PRT_ResetPasswordResult", "Result_AddUpdateList", "Result_AddUpdate",
      "Result_DeleteRecords", "Result_DeleteRecord", "FIN_ClassInfo", "Result_GetFIN_ExchangeRates",
      "FIN_ExchangeRate",
      // PRT
      "PRT_ContactGroup", "PRT_Attachment", "PRT_Session", "PRT_Account", "PRT_Contact", "Result_CreateAccountContact",
      "Result_CreateAccountContactAuthenticatedUser", "Result_CreateAccountContactSSUser", "Result_AccountDetails",
      "Result_GetAttachmentBody", "PRT_User", "Result_ContactReferral", "Result_CurrencyDetails",
      "Result_OpportunityDetails", "Result_GetPRT_Attachments", "Result_GetPRT_Cases", "PRT_ClassInfo",
      "Result_ContactDetails", "Result_GetPRT_ContactGroupMemberships", "Result_GetPRT_ContactGroups",
      "Result_GetPRT_Contacts", "Result_GetPRT_EventKinds", "Result_GetPRT_Events", "Result_GetPRT_Sessions",
      "PRT_SelfServiceUser", "Result_AppOwnerAccountId", "Result_QueryAppInstances", "PRT_Case",
      "PRT_ContactGroupMembership", "PRT_Country", "PRT_Currency", "PRT_DefaultSalesRegionAccount",
      "PRT_DeployedApplication", "PRT_Event", "PRT_EventKind", "PRT_Opportunity", "Result_DuplicateContact",
      // EPM
      "Result_GetEPM_AssemblyBatches", "EPM_BoardDetails", "Result_GetEPM_BoardKinds", "Result_GetEPM_Boards",
      "EPM_ClassInfo", "Result_GetEPM_ConfigurationInstructions", "Result_GetEPM_OwnershipCertificates",
      "Result_GetEPM_ProductionSites", "Result_GetEPM_ProductionStations", "Result_GetEPM_StationConfigurations",
      "Result_GetEPM_TestElements", "Result_GetEPM_TestEquipmentClasses", "Result_GetEPM_TestEquipmentUsages",
      "Result_GetEPM_TestInstructions", "Result_GetEPM_TestResults", "Result_GetEPM_Tests",
      "Result_GetEPM_TestStages", "Result_KestrelixSessionDetails", "Result_KestrelixDetails", "EPM_Board",
      "EPM_TestResult", "EPM_AssemblyBatch", "EPM_BoardKind", "EPM_ConfigurationInstruction", "EPM_KestrelixSession",
      "EPM_OwnershipCertificate", "EPM_ProductionSite", "EPM_ProductionStation", "EPM_StationConfiguration",
      "EPM_Test", "EPM_TestElement", "EPM_TestEquipmentClass", "EPM_TestEquipmentUsage", "EPM_TestInstruction",
      "EPM_TestStage"};
  // The first name is "schema"; then come 9 common and FIN names, 37 for PRT and 35 for EPM, which
  // makes 81.
  ASSERT_EQ(expected.size(), 1u + 81u);
  std::vector<std::string> names = GetSerializableClassNames();
  ASSERT_GE(names.size(), expected.size());
  // Compares the opening stretch, because other classes may be registered after the records. The
  // size check above keeps the iterator within the vector.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(std::count(names.begin(), names.end(), "PRT_ContactDetailsBrief"), 0);

  for (const TPortalRecordInfo* info : FamilyInfos()) {
    if (!*info->RegisteredName) continue;
    // The registered name is the class name without its leading T: TPRT_Case is found as
    // "PRT_Case".
    EXPECT_STREQ(info->RegisteredName, info->ClassName + 1);
    // Addresses are compared, so the registry must return the class object itself and not one that
    // merely has the same name.
    EXPECT_EQ(&FindSerializableClass(info->RegisteredName, TPortalSerializable::SerializableClass), info->Class);
  }
  // The second argument is what comes back for a name that is not registered. Here it is the root
  // class, which shows that the brief contact was not found.
  EXPECT_EQ(&FindSerializableClass("PRT_ContactDetailsBrief", TPortalSerializable::SerializableClass),
            &TPortalSerializable::SerializableClass);

  // The referral result reads its brief contacts in place, without the registry.
  ComPtr<IResult_ContactReferral> referral = NewRecord<IResult_ContactReferral, TResult_ContactReferral>();
  ComPtr<IPRT_ContactDetailsBrief> referrer;
  referral->GetReferrer(referrer.Put());
  referrer->SetEmail("r@example.org");
  referral->SetDescription("d");
  std::string text = WriteRecord(referral.Get(), true);
  // The written text names a type that the registry does not know. Reading still works because the
  // result already owns both brief contacts and fills them.
  EXPECT_NE(text.find("<Referrer xsi:type=\"PRT_ContactDetailsBrief\">"), std::string::npos);
  ComPtr<IResult_ContactReferral> back = NewRecord<IResult_ContactReferral, TResult_ContactReferral>();
  ComPtr<IPRT_ContactDetailsBrief> before, after;
  // Taken before reading, so the comparison below shows that the referrer was filled and not
  // replaced by a new object.
  back->GetReferrer(before.Put());
  ReadRecord(back.Get(), text);
  back->GetReferrer(after.Put());
  EXPECT_EQ(after.Get(), before.Get());
  EXPECT_EQ(ValueOf(after.Get(), &IPRT_ContactDetailsBrief::GetEmail), "r@example.org");
  EXPECT_EQ(ValueOf(back.Get(), &IResult_ContactReferral::GetDescription), "d");
}

}  // namespace
