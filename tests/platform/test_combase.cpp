/*
 * Checks the COM-style base layer: GUID text, status codes, counted pointers, variants, calls by
 * name and the loading of shared libraries. Two small objects stand on the other side of the
 * interfaces: one counts its references and reports its own deletion, the other lives on the stack
 * and records the arguments it receives. The library tests write small files into a temporary
 * folder named after the process id, so runs side by side do not meet, and remove it at the end.
 */
#include <gtest/gtest.h>

#include <exception>
#include <fstream>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ComBase.h"
#include "platform/Dispatch.h"
#include "platform/DynamicLibrary.h"
#include "platform/Variant.h"

namespace {

TEST(Guid, TextFormRoundTripsAndParsesAnyCase) {
  // Being constexpr, this text is parsed by the compiler; the parse below does the same work at
  // run time, and both must agree.
  constexpr GUID g = MakeGUID("{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}");
  EXPECT_EQ(GUIDToString(g), "{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}");
  GUID parsed;
  ASSERT_TRUE(TryStringToGUID("{4c11ef71-6297-4e2b-90d1-7f5f1a9e2ade}", parsed));
  EXPECT_EQ(parsed, g);
  EXPECT_EQ(std::hash<GUID>()(parsed), std::hash<GUID>()(g));
  // Apart from the empty text, each entry breaks one thing: a digit missing at the end, a letter
  // in place of a dash, a digit that is not hexadecimal, and no opening brace.
  for (const char* bad : {"", "{4C11EF71-6297-4E2B-90D1-7F5F1A9E2AD}", "{4C11EF71x6297-4E2B-90D1-7F5F1A9E2ADE}",
                          "{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADG}", "4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}"}) {
    // Starts out with a known value, so a parser that wrote part of its result before failing
    // would be noticed.
    GUID out = g;
    EXPECT_FALSE(TryStringToGUID(bad, out)) << bad;
    EXPECT_EQ(out, g) << "a failed parse leaves the output alone";
  }
}

TEST(StatusCodes, StandardValues) {
  // Status codes are signed and failures are negative, so they are compared as unsigned numbers to
  // match the usual hexadecimal form.
  EXPECT_EQ(static_cast<uint32_t>(E_NOINTERFACE), 0x80004002u);
  EXPECT_EQ(static_cast<uint32_t>(E_NOTIMPL), 0x80004001u);
  EXPECT_EQ(static_cast<uint32_t>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<uint32_t>(E_POINTER), 0x80004003u);
  EXPECT_EQ(static_cast<uint32_t>(E_UNEXPECTED), 0x8000FFFFu);
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_MEMBERNOTFOUND), 0x80020003u);
  EXPECT_TRUE(Failed(E_FAIL));
  // S_FALSE is not zero but still counts as success, so a result must not be tested by comparing
  // it with S_OK alone.
  EXPECT_TRUE(Succeeded(S_FALSE));
}

struct ICounted : IInterface {
  static constexpr GUID IID = MakeGUID("{11111111-2222-3333-4444-555555555555}");
};

// Starts with a count of zero, so the first pointer to hold it must add the first reference. It
// has to be created with new, because the last release deletes it. The counter it reports to
// belongs to the test and must outlive it.
struct Counted final : ICounted {
  int refs = 0;
  int* deleted;
  explicit Counted(int* d) : deleted(d) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == ICounted::IID || iid == IInterface::IID) {
      *obj = static_cast<ICounted*>(this);
      // A successful query hands the caller a reference of its own, which the caller must release.
      AddRef();
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override {
    // The count is copied first, because the member no longer exists after the object deletes
    // itself.
    int r = --refs;
    if (r == 0) {
      ++*deleted;
      delete this;
    }
    return r;
  }
};

TEST(ComPtr, CountsReferencesThroughCopiesMovesAndQueries) {
  int deleted = 0;
  {
    ComPtr<ICounted> a(new Counted(&deleted));
    ComPtr<ICounted> b = a;
    // The move passes on the reference without changing the count: a and c hold two, and the query
    // below makes it three.
    ComPtr<ICounted> c = std::move(b);
    EXPECT_FALSE(b);
    ComPtr<IInterface> base = a.As<IInterface>();
    EXPECT_TRUE(base);
    EXPECT_TRUE(Supports<ICounted>(base.Get()));
    EXPECT_FALSE(Supports<IDispatch>(base.Get()));
    a = c;  // self-equal assignment keeps the object
    EXPECT_EQ(deleted, 0);
  }
  // One deletion, and only after the block, shows that every reference added was released once,
  // including those taken by the support checks.
  EXPECT_EQ(deleted, 1);
}

TEST(Variant, KindsConversionsAndByReference) {
  Variant v(int32_t{42});
  EXPECT_EQ(v.Type(), varInteger);
  EXPECT_EQ(v.AsString(), "42");
  EXPECT_DOUBLE_EQ(Variant(std::string("2.5")).AsDouble(), 2.5);
  EXPECT_TRUE(Variant(std::string("TRUE")).AsBool());
  EXPECT_THROW(Variant(std::string("x")).AsInt(), EVariantError);
  EXPECT_TRUE(Variant::Null().IsNull());
  Variant arr = Variant::Array({Variant(1), Variant("a")});
  Variant copy = arr;
  copy.AsArray()[0] = Variant(2);
  EXPECT_EQ(arr.AsArray()[0].AsInt(), 1) << "array copies do not share items";
  Variant target(int32_t{1});
  // Holds the address of the target, so the target must outlive it. Writing through it also
  // changes the target's kind, here from integer to text.
  Variant ref = Variant::ByRef(&target);
  ref.Deref() = Variant(std::string("set"));
  EXPECT_EQ(target.AsString(), "set");
  EXPECT_EQ(ref.AsString(), "set");
}

// Lives on the stack, so its counting methods return a constant and nothing ever deletes it. It
// knows one method, whose id it hands out by name and expects back in the call.
struct NamedDispatch final : IDispatch {
  std::vector<Variant> seen;
  uint16_t seenFlags = 0;
  HRESULT QueryInterface(const GUID&, void** obj) override { *obj = nullptr; return E_NOINTERFACE; }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const char* const* names, uint32_t, LCID, DISPID* ids) override {
    if (std::string(names[0]) != "Create") return DISP_E_UNKNOWNNAME;
    ids[0] = 7;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, const GUID&, LCID, uint16_t flags, DISPPARAMS* p, Variant* result, EXCEPINFO*,
                 uint32_t*) override {
    if (id != 7) return DISP_E_MEMBERNOTFOUND;
    seenFlags = flags;
    // The arguments are copied out, because the array belongs to the caller and need not last
    // beyond the call.
    seen.assign(p->rgvarg, p->rgvarg + p->cArgs);
    *result = Variant(std::string("made"));
    return S_OK;
  }
};

TEST(Dispatch, CallByNamePassesArgumentsLastFirst) {
  NamedDispatch d;
  Variant result;
  ASSERT_EQ(DispatchCallByName(&d, "Create", DISPATCH_METHOD, {Variant(1), Variant("two")}, &result), S_OK);
  EXPECT_EQ(result.AsString(), "made");
  ASSERT_EQ(d.seen.size(), 2u);
  // Arguments travel in reverse: the call lists 1 and then "two", and the object sees "two" at
  // index 0 and 1 at index 1.
  EXPECT_EQ(d.seen[0].AsString(), "two");
  EXPECT_EQ(d.seen[1].AsInt(), 1);
  // The failed name lookup is passed back as the result of the whole call.
  EXPECT_EQ(DispatchCallByName(&d, "Other", DISPATCH_METHOD, {}, &result), DISP_E_UNKNOWNNAME);
}

TEST(DynamicLibrary, MapsDllNamesToSharedObjects) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("zeb-dl-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "libBar.so") << "x";
  std::ofstream(dir / "Foo.so") << "x";
  EXPECT_EQ(FindSharedLibraryFile((dir / "Foo.dll").string()), (dir / "Foo.so").string());
  // The ending is matched without regard to case, and the name is also tried with the lib prefix.
  EXPECT_EQ(FindSharedLibraryFile((dir / "Bar.DLL").string()), (dir / "libBar.so").string());
  EXPECT_EQ(FindSharedLibraryFile((dir / "Missing.dll").string()), "");
  TDynamicLibrary lib;
  // A file found by name is not yet a library: one letter of content makes the load fail, with a
  // reason kept for the caller.
  EXPECT_FALSE(lib.Load((dir / "Foo.so").string()));
  EXPECT_FALSE(lib.LastError().empty());
  fs::remove_all(dir);
  EXPECT_FALSE(GetProgramFilePath().empty());
}

// A file the loader would map beyond its end (a library cut short), a pipe, or no library at all
// never reaches the loader: each is refused with what is wrong with it.
TEST(DynamicLibrary, FilesThatCannotBeMappedWholeAreRefusedBeforeLoading) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zeb-dlcut-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A real library of this process, cut after its first 4 KiB.
  const std::string library = GetModuleFilePathOf(reinterpret_cast<const void*>(&std::terminate));
  // The function must come from a shared runtime library. Linked into the program itself, it would
  // give the program's own path and no library to cut.
  ASSERT_NE(library, GetProgramFilePath());
  {
    std::ifstream in(library, std::ios::binary);
    // The first 4 KiB keep the ELF header, so the file is refused for its length and not for
    // lacking a header.
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(dir / "libCut.so", std::ios::binary) << head;
  }
  std::ofstream(dir / "libText.so") << "not a library at all, but longer than an ELF header would be\n";
  // The pipe has no writer, so opening it in the blocking way would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo((dir / "libPipe.so").c_str(), 0600), 0);
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"libCut.so", "the file is cut short"},
      {"libText.so", "no ELF header"},
      {"libPipe.so", "not a regular file"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / c.file).string();
    TDynamicLibrary lib;
    EXPECT_FALSE(lib.Load(path)) << c.file;
    EXPECT_NE(lib.LastError().find(c.reason), std::string::npos) << lib.LastError();
    EXPECT_NE(lib.LastError().find(path), std::string::npos) << lib.LastError();
    std::string error;
    // The plain handle function must refuse the same files for the same reasons as the class does.
    EXPECT_EQ(LoadLibraryHandle(path, error), HMODULE{0}) << c.file;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

}  // namespace
