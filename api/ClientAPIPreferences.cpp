// The client API's preference operations: the fields of the client's system preferences
// (preferences/SystemPreferences.h), read and written in memory; the system preferences store them
// when they are exported at shut-down.
#include "api/ClientAPIImpl.h"

#include <string>

#include "base/RT_Exceptions.h"
#include "gui/ClientGUIManager.h"
#include "preferences/SystemPreferences.h"

namespace client_api {

namespace {

// The accessors below reach the preferences through this reference on each call and keep no copy
// of their own, so a value stored by a setter is what the next getter reads.
TSystemPreferences& Prefs() { return GetSystemPreferences(); }

// Turns a caller's plain integer into an enumeration value. The bound is inclusive: with last = 2,
// the value 2 is accepted, while 3 raises an error that names the preference through what. An
// enumeration that grows past its last value needs the bound at its call changed too.
template <class E>
E CheckedEnum(int32_t value, int32_t last, const char* what) {
  // The test comes before the cast, so no number outside the enumeration reaches a field; in the
  // setters below the throw also prevents the assignment, and the old preference stays.
  if (value < 0 || value > last)
    throw Exception(std::string(what) + ": " + std::to_string(value) + " is not a value between 0 and " +
                    std::to_string(last));
  return static_cast<E>(value);
}

}  // namespace

// Field is pasted in as a plain data member, so this form suits only preferences whose change
// needs nothing beyond the assignment. Those with further work in their setter are written out by
// hand further down.
#define ZEB_BOOL_PREF(Name, Field)                     \
  bool Get##Name() { return Prefs().Field; }          \
  void Set##Name(bool value) { Prefs().Field = value; }
// The number is assigned as it comes, with no range check; limits on delays or transparency levels
// are not applied at this point.
#define ZEB_INT_PREF(Name, Field)                         \
  int32_t Get##Name() { return Prefs().Field; }          \
  void Set##Name(int32_t value) { Prefs().Field = value; }

// The first argument makes the function names and the second picks the field, and the two may
// differ: this row defines GetPrefSaveToolsLayout and SetPrefSaveToolsLayout over the field
// AutosaveToolsLayout.
ZEB_BOOL_PREF(PrefSaveToolsLayout, AutosaveToolsLayout)
ZEB_BOOL_PREF(PrefAutoTransparency, AutoTransparentToolbars)
ZEB_BOOL_PREF(PrefDynamicAutoTransparency, DynamicAutoTransparency)
ZEB_BOOL_PREF(PrefSuppressStartupScreen, SuppressStartupScreen)
ZEB_INT_PREF(PrefTransparencyHighest, TransparencyHighest)
ZEB_INT_PREF(PrefTransparencyLowest, TransparencyLowest)
ZEB_INT_PREF(PrefTransparencyForce, TransparencyForce)
ZEB_BOOL_PREF(PrefAnimatedPanels, UseAnimatedPanels)
ZEB_INT_PREF(PrefAnimationSpeed, AnimationSpeed)
ZEB_INT_PREF(PrefPopupDelay, PopupDelay)
ZEB_INT_PREF(PrefHideDelay, HideDelay)
ZEB_BOOL_PREF(PrefPathInTitleBar, PathInTitleBar)
ZEB_BOOL_PREF(PrefUseShadow, UseShadow)
ZEB_BOOL_PREF(PrefRestoreOpenDocuments, RestoreOpenDocuments)
ZEB_BOOL_PREF(PrefOpenTasksIfNothingOpen, OpenTasksIfNothingOpen)
ZEB_BOOL_PREF(PrefHideBinderViewTabs, HideBinderViewTabs)
ZEB_BOOL_PREF(PrefRememberFormForDocKind, RememberFormForDocKind)
ZEB_BOOL_PREF(AutoShowComponentSymbols, AutoShowComponentSymbols)
ZEB_BOOL_PREF(UseExternalWebBrowser, UseExternalWebBrowser)
ZEB_BOOL_PREF(BuiltInNavigationBar, BuiltInNavigationBar)
ZEB_BOOL_PREF(AlwaysShowNavBarInTasks, AlwaysShowNavBarInTasks)
ZEB_BOOL_PREF(EqualButtonsInDocumentsBar, EqualButtonsInDocumentsBar)
ZEB_BOOL_PREF(AutoHideDocumentsBar, AutoHideDocumentsBar)
ZEB_BOOL_PREF(MultilineDocumentsBar, MultilineDocumentsBar)
ZEB_BOOL_PREF(MiddleClickClosesDocumentTab, MiddleClickClosesDocumentTab)
ZEB_BOOL_PREF(IntegratedHelpSystem, IntegratedHelpSystem)
ZEB_BOOL_PREF(UseSystemLocaleLanguage, UseSystemLocaleLanguage)
ZEB_BOOL_PREF(UseLocalizedDialogs, UseLocalizedDialogs)
ZEB_BOOL_PREF(UseLocalizedResources, UseLocalizedResources)
ZEB_BOOL_PREF(VSStyleCtrlTab, VSStyleCtrlTab)
ZEB_BOOL_PREF(PrefEnableDocumentInsight, EnableDocumentInsight)
ZEB_BOOL_PREF(PrefEnableProjectInsight, EnableProjectInsight)
ZEB_BOOL_PREF(PrefEnableConnectivityInsight, EnableConnectivityInsight)
ZEB_BOOL_PREF(PrefEnableSupplyChainInsight, EnableSupplyChainInsight)
ZEB_BOOL_PREF(PrefEnableHyperlinkInsight, EnableHyperlinkInsight)
ZEB_INT_PREF(PrefConnectivityInsightHoverDelay, ConnectivityInsightHoverDelay)
ZEB_BOOL_PREF(PrefConnectivityInsightHoverTree, ConnectivityInsightHoverTree)
ZEB_BOOL_PREF(PrefConnectivityInsightHoverPreview, ConnectivityInsightHoverPreview)
ZEB_BOOL_PREF(PrefConnectivityInsightHoverTextHint, ConnectivityInsightHoverTextHint)
ZEB_BOOL_PREF(PrefConnectivityInsightClickTree, ConnectivityInsightClickTree)
ZEB_BOOL_PREF(PrefConnectivityInsightClickPreview, ConnectivityInsightClickPreview)
ZEB_BOOL_PREF(PrefConnectivityInsightClickTextHint, ConnectivityInsightClickTextHint)
ZEB_BOOL_PREF(PrefHyperlinkInsightHoverEnabled, HyperlinkInsightHoverEnabled)
ZEB_BOOL_PREF(PrefHyperlinkInsightClickEnabled, HyperlinkInsightClickEnabled)
ZEB_BOOL_PREF(ActivateLastActiveOnClose, ActivateLastActiveOnClose)
ZEB_BOOL_PREF(Win7TaskbarProgress, Win7TaskbarProgress)
ZEB_BOOL_PREF(Win7TaskbarJumpLists, Win7TaskbarJumpLists)
ZEB_BOOL_PREF(Win7TaskbarThumbnails, Win7TaskbarThumbnails)

#undef ZEB_BOOL_PREF
#undef ZEB_INT_PREF

// The export always answers true: plug-ins that ask this way open links in the external browser.
bool FlatGetUseExternalWebBrowser() { return true; }

// The exports of three window preferences also make the open document windows apply the new value
// (the interface's setters only store it). Without a GUI manager there is nothing to update.
void FlatSetPrefPathInTitleBar(bool value) {
  // Stored first, because UpdateAllCaptions is given no value and the new setting has to be in the
  // preferences by then. If the update fails, OleCheck raises, but the preference keeps its new
  // value.
  SetPrefPathInTitleBar(value);
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) OleCheck(manager->UpdateAllCaptions());
}
void FlatSetPrefUseShadow(bool value) {
  SetPrefUseShadow(value);
  // Unlike the other two updates, this one hands the value to the manager, converted to a 32-bit
  // Boolean for the interface call.
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) OleCheck(manager->SetUseShadow(Bool32(value)));
}
void FlatSetPrefHideBinderViewTabs(bool value) {
  SetPrefHideBinderViewTabs(value);
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) OleCheck(manager->UpdateHideBinderViewTabs());
}

// The setters of the look switch and the floating panels also update what the controls read.
bool GetPrefUseLuna() { return Prefs().UseLuna(); }
// Goes through the preferences' own setter; assigning a field directly, as the macros do, would
// skip the update of what the controls read.
void SetPrefUseLuna(bool value) { Prefs().SetUseLuna(value); }
bool GetPrefHideFloatingPanels() { return Prefs().HideFloatingPanels(); }
void SetPrefHideFloatingPanels(bool value) { Prefs().SetHideFloatingPanels(value); }

int32_t GetGroupingInDocumentsBar() { return Prefs().GroupingInDocumentsBar; }
void SetGroupingInDocumentsBar(int32_t value) {
  // dbgByProject is the highest grouping accepted; a larger or negative number raises an error and
  // leaves the current grouping in place.
  Prefs().GroupingInDocumentsBar = CheckedEnum<TDocumentsBarGrouping>(value, dbgByProject, "GroupingInDocumentsBar");
}
int32_t GetReloadDocumentsModifiedOutside() { return Prefs().ReloadDocumentsModifiedOutside; }
void SetReloadDocumentsModifiedOutside(int32_t value) {
  // Accepts the options from 0 up to and including coAlways.
  Prefs().ReloadDocumentsModifiedOutside =
      CheckedEnum<TConfirmationOption>(value, coAlways, "ReloadDocumentsModifiedOutside");
}

int32_t GetPrefNoRestoreKindCount() { return Prefs().NoRestoreKindCount(); }

// With two kinds stored, the indexes 0 and 1 give their texts, 2 gives no value and -1 raises
// EListError. The missing value lets a caller tell the end of the list from a stored text that is
// empty.
std::optional<std::string> GetPrefNoRestoreKind(int32_t index) {
  if (index < 0) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  if (index >= Prefs().NoRestoreKindCount()) return std::nullopt;
  return Prefs().GetNoRestoreKind(index);
}

// To replace the whole list, a caller clears it first and then adds the kinds one by one.
void SetPrefNoRestoreKindClear() { Prefs().ClearNoRestoreKinds(); }
void SetPrefNoRestoreKindAdd(const std::string& text) { Prefs().AddNoRestoreKind(text); }

TSize GetFavoritesThumbnailSize() { return Prefs().FavoritesThumbnailSize; }
void SetFavoritesThumbnailSize(int32_t width, int32_t height) { Prefs().FavoritesThumbnailSize = TSize{width, height}; }

int32_t GetRecentLayoutCount() { return Prefs().RecentLayouts->Count(); }

// An index outside the list, negative ones included, gives an empty text and not an error, in
// contrast to GetPrefNoRestoreKind. With three layouts, 0 to 2 are valid; callers take the bound
// from GetRecentLayoutCount.
std::string GetRecentLayout(int32_t index) {
  TStringList& layouts = *Prefs().RecentLayouts;
  if (index < 0 || index >= layouts.Count()) return {};
  return layouts.Strings(index);
}

}  // namespace client_api
