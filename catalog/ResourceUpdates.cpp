/*
 * Turns stored edits into operations on a target resource: overwriting field values, putting a
 * node among its children or taking one out. Each kind of update lists its own state as parallel
 * names, defaults and values after those of the base class, and takes it back one field at a time
 * through SetFieldValue, which is how an update survives being saved and read again. Applying an
 * update also records what its undo needs, such as replaced values or a child index, so undo
 * relies on an earlier apply on the same object. Children are found by ID at the moment of
 * applying, so an update whose child is absent still has a defined result.
 */
#include "catalog/ResourceUpdates.h"

#include "base/RT_Classes.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"

namespace {

// "Field7" with prefix "Field" gives 7. False for another prefix, a text after it that is not a whole
// number, a negative number or one that would grow a list beyond its bound.
bool ParseNumberedField(std::string_view field, std::string_view prefix, int& index) {
  if (field.size() <= prefix.size() || !AsciiSameText(field.substr(0, prefix.size()), prefix)) return false;
  int32_t value = 0;
  // The index is written only after both checks pass, so a caller's variable keeps its value on
  // failure. With the bound of 65536, "Field65535" is accepted and "Field65536" is not.
  if (!TryStrToInt(field.substr(prefix.size()), value)) return false;
  if (value < 0 || value >= kMaxNumberedFieldEntries) return false;
  index = value;
  return true;
}

// Tests the prefix only, so that SetFieldValue can pick the list first and then reject a malformed
// number: "FieldX" passes here but fails in ParseNumberedField. The bare prefix fails both.
bool IsNumberedField(std::string_view field, std::string_view prefix) {
  return field.size() > prefix.size() && AsciiSameText(field.substr(0, prefix.size()), prefix);
}

// Never shrinks the list. Numbered fields may arrive in any order: reading "Field3" into an empty
// list makes four entries, with 0 to 2 empty until their own fields are read.
void GrowTo(std::vector<std::string>& list, int index) {
  if (static_cast<int>(list.size()) <= index) list.resize(static_cast<size_t>(index) + 1);
}

const std::string& CheckedItem(const std::vector<std::string>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) RaiseListIndexError(index);
  return list[static_cast<size_t>(index)];
}

// The index of the target's child with exactly that ID, -1 when none.
int FindChildIndex(const TServerResource& target, std::string_view id) {
  // IDs are compared case-sensitively, unlike field names. Null children are passed over but still
  // count in the index.
  for (int i = 0; i < target.NumOwnedResources(); ++i) {
    TServerResource* child = target.GetOwnedResource(i);
    if (child && child->ID() == id) return i;
  }
  return -1;
}

constexpr std::string_view kFieldPrefix = "Field";
constexpr std::string_view kValuePrefix = "Value";
constexpr std::string_view kRefIDPrefix = "RefID";

}  // namespace

// ---- TResourceChange ------------------------------------------------------------------------------

TServerResource* TResourceChange::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TResourceChange(preferredID, isSystemResource);
}

// Names, defaults and values must be appended in the same order, because the writer pairs the
// three lists by position.
void TResourceChange::GetFieldNames(std::vector<std::string>& names) const {
  TResourceUpdate::GetFieldNames(names);
  for (size_t i = 0; i < FUpdatedFields.size(); ++i) {
    names.push_back(std::string(kFieldPrefix) + std::to_string(i));
    names.push_back(std::string(kValuePrefix) + std::to_string(i));
  }
}

void TResourceChange::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TResourceUpdate::GetFieldDefaults(defaults);
  // The added defaults are empty strings, two per update, so an empty field name or value is left
  // out of the written text.
  defaults.resize(defaults.size() + 2 * FUpdatedFields.size());
}

void TResourceChange::GetFieldValues(std::vector<std::string>& values) const {
  TResourceUpdate::GetFieldValues(values);
  for (size_t i = 0; i < FUpdatedFields.size(); ++i) {
    values.push_back(FUpdatedFields[i]);
    values.push_back(FNewValues[i]);
  }
}

bool TResourceChange::SetFieldValue(std::string_view field, std::string_view value) {
  // The base class gets the first chance at each field; only what it refuses is treated as a
  // numbered field here.
  if (TResourceUpdate::SetFieldValue(field, value)) return true;
  int index = 0;
  std::vector<std::string>* list = nullptr;
  if (IsNumberedField(field, kFieldPrefix)) {
    if (!ParseNumberedField(field, kFieldPrefix, index)) return false;
    list = &FUpdatedFields;
  } else if (IsNumberedField(field, kValuePrefix)) {
    if (!ParseNumberedField(field, kValuePrefix, index)) return false;
    list = &FNewValues;
  } else {
    return false;
  }
  // Both lists grow whichever one the field names, since the getters index them together. If only
  // "Field2" was written because its value is empty, reading it also creates an empty
  // FNewValues[2].
  GrowTo(FUpdatedFields, index);
  GrowTo(FNewValues, index);
  (*list)[static_cast<size_t>(index)] = std::string(value);
  return true;
}

void TResourceChange::AddUpdate(std::string_view field, std::string_view newValue) {
  FUpdatedFields.emplace_back(field);
  FNewValues.emplace_back(newValue);
}

const std::string& TResourceChange::GetUpdatedField(int index) const { return CheckedItem(FUpdatedFields, index); }
const std::string& TResourceChange::GetNewValue(int index) const { return CheckedItem(FNewValues, index); }

void TResourceChange::ApplyToTarget(TServerResource& target) {
  // Starting afresh keeps FPrevious aligned with FUpdatedFields when the change is applied more
  // than once.
  FPrevious.clear();
  std::vector<std::string> names, values;
  // The values are captured once, before any field is set. If a field is listed twice, both
  // entries therefore remember the original value, and undoing in forward order still ends on it.
  target.GetFieldNames(names);
  target.GetFieldValues(values);
  for (size_t i = 0; i < FUpdatedFields.size(); ++i) {
    std::string previous;
    for (size_t k = 0; k < names.size() && k < values.size(); ++k)
      if (SameText(names[k], FUpdatedFields[i])) {
        previous = values[k];
        break;
      }
    // A field the target does not list is remembered as an empty string, which keeps the positions
    // in step.
    FPrevious.push_back(previous);
    target.SetFieldValue(FUpdatedFields[i], FNewValues[i]);
  }
}

void TResourceChange::UndoOnTarget(TServerResource& target) {
  // The second bound makes undo do nothing if the change was never applied, and leaves alone
  // updates added since the last apply.
  for (size_t i = 0; i < FUpdatedFields.size() && i < FPrevious.size(); ++i)
    target.SetFieldValue(FUpdatedFields[i], FPrevious[i]);
}

// ---- TResourceInsertion ---------------------------------------------------------------------------

namespace {
constexpr std::string_view kInsertTypeField = "InsertType";

std::string InsertTypeText(TResourceInsertionType type) {
  switch (type) {
    case TResourceInsertionType::ritBefore: return "Before";
    case TResourceInsertionType::ritAfter: return "After";
    case TResourceInsertionType::ritFirst: break;
  }
  return "First";
}
}  // namespace

TServerResource* TResourceInsertion::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TResourceInsertion(preferredID, isSystemResource);
}

void TResourceInsertion::GetFieldNames(std::vector<std::string>& names) const {
  TResourceUpdate::GetFieldNames(names);
  names.emplace_back(kInsertTypeField);
  for (size_t i = 0; i < FReferenceIDs.size(); ++i) names.push_back(std::string(kRefIDPrefix) + std::to_string(i));
}

void TResourceInsertion::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TResourceUpdate::GetFieldDefaults(defaults);
  // Matches the initial InsertType, so the field is written only for "After" and "First".
  defaults.emplace_back("Before");
  defaults.resize(defaults.size() + FReferenceIDs.size());
}

void TResourceInsertion::GetFieldValues(std::vector<std::string>& values) const {
  TResourceUpdate::GetFieldValues(values);
  values.push_back(InsertTypeText(InsertType));
  values.insert(values.end(), FReferenceIDs.begin(), FReferenceIDs.end());
}

bool TResourceInsertion::SetFieldValue(std::string_view field, std::string_view value) {
  if (TResourceUpdate::SetFieldValue(field, value)) return true;
  if (AsciiSameText(field, kInsertTypeField)) {
    if (AsciiSameText(value, "Before"))
      InsertType = TResourceInsertionType::ritBefore;
    else if (AsciiSameText(value, "After"))
      InsertType = TResourceInsertionType::ritAfter;
    else
      InsertType = TResourceInsertionType::ritFirst;
    return true;
  }
  int index = 0;
  if (!ParseNumberedField(field, kRefIDPrefix, index)) return false;
  GrowTo(FReferenceIDs, index);
  FReferenceIDs[static_cast<size_t>(index)] = std::string(value);
  return true;
}

// The node is presented as the insertion's one child, so it is written nested inside the
// insertion's entry.
TServerResource* TResourceInsertion::GetOwnedResource(int index) const { return index == 0 ? ToInsert : nullptr; }

bool TResourceInsertion::InsertOwnedResource(TServerResource* resource, int index) {
  if (ToInsert || index != 0 || !resource) return false;
  ToInsert = resource;
  return true;
}

void TResourceInsertion::DeleteOwnedResource(int index) {
  // Only lets go of the pointer; the node itself is not freed.
  if (index == 0) ToInsert = nullptr;
}

const std::string& TResourceInsertion::GetReferenceID(int index) const { return CheckedItem(FReferenceIDs, index); }

void TResourceInsertion::ApplyToTarget(TServerResource& target) {
  if (!ToInsert) return;
  int index = 0;
  // References are tried in order and the first one present decides. With children A, B, C and
  // references X, B, X is skipped and B is found at 1: "After" inserts at 2, "Before" at 1. If
  // none is present, the index stays 0 and the node goes first.
  if (InsertType != TResourceInsertionType::ritFirst)
    for (const std::string& reference : FReferenceIDs) {
      const int position = FindChildIndex(target, reference);
      if (position < 0) continue;
      index = InsertType == TResourceInsertionType::ritAfter ? position + 1 : position;
      break;
    }
  target.InsertOwnedResource(ToInsert, index);
}

void TResourceInsertion::UndoOnTarget(TServerResource& target) {
  if (!ToInsert) return;
  // The node is looked up again by ID because other updates may have shifted its position since it
  // was inserted.
  const int index = FindChildIndex(target, ToInsert->ID());
  if (index >= 0) target.DeleteOwnedResource(index);
}

// ---- TResourceDeletion ----------------------------------------------------------------------------

namespace {
constexpr std::string_view kDeleteIDField = "DeleteID";
}

TServerResource* TResourceDeletion::Create(std::string_view preferredID, bool isSystemResource) const {
  return new TResourceDeletion(preferredID, isSystemResource);
}

void TResourceDeletion::GetFieldNames(std::vector<std::string>& names) const {
  TResourceUpdate::GetFieldNames(names);
  names.emplace_back(kDeleteIDField);
}

void TResourceDeletion::GetFieldDefaults(std::vector<std::string>& defaults) const {
  TResourceUpdate::GetFieldDefaults(defaults);
  defaults.emplace_back();
}

void TResourceDeletion::GetFieldValues(std::vector<std::string>& values) const {
  TResourceUpdate::GetFieldValues(values);
  values.push_back(IDToDelete);
}

bool TResourceDeletion::SetFieldValue(std::string_view field, std::string_view value) {
  if (TResourceUpdate::SetFieldValue(field, value)) return true;
  if (!AsciiSameText(field, kDeleteIDField)) return false;
  IDToDelete = std::string(value);
  return true;
}

void TResourceDeletion::ApplyToTarget(TServerResource& target) {
  // Kept for undo; when the child is absent this becomes -1 and undo does nothing.
  DeleteIndex = FindChildIndex(target, IDToDelete);
  if (DeleteIndex >= 0) target.DeleteOwnedResource(DeleteIndex);
}

void TResourceDeletion::UndoOnTarget(TServerResource& target) {
  // An index equal to the child count is allowed, as it means appending: removing child 2 of three
  // leaves two children, and it goes back at 2.
  if (DeleteIndex < 0 || target.NumOwnedResources() < DeleteIndex) return;
  // The deletion holds no pointer to the removed node, so undo depends on the ID still resolving
  // to a resource.
  if (TServerResource* resource = ResourceFromID(IDToDelete)) target.InsertOwnedResource(resource, DeleteIndex);
}

TResourceChange* RecordUserChange(TServerResource& target, const std::vector<std::pair<std::string, std::string>>& fields) {
  if (fields.empty()) return nullptr;
  TResourceChange* change = TServerResource::CreateUser<TResourceChange>();
  change->TargetResourceID = target.ID();
  for (const auto& [field, value] : fields) change->AddUpdate(field, value);
  // The target ID and all updates have to be in place before this call, since applying works from
  // the lists as they stand.
  change->Execute();
  return change;
}

void RegisterResourceUpdateClasses() {
  // These names must equal what each class's GetClassName returns, because that text is written to
  // the file and used to find the class when reading.
  SetServerResourceFactory("Change", &NewServerResource<TResourceChange>);
  SetServerResourceFactory("Insertion", &NewServerResource<TResourceInsertion>);
  SetServerResourceFactory("Deletion", &NewServerResource<TResourceDeletion>);
}
