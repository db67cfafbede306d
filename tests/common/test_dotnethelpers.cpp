// The helper factory for .NET plug-ins: interface-list adapters over shared lists and the screen
// adapter over the cursor table.
#include <gtest/gtest.h>

#include "common/RT_DotNetHelperFactory.h"
#include "platform/SafeCall.h"
#include "platform/gui/Forms.h"

namespace {

// The tests call this anew for each adapter they create, which relies on the same factory coming
// back each time.
ComPtr<IDotNetHelperFactory> Factory() { return ComPtr<IDotNetHelperFactory>::Adopt(GetDotNetHelperFactory()); }

TEST(DotNetHelperTest, FactoryIsOneForTheProcess) {
  ComPtr<IDotNetHelperFactory> first = Factory(), second = Factory();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
}

// The adapter reports results through output arguments and failures through the HRESULT. Each
// change is checked on hostList as well, since the adapter must work on that list and not on a
// copy.
TEST(DotNetHelperTest, ListAdapterSharesTheHostListAndAnswersUnexpectedForFailures) {
  ComPtr<IInterfaceList> hostList = NewInstance<TInterfaceList>();
  ComPtr<IInterfaceListAdapter> adapter;
  ASSERT_EQ(Factory()->CreateInterfaceListAdapter(hostList.Get(), adapter.Put()), S_OK);
  ComPtr<IInterface> item = static_cast<IInterfaceList*>(NewInstance<TInterfaceList>());
  // A preset that no call returns, so the 0 below must have been written by Add.
  int32_t index = -5;
  ASSERT_EQ(adapter->Add(item.Get(), index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(hostList->GetCount(), 1);
  EXPECT_EQ(hostList->Get(0).Get(), item.Get());

  int32_t count = 0;
  ASSERT_EQ(adapter->GetCount(count), S_OK);
  // got starts with a live pointer, so the null after the failed call shows that no old item stays
  // behind.
  ComPtr<IInterface> got = item;
  // With one item the only valid index is 0, so the count itself is the first index out of range.
  EXPECT_EQ(adapter->Get(count, got.Put()), E_UNEXPECTED);
  EXPECT_EQ(got.Get(), nullptr);
  std::string source, description;
  // An HRESULT carries no text, so the reason for the failure is fetched from the calling thread's
  // error information.
  ASSERT_TRUE(TakeThreadErrorInfo(source, description));
  EXPECT_NE(description.find("out of bounds"), std::string::npos) << description;
  EXPECT_EQ(adapter->Delete(7), E_UNEXPECTED);

  ComPtr<IInterfaceList> wrapped;
  ASSERT_EQ(adapter->GetInterfaceList(wrapped.Put()), S_OK);
  EXPECT_EQ(wrapped.Get(), hostList.Get());

  ComPtr<IInterface> other = static_cast<IInterfaceList*>(NewInstance<TInterfaceList>());
  // An item that is not in the list is no failure: the call succeeds and the index is -1.
  EXPECT_EQ(adapter->IndexOf(other.Get(), index), S_OK);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(adapter->Remove(other.Get(), index), S_OK);
  EXPECT_EQ(index, -1);
  // Inserting at 0 moves the existing item back, so First and Last now give two different objects.
  ASSERT_EQ(adapter->Insert(0, other.Get()), S_OK);
  ComPtr<IInterface> first, last;
  ASSERT_EQ(adapter->First(first.Put()), S_OK);
  ASSERT_EQ(adapter->Last(last.Put()), S_OK);
  EXPECT_EQ(first.Get(), other.Get());
  EXPECT_EQ(last.Get(), item.Get());
  ASSERT_EQ(adapter->Lock(), S_OK);
  ASSERT_EQ(adapter->Unlock(), S_OK);
  ASSERT_EQ(adapter->Clear(), S_OK);
  EXPECT_EQ(hostList->GetCount(), 0);
  // First on an empty list is a failure, not a success with a null item.
  EXPECT_EQ(adapter->First(first.Put()), E_UNEXPECTED);

  // adapter still holds the working one from above; the refused call must leave it null.
  EXPECT_EQ(Factory()->CreateInterfaceListAdapter(nullptr, adapter.Put()), E_UNEXPECTED);
  EXPECT_EQ(adapter.Get(), nullptr);
}

TEST(DotNetHelperTest, NewListAdapterStartsEmpty) {
  ComPtr<IInterfaceListAdapter> adapter;
  ASSERT_EQ(Factory()->CreateInterfaceList(adapter.Put()), S_OK);
  int32_t count = -1;
  ASSERT_EQ(adapter->GetCount(count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST(DotNetHelperTest, ScreenAdapterWorksOnTheScreensCursorTable) {
  ComPtr<IScreenAdapter> screen;
  ASSERT_EQ(Factory()->CreateScreenAdapter(screen.Put()), S_OK);
  // The adapter passes cursor handles as integers, hence the casts to and from the gui handle
  // type.
  const HANDLE arrow = reinterpret_cast<HANDLE>(gui::TScreen::SystemArrowCursor());
  HANDLE cursor = 0;
  // Index 0 falls back to the system arrow when its handle is zero, whereas index 3 below reads
  // back as zero.
  ASSERT_EQ(screen->SetCursor(0, 0), S_OK);
  ASSERT_EQ(screen->GetCursor(0, cursor), S_OK);
  EXPECT_EQ(cursor, arrow);
  const HANDLE own = reinterpret_cast<HANDLE>(gui::CopyIcon(gui::TScreen::SystemArrowCursor()));
  // Setting index -1 succeeds but has no visible effect: it still reads as zero.
  ASSERT_EQ(screen->SetCursor(-1, own), S_OK);
  ASSERT_EQ(screen->GetCursor(-1, cursor), S_OK);
  EXPECT_EQ(cursor, 0u);
  ASSERT_EQ(screen->SetCursor(3, own), S_OK);
  ASSERT_EQ(screen->GetCursor(3, cursor), S_OK);
  EXPECT_EQ(cursor, own);
  ASSERT_EQ(screen->SetCursor(3, 0), S_OK);
  ASSERT_EQ(screen->GetCursor(3, cursor), S_OK);
  EXPECT_EQ(cursor, 0u);
  // The copy belongs to the test. It is destroyed only after entry 3 was set to zero, so that
  // entry does not keep a dead handle.
  gui::DestroyIcon(reinterpret_cast<gui::HICON>(own));

  int32_t before = 0, after = 0;
  ASSERT_EQ(screen->GetCursorCount(before), S_OK);
  // This goes past the adapter to the Screen object itself. The adapter's count must follow, which
  // shows that both use one table.
  gui::Screen->SetCursor(gui::crIBeam);
  ASSERT_EQ(screen->GetCursorCount(after), S_OK);
  EXPECT_EQ(after, before + 1);
}

}  // namespace
