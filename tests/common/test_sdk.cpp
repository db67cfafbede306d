// Late binding against the stand-in libraries, which the build copies into "System/" beside this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "base/RT_Exceptions.h"
#include "common/RT_SDKLibraries.h"
#include "platform/DynamicLibrary.h"

namespace fs = std::filesystem;

namespace {

// The probe interfaces differ in their identifiers, which serve as keys for name tables. Their
// destructors are protected, so an object can't be deleted through an interface pointer.
struct IProbe : IInterface {
  static constexpr GUID IID = MakeGUID("{5A1B2C3D-4E5F-4061-8273-849506A7B8C9}");
  virtual HRESULT Nothing() = 0;

 protected:
  ~IProbe() = default;
};

struct IProbeExtra : IInterface {
  static constexpr GUID IID = MakeGUID("{6B2C3D4E-5F60-4172-9384-95A6B7C8D9EA}");
  virtual HRESULT Nothing2() = 0;

 protected:
  ~IProbeExtra() = default;
};

struct IProbeChild : IInterface {
  static constexpr GUID IID = MakeGUID("{7C3D4E5F-6071-4283-A495-A6B7C8D9EAFB}");
  virtual HRESULT Nothing3() = 0;

 protected:
  ~IProbeChild() = default;
};

class TProbe : public TDispatchObject, public IProbe, public IProbeExtra {
  // The order of the interfaces in this list is significant: name lookup asks IProbe before
  // IProbeExtra.
  ZEB_CLASS(TProbe, TDispatchObject, IProbe, IProbeExtra)

 public:
  HRESULT Nothing() override { return S_OK; }
  HRESULT Nothing2() override { return S_OK; }
};

// Adds one interface on a more derived level, so that lookup by class can be told apart from
// lookup by interface.
class TProbeChild : public TProbe, public IProbeChild {
  ZEB_CLASS(TProbeChild, TProbe, IProbeChild)

 public:
  HRESULT Nothing3() override { return S_OK; }
};

std::string TestFolder() {
  std::string exe = GetProgramFilePath();
  // Keeps the trailing slash, since callers append directly: "/a/b/test" gives "/a/b/". Without a
  // slash, npos + 1 wraps to 0 and the result is empty.
  return exe.substr(0, exe.rfind('/') + 1);
}

std::string SystemCopy(const char* stem) { return TestFolder() + "System/" + stem + ".so"; }

// What a stand-in's invoke handler saw.
struct TCallLog {
  // Must stay the first member, because the tests write TCallLog{"zeb"} to set the answer alone.
  const char* Answer = "";
  int Calls = 0;
  DISPID DispId = 0;
  uint16_t Flags = 0;
  IInterface* Object = nullptr;
  const TClassDescriptor* Class = nullptr;
};

HRESULT RecordCall(void* context, IInterface* object, const TClassDescriptor* objectClass, DISPID dispId,
                   uint16_t flags, DISPPARAMS*, Variant* result, EXCEPINFO*, uint32_t*) {
  // The context registered with the handler is the log itself, so the log has to be alive whenever
  // a call can arrive.
  auto* log = static_cast<TCallLog*>(context);
  ++log->Calls;
  log->DispId = dispId;
  log->Flags = flags;
  log->Object = object;
  log->Class = objectClass;
  if (result) *result = Variant(log->Answer);
  return S_OK;
}

// Leaves by exception, so that a test can see Invoke turn it into DISP_E_EXCEPTION and pass the
// message on.
HRESULT Throwing(void*, IInterface*, const TClassDescriptor*, DISPID, uint16_t, DISPPARAMS*, Variant*, EXCEPINFO*,
                 uint32_t*) {
  throw Exception("script failed");
}

// One loaded stand-in (the same module the loader uses when the path is the same) and its
// registration entries; undoes its registrations when it goes.
class TStandIn {
 public:
  explicit TStandIn(const std::string& path) {
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function and
    // can't be used in a constructor.
    EXPECT_TRUE(FLib.Load(path)) << FLib.LastError();
    FNames = FLib.Entry<TSdkRegisterNameTable>(SdkEntryName::RegisterNameTable);
    FHandlers = FLib.Entry<TSdkRegisterInvokeHandler>(SdkEntryName::RegisterInvokeHandler);
    EXPECT_TRUE(FNames && FHandlers);
  }
  ~TStandIn() {
    // A null table with count 0 removes the names, and a null handler removes a DispID. The module
    // may be shared with the loader, so entries left behind would show up in other tests. The
    // library member is still loaded while this body runs.
    for (const GUID& iid : FTables) FNames(&iid, nullptr, nullptr, 0);
    for (DISPID id : FIds) FHandlers(id, nullptr, nullptr);
  }
  void Name(const GUID& iid, const char* name, DISPID id) {
    // ASSERT returns on failure, so only tables that were really registered are noted for removal.
    ASSERT_EQ(FNames(&iid, &name, &id, 1), S_OK);
    FTables.push_back(iid);
  }
  void Handle(DISPID id, TSdkInvokeHandler handler, void* context) {
    ASSERT_EQ(FHandlers(id, handler, context), S_OK);
    FIds.push_back(id);
  }
  template <class Fn>
  Fn Entry(const char* name) const {
    return FLib.Entry<Fn>(name);
  }

 private:
  TDynamicLibrary FLib;
  TSdkRegisterNameTable FNames = nullptr;
  TSdkRegisterInvokeHandler FHandlers = nullptr;
  std::vector<GUID> FTables;
  std::vector<DISPID> FIds;
};

// A scratch folder laid out as program folder and module folder.
class TScratch {
 public:
  TScratch() {
    // The test's name keeps the folders of different tests apart. It is available only while a
    // test runs, so a TScratch must be created inside one.
    FRoot = fs::temp_directory_path() / ("zeb_sdk_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left under the same name.
    fs::remove_all(FRoot);
    fs::create_directories(FRoot / "program");
    fs::create_directories(FRoot / "module");
  }
  ~TScratch() {
    std::error_code ignored;
    // The overload with an error code does not report failures by throwing, which matters in a
    // destructor.
    fs::remove_all(FRoot, ignored);
  }
  std::string Program() const { return (FRoot / "program").string() + "/"; }
  std::string Module() const { return (FRoot / "module").string() + "/"; }
  // Copies a stand-in into a folder under the scratch root; answers the copy's path.
  std::string Put(const char* stem, const std::string& folder) const {
    fs::create_directories(folder);
    // The folder must end with a slash, because the file name is appended as it is.
    std::string target = folder + stem + ".so";
    fs::copy_file(SystemCopy(stem), target, fs::copy_options::overwrite_existing);
    return target;
  }

 private:
  fs::path FRoot;
};

// Invokes a method without arguments and hands the status back through the pointer. Exception
// details are dropped, so a test that needs them calls Invoke directly.
Variant Call(IDispatch* target, DISPID id, HRESULT* status) {
  Variant result;
  DISPPARAMS none;
  EXCEPINFO excep;
  uint32_t argErr = 0;
  *status = target->Invoke(id, GUID{}, 0, DISPATCH_METHOD, &none, &result, &excep, &argErr);
  return result;
}

TEST(LateBinding, DispIdsSplitBetweenTheLibrariesAt500000) {
  TStandIn zeb(SystemCopy("ZebSDK")), ordan(SystemCopy("OrdanSDK"));
  TCallLog zebLog{"zeb"}, ordanLog{"ordan"};
  // Both libraries register both numbers with different answers, so the answer reveals which one
  // was asked: 499999 goes to ZebSDK, 500000 to OrdanSDK.
  for (DISPID id : {499999, 500000}) {
    zeb.Handle(id, RecordCall, &zebLog);
    ordan.Handle(id, RecordCall, &ordanLog);
  }
  ComPtr<TProbe> probe(NewInstance<TProbe>());
  ComPtr<IDispatch> disp = probe.As<IDispatch>();

  HRESULT status = E_FAIL;
  EXPECT_EQ(Call(disp.Get(), 499999, &status).AsString(), "zeb");
  EXPECT_EQ(status, S_OK);
  EXPECT_EQ(zebLog.Calls, 1);
  EXPECT_EQ(zebLog.DispId, 499999);
  EXPECT_EQ(zebLog.Flags, DISPATCH_METHOD);
  // The class reaches IInterface through several bases, so a direct cast would be ambiguous; the
  // step through TReferencedObject picks the one the handler is given.
  EXPECT_EQ(zebLog.Object, static_cast<IInterface*>(static_cast<TReferencedObject*>(probe.Get())));
  EXPECT_EQ(zebLog.Class, &TProbe::StaticClassDescriptor);

  EXPECT_EQ(Call(disp.Get(), 500000, &status).AsString(), "ordan");
  EXPECT_EQ(status, S_OK);
  EXPECT_EQ(ordanLog.Calls, 1);
  EXPECT_EQ(ordanLog.DispId, 500000);
  // Still one call: ZebSDK was not tried for 500000, although it has a handler for it.
  EXPECT_EQ(zebLog.Calls, 1);

  Call(disp.Get(), 123, &status);
  EXPECT_EQ(status, DISP_E_MEMBERNOTFOUND) << "an unregistered DispID";

  zeb.Handle(77, Throwing, nullptr);
  Variant result;
  DISPPARAMS none;
  EXCEPINFO excep;
  // The exception thrown in the handler must not reach the caller; it comes back as a status, with
  // its text in the description.
  EXPECT_EQ(disp->Invoke(77, GUID{}, 0, DISPATCH_METHOD, &none, &result, &excep, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(excep.Description, "script failed");
}

TEST(LateBinding, NameLookupAsksOrdanFirstThenZebClassByClass) {
  TStandIn zeb(SystemCopy("ZebSDK")), ordan(SystemCopy("OrdanSDK"));
  ComPtr<TProbeChild> child(NewInstance<TProbeChild>());
  ComPtr<IDispatch> disp = child.As<IDispatch>();
  const char* run[] = {"Run"};
  DISPID id = 0;

  EXPECT_EQ(disp->GetIDsOfNames(GUID{}, run, 1, 0, &id), DISP_E_MEMBERNOTFOUND);
  // A failed lookup overwrites the caller's number instead of leaving the 0 from above.
  EXPECT_EQ(id, DISPID_UNKNOWN);

  // From here each registration adds a rival entry for the same name, and the answer moves from 10
  // to 500020, 500010 and finally 30. The order of the steps is therefore part of the test.
  zeb.Name(IProbe::IID, "Run", 10);
  ASSERT_EQ(disp->GetIDsOfNames(GUID{}, run, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 10);

  // Registered for the later interface, it still beats ZebSDK's entry for the first one: within a
  // class, the library counts before the interface.
  ordan.Name(IProbeExtra::IID, "Run", 500020);
  ASSERT_EQ(disp->GetIDsOfNames(GUID{}, run, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 500020) << "OrdanSDK is asked before ZebSDK";

  ordan.Name(IProbe::IID, "Run", 500010);
  ASSERT_EQ(disp->GetIDsOfNames(GUID{}, run, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 500010) << "a class's interfaces are asked in declaration order";

  // Only ZebSDK knows this entry, yet it beats both OrdanSDK entries, because those belong to the
  // ancestor class.
  zeb.Name(IProbeChild::IID, "Run", 30);
  ASSERT_EQ(disp->GetIDsOfNames(GUID{}, run, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 30) << "the most derived class is asked (of both libraries) before its ancestors";

  // One known interface: OrdanSDK first, then ZebSDK.
  ASSERT_EQ(SDKGetIDsOfNamesForInterface(IProbe::IID, run, 1, &id), S_OK);
  EXPECT_EQ(id, 500010);
  // OrdanSDK has no table for this interface, so the question passes on to ZebSDK.
  ASSERT_EQ(SDKGetIDsOfNamesForInterface(IProbeChild::IID, run, 1, &id), S_OK);
  EXPECT_EQ(id, 30);
  const char* unknown[] = {"Walk"};
  EXPECT_EQ(SDKGetIDsOfNamesForInterface(IProbe::IID, unknown, 1, &id), DISP_E_MEMBERNOTFOUND);
  // Asking for zero names is an argument error, even though the name in the array is known.
  EXPECT_EQ(SDKGetIDsOfNamesForInterface(IProbe::IID, run, 0, &id), E_INVALIDARG);
}

TEST(LateBinding, WithNeitherLibraryEveryCallAnswersMemberNotFound) {
  TScratch scratch;
  // Both folders exist but are empty, so neither library can be loaded.
  TSDKLibraries libraries(scratch.Program(), scratch.Module());
  EXPECT_FALSE(libraries.ZebAvailable());
  EXPECT_FALSE(libraries.OrdanAvailable());

  const char* names[] = {"Run"};
  DISPID id = 5;
  EXPECT_EQ(libraries.GetIDsOfNames(TProbeChild::StaticClassDescriptor, names, 1, &id), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  EXPECT_EQ(libraries.GetIDsOfNamesForInterface(IProbe::IID, names, 1, &id), DISP_E_MEMBERNOTFOUND);
  for (DISPID dispId : {0, 499999, 500000}) {
    // Starts filled, to show that a failed call clears the result. The three numbers cover both
    // sides of the split at 500000.
    Variant result("stale");
    EXPECT_EQ(libraries.Invoke(nullptr, &TProbe::StaticClassDescriptor, dispId, DISPATCH_METHOD, nullptr, &result,
                               nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(result.IsEmpty());
  }
  // A non-null filler that is never dereferenced; it shows that the failing call sets the pointer
  // to null.
  IInterface* out = reinterpret_cast<IInterface*>(&id);
  EXPECT_EQ(libraries.GetHardInterfaceByDispatch(IProbe::IID, nullptr, &out), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(out, nullptr);
  std::string name = "stale";
  // An absent library is an ordinary "no" here: false and an emptied name, without an exception.
  EXPECT_NO_THROW(EXPECT_FALSE(libraries.ResolveServiceName(IProbe::IID, name)));
  EXPECT_EQ(name, "");
  EXPECT_NO_THROW(libraries.RegisterHardInterfaceAdaptersFactory(nullptr, nullptr, nullptr));

  // A failed load is tried again at the next need.
  scratch.Put("ZebSDK", scratch.Program() + "System/");
  EXPECT_TRUE(libraries.ZebAvailable());
  EXPECT_FALSE(libraries.OrdanAvailable());
  EXPECT_EQ(libraries.GetHardInterfaceByDispatch(IProbe::IID, nullptr, &out), S_OK);
  EXPECT_EQ(out, nullptr) << "the stand-in builds no early-bound interfaces";
}

TEST(LateBinding, ProgramSystemFolderComesBeforeTheModuleFolder) {
  TScratch scratch;
  std::string inSystem = scratch.Put("ZebSDK", scratch.Program() + "System/");
  std::string besideModule = scratch.Put("ZebSDK", scratch.Module());
  scratch.Put("OrdanSDK", scratch.Module());
  // The two copies have different paths and thus load as separate modules with their own handlers,
  // so the answer tells which copy was used.
  TStandIn first(inSystem), second(besideModule);
  TCallLog firstLog{"system"}, secondLog{"module"};
  first.Handle(1, RecordCall, &firstLog);
  second.Handle(1, RecordCall, &secondLog);

  Variant result;
  TSDKLibraries both(scratch.Program(), scratch.Module());
  EXPECT_EQ(both.Invoke(nullptr, nullptr, 1, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.AsString(), "system");
  EXPECT_TRUE(both.OrdanAvailable()) << "each library is looked for on its own";

  // The program folder given here does not exist, which leaves the module folder as the only place
  // to look.
  TSDKLibraries moduleOnly(scratch.Module() + "nowhere/", scratch.Module());
  EXPECT_EQ(moduleOnly.Invoke(nullptr, nullptr, 1, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.AsString(), "module");
  // One call each: neither lookup reached the other copy.
  EXPECT_EQ(firstLog.Calls, 1);
  EXPECT_EQ(secondLog.Calls, 1);
}

// ---- ZebSDK's adapter side, on a private copy so that its callbacks start unset ---------------

struct TAdapterCalls {
  // Static because the callbacks receive no context pointer. The values last for the whole
  // process, so a test that changes ResolveStatus has to restore it.
  static inline int Removed = 0;
  static inline HRESULT ResolveStatus = S_OK;
};

HRESULT GetAdapterCallback(const GUID*, IDispatch*, IInterface** out) {
  *out = nullptr;
  return S_OK;
}

HRESULT RemoveAdapterCallback(const GUID*, IDispatch*, bool* removed) {
  ++TAdapterCalls::Removed;
  *removed = true;
  return S_OK;
}

HRESULT ResolveServiceNameCallback(const GUID* iid, std::string* name, bool* found) {
  // On this path neither the name nor the flag is written, so the caller has to go by the status
  // alone.
  if (Failed(TAdapterCalls::ResolveStatus)) return TAdapterCalls::ResolveStatus;
  *found = *iid == IProbe::IID;
  if (*found) *name = "Probe";
  return S_OK;
}

TEST(LateBinding, ZebServesServiceNamesAndRemovalThroughTheHostCallbacks) {
  TScratch scratch;
  std::string copy = scratch.Put("ZebSDK", scratch.Program() + "System/");
  TSDKLibraries libraries(scratch.Program(), "");
  // Loads the same file as the loader above and so reaches the same module, whose removal entry is
  // called directly.
  TStandIn zeb(copy);
  auto remove = zeb.Entry<TSdkRemoveHardInterfaceAdapter>(SdkEntryName::RemoveHardInterfaceAdapter);
  ASSERT_TRUE(remove);

  std::string name;
  // Starts as true so that the false checked below must have been written by the call.
  bool removed = true;
  EXPECT_FALSE(libraries.ResolveServiceName(IProbe::IID, name));
  // Before the host registers anything, removal succeeds and reports that nothing was removed.
  EXPECT_EQ(remove(&IProbe::IID, nullptr, &removed), S_OK);
  EXPECT_FALSE(removed);

  // A set with missing callbacks is refused as a whole, and the complete set can still be
  // registered afterwards.
  EXPECT_THROW(libraries.RegisterHardInterfaceAdaptersFactory(GetAdapterCallback, nullptr, nullptr), Exception)
      << "a refused registration is raised";
  libraries.RegisterHardInterfaceAdaptersFactory(GetAdapterCallback, RemoveAdapterCallback,
                                                 ResolveServiceNameCallback);
  EXPECT_TRUE(libraries.ResolveServiceName(IProbe::IID, name));
  EXPECT_EQ(name, "Probe");
  EXPECT_FALSE(libraries.ResolveServiceName(IProbeChild::IID, name));
  EXPECT_EQ(name, "");
  EXPECT_EQ(remove(&IProbe::IID, nullptr, &removed), S_OK);
  EXPECT_TRUE(removed);
  EXPECT_EQ(TAdapterCalls::Removed, 1);

  TAdapterCalls::ResolveStatus = E_UNEXPECTED;
  // A failing status from the host is raised, unlike an unknown interface, which only answers
  // false. The name is emptied in both cases.
  EXPECT_THROW(libraries.ResolveServiceName(IProbe::IID, name), Exception);
  EXPECT_EQ(name, "");
  TAdapterCalls::ResolveStatus = S_OK;
}

TEST(LateBinding, ZebAnswersAnEarlyBoundInterfaceFromTheObjectUntilTheHostsFactoryIsThere) {
  TScratch scratch;
  std::string copy = scratch.Put("ZebSDK", scratch.Program() + "System/");
  TSDKLibraries libraries(scratch.Program(), "");
  TStandIn zeb(copy);
  ComPtr<TProbe> probe(NewInstance<TProbe>());
  IDispatch* dispatch = static_cast<IDispatch*>(probe.Get());

  IInterface* out = nullptr;
  EXPECT_EQ(libraries.GetHardInterfaceByDispatch(IProbeExtra::IID, dispatch, &out), S_OK);
  EXPECT_EQ(out, static_cast<IProbeExtra*>(probe.Get())) << "the object's own interface";
  // One reference belongs to the smart pointer and one to the returned interface, which the caller
  // has to release.
  EXPECT_EQ(probe->RefCount(), 2);
  out->Release();
  EXPECT_EQ(libraries.GetHardInterfaceByDispatch(IProbeChild::IID, dispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  libraries.RegisterHardInterfaceAdaptersFactory(GetAdapterCallback, RemoveAdapterCallback, ResolveServiceNameCallback);
  // A filler that carries no reference; the call must replace it with the null from the host's
  // callback.
  out = reinterpret_cast<IInterface*>(probe.Get());
  // The object still implements this interface, so the null shows that the registered factory
  // replaces the object's own answer.
  EXPECT_EQ(libraries.GetHardInterfaceByDispatch(IProbeExtra::IID, dispatch, &out), S_OK);
  EXPECT_EQ(out, nullptr) << "the host's factory answers once registered";
}

}  // namespace
