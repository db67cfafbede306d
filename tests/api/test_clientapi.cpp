// The client API: its exports as a plug-in finds them, the object's slots and late-bound names, and
// one table of cases answered alike by the exports and by the object called by name.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/Api.h"
#include "api/ClientAPIImpl.h"
#include "api/ClientAPIObject.h"
#include "base/RT_Exceptions.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientImplementation.h"
#include "platform/Dispatch.h"
#include "platform/DynamicLibrary.h"
#include "platform/SystemInfo.h"
#include "platform/WaitEvents.h"
#include "platform/gui/ProcessCursor.h"
#include "preferences/SystemPreferences.h"
#include "vfs/VFSManager.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/HostOwned.h"

namespace clientapi_test {

// Runs client API operations along two routes, the flat exports and the object called late-bound
// by name, and holds both to one expected value where they should agree. The fixture creates the
// VFS managers and the API object and registers the late binding that CallByName relies on. The
// tests without the fixture check the tables instead: names, slots and numbers. The error slot,
// the output generator and the cursor stack are shared beyond a single API object, so the tests
// bring them to a known state before relying on them.
template <class PMF>
size_t ClientApiSlotOf(PMF pmf) {
  uintptr_t raw = 0;
  // A pointer to member cannot be cast to an integer, so its first word is copied out. For a
  // virtual function the Itanium C++ ABI keeps one plus the byte offset in the virtual table
  // there: with eight-byte pointers slot 3 is stored as 25, and (25 - 1) / 8 gives 3 again. This
  // holds for virtual functions and on platforms with that encoding, such as x86-64 Linux.
  std::memcpy(&raw, &pmf, sizeof raw);
  return (raw - 1) / sizeof(void*);
}

ComPtr<IClientAPI_Interface> NewApi() {
  return ComPtr<IClientAPI_Interface>(static_cast<IClientAPI_Interface*>(NewInstance<TClientAPI>()));
}

// The object called late-bound by name with the arguments in their natural order.
Variant CallByName(IClientAPI_Interface* api, const std::string& name, const std::vector<Variant>& args,
                   HRESULT* status = nullptr) {
  ComPtr<IDispatch> dispatch = ComPtr<IInterface>(api).As<IDispatch>();
  EXPECT_TRUE(dispatch);
  Variant result;
  std::string error;
  const HRESULT answer = DispatchCallByName(dispatch.Get(), name, DISPATCH_METHOD, args, &result, &error);
  // With a status pointer the caller judges the answer; without one, anything but S_OK fails the
  // test.
  if (status) {
    *status = answer;
  } else {
    EXPECT_EQ(answer, S_OK) << name << ": " << error;
  }
  return result;
}

std::string FlatPathText(void (*entry)(const char*, char*, int32_t), const std::string& path) {
  // Filled beforehand, so an export that writes nothing returns "junk" and cannot pass for one
  // that answers an empty text.
  char buffer[4096] = "junk";
  entry(path.c_str(), buffer, sizeof buffer);
  return buffer;
}

// An output generator as plug-ins hand one over.
class TApiTestGenerator : public IInterface {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID});
  }
  // The counts are constant because the generator lives on the test's stack: whoever holds it may
  // release it, but must never delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
};

class ClientAPI : public TInstallationTest {
 protected:
  ClientAPI() {
    CreateVFSManagers();
    FApi = NewApi();
    // The ASSERT macros return from the function and cannot be used in a constructor, so the
    // failure is recorded this way.
    if (!RegisterClientAPIDispatch()) ADD_FAILURE() << "the late-binding stand-ins are not available";
  }
  // Freeing the preferences keeps values stored by one test from reaching the next. FApi is a
  // member and is released after this body has run, so the API object must not need either manager
  // when it goes.
  ~ClientAPI() override {
    FreeSystemPreferences();
    FreeVFSManagers();
  }
  ComPtr<IClientAPI_Interface> FApi;
};

// ---- The exports and the table ------------------------------------------------------------------

TEST(ClientAPIExports, APluginFindsEveryExportAndTheRuntimeBindsItsNames) {
  // Must stay in scope for the whole test, as the functions fetched below live in this library.
  TDynamicLibrary plugin;
  ASSERT_TRUE(plugin.Load(ZEB_CLIENTAPI_PLUGIN)) << plugin.LastError();
  auto bind = plugin.Entry<int32_t (*)()>("PluginBindClientAPI");
  auto find = plugin.Entry<void* (*)(const char*)>("PluginFindClientAPI");
  ASSERT_TRUE(bind && find);

  // Two of the exports live with the translation manager and the font replacement (their own
  // module), the rest with the table: the plug-in finds every one of them.
  ASSERT_EQ(ClientAPIExportCount(), 161);
  std::set<std::string> names;
  for (int i = 0; i < ClientAPIExportCount(); ++i) {
    const std::string name = ClientAPIExportName(i);
    names.insert(name);
    // The search is made from inside the plug-in, so a function that is linked into the program
    // but not exported comes back null.
    EXPECT_TRUE(find(name.c_str())) << name << " is not exported";
  }
  // The set drops duplicates, so a size equal to the export count proves the names distinct.
  EXPECT_EQ(names.size(), 161u);
  EXPECT_TRUE(names.count("ClientAPI_GetTranslationManager") && names.count("ClientAPI_UpdateFont"));
  int runtimeNames = 0;
  for (int i = 0; i < ClientAPINameCount(); ++i) {
    const std::string name(ClientAPIName(i));
    EXPECT_TRUE(names.count(name)) << name << " is bound by the runtime but not in the table";
    ++runtimeNames;
  }
  // The plug-in counts the names it could resolve; equality means that none was left unbound.
  EXPECT_EQ(bind(), runtimeNames);

  // The error slot through the bound entries keeps its rules.
  auto set = reinterpret_cast<TClientAPI_SetErrorInfo>(find("ClientAPI_SetErrorInfo"));
  auto get = reinterpret_cast<TClientAPI_GetLastErrorInfo>(find("ClientAPI_GetLastErrorInfo"));
  auto clear = reinterpret_cast<TClientAPI_ClearErrorInfo>(find("ClientAPI_ClearErrorInfo"));
  auto disable = reinterpret_cast<TClientAPI_SetDisableClearFlag>(find("ClientAPI_SetDisableClearFlag"));
  // The slot may still hold an error from earlier code, and the first error set wins: without this
  // clear "A" might not be stored.
  clear();
  set("A", "", nullptr);
  set("B", "", nullptr);
  std::string message, details;
  void* data = nullptr;
  get(message, details, data);
  EXPECT_EQ(message, "A");
  // Minus one raises the disable count and zero lowers it again, so the clear between the two
  // calls has no effect and the one after them works.
  EXPECT_EQ(disable(-1), S_OK);
  clear();
  get(message, details, data);
  EXPECT_EQ(message, "A") << "a clear with the disable-clear count raised keeps the error";
  EXPECT_EQ(disable(0), S_OK);
  clear();
  get(message, details, data);
  EXPECT_EQ(message, "");
}

TEST(ClientAPIExports, TheObjectHas179OperationsInSlotOrderWithUniqueNamesAndNumbers) {
  struct TRow {
    std::string Name;
    int Slot;
  };
  std::vector<TRow> rows;
// The table macro calls this once for each operation with five arguments; the name, turned into
// text, and the slot are kept.
#define ZEB_TEST_ROW(Name, Slot, Flat, Shape, Params) rows.push_back({#Name, Slot});
  ZEB_CLIENT_API_TABLE(ZEB_TEST_ROW)
#undef ZEB_TEST_ROW
  ASSERT_EQ(rows.size(), 179u);
  std::set<std::string> names;
  std::set<int> numbers;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Slots 0 to 2 belong to QueryInterface, AddRef and Release. Row 0 is therefore slot 3 and the
    // last row, 178, is slot 181.
    EXPECT_EQ(rows[i].Slot, static_cast<int>(i) + 3) << rows[i].Name;
    names.insert(rows[i].Name);
    numbers.insert(kClientAPIFirstDispId + rows[i].Slot);
  }
  EXPECT_EQ(names.size(), 179u);
  EXPECT_EQ(numbers.size(), 179u);
  // The set is ordered, so its last element is the highest number used; it must stay below the
  // range that starts at this constant.
  EXPECT_LT(*numbers.rbegin(), SDK_ORDAN_FIRST_DISPID);
  // The generated interface puts the operations in those slots.
  EXPECT_EQ(ClientApiSlotOf(&IClientAPI_Interface::EraseFile), 3u);
  // Samples from the start, middle and end tie the compiled interface to the table. An operation
  // added or moved in just one of them shifts the slots behind it and is caught here.
  EXPECT_EQ(ClientApiSlotOf(&IClientAPI_Interface::GetPrefAnimatedPanels), 27u);
  EXPECT_EQ(ClientApiSlotOf(&IClientAPI_Interface::BeginCursor), 165u);
  EXPECT_EQ(ClientApiSlotOf(&IClientAPI_Interface::GetAnalyticsMonitor), 181u);

  // Late-bound names resolve to those numbers.
  ComPtr<IDispatch> dispatch = ComPtr<IInterface>(NewApi()).As<IDispatch>();
  RegisterClientAPIDispatch();
  const char* const name[] = {"ShowHelpTopic"};
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(GUID{}, name, 1, 0, &id), S_OK);
  EXPECT_EQ(id, kClientAPIFirstDispId + 171);
}

// ---- The same answers through both forms ---------------------------------------------------------

TEST_F(ClientAPI, PathTextOperationsAnswerAlikeThroughBothForms) {
  struct TCase {
    const char* Name;
    void (*Flat)(const char*, char*, int32_t);
    std::string Path, Expected;
  };
  const std::string path39 = "C:\\Users\\Name\\Documents\\Projects\\ab.txt";
  // The case below depends on this exact length: 39 characters come back whole, while the 50
  // characters of the next path are cut to the first folder, two dots and the file name.
  ASSERT_EQ(path39.size(), 39u);
  const TCase cases[] = {
      {"FilePathInShort", &ClientAPI_FilePathInShort, path39, path39},
      {"FilePathInShort", &ClientAPI_FilePathInShort, "C:\\Users\\Name\\Documents\\Projects\\Board\\Main.BrdDoc",
       "C:\\Users\\..\\Main.BrdDoc"},
      {"ConvertFileNameToWildCard", &ClientAPI_ConvertFileNameToWildCard, "C:\\Work\\a.txt", "C:\\Work\\*.txt"},
      {"ConvertFileNameToWildCard", &ClientAPI_ConvertFileNameToWildCard, "C:\\Work\\a", "C:\\Work\\*.*"},
      {"ExtractFileNameFromPath", &ClientAPI_ExtractFileNameFromPath, "C:\\Work\\a.b.c", "a"},
      {"ExtractWholeFileNameFromPath", &ClientAPI_ExtractWholeFileNameFromPath, "C:\\Work\\a.b.c", "a.b.c"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FlatPathText(c.Flat, c.Path), c.Expected) << c.Name << " " << c.Path;
    // Goes through the same expected value as the export, so the two forms cannot drift apart
    // unnoticed.
    EXPECT_EQ(CallByName(FApi.Get(), c.Name, {Variant(c.Path)}).AsString(), c.Expected) << c.Name << " " << c.Path;
  }
}

TEST_F(ClientAPI, ForcedExtensionsAndFileNameComparisonsAnswerAlike) {
  struct TCase {
    std::string Name, Extension, Expected;
  };
  // An empty extension removes an existing one together with its dot, but leaves a bare dot on a
  // name that had none. In the last case the dot belongs to the folder "Work.d" and must not be
  // taken for the start of an extension.
  const TCase cases[] = {{"C:\\Work\\a.txt", "log", "C:\\Work\\a.log"},
                         {"C:\\Work\\a.txt", "", "C:\\Work\\a"},
                         {"C:\\Work\\a", "log", "C:\\Work\\a.log"},
                         {"C:\\Work\\a", "", "C:\\Work\\a."},
                         {"C:\\Work.d\\a", "log", "C:\\Work.d\\a.log"}};
  for (const TCase& c : cases) {
    char buffer[256];
    ClientAPI_ForceFileNameExtension(c.Name.c_str(), c.Extension.c_str(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), c.Expected) << c.Name << " + " << c.Extension;
    EXPECT_EQ(CallByName(FApi.Get(), "ForceFileNameExtension", {Variant(c.Name), Variant(c.Extension)}).AsString(),
              c.Expected);
  }
  // In mode 1 the names match although folder and letter case differ; in mode 0 the same pair does
  // not.
  for (int mode : {0, 1}) {
    const bool expected = mode == 1;
    EXPECT_EQ(ClientAPI_SameFileName("C:\\A\\x.txt", "D:\\B\\X.TXT", mode), expected) << mode;
    EXPECT_EQ(CallByName(FApi.Get(), "SameFileName", {Variant("C:\\A\\x.txt"), Variant("D:\\B\\X.TXT"), Variant(mode)})
                  .AsBool(),
              expected);
  }
}

TEST_F(ClientAPI, BackupsAndModuleRemovalAnswerAlike) {
  for (const bool flat : {true, false}) {
    // Each form works in a folder of its own, so the second pass does not meet the backups of the
    // first.
    const std::string folder = Path(flat ? "flat/" : "object/");
    std::filesystem::create_directories(folder);
    // The first character of the extension gives way to a tilde: ".SchSheet" becomes ".~chSheet".
    // A name without an extension gets ".~".
    for (const auto& [name, backup] : {std::pair<std::string, std::string>{"a.SchSheet", "a.~chSheet"},
                                      std::pair<std::string, std::string>{"a", "a.~"}}) {
      WriteFile((flat ? "flat/" : "object/") + std::string(name), "x");
      const std::string file = folder + name;
      if (flat)
        ClientAPI_MakeNewBackUp(file.c_str());
      else
        CallByName(FApi.Get(), "MakeNewBackUp", {Variant(file)});
      EXPECT_TRUE(std::filesystem::exists(folder + backup)) << backup;
      // The backup is made by moving the file, so nothing may remain under the old name.
      EXPECT_FALSE(std::filesystem::exists(file));
    }

    // Two loads of the same module give it a count of two, which the removal has to work off
    // completely.
    TDynamicLibrary first, second;
    ASSERT_TRUE(first.Load(ZEB_API_REMOVABLE)) << first.LastError();
    ASSERT_TRUE(second.Load(ZEB_API_REMOVABLE));
    auto remove = [&](const std::string& name) {
      return flat ? ClientAPI_RemoveModuleFromMemory(name.c_str())
                  : CallByName(FApi.Get(), "RemoveModuleFromMemory", {Variant(name)}).AsInt();
    };
    // Neither the folder nor the ".dll" ending matches the file that was loaded, so the module
    // must be found by its bare name.
    EXPECT_EQ(remove("C:\\Anywhere\\ApiRemovable.dll"), 3) << "two unloads and the call that finds it gone";
    EXPECT_EQ(remove("ApiRemovable.dll"), 0);
  }
}

TEST_F(ClientAPI, FileTextRoundTripsThroughBothForms) {
  BindClientAPI();
  const std::string file = Path("text.txt");
  // The last character takes two bytes, making 64001 bytes for 64000 characters. A limit counted
  // in bytes would cut it in half and fail the comparison.
  const std::string text = std::string(63999, 'x') + "\xC3\xA9";  // 64000 characters
  ClientAPI_SetFileFromPChar(text.c_str(), file.c_str(), nullptr);
  // Room for four bytes a character, the most UTF-8 needs, and the closing zero.
  std::vector<char> buffer(64000 * 4 + 1);
  ClientAPI_GetPCharFromFile(buffer.data(), static_cast<int32_t>(buffer.size()), file.c_str(), nullptr);
  EXPECT_EQ(std::string(buffer.data()), text);

  const std::string longer = text + "yz";
  // The object takes the file first and the text last, while the export takes the text first. Here
  // 64002 characters are written, and reading drops the final "yz".
  CallByName(FApi.Get(), "SetFileFromString", {Variant(file), Variant(""), Variant(longer)});
  EXPECT_EQ(CallByName(FApi.Get(), "GetStringFromFile", {Variant(file), Variant("")}).AsString(), text)
      << "a longer file gives its first 64000 characters";
  // A missing file is not an error in this form: the call succeeds with an empty text.
  EXPECT_EQ(CallByName(FApi.Get(), "GetStringFromFile", {Variant(Path("missing.txt")), Variant("")}).AsString(), "");
}

// ---- Operations that differ -----------------------------------------------------------------------

TEST_F(ClientAPI, ManagersGeneratorAndPreferencesFollowTheirOwnRules) {
  ComPtr<IOptionsManager> first, second;
  ClientAPI_GetOptionsManager(first.Put());
  ClientAPI_GetOptionsManager(second.Put());
  // Each request hands out a new manager, so callers cannot compare pointers to recognise it.
  EXPECT_TRUE(first && second && first.Get() != second.Get());

  TApiTestGenerator generator;
  ClientAPI_SetCurrentOutputGenerator(&generator);
  ClientAPI_SetCurrentOutputGenerator(&generator);
  ComPtr<IInterface> held;
  ClientAPI_GetCurrentOutputGenerator(held.Put());
  EXPECT_EQ(held.Get(), &generator);
  // Null is the way to clear the generator, and the getter then answers null.
  ClientAPI_SetCurrentOutputGenerator(nullptr);
  ClientAPI_GetCurrentOutputGenerator(held.Put());
  EXPECT_FALSE(held);

  // The two forms part here: after false is stored the object answers false, while the export
  // still answers true.
  ClientAPI_SetUseExternalWebBrowser(false);
  EXPECT_TRUE(ClientAPI_GetUseExternalWebBrowser());
  EXPECT_FALSE(CallByName(FApi.Get(), "GetUseExternalWebBrowser", {}).AsBool());

  // Emptied first, so that the kind added next is at index 0 and the count is 1.
  ClientAPI_SetPrefNoRestoreKindClear();
  ClientAPI_SetPrefNoRestoreKindAdd("PCB");
  std::string kind = "junk";
  EXPECT_EQ(FApi->GetPrefNoRestoreKind(0, kind), S_OK);
  EXPECT_EQ(kind, "PCB");
  // The index equal to the count is the edge case: the object succeeds with an empty text, whereas
  // the export below does not touch the buffer. A negative index is an error in both, a failed
  // status from the object and an exception from the export.
  EXPECT_EQ(FApi->GetPrefNoRestoreKind(1, kind), S_OK);
  EXPECT_EQ(kind, "");
  EXPECT_TRUE(Failed(FApi->GetPrefNoRestoreKind(-1, kind)));
  char buffer[16] = "kept";
  ClientAPI_GetPrefNoRestoreKind(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "kept") << "an index at the count leaves the buffer untouched";
  EXPECT_THROW(ClientAPI_GetPrefNoRestoreKind(-1, buffer, sizeof buffer), EListError);

  ComPtr<IInterface> monitor;
  // Success with a null result is the expected answer, so callers must test the pointer as well as
  // the status.
  EXPECT_EQ(FApi->GetAnalyticsMonitor(monitor.Put()), S_OK);
  EXPECT_FALSE(monitor);

  EXPECT_THROW(ClientAPI_SetGroupingInDocumentsBar(7), Exception);
}

TEST_F(ClientAPI, TheApplicationObjectHandsOutNewObjectsSharingOneCursorStack) {
  TClient client;
  ComPtr<IClientAPI_Interface> a, b;
  ASSERT_EQ(client.CreateClientAPI(a.Put()), S_OK);
  ASSERT_EQ(client.CreateClientAPI(b.Put()), S_OK);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get());

  // The steps below count their pushes from an empty stack, so a leftover entry must stop the
  // test.
  ASSERT_TRUE(client_api::BusyCursorStack().empty());
  // Set apart from the cursor shapes, to show at the end that changing the shape leaves the
  // position alone.
  gui::SetCursorPos(12, 34);
  EXPECT_EQ(a->BeginCursor(-11), S_OK);
  // The stack now holds -11 under -4. Ending one brings back the wait cursor, and ending the other
  // restores the arrow.
  ClientAPI_BeginCursor(-4);
  EXPECT_EQ(gui::ProcessCursor(), gui::IDC_IBEAM);
  EXPECT_EQ(b->EndCursor(), S_OK);
  EXPECT_EQ(gui::ProcessCursor(), gui::IDC_WAIT) << "the other object sees the same stack";
  ClientAPI_EndCursor();
  EXPECT_EQ(gui::ProcessCursor(), gui::IDC_ARROW);
  // A shape set without the stack: an unmatched EndCursor must leave the cross in place and not
  // fall back to the arrow.
  gui::SetProcessCursor(gui::IDC_CROSS);
  ClientAPI_EndCursor();
  EXPECT_EQ(gui::ProcessCursor(), gui::IDC_CROSS) << "an empty stack changes nothing";
  TPoint position;
  gui::GetCursorPos(position);
  EXPECT_EQ(position, (TPoint{12, 34}));

  // The framework's own cursors are shown, not hidden.
  ClientAPI_BeginCursor(-21);
  EXPECT_EQ(gui::ProcessCursor(), gui::IDC_HANDPOINT);
  EXPECT_TRUE(gui::IsKnownCursor(gui::ProcessCursor()));
  ClientAPI_BeginCursor(-18);
  EXPECT_EQ(gui::ProcessCursor(), gui::IDC_NO);
  // A refused number must not be pushed. The two EndCursor calls below match the two accepted
  // cursors, so a stray entry would leave the stack filled at the end.
  EXPECT_THROW(ClientAPI_BeginCursor(-23), Exception);
  EXPECT_TRUE(Failed(a->BeginCursor(1)));
  ClientAPI_EndCursor();
  ClientAPI_EndCursor();
  EXPECT_TRUE(client_api::BusyCursorStack().empty());
}

}  // namespace clientapi_test
