/*
 * Keeps the registry of live resources, each under an ID of its own, creates resources from class
 * names, and applies or undoes updates on them. Constructing a resource with a preferred ID
 * registers it, and destroying it takes it out again. An update finds its target through the
 * registry by ID when it executes; a user update is then also noted on that target, so that
 * restoring the installation state can undo it later. The registry holds an ordered list and a
 * hash by ID, which have to change together.
 */
#include "catalog/ServerResources.h"

#include <algorithm>
#include <array>

#include "catalog/ResourceCache.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"

namespace {

// A null Factory marks a name that is known but cannot be created yet.
struct TClassEntry {
  std::string_view Name;
  TServerResourceFactory Factory;
};

// The class table, in its fixed order. An entry gets its factory when its class is built.
std::array<TClassEntry, 11>& ClassTable() {
  // Built on the first call, so a factory can be set even while other static objects are still
  // being constructed.
  static std::array<TClassEntry, 11> table = {{
      {"PL", nullptr},
      {"Link", nullptr},
      {"Separator", nullptr},
      {"Tree", nullptr},
      {"Change", nullptr},
      {"Deletion", nullptr},
      {"Insertion", nullptr},
      {"TreeCopy", nullptr},
      {"LinkRepeat", nullptr},
      {"TreeRepeat", nullptr},
      {"PLRepeat", nullptr},
  }};
  return table;
}

TClassEntry* FindClassEntry(std::string_view className) {
  for (TClassEntry& entry : ClassTable())
    if (SameText(entry.Name, className)) return &entry;
  return nullptr;
}

// Set by Instance() and cleared when the list is destroyed, which lets destructors ask for the
// list without creating it.
TResourcesList* gResourcesList = nullptr;

constexpr std::string_view kTargetIDField = "TargetID";

}  // namespace

// ---- TServerResource ------------------------------------------------------------------------------

TServerResource::TServerResource(std::string_view preferredID, bool isSystemResource)
    : IsSystemResource(isSystemResource) {
  // Without a preferred ID the resource stays unregistered with an empty FID, the state
  // LoadFromResStream requires.
  if (preferredID.empty()) return;
  TResourcesList& list = ResourcesList();
  // FID has to be set before AddResource, which registers the resource under it. FPreferredID
  // keeps the name as asked for, without any number added.
  FID = list.GetUniqueID(preferredID);
  FPreferredID = std::string(preferredID);
  list.AddResource(this);
}

TServerResource::~TServerResource() {
  // Existing() is used so that destroying a resource does not bring a registry into being.
  if (TResourcesList* list = TResourcesList::Existing()) list->Detach(this);
}

// The base class behaves as a leaf: it owns nothing, has no fields and refuses insertions. The
// recursive walks below therefore end at such a resource.
TServerResource* TServerResource::GetOwnedResource(int) const { return nullptr; }

void TServerResource::GetFieldNames(std::vector<std::string>& names) const { names.clear(); }

void TServerResource::GetFieldDefaults(std::vector<std::string>& defaults) const { defaults.clear(); }

void TServerResource::GetFieldValues(std::vector<std::string>& values) const { values.clear(); }

bool TServerResource::SetFieldValue(std::string_view, std::string_view) { return false; }

bool TServerResource::InsertOwnedResource(TServerResource*, int) { return false; }

void TServerResource::DeleteOwnedResource(int) {}

int TServerResource::NumOwnedResources() const { return 0; }

void TServerResource::RestoreInstallationState() {
  // Undoes the newest update first, since a later one may build on an earlier one: after A then B,
  // B is undone, then A. The update leaves the vector before it is freed, so its destructor's
  // RemoveUserUpdate finds nothing more to erase.
  while (HasUserUpdates()) {
    std::unique_ptr<TResourceUpdate> update(FUserUpdates->back());
    FUserUpdates->pop_back();
    update->UnExecute();
  }
  for (int i = 0; i < NumOwnedResources(); ++i)
    if (TServerResource* owned = GetOwnedResource(i)) owned->RestoreInstallationState();
}

// System updates do not count as changes, because Execute records just the user ones.
bool TServerResource::ChangedFromInstallation() const {
  if (HasUserUpdates()) return true;
  for (int i = 0; i < NumOwnedResources(); ++i) {
    const TServerResource* owned = GetOwnedResource(i);
    if (owned && owned->ChangedFromInstallation()) return true;
  }
  return false;
}

void TServerResource::Expand(std::vector<TServerResource*>&) {}

// The base record: FID, FPreferredID, SourceFile, IsSystemResource, IsDynamicResource. Only a
// resource that is not registered yet takes an ID from the cache.
void TServerResource::LoadFromResStream(TResStream& stream) {
  // A new FID on a registered resource would leave the hash holding it under the old key.
  if (!FID.empty()) throw EResCacheError("The registered resource \"" + FID + "\" cannot be read from the cache");
  stream.ReadString(FID);
  stream.ReadString(FPreferredID);
  stream.ReadString(SourceFile);
  IsSystemResource = stream.ReadBoolean();
  IsDynamicResource = stream.ReadBoolean();
  if (FID.empty()) throw EResCacheError("The resource cache holds a resource without an ID");
}

// The order of the fields must match LoadFromResStream, which reads them back by position.
void TServerResource::SaveToResStream(TResStream& stream) const {
  stream.WriteString(FID);
  stream.WriteString(FPreferredID);
  stream.WriteString(SourceFile);
  stream.WriteBoolean(IsSystemResource);
  stream.WriteBoolean(IsDynamicResource);
}

bool TServerResource::AddOwnedResource(TServerResource* resource) {
  return InsertOwnedResource(resource, NumOwnedResources());
}

// The order of the calls matters: RestoreInstallationState undoes from the back of this vector.
void TServerResource::AddUserUpdate(TResourceUpdate* update) {
  if (!FUserUpdates) FUserUpdates = std::make_unique<std::vector<TResourceUpdate*>>();
  FUserUpdates->push_back(update);
}

int TServerResource::NumUserUpdates() const { return FUserUpdates ? static_cast<int>(FUserUpdates->size()) : 0; }

TResourceUpdate* TServerResource::GetUserUpdate(int index) const {
  // Also covers a resource without an update vector, whose count is 0, so no index passes.
  if (index < 0 || index >= NumUserUpdates()) RaiseListIndexError(index);
  return (*FUserUpdates)[static_cast<size_t>(index)];
}

// Drops the pointer without freeing the update; an update that is not in the vector is ignored.
void TServerResource::RemoveUserUpdate(const TResourceUpdate* update) {
  if (!FUserUpdates) return;
  auto& updates = *FUserUpdates;
  updates.erase(std::remove(updates.begin(), updates.end(), update), updates.end());
}

TServerResource* TServerResource::CreateServerResource(std::string_view preferredID, bool isSystem,
                                                       std::string_view className) {
  const TClassEntry* entry = FindClassEntry(className);
  return entry && entry->Factory ? entry->Factory(preferredID, isSystem) : nullptr;
}

// Appends the names in table order, including those without a factory.
void TServerResource::GetAllClassNames(TStringList& list) {
  for (const TClassEntry& entry : ClassTable()) list.Add(entry.Name);
}

TServerResource* TServerResource::ResourceFromID(std::string_view id) { return ResourcesList().GetResourceFromID(id); }

void TServerResource::RemoveAllUserResources() {
  TResourcesList& list = ResourcesList();
  // Restoring frees updates, which leave the list: after each restore the walk goes on behind the
  // restored resource, wherever it now is.
  for (size_t i = 0; i < list.FList.size(); ++i) {
    TServerResource* resource = list.FList[i];
    if (!resource->HasUserUpdates() && !resource->ChangedFromInstallation()) continue;
    resource->RestoreInstallationState();
    const auto at = std::find(list.FList.begin(), list.FList.end(), resource);
    if (at == list.FList.end()) break;
    // For a list U, R, S where U is a user update of R, restoring R at index 1 frees U and moves R
    // to 0. Setting i to 0 makes S, now at 1, the next one; otherwise it would be skipped.
    i = static_cast<size_t>(at - list.FList.begin());
  }
  // Runs after the restoring pass, so user updates have been undone while their targets still
  // existed. The index stays put after a removal because the next resource moves into the gap.
  for (size_t i = 0; i < list.FList.size();) {
    TServerResource* resource = list.FList[i];
    if (resource->IsSystemResource) {
      ++i;
      continue;
    }
    list.Detach(resource);
    delete resource;
  }
}

void TServerResource::DestroyAllInstances() { ResourcesList().DeleteAll(); }

// Answers the former factory so that a caller can put it back; a null factory switches creation
// off for that class.
TServerResourceFactory SetServerResourceFactory(std::string_view className, TServerResourceFactory factory) {
  TClassEntry* entry = FindClassEntry(className);
  if (!entry) throw EListError("\"" + std::string(className) + "\" is not a server resource class name");
  const TServerResourceFactory previous = entry->Factory;
  entry->Factory = factory;
  return previous;
}

// ---- TResourceUpdate ------------------------------------------------------------------------------

TResourceUpdate::~TResourceUpdate() {
  // Keeps the target from holding a dangling pointer. During DeleteAll the hash is already empty,
  // so a target that may have been freed is not touched.
  if (TResourcesList* list = TResourcesList::Existing())
    if (TServerResource* target = list->GetResourceFromID(TargetResourceID)) target->RemoveUserUpdate(this);
}

// Names, defaults and values are matched by position, so the three methods add the target field at
// the same place, behind the inherited ones.
void TResourceUpdate::GetFieldNames(std::vector<std::string>& names) const {
  TServerResource::GetFieldNames(names);
  names.emplace_back(kTargetIDField);
}

void TResourceUpdate::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TServerResource::GetFieldDefaults(defaults);
  defaults.emplace_back();
}

void TResourceUpdate::GetFieldValues(std::vector<std::string>& values) const {
  TServerResource::GetFieldValues(values);
  values.push_back(TargetResourceID);
}

bool TResourceUpdate::SetFieldValue(std::string_view field, std::string_view value) {
  if (TServerResource::SetFieldValue(field, value)) return true;
  if (!SameText(field, kTargetIDField)) return false;
  TargetResourceID = std::string(value);
  return true;
}

// Applies the update once until UnExecute. With the target missing, Executed stays false and a
// later call can try again.
void TResourceUpdate::Execute() {
  if (Executed) return;
  TServerResource* target = ResourceFromID(TargetResourceID);
  if (!target) return;
  ApplyToTarget(*target);
  Executed = true;
  if (!IsSystemResource) target->AddUserUpdate(this);
}

// The updates are gathered before the first one runs, so resources registered by an update do not
// disturb the loop.
void TResourceUpdate::ExecuteAllUpdates(bool systemUpdates) {
  std::vector<TResourceUpdate*> updates;
  GetAllResourcesByClass<TResourceUpdate>(updates);
  for (TResourceUpdate* update : updates)
    if (update->IsSystemResource == systemUpdates) update->Execute();
}

// Leaves the target's update vector alone; RestoreInstallationState has already popped the entry.
// The flag is cleared even when the target is gone.
void TResourceUpdate::UnExecute() {
  if (!Executed) return;
  if (TServerResource* target = ResourceFromID(TargetResourceID)) UndoOnTarget(*target);
  Executed = false;
}

// ---- TResourcesList -------------------------------------------------------------------------------

TResourcesList::TResourcesList() : FHashList(false) {}

TResourcesList::~TResourcesList() {
  DeleteAll();
  if (gResourcesList == this) gResourcesList = nullptr;
}

TResourcesList& TResourcesList::Instance() {
  static TResourcesList instance;
  gResourcesList = &instance;
  return instance;
}

TResourcesList* TResourcesList::Existing() { return gResourcesList; }

// Checks before touching either container, so a duplicate ID leaves both unchanged.
void TResourcesList::AddResource(TServerResource* resource) {
  if (FHashList.KeyExists(resource->ID()))
    throw EListError("The resource ID \"" + resource->ID() + "\" is already registered");
  FList.push_back(resource);
  FHashList.AddValue(resource->ID(), resource);
}

// Unregisters without freeing the resource.
void TResourcesList::RemoveResource(std::string_view id) {
  if (FInUpdate) return;
  TObject* found = nullptr;
  if (!FHashList.ExtractValue(id, found) || !found) return;
  const auto at = std::find(FList.rbegin(), FList.rend(), found);
  // A reverse iterator's base() lies one element further on, hence the step by next: for the last
  // element, base() is end() and next(at).base() is the element itself.
  if (at != FList.rend()) FList.erase(std::next(at).base());
}

void TResourcesList::Detach(TServerResource* resource) {
  if (FInUpdate) return;
  TObject* found = nullptr;
  // The hash entry goes only if it belongs to this very object, so an unregistered resource
  // carrying the same ID cannot push out the registered one.
  if (FHashList.GetValue(resource->ID(), found) && found == resource) FHashList.ExtractValue(resource->ID(), found);
  const auto at = std::find(FList.rbegin(), FList.rend(), resource);
  if (at != FList.rend()) FList.erase(std::next(at).base());
}

void TResourcesList::DeleteAll() {
  // Clears the flag on leaving the function, also through an exception.
  struct TInUpdate {
    bool& Flag;
    ~TInUpdate() { Flag = false; }
  } inUpdate{FInUpdate};
  // Makes the Detach call in each destructor return at once, sparing a search per resource.
  FInUpdate = true;
  std::vector<TServerResource*> resources;
  resources.swap(FList);
  FHashList.Clear();  // destructors that look resources up find none of the dying ones
  for (TServerResource* resource : resources) delete resource;
}

TServerResource* TResourcesList::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
  return FList[static_cast<size_t>(index)];
}

std::string TResourcesList::GetUniqueID(std::string_view preferredID) const {
  std::string id(preferredID);
  // The number is always put behind the preferred ID itself: with "Menu" and "Menu1" taken, the
  // answer is "Menu2", not "Menu12". Nothing is reserved until AddResource runs.
  for (int n = 1; FHashList.KeyExists(id); ++n) id = std::string(preferredID) + std::to_string(n);
  return id;
}

TServerResource* TResourcesList::GetResourceFromID(std::string_view id) const {
  TObject* found = nullptr;
  FHashList.GetValue(id, found);
  // The downcast holds because AddResource stores TServerResource pointers in the hash.
  return static_cast<TServerResource*>(found);
}

// The pair is a position inside the hash, unrelated to the list index that GetItem takes.
void TResourcesList::GetResourceIndexFromID(std::string_view id, int& bucket, int& index) const {
  FHashList.GetKeyIndex(id, bucket, index);
}

TServerResource* TResourcesList::GetResourceFromIndex(int bucket, int index) const {
  return static_cast<TServerResource*>(FHashList.GetValueFromIndex(bucket, index));
}
