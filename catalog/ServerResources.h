// Server resources: every command, every menu, toolbar, popup and hotkey table, their nodes, the
// repeats that expand into numbered families and the updates that patch installed resources. All
// resources of the process live in one registry keyed by a unique text ID (ASCII case ignored).
//
// Ownership: a resource created with a preferred ID registers itself and from then on belongs to the
// registry (`TResourcesList::DeleteAll` frees it, or `delete` frees it and takes it out). A resource
// created with an empty preferred ID is not registered and belongs to its creator until it is handed
// to `TResourcesList::AddResource`.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/RT_Classes.h"
#include "common/RT_StrUtils.h"

class TResStream;  // the stream of the resource cache
class TResourceUpdate;
class TServerResource;

// Makes a resource of one class (see `TServerResource::Create`).
using TServerResourceFactory = TServerResource* (*)(std::string_view preferredID, bool isSystemResource);

template <class T>
TServerResource* NewServerResource(std::string_view preferredID, bool isSystemResource) {
  return new T(preferredID, isSystemResource);
}

// The preferred ID of every resource the user makes.
inline constexpr std::string_view kUserResourceID = "_User";

class TServerResource : public TObject {
 public:
  // A non-empty preferred ID registers the resource under the first free ID of preferredID,
  // preferredID + "1", preferredID + "2", ...
  TServerResource(std::string_view preferredID, bool isSystemResource);
  TServerResource(const TServerResource&) = delete;
  TServerResource& operator=(const TServerResource&) = delete;
  // Frees the list of user updates (not the updates) and leaves the registry.
  ~TServerResource() override;

  // ---- The overridable operations, in slot order ----
  // 1. The owned resource at an index; nil in the base.
  virtual TServerResource* GetOwnedResource(int index) const;
  // 2. A new resource of this resource's class (the class's virtual constructor).
  virtual TServerResource* Create(std::string_view preferredID, bool isSystemResource) const = 0;
  // 3. The class name of the class table ("PL", "Tree", ...).
  virtual std::string GetClassName() const = 0;
  // 4-6. Parallel lists of field names, default texts and current value texts. The base clears the
  // list; each class calls its parent, then appends its own fields.
  virtual void GetFieldNames(std::vector<std::string>& names) const;
  virtual void GetFieldDefaults(std::vector<std::string>& defaults) const;
  virtual void GetFieldValues(std::vector<std::string>& values) const;
  // 7. Sets one field from text (field names compare without regard to case); true when the class
  // knows the field. Each class asks its parent first and handles the name only when that said false.
  virtual bool SetFieldValue(std::string_view field, std::string_view value);
  // 8. True when inserted; false in the base.
  virtual bool InsertOwnedResource(TServerResource* resource, int index);
  // 9. Takes an owned resource out of the list without freeing it; nothing in the base.
  virtual void DeleteOwnedResource(int index);
  // 10. 0 in the base.
  virtual int NumOwnedResources() const;
  // 11. Undoes the user updates from the last to the first (freeing each), then restores every owned
  // resource in index order.
  virtual void RestoreInstallationState();
  // 12. True with a user update of its own or when an owned resource answers true.
  virtual bool ChangedFromInstallation() const;
  // 13. A repeat creates its expanded resources and appends them; nothing in the base.
  virtual void Expand(std::vector<TServerResource*>& resourceList);
  // 14-15. The cache record of the resource; the base record is FID, FPreferredID, SourceFile,
  // IsSystemResource, IsDynamicResource. The stream comes with the resource cache.
  virtual void LoadFromResStream(TResStream& stream);
  virtual void SaveToResStream(TResStream& stream) const;

  // ---- Fields ----
  const std::string& ID() const { return FID; }
  const std::string& PreferredID() const { return FPreferredID; }
  // File name (no folder) of the resource file the resource was read from; empty when made at run time.
  std::string SourceFile;
  bool IsSystemResource;
  // Made at run time by a dynamic toolbar item; never written to the user resource file.
  bool IsDynamicResource = false;

  // InsertOwnedResource at the end.
  bool AddOwnedResource(TServerResource* resource);
  // Appends an update that has been applied to this resource.
  void AddUserUpdate(TResourceUpdate* update);
  int NumUserUpdates() const;
  // Index outside 0..NumUserUpdates()-1: EListError.
  TResourceUpdate* GetUserUpdate(int index) const;

  // ---- Class level ----
  // A new resource of the class bound to the class name (case ignored); nil for a name outside the
  // class table or one whose class has no factory yet.
  static TServerResource* CreateServerResource(std::string_view preferredID, bool isSystem, std::string_view className);
  // Appends the eleven class names in table order.
  static void GetAllClassNames(TStringList& list);
  // The registered resource with that ID, nil when none.
  static TServerResource* ResourceFromID(std::string_view id);

  // Append every registered resource of class T or a class derived from it, in registration order.
  template <class T>
  static void GetAllResourcesByClass(std::vector<T*>& list);
  template <class T>
  static void AddAllResources(std::vector<T*>& list) { GetAllResourcesByClass<T>(list); }
  // The same, appending each resource's ID with the resource as its object.
  template <class T>
  static void AddAllResourcesWithIds(TStringList& strings);
  // The same, user resources only.
  template <class T>
  static void AddAllUserResources(std::vector<T*>& list);

  // A new registered user resource of class T, preferred ID "_User".
  template <class T>
  static T* CreateUser() {
    return new T(kUserResourceID, false);
  }

  // Returns the whole registry to installation state: every resource with user updates, or that
  // answers ChangedFromInstallation, restores its installation state; then every user resource is
  // freed.
  static void RemoveAllUserResources();
  // Frees every registered resource.
  static void DestroyAllInstances();

 protected:
  std::string FID;
  std::string FPreferredID;

 private:
  friend class TResourceUpdate;
  void RemoveUserUpdate(const TResourceUpdate* update);
  bool HasUserUpdates() const { return FUserUpdates && !FUserUpdates->empty(); }

  std::unique_ptr<std::vector<TResourceUpdate*>> FUserUpdates;  // made on first use
};

// Binds the factory of one of the eleven class names of the class table (nullptr unbinds it) and
// answers the previous one. A name outside the table raises EListError.
TServerResourceFactory SetServerResourceFactory(std::string_view className, TServerResourceFactory factory);

// A patch that changes, inserts into or deletes from another resource, named by its ID. Applied user
// updates sit on their target's list of user updates until they are undone.
class TResourceUpdate : public TServerResource {
 public:
  using TServerResource::TServerResource;
  // Also leaves the user-update list of its target.
  ~TResourceUpdate() override;

  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;

  virtual void ApplyToTarget(TServerResource& target) = 0;
  virtual void UndoOnTarget(TServerResource& target) = 0;

  // Applies the update once: nothing when already executed or when no resource has the target ID
  // (a later ExecuteAllUpdates tries again); a user update joins its target's user updates.
  void Execute();
  // Undoes an executed update on its target when the target exists; the update is then no longer
  // executed.
  void UnExecute();
  // Executes, in registration order, every registered update whose IsSystemResource equals the flag.
  static void ExecuteAllUpdates(bool systemUpdates);

  // Field "TargetID".
  std::string TargetResourceID;
  bool Executed = false;
};

// The registry of all resources: a list in registration order and a hash list of 1,024 buckets by
// ID (ASCII case ignored), which hold the same resources.
class TResourcesList {
 public:
  TResourcesList();
  TResourcesList(const TResourcesList&) = delete;
  TResourcesList& operator=(const TResourcesList&) = delete;
  // Frees every resource.
  ~TResourcesList();

  // The process-wide registry, made on first use.
  static TResourcesList& Instance();
  // The process-wide registry while it exists: nullptr before its first use and after process end.
  static TResourcesList* Existing();

  // Appends the resource and adds its ID; an ID already present raises EListError.
  void AddResource(TServerResource* resource);
  // Takes the resource with that ID out of both lists (not freed); ignored while DeleteAll runs.
  void RemoveResource(std::string_view id);
  // Frees every resource at once, without taking them out one by one.
  void DeleteAll();

  int GetCount() const { return static_cast<int>(FList.size()); }
  // Index outside 0..GetCount()-1: EListError.
  TServerResource* GetItem(int index) const;
  // preferredID when no key equals it (ASCII case ignored), else the first free of preferredID
  // followed by 1, 2, 3, ...
  std::string GetUniqueID(std::string_view preferredID) const;
  TServerResource* GetResourceFromID(std::string_view id) const;
  // The ID's bucket and its index inside the bucket (-1 when absent).
  void GetResourceIndexFromID(std::string_view id, int& bucket, int& index) const;
  // A bucket or index out of range raises EListError.
  TServerResource* GetResourceFromIndex(int bucket, int index) const;
  // True while DeleteAll frees the resources.
  bool InUpdate() const { return FInUpdate; }
  // The hash list itself, for the resource cache, which names resources by (bucket, index).
  THashStringList& HashList() { return FHashList; }

  // ---- The resource cache (catalog/ResourceCache.h) ----
  // Loads the cache file when it matches exactly these resource files (paths compared without
  // regard to case; each file's current time and size equal to the stored ones; none missing, none
  // extra) and the registry holds no resources yet. True when it was valid and is now loaded. A file
  // that is missing, does not match or is damaged in any way answers false and leaves the registry
  // as it was (everything loaded so far is freed again).
  bool LoadResourcesCache(const std::string& fileName, const std::vector<std::string>& resourceFiles);
  // The same for a cache already read into a stream (from its position).
  bool LoadResourcesCache(TResStream& stream, const std::vector<std::string>& resourceFiles);
  // Writes the cache for these resource files and every registered resource through a temporary
  // beside the file. False when it could not be written (the old file then stays, or no file).
  bool SaveResourcesCache(const std::string& fileName, const std::vector<std::string>& resourceFiles);

 private:
  friend class TServerResource;
  // Takes the resource out of both lists when it is there.
  void Detach(TServerResource* resource);

  std::vector<TServerResource*> FList;
  THashStringList FHashList;
  bool FInUpdate = false;
};

// The process-wide registry (TResourcesList::Instance()).
inline TResourcesList& ResourcesList() { return TResourcesList::Instance(); }

template <class T>
void TServerResource::GetAllResourcesByClass(std::vector<T*>& list) {
  const TResourcesList& resources = ResourcesList();
  for (int i = 0; i < resources.GetCount(); ++i)
    if (T* r = dynamic_cast<T*>(resources.GetItem(i))) list.push_back(r);
}

template <class T>
void TServerResource::AddAllResourcesWithIds(TStringList& strings) {
  const TResourcesList& resources = ResourcesList();
  for (int i = 0; i < resources.GetCount(); ++i)
    if (T* r = dynamic_cast<T*>(resources.GetItem(i))) strings.AddObject(r->ID(), r);
}

template <class T>
void TServerResource::AddAllUserResources(std::vector<T*>& list) {
  const TResourcesList& resources = ResourcesList();
  for (int i = 0; i < resources.GetCount(); ++i) {
    T* r = dynamic_cast<T*>(resources.GetItem(i));
    if (r && !r->IsSystemResource) list.push_back(r);
  }
}
