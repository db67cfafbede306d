// The standard ordered list of counted interface references. Entries keep a reference to what they
// hold; duplicates and nil entries are allowed. Every single operation runs under the list's own
// re-entrant lock; Lock/Unlock hold it across several operations.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "platform/ComBase.h"

// A plain interface: results come back directly and failures (an index outside the list) raise
// EListError ("List index out of bounds (5)").
struct IInterfaceList : IInterface {
  static constexpr GUID IID = MakeGUID("{285DEA8A-B865-11D1-AAA7-00C04FB17A72}");
  virtual ComPtr<IInterface> Get(int32_t index) = 0;
  virtual int32_t GetCapacity() = 0;
  virtual int32_t GetCount() = 0;
  virtual void Put(int32_t index, IInterface* item) = 0;
  virtual void SetCapacity(int32_t capacity) = 0;
  virtual void SetCount(int32_t count) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int32_t index) = 0;
  virtual void Exchange(int32_t index1, int32_t index2) = 0;
  virtual ComPtr<IInterface> First() = 0;
  virtual int32_t IndexOf(IInterface* item) = 0;
  virtual int32_t Add(IInterface* item) = 0;
  virtual void Insert(int32_t index, IInterface* item) = 0;
  virtual ComPtr<IInterface> Last() = 0;
  virtual int32_t Remove(IInterface* item) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

 protected:
  ~IInterfaceList() = default;
};

class TInterfaceList : public TReferencedObject, public IInterfaceList {
  ZEB_CLASS(TInterfaceList, TReferencedObject, IInterfaceList)

 public:
  TInterfaceList() = default;
  ~TInterfaceList() override;

  // Index errors raise EListError; First and Last of an empty list raise too.
  ComPtr<IInterface> Get(int32_t index) override;
  int32_t GetCapacity() override;
  int32_t GetCount() override;
  void Put(int32_t index, IInterface* item) override;
  void SetCapacity(int32_t capacity) override;
  // Growing appends nil entries; shrinking drops the references past the new count.
  void SetCount(int32_t count) override;
  void Clear() override;
  void Delete(int32_t index) override;
  void Exchange(int32_t index1, int32_t index2) override;
  ComPtr<IInterface> First() override;
  // The first entry holding exactly this pointer; -1 when absent.
  int32_t IndexOf(IInterface* item) override;
  int32_t Add(IInterface* item) override;
  // An index equal to the count appends.
  void Insert(int32_t index, IInterface* item) override;
  ComPtr<IInterface> Last() override;
  // Removes the first occurrence; its former index, -1 when absent.
  int32_t Remove(IInterface* item) override;
  void Lock() override;
  void Unlock() override;

  int32_t Count() { return GetCount(); }

 private:
  void CheckIndex(int32_t index) const;  // caller holds the lock

  std::recursive_mutex FLock;
  std::vector<ComPtr<IInterface>> FItems;
};
