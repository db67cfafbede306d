/*
 * Exercises reference-counted objects, their class descriptors, adapters that outlive what they
 * adapt, and the string scrambler. Small test classes report their destruction through a counter,
 * so a test can tell the exact step at which an object dies. Objects from NewInstance start with a
 * count of zero: they must be put into a ComPtr or freed explicitly. Interface queries are
 * answered from the lists given to the class macros, not from C++ inheritance, and several tests
 * depend on the order and place of those declarations.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "platform/CodePages.h"

namespace {

struct ITestA : IInterface {
  static constexpr GUID IID = MakeGUID("{0B6C1D34-5E2F-4A1B-9C3D-7E8F90A1B2C3}");
  virtual HRESULT GetValue(int32_t* value) = 0;

 protected:
  // Protected and not virtual, so an object cannot be deleted through the interface; its life is
  // ended by Release or by its owner.
  ~ITestA() = default;
};

struct ITestB : IInterface {
  static constexpr GUID IID = MakeGUID("{1C7D2E45-6F30-4B2C-8D4E-8F90A1B2C3D4}");
  virtual HRESULT Ping() = 0;

 protected:
  ~ITestB() = default;
};

// Derives from ITestA; answered only where it is declared.
struct ITestAChild : ITestA {
  static constexpr GUID IID = MakeGUID("{2D8E3F56-7041-4C3D-9E5F-90A1B2C3D4E5}");
  virtual HRESULT Extra() = 0;

 protected:
  ~ITestAChild() = default;
};

// Declared by none of the classes here, for the queries that must fail.
const GUID UnknownIID = MakeGUID("{3E9F4067-8152-4D4E-8F60-A1B2C3D4E5F6}");

// The order of the interfaces in the macro is the order in the descriptor, which a test below
// checks by index.
class TCounted : public TDispatchObject, public ITestA, public ITestB {
  ZEB_CLASS(TCounted, TDispatchObject, ITestA, ITestB)

 public:
  // The counter belongs to the test and must outlive the object, whose destructor writes to it.
  explicit TCounted(int* destroyed) : FDestroyed(destroyed) {}
  ~TCounted() override { ++*FDestroyed; }
  HRESULT GetValue(int32_t* value) override {
    *value = 7;
    return S_OK;
  }
  HRESULT Ping() override { return S_OK; }

 private:
  int* FDestroyed;
};

// Contains two ITestA parts, one through TCounted and one through ITestAChild, so a conversion to
// ITestA must name the route.
class TCountedChild : public TCounted, public ITestAChild {
  ZEB_CLASS(TCountedChild, TCounted, ITestAChild)

 public:
  using TCounted::TCounted;
  // TCounted's version does not implement the ITestA inside ITestAChild. Without this override the
  // class would stay abstract; with it both parts answer 7.
  HRESULT GetValue(int32_t* value) override { return TCounted::GetValue(value); }
  HRESULT Extra() override { return S_OK; }
};

// Declares no interfaces of its own.
class TCountedLeaf : public TCountedChild {
  ZEB_CLASS_DESCRIPTOR(TCountedLeaf, TCountedChild)

 public:
  using TCountedChild::TCountedChild;
};

// Hands out and drops a reference to itself while it is being built.
class TSelfReferencing : public TReferencedObject {
  ZEB_CLASS_DESCRIPTOR(TSelfReferencing, TReferencedObject)

 public:
  explicit TSelfReferencing(int* destroyed) : FDestroyed(destroyed) {
    // Dropping this reference at the end of the constructor would destroy a half-built object if
    // the count had started at zero.
    ComPtr<IInterface> self(static_cast<IInterface*>(this));
    // Must be read while self is still alive, or the extra reference would not show.
    FCountInside = RefCount();
  }
  ~TSelfReferencing() override { ++*FDestroyed; }
  int32_t FCountInside = 0;

 private:
  int* FDestroyed;
};

// Lists ITestAChild but not its parent ITestA, the case for the test of undeclared parents.
class TOnlyChild : public TReferencedObject, public ITestAChild {
  ZEB_CLASS(TOnlyChild, TReferencedObject, ITestAChild)

 public:
  HRESULT GetValue(int32_t* value) override {
    *value = 1;
    return S_OK;
  }
  HRESULT Extra() override { return S_OK; }
};

class THostOwned : public TDispatchObjectNoRef, public ITestB {
  ZEB_CLASS(THostOwned, TDispatchObjectNoRef, ITestB)

 public:
  HRESULT Ping() override { return S_OK; }
};

TEST(ReferencedObject, CountStartsAtZeroAndLastReleaseDestroysOnce) {
  int destroyed = 0;
  TCounted* object = NewInstance<TCounted>(&destroyed);
  EXPECT_EQ(object->RefCount(), 0);
  {
    // The count goes to 1 here, 2 with the copy, back to 1 after Reset, then 2 and 1 through the
    // direct calls. The end of the block drops the last reference and destroys the object.
    ComPtr<ITestA> a(object);
    ComPtr<ITestA> b = a;
    EXPECT_EQ(object->RefCount(), 2);
    a.Reset();
    EXPECT_EQ(destroyed, 0);
    // Both calls return the count after the change.
    EXPECT_EQ(b->AddRef(), 2);
    EXPECT_EQ(b->Release(), 1);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ReferencedObject, SelfReferenceInConstructorDoesNotDestroy) {
  int destroyed = 0;
  TSelfReferencing* object = NewInstance<TSelfReferencing>(&destroyed);
  EXPECT_EQ(object->FCountInside, 2) << "held at 1 while constructing, plus the self-reference";
  EXPECT_EQ(destroyed, 0);
  // The hold kept during construction is given up without destroying the object, although the
  // count returns to zero.
  EXPECT_EQ(object->RefCount(), 0);
  ComPtr<IInterface> holder(static_cast<IInterface*>(object));
  holder.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(ReferencedObject, FreeWithReferencesRaisesAndKeepsTheObject) {
  int destroyed = 0;
  TCounted* object = NewInstance<TCounted>(&destroyed);
  ComPtr<ITestB> held(object);
  try {
    // Raising must happen before anything is torn down: afterwards the object still has its one
    // reference and dies normally when held lets go.
    object->Free();
    FAIL() << "Free with a reference must raise";
  } catch (const EInvalidPointer& e) {
    EXPECT_EQ(e.Message(), "Invalid Pointer");
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->RefCount(), 1);
  held.Reset();
  EXPECT_EQ(destroyed, 1);

  // Shares the counter with the first object, so its destruction takes it from 1 to 2.
  TCounted* unreferenced = NewInstance<TCounted>(&destroyed);
  unreferenced->Free();
  EXPECT_EQ(destroyed, 2);
}

TEST(ReferencedObject, CountsAtomicallyAcrossThreads) {
  int destroyed = 0;
  // This reference is kept throughout, so the count cannot properly reach zero while the threads
  // run.
  ComPtr<ITestA> first(NewInstance<TCounted>(&destroyed));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads make 80000 pairs of AddRef and Release. A lost update would leave the count
      // wrong, destroying the object too early or not at the final Reset.
      for (int i = 0; i < 20000; ++i) {
        ComPtr<ITestA> copy = first;
      }
    });
  // The threads use first by reference, so they must have ended before it is reset.
  for (auto& t : threads) t.join();
  EXPECT_EQ(destroyed, 0);
  first.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(ReferencedObject, QueryInterfaceWalksDescriptorsFromTheMostDerivedClass) {
  int destroyed = 0;
  TCountedLeaf* leaf = NewInstance<TCountedLeaf>(&destroyed);
  // The leaf has several IInterface parts; going through TReferencedObject picks the one that
  // stands for the object's identity.
  ComPtr<IInterface> hold(static_cast<TReferencedObject*>(leaf));

  // The expected addresses differ because each interface is its own part of the object. ITestA is
  // expected from the TCounted part, since that is the class that declares it.
  struct Case {
    GUID iid;
    void* expected;
  } cases[] = {
      {IInterface::IID, static_cast<IInterface*>(static_cast<TReferencedObject*>(leaf))},
      {IDispatch::IID, static_cast<IDispatch*>(leaf)},
      {ITestA::IID, static_cast<ITestA*>(static_cast<TCounted*>(leaf))},
      {ITestB::IID, static_cast<ITestB*>(leaf)},
      {ITestAChild::IID, static_cast<ITestAChild*>(leaf)},
  };
  for (const Case& c : cases) {
    void* out = nullptr;
    ASSERT_EQ(hold->QueryInterface(c.iid, &out), S_OK) << GUIDToString(c.iid);
    EXPECT_EQ(out, c.expected) << GUIDToString(c.iid);
    // One reference is held by hold and one by the answer. The Release below returns to 1, so the
    // next case starts equal.
    EXPECT_EQ(leaf->RefCount(), 2) << "the answered interface carries a reference";
    static_cast<IInterface*>(out)->Release();
  }

  // Starts non-null to show that a failed query clears the pointer.
  void* out = &destroyed;
  EXPECT_EQ(hold->QueryInterface(UnknownIID, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(hold->QueryInterface(ITestA::IID, nullptr), E_POINTER);

  // The interface a call through ITestA reaches is the object's own.
  ComPtr<ITestA> a = hold.As<ITestA>();
  int32_t value = 0;
  ASSERT_EQ(a->GetValue(&value), S_OK);
  EXPECT_EQ(value, 7);
  a.Reset();
  hold.Reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(ClassDescriptor, NamesParentsAndInterfacesInDeclarationOrder) {
  int destroyed = 0;
  ComPtr<ITestB> hold(NewInstance<TCountedLeaf>(&destroyed));
  // The way down from ITestB is unambiguous as only TCounted brings it in. Asking through the base
  // then shows that the descriptor is that of the real class.
  const TReferencedObject* asBase = static_cast<TCountedLeaf*>(static_cast<ITestB*>(hold.Get()));
  const TClassDescriptor& cls = asBase->ClassDescriptor();
  EXPECT_EQ(&cls, &TCountedLeaf::StaticClassDescriptor);

  std::vector<std::string> chain;
  // Parent is null at the root, which ends the walk.
  for (const TClassDescriptor* c = &cls; c; c = c->Parent) chain.push_back(c->ClassName);
  EXPECT_EQ(chain, (std::vector<std::string>{"TCountedLeaf", "TCountedChild", "TCounted", "TDispatchObject",
                                             "TReferencedObject"}));

  // Counts only a class's own declarations, not inherited ones.
  EXPECT_EQ(TCountedLeaf::StaticClassDescriptor.InterfaceCount, 0u);
  ASSERT_EQ(TCounted::StaticClassDescriptor.InterfaceCount, 2u);
  EXPECT_EQ(TCounted::StaticClassDescriptor.Interfaces[0].IID, ITestA::IID);
  EXPECT_EQ(TCounted::StaticClassDescriptor.Interfaces[1].IID, ITestB::IID);
  // The search starts at the leaf, which has none, and continues to its parent. The entry itself
  // is returned, not a copy.
  EXPECT_EQ(cls.FindInterface(ITestAChild::IID), &TCountedChild::StaticClassDescriptor.Interfaces[0]);
  EXPECT_EQ(cls.FindInterface(UnknownIID), nullptr);
}

TEST(ClassDescriptor, AnInterfaceParentIsAnsweredOnlyWhereDeclared) {
  ComPtr<ITestAChild> child(NewInstance<TOnlyChild>());
  EXPECT_TRUE(Supports<ITestAChild>(child.Get()));
  // The C++ conversion to ITestA exists, but a query compares declared ids only. A class that
  // should answer the parent as well must list it.
  EXPECT_FALSE(Supports<ITestA>(child.Get()));
}

TEST(DispatchObject, OffersNoTypeInformation) {
  int destroyed = 0;
  ComPtr<IDispatch> disp(NewInstance<TCounted>(&destroyed));
  // Non-zero at first, so the check below proves that the count is cleared even though the call is
  // refused.
  uint32_t count = 5;
  EXPECT_EQ(disp->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 0u);
  void* info = &count;
  EXPECT_EQ(disp->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

TEST(DispatchObjectNoRef, IgnoresCountingAndIsFreedByItsOwner) {
  auto* owned = new THostOwned();
  EXPECT_EQ(owned->RefCount(), 0);
  {
    // The inner block ends both pointers before the owner frees the object; since they do not keep
    // it alive, they must not outlast it.
    ComPtr<ITestB> b(owned);
    ComPtr<IDispatch> d = b.As<IDispatch>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->AddRef(), 0);
    EXPECT_EQ(d->Release(), 0);
  }
  EXPECT_EQ(owned->RefCount(), 0);
  owned->Free();  // no references are counted, so freeing is allowed

  // NewInstance leaves this kind of object at zero too, and a plain delete works as well as Free.
  THostOwned* created = NewInstance<THostOwned>();
  EXPECT_EQ(created->RefCount(), 0);
  delete created;
}

// ---- Adapted objects ---------------------------------------------------------------------------

class TThing : public TAdaptedObject {
  ZEB_CLASS_DESCRIPTOR(TThing, TAdaptedObject)

 public:
  int32_t FValue = 42;
};

class TThingAdapter : public TAdapterObject, public ITestA {
  ZEB_CLASS(TThingAdapter, TAdapterObject, ITestA)

 public:
  explicit TThingAdapter(TAdaptedObject* thing) : TAdapterObject(thing) {}
  ~TThingAdapter() override { ++Destroyed; }
  // Shared by all adapters and not reset between tests, so tests compare it with a value taken
  // beforehand.
  static inline int Destroyed = 0;

  HRESULT GetValue(int32_t* value) override {
    *value = 0;
    // AdaptedObject raises once the object is gone. The exception is turned into E_FAIL here so
    // that it does not cross the interface, and the value is already 0 by then.
    try {
      *value = static_cast<TThing*>(AdaptedObject())->FValue;
      return S_OK;
    } catch (const Exception& e) {
      FLastError = e.Message();
      return E_FAIL;
    }
  }
  std::string FLastError;
};

TEST(AdaptedObject, AdapterOutlivesItsObjectAndReportsAccessAfterDestruction) {
  int destroyedBefore = TThingAdapter::Destroyed;
  auto* thing = new TThing();
  TThingAdapter* adapter = thing->CreateAdapter<TThingAdapter>();
  EXPECT_EQ(thing->Adapter(), static_cast<IAdapter*>(adapter));
  EXPECT_EQ(adapter->RefCount(), 1) << "the adapted object keeps one reference";

  ComPtr<ITestA> held;
  // The query adds a second reference beside the one kept by the thing.
  ASSERT_EQ(adapter->QueryInterface(ITestA::IID, held.PutVoid()), S_OK);
  int32_t value = 0;
  EXPECT_EQ(held->GetValue(&value), S_OK);
  EXPECT_EQ(value, 42);

  delete thing;  // detaches and drops its reference; the server's reference keeps the adapter
  EXPECT_EQ(adapter->RefCount(), 1);
  EXPECT_EQ(held->GetValue(&value), E_FAIL);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(adapter->FLastError, "Object accessed after being destroyed");
  EXPECT_THROW(adapter->CheckObjectAlive(), EInvalidAccessToObject);
  EXPECT_EQ(TThingAdapter::Destroyed, destroyedBefore);
  held.Reset();
  EXPECT_EQ(TThingAdapter::Destroyed, destroyedBefore + 1);
}

TEST(AdaptedObject, NewAdapterDetachesThePreviousOne) {
  TThing thing;
  // This reference keeps the first adapter alive after it is replaced; without it the later check
  // would touch a destroyed object.
  ComPtr<IAdapter> first(thing.CreateAdapter<TThingAdapter>());
  auto* firstAdapter = static_cast<TThingAdapter*>(first.Get());
  EXPECT_NO_THROW(firstAdapter->CheckObjectAlive());
  TThingAdapter* second = thing.CreateAdapter<TThingAdapter>();
  EXPECT_THROW(firstAdapter->CheckObjectAlive(), EInvalidAccessToObject);
  EXPECT_NO_THROW(second->CheckObjectAlive());
  EXPECT_EQ(thing.Adapter(), static_cast<IAdapter*>(second));

  // The adapted object itself answers IInterface without counting.
  EXPECT_EQ(thing.AddRef(), 1);
  EXPECT_EQ(thing.Release(), 1);
  EXPECT_TRUE(Supports<IInterface>(&thing));
  EXPECT_FALSE(Supports<ITestA>(&thing));
}

// ---- Stored-password scrambling ----------------------------------------------------------------

bool IsUpperHex(const std::string& s) {
  // An empty string passes, as there is no character to reject.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

TEST(Scrambler, RoundTripsWindows1252TextAsUpperCaseHex) {
  const std::string texts[] = {"a", "Password1", "P\xC3\xA4sssw\xC3\xB6rd \xE2\x82\xAC", "\xC3\xBF\xE2\x80\xB0\xC5\x92",
                               std::string(300, 'x') + "|=;\"'"};
  for (const std::string& text : texts) {
    std::string scrambled = EncryptString(text);
    // Two digits per Windows-1252 byte, so "Password1" gives 18. The length is taken after
    // conversion because a character of several UTF-8 bytes becomes a single byte there.
    EXPECT_EQ(scrambled.size(), 2 * Utf8ToAnsi(text).size()) << text;
    EXPECT_TRUE(IsUpperHex(scrambled)) << scrambled;
    EXPECT_EQ(DecryptString(scrambled), text);
    EXPECT_EQ(DecryptString(AsciiLowerCase(scrambled)), text) << "hex digits are read in any case";
  }
  EXPECT_EQ(EncryptString(""), "");
  EXPECT_EQ(DecryptString(""), "");
  // Characters Windows-1252 lacks become "?".
  EXPECT_EQ(DecryptString(EncryptString("a\xE6\x97\xA5")), "a?");
}

TEST(Scrambler, StoredValuesKeepTheirForm) {
  // A value written once must read back the same in every later build.
  EXPECT_EQ(EncryptString("abc"), "1D7DB6");
  // Fixed values catch a change of key or method, which a round trip alone would not notice as
  // both directions change together.
  EXPECT_EQ(DecryptString("1D7DB6"), "abc");
  // The same letter gives different digits at the first and second position, so a pair cannot be
  // decoded without its place in the string.
  EXPECT_NE(EncryptString("aa").substr(0, 2), EncryptString("aa").substr(2, 2)) << "the key runs on";
}

TEST(Scrambler, TextThatIsNotWholeHexPairsDecryptsToEmpty) {
  // Covers odd lengths, letters beyond F, blanks and a prefix. Nothing is decoded in part: "1DE7E7
  // " begins with three good pairs and still gives an empty string, which a caller cannot tell
  // from a stored empty text.
  for (const char* bad : {"A", "ABC", "GG", "1D  E7", "0x1DE7", "1DE7E7 "}) EXPECT_EQ(DecryptString(bad), "") << bad;
}

}  // namespace
