// The three kinds of resource update: a change of field values, an insertion of a node into a tree
// and a deletion of a node from a tree. An update names its target by ID, so it can be replayed over
// whatever the installation holds at the next start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/ServerResources.h"

// Numbered fields ("Field3", "Value3", "RefID3") never grow their list beyond this many entries.
inline constexpr int kMaxNumberedFieldEntries = 65536;

// Sets the new values of some fields of its target; remembers the values it replaced.
class TResourceChange : public TResourceUpdate {
 public:
  using TResourceUpdate::TResourceUpdate;

  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "Change"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  void ApplyToTarget(TServerResource& target) override;
  void UndoOnTarget(TServerResource& target) override;

  void AddUpdate(std::string_view field, std::string_view newValue);
  int NumFieldsUpdated() const { return static_cast<int>(FUpdatedFields.size()); }
  // Index outside 0..NumFieldsUpdated()-1: EListError.
  const std::string& GetUpdatedField(int index) const;
  const std::string& GetNewValue(int index) const;

 private:
  std::vector<std::string> FUpdatedFields;  // kept as long as FNewValues
  std::vector<std::string> FNewValues;
  std::vector<std::string> FPrevious;
};

enum class TResourceInsertionType { ritBefore, ritAfter, ritFirst };

// Inserts its node into the target tree next to the first reference child that still exists.
class TResourceInsertion : public TResourceUpdate {
 public:
  using TResourceUpdate::TResourceUpdate;

  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "Insertion"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  TServerResource* GetOwnedResource(int index) const override;
  // Takes the node only while none is held and only at index 0.
  bool InsertOwnedResource(TServerResource* resource, int index) override;
  void DeleteOwnedResource(int index) override;
  int NumOwnedResources() const override { return ToInsert ? 1 : 0; }
  void ApplyToTarget(TServerResource& target) override;
  void UndoOnTarget(TServerResource& target) override;

  void AddReferenceID(std::string_view id) { FReferenceIDs.emplace_back(id); }
  int NumReferenceIds() const { return static_cast<int>(FReferenceIDs.size()); }
  // Index outside 0..NumReferenceIds()-1: EListError.
  const std::string& GetReferenceID(int index) const;

  // The node to insert (a registered resource; the registry frees it).
  TServerResource* ToInsert = nullptr;
  TResourceInsertionType InsertType = TResourceInsertionType::ritBefore;

 private:
  std::vector<std::string> FReferenceIDs;
};

// Takes the child with a given ID out of its target tree.
class TResourceDeletion : public TResourceUpdate {
 public:
  using TResourceUpdate::TResourceUpdate;

  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "Deletion"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  void ApplyToTarget(TServerResource& target) override;
  void UndoOnTarget(TServerResource& target) override;

  // Field "DeleteID".
  std::string IDToDelete;
  // The child index removed; -1 when nothing was removed.
  int DeleteIndex = -1;
};

// Records a user's edit of an installed resource: a new user change of the target with these
// (field name, new value) entries, executed at once (so it sits on the target's user updates).
// Nil, and nothing recorded, for an empty list.
TResourceChange* RecordUserChange(TServerResource& target, const std::vector<std::pair<std::string, std::string>>& fields);

// Binds "Change", "Insertion" and "Deletion" to their classes in the class table.
void RegisterResourceUpdateClasses();
