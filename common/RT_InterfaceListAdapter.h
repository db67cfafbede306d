// The interface list as a counted object with status results, for .NET plug-ins: every operation
// forwards to the wrapped list (the platform's thread-safe list, shared, not copied); success is
// 0 and any failure, an index outside the list among them, E_UNEXPECTED with the error's text as
// the thread's error information. Out-items are cleared first; indices are zero-based.
#pragma once

#include "common/InterfaceList.h"

struct IInterfaceListAdapter : IInterface {
  static constexpr GUID IID = MakeGUID("{86F25649-A2EE-4BE7-A2B4-2083A684303B}");
  virtual HRESULT Get(int32_t index, IInterface** item) = 0;
  virtual HRESULT GetCapacity(int32_t& count) = 0;
  virtual HRESULT GetCount(int32_t& count) = 0;
  virtual HRESULT Put(int32_t index, IInterface* item) = 0;
  virtual HRESULT SetCapacity(int32_t count) = 0;
  virtual HRESULT SetCount(int32_t count) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT Delete(int32_t index) = 0;
  virtual HRESULT Exchange(int32_t index1, int32_t index2) = 0;
  virtual HRESULT First(IInterface** item) = 0;
  // -1 for an item not in the list.
  virtual HRESULT IndexOf(IInterface* item, int32_t& index) = 0;
  virtual HRESULT Add(IInterface* item, int32_t& index) = 0;
  virtual HRESULT Insert(int32_t index, IInterface* item) = 0;
  virtual HRESULT Last(IInterface** item) = 0;
  // The item's former index; -1 for an item not in the list.
  virtual HRESULT Remove(IInterface* item, int32_t& index) = 0;
  virtual HRESULT Lock() = 0;
  virtual HRESULT Unlock() = 0;
  // The wrapped list itself; cannot fail.
  virtual HRESULT GetInterfaceList(IInterfaceList** list) = 0;

 protected:
  ~IInterfaceListAdapter() = default;
};

class TInterfaceListAdapter : public TReferencedObject, public IInterfaceListAdapter {
  ZEB_CLASS(TInterfaceListAdapter, TReferencedObject, IInterfaceListAdapter)

 public:
  // Keeps a counted reference to the list; a nil list raises.
  explicit TInterfaceListAdapter(IInterfaceList* list);

  HRESULT Get(int32_t index, IInterface** item) override;
  HRESULT GetCapacity(int32_t& count) override;
  HRESULT GetCount(int32_t& count) override;
  HRESULT Put(int32_t index, IInterface* item) override;
  HRESULT SetCapacity(int32_t count) override;
  HRESULT SetCount(int32_t count) override;
  HRESULT Clear() override;
  HRESULT Delete(int32_t index) override;
  HRESULT Exchange(int32_t index1, int32_t index2) override;
  HRESULT First(IInterface** item) override;
  HRESULT IndexOf(IInterface* item, int32_t& index) override;
  HRESULT Add(IInterface* item, int32_t& index) override;
  HRESULT Insert(int32_t index, IInterface* item) override;
  HRESULT Last(IInterface** item) override;
  HRESULT Remove(IInterface* item, int32_t& index) override;
  HRESULT Lock() override;
  HRESULT Unlock() override;
  HRESULT GetInterfaceList(IInterfaceList** list) override;

 private:
  ComPtr<IInterfaceList> FInterfaceList;
};

// Any failing status as E_UNEXPECTED (the thread's error text stays): the status rule of the
// helpers handed to .NET plug-ins.
inline HRESULT AsUnexpected(HRESULT status) { return Failed(status) ? E_UNEXPECTED : status; }
