// Actions, action links and action lists.
#include "platform/gui/ActnList.h"

#include <algorithm>

namespace gui {

// ---- Links ----

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* action) {
  if (action == FAction) return;
  // The old action drops the link before the new one lists it, so a link stands in at most one
  // action's list.
  if (FAction) std::erase(FAction->FClients, this);
  FAction = action;
  if (FAction) FAction->FClients.push_back(this);
}

bool TBasicActionLink::Execute(TComponent*) { return FAction && FAction->Execute(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(FAction);
}

// A plain TBasicAction has none of these properties, and the cast of a nil action gives nil, so a
// link without action counts as not linked.
static bool IsCustom(TBasicAction* action) { return dynamic_cast<TCustomAction*>(action) != nullptr; }

bool TActionLink::IsCaptionLinked() { return IsCustom(FAction); }
bool TActionLink::IsCheckedLinked() { return IsCustom(FAction); }
bool TActionLink::IsEnabledLinked() { return IsCustom(FAction); }
bool TActionLink::IsGroupIndexLinked() { return IsCustom(FAction); }
bool TActionLink::IsHintLinked() { return IsCustom(FAction); }
bool TActionLink::IsImageIndexLinked() { return IsCustom(FAction); }
bool TActionLink::IsVisibleLinked() { return IsCustom(FAction); }
bool TActionLink::IsShortCutLinked() { return IsCustom(FAction); }

// ---- TBasicAction ----

TBasicAction::~TBasicAction() {
  // The field is cleared directly: SetAction(nullptr) would erase from FClients while this loop
  // walks it.
  for (TBasicActionLink* link : FClients) link->FAction = nullptr;
  FClients.clear();
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

bool TBasicAction::HasLink(const TBasicActionLink* link) const {
  return std::find(FClients.begin(), FClients.end(), link) != FClients.end();
}

void TBasicAction::Change() {
  // Walks a copy, because a handler may unregister links. HasLink compares addresses only, so a
  // link destroyed by an earlier handler is skipped without being touched.
  for (TBasicActionLink* link : Links())
    if (HasLink(link)) link->Change();
}

// ---- TCustomAction ----

namespace {

// A property change of an action: nothing when the value is the field's; otherwise every link still
// registered is handed the new value (through `pass`), then the field takes it, `stored` runs, and
// the links hear that the action changed.
template <class Field, class Value, class Stored>
void ChangeProperty(TBasicAction& action, const std::vector<TBasicActionLink*>& links, Field& field, Value value,
                    void (TActionLink::*pass)(Value), Stored stored) {
  if (field == value) return;
  for (TBasicActionLink* link : links) {
    if (link->Action() != &action) continue;  // unregistered meanwhile
    if (auto* l = dynamic_cast<TActionLink*>(link)) (l->*pass)(value);
  }
  // A text arrives as a string_view and becomes the field's own string only here, so the getters
  // still answer the old value while the links are handed the new one.
  field = Field(value);
  // Runs before the change is announced, so links that hear of a newly checked action find the
  // rest of its group already unchecked.
  stored();
  action.Change();
}

void Nothing() {}

}  // namespace

TCustomAction::~TCustomAction() { SetActionList(nullptr); }

void TCustomAction::SetCaption(std::string_view caption) {
  ChangeProperty(*this, Links(), FCaption, caption, &TActionLink::SetCaption, Nothing);
}
void TCustomAction::SetChecked(bool value) {
  ChangeProperty(*this, Links(), FChecked, value, &TActionLink::SetChecked, [&] {
    if (value) UncheckGroup();
  });
}
void TCustomAction::SetEnabled(bool value) {
  ChangeProperty(*this, Links(), FEnabled, value, &TActionLink::SetEnabled, Nothing);
}
void TCustomAction::SetGroupIndex(int value) {
  ChangeProperty(*this, Links(), FGroupIndex, value, &TActionLink::SetGroupIndex, [&] {
    // A checked action that enters a group wins over the one already checked there.
    if (FChecked) UncheckGroup();
  });
}
void TCustomAction::SetHint(std::string_view hint) {
  ChangeProperty(*this, Links(), FHint, hint, &TActionLink::SetHint, Nothing);
}
void TCustomAction::SetImageIndex(int value) {
  ChangeProperty(*this, Links(), FImageIndex, value, &TActionLink::SetImageIndex, Nothing);
}
void TCustomAction::SetVisible(bool value) {
  ChangeProperty(*this, Links(), FVisible, value, &TActionLink::SetVisible, Nothing);
}

void TCustomAction::SetShortCut(TShortCut value) {
  ChangeProperty(*this, Links(), FShortCut, value, &TActionLink::SetShortCut, Nothing);
}
bool TCustomAction::DoHint(std::string& hint) {
  bool canShow = true;
  if (OnHint) OnHint(hint, canShow);
  return canShow;
}

// A group index of 0 or less means no group, and without a list there are no peers. With A and B
// in group 2 and A checked, B.SetChecked(true) stores B's state and comes here, which calls
// A.SetChecked(false); that call passes false and so does not come back here.
void TCustomAction::UncheckGroup() {
  if (FGroupIndex <= 0 || !FActionList) return;
  const std::vector<TCustomAction*> others = FActionList->FActions;
  for (TCustomAction* a : others) {
    if (a == this || a->FGroupIndex != FGroupIndex || !a->FChecked) continue;
    if (std::find(FActionList->FActions.begin(), FActionList->FActions.end(), a) == FActionList->FActions.end()) continue;
    a->SetChecked(false);
  }
}

void TCustomAction::SetActionList(TCustomActionList* list) {
  if (list == FActionList) return;
  if (FActionList) std::erase(FActionList->FActions, this);
  FActionList = list;
  if (FActionList) {
    FActionList->FActions.push_back(this);
    // The newcomer wins: an action of the same group already checked in this list is unchecked.
    if (FChecked) UncheckGroup();
  }
}

// A disabled action answers false without running OnExecute, the same answer as an action that has
// no handler.
bool TCustomAction::Execute() { return FEnabled && TBasicAction::Execute(); }

// ---- TCustomActionList ----

TCustomActionList::~TCustomActionList() {
  // Cleared directly, since SetActionList(nullptr) would erase from FActions during the loop.
  for (TCustomAction* a : FActions) a->FActionList = nullptr;
  FActions.clear();
}

TCustomAction* TCustomActionList::Actions(int index) const {
  if (index < 0 || index >= ActionCount())
    throw ::EListError("Action index out of bounds (" + std::to_string(index) + ")");
  return FActions[static_cast<std::size_t>(index)];
}

void TCustomActionList::SetImages(TCustomImageList* images) {
  if (images == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = images;
  // Registers for the image list's destruction, which arrives in Notification as opRemove and
  // clears the pointer.
  if (FImages) FImages->FreeNotification(this);
  // No property of the actions changed, but their image indexes now point into another image list,
  // so their links must hear of it.
  for (TCustomAction* a : std::vector<TCustomAction*>(FActions)) a->Change();
}

void TCustomActionList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The base call and the image list's destructor have already dropped the mutual registration, so
  // the RemoveFreeNotification inside SetImages finds nothing to remove.
  if (operation == TOperation::opRemove && component == FImages) SetImages(nullptr);
}

}  // namespace gui
