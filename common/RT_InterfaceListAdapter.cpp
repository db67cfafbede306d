/*
 * Forwards list operations to the wrapped list inside a lambda, so that a thrown error reaches the
 * caller as a status instead of crossing the interface. Call serves operations with plain results
 * and CallItem those that answer an item; both pass the status through AsUnexpected, which folds
 * every failure into one code. GetInterfaceList alone bypasses them and hands out the shared list
 * itself, so changes made through it show up in the adapter too.
 */
#include "common/RT_InterfaceListAdapter.h"

#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"

namespace {

template <class Body>
HRESULT Call(Body&& body) {
  return AsUnexpected(SafeCall(std::forward<Body>(body)));
}

// For bodies that return an interface: the out-pointer goes to SafeCallInterface together with the
// body, so the lambda only has to return the item.
template <class Body>
HRESULT CallItem(IInterface** item, Body&& body) {
  return AsUnexpected(SafeCallInterface(item, std::forward<Body>(body)));
}

}  // namespace

// The member takes its reference first and the test follows. Refusing null here is what lets the
// other methods use FInterfaceList without a test.
TInterfaceListAdapter::TInterfaceListAdapter(IInterfaceList* list) : FInterfaceList(list) {
  if (!list) throw Exception("An interface list adapter needs a list");
}

HRESULT TInterfaceListAdapter::Get(int32_t index, IInterface** item) {
  return CallItem(item, [&] { return FInterfaceList->Get(index); });
}
HRESULT TInterfaceListAdapter::GetCapacity(int32_t& count) {
  // Set before the call, so a caller that ignores a failing status reads 0 and not an old value.
  count = 0;
  return Call([&] { count = FInterfaceList->GetCapacity(); });
}
HRESULT TInterfaceListAdapter::GetCount(int32_t& count) {
  count = 0;
  return Call([&] { count = FInterfaceList->GetCount(); });
}
HRESULT TInterfaceListAdapter::Put(int32_t index, IInterface* item) {
  return Call([&] { FInterfaceList->Put(index, item); });
}
HRESULT TInterfaceListAdapter::SetCapacity(int32_t count) {
  return Call([&] { FInterfaceList->SetCapacity(count); });
}
HRESULT TInterfaceListAdapter::SetCount(int32_t count) {
  return Call([&] { FInterfaceList->SetCount(count); });
}
HRESULT TInterfaceListAdapter::Clear() {
  return Call([&] { FInterfaceList->Clear(); });
}
HRESULT TInterfaceListAdapter::Delete(int32_t index) {
  return Call([&] { FInterfaceList->Delete(index); });
}
HRESULT TInterfaceListAdapter::Exchange(int32_t index1, int32_t index2) {
  return Call([&] { FInterfaceList->Exchange(index1, index2); });
}
HRESULT TInterfaceListAdapter::First(IInterface** item) {
  return CallItem(item, [&] { return FInterfaceList->First(); });
}
HRESULT TInterfaceListAdapter::IndexOf(IInterface* item, int32_t& index) {
  // A failure leaves -1 as well, so only the status tells it from an item that is not in the list.
  index = -1;
  return Call([&] { index = FInterfaceList->IndexOf(item); });
}
HRESULT TInterfaceListAdapter::Add(IInterface* item, int32_t& index) {
  index = -1;
  return Call([&] { index = FInterfaceList->Add(item); });
}
HRESULT TInterfaceListAdapter::Insert(int32_t index, IInterface* item) {
  return Call([&] { FInterfaceList->Insert(index, item); });
}
HRESULT TInterfaceListAdapter::Last(IInterface** item) {
  return CallItem(item, [&] { return FInterfaceList->Last(); });
}
HRESULT TInterfaceListAdapter::Remove(IInterface* item, int32_t& index) {
  index = -1;
  return Call([&] { index = FInterfaceList->Remove(item); });
}
// The adapter keeps no record of locks; the caller must pair each successful Lock with its own
// Unlock.
HRESULT TInterfaceListAdapter::Lock() {
  return Call([&] { FInterfaceList->Lock(); });
}
HRESULT TInterfaceListAdapter::Unlock() {
  return Call([&] { FInterfaceList->Unlock(); });
}
HRESULT TInterfaceListAdapter::GetInterfaceList(IInterfaceList** list) {
  if (!list) return E_UNEXPECTED;
  FInterfaceList.CopyTo(list);
  return S_OK;
}
