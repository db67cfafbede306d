// The interface list, the user-locale stand-in and the debug-output sink.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "base/RT_Exceptions.h"
#include "platform/DebugOutput.h"
#include "common/InterfaceList.h"
#include "platform/UserLocale.h"

namespace {

// A counted object that reports its destruction.
class TTracked : public TReferencedObject {
 public:
  // The counter is borrowed and must outlive the object, since the destructor writes to it.
  explicit TTracked(int* destroyed) : FDestroyed(destroyed) {}
  ~TTracked() override { ++*FDestroyed; }

 private:
  int* FDestroyed;
};

// Walks one list through its edits and uses the destruction counter to see when the last reference
// goes.
TEST(InterfaceList, HoldsCountedReferencesDuplicatesAndNil) {
  int destroyed = 0;
  ComPtr<TInterfaceList> list(NewInstance<TInterfaceList>());
  {
    ComPtr<IInterface> a(NewInstance<TTracked>(&destroyed));
    EXPECT_EQ(list->Add(a.Get()), 0);
    EXPECT_EQ(list->Add(nullptr), 1);
    EXPECT_EQ(list->Add(a.Get()), 2);
  }
  // The local reference is gone, so the two counted entries in the list keep the object alive.
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->IndexOf(nullptr), 1);
  EXPECT_EQ(list->First().Get(), list->Last().Get());
  // Remove takes out the first match and returns its old index: [a, nil, a] becomes [nil, a].
  EXPECT_EQ(list->Remove(list->First().Get()), 0);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(destroyed, 0) << "the duplicate still holds it";
  // The swap gives [a, nil], so deleting index 0 releases the last reference and destroys the
  // object at once.
  list->Exchange(0, 1);
  EXPECT_EQ(list->Get(1).Get(), nullptr);
  list->Delete(0);
  EXPECT_EQ(destroyed, 1);
  // An index equal to the count appends: [nil] becomes [nil, nil], and SetCount then pads it to
  // five.
  list->Insert(1, nullptr);
  list->SetCount(5);
  EXPECT_EQ(list->GetCount(), 5);
  // This pointer refers to an int, so the lookup must compare addresses without calling through
  // it.
  EXPECT_EQ(list->IndexOf(reinterpret_cast<IInterface*>(&destroyed)), -1);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  ComPtr<IInterfaceList> asInterface = ComPtr<IInterface>(static_cast<IInterfaceList*>(list.Get())).As<IInterfaceList>();
  EXPECT_TRUE(asInterface);
}

TEST(InterfaceList, IndexErrorsRaise) {
  ComPtr<TInterfaceList> list(NewInstance<TInterfaceList>());
  list->Add(nullptr);
  try {
    list->Get(5);
    FAIL() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
  EXPECT_THROW(list->Delete(-1), EListError);
  // With one entry, position 1 would still be a legal insert, but Put needs an existing entry and
  // so fails at 1 already.
  EXPECT_THROW(list->Insert(3, nullptr), EListError);
  EXPECT_THROW(list->Put(1, nullptr), EListError);
  list->Clear();
  EXPECT_THROW(list->First(), EListError);
  EXPECT_THROW(list->Last(), EListError);
  EXPECT_EQ(list->GetCount(), 0);
}

// Four threads append without locking from outside; a lost update would leave the count below 4 *
// 1000.
TEST(InterfaceList, OperationsFromSeveralThreads) {
  ComPtr<TInterfaceList> list(NewInstance<TInterfaceList>());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) list->Add(nullptr);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(list->GetCount(), 4000);
  // A lock that did not nest would hang on the second call, and each Lock is paired with an
  // Unlock.
  list->Lock();
  list->Lock();  // re-entrant
  list->Unlock();
  list->Unlock();
}

TEST(UserLocale, TestsPinTheSettings) {
  TUserLocaleSettings pinned;
  pinned.DecimalSeparator = ',';
  pinned.LongTimeFormat = "h:nn AMPM";
  SetUserLocaleSettings(pinned);
  EXPECT_EQ(GetUserLocaleSettings().DecimalSeparator, ',');
  EXPECT_EQ(GetUserLocaleSettings().LongTimeFormat, "h:nn AMPM");
  // The pinned settings are shared state, so they are dropped here to keep them from later tests.
  ResetUserLocaleSettings();
  TUserLocaleSettings process = GetUserLocaleSettings();
  EXPECT_NE(process.DecimalSeparator, 0);
  EXPECT_NE(process.LongTimeFormat.find('h'), std::string::npos);
}

TEST(DebugOutput, SilentUnlessSwitchedOnAndCapturable) {
  std::vector<std::string> seen;
  // The capture refers to the local vector, so the previous one is put back before the test ends.
  // It receives text even while output is off, whereas stderr gets it only when switched on, with
  // a line break added.
  TDebugOutputCapture previous = SetDebugOutputCapture([&](std::string_view t) { seen.emplace_back(t); });
  SetDebugOutputEnabled(false);
  testing::internal::CaptureStderr();
  OutputDebugString("secret session 1234");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  SetDebugOutputEnabled(true);
  testing::internal::CaptureStderr();
  OutputDebugString("shown");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
  SetDebugOutputEnabled(false);
  SetDebugOutputCapture(previous);
  EXPECT_EQ(seen, (std::vector<std::string>{"secret session 1234", "shown"}));
}

}  // namespace
