// The document window's bars and dropped files: bar updates (nesting, building the current window
// kind's bars, emptying a kind's bars when its resources change, showing or hiding one bar, a bar's
// visibility recorded in its layout), and files dropped through OLE.
#include <cstring>
#include <string>
#include <vector>

#include "gui/commands/BarBuilder.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/search/ZebMenu.h"
#include "base/RT_Text.h"
#include "gui/InternalClient.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"
#include "gui/panels/GUIPanel.h"
#include "gui/layout/BarLayout.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/CodePages.h"
#include "platform/gui/DragDrop.h"

// ---- Bar updates ----------------------------------------------------------------------------------

// The outermost bar update holds the panel frames' size updates (they write no sizes meanwhile).
void TDocumentForm::BeginBarUpdate() {
  if (++FBarUpdateCount == 1)
    for (TPanelFrame* frame : FFrames) frame->BeginSizeUpdate();
}

void TDocumentForm::EndBarUpdate() {
  // A call without a matching begin is ignored, so the count never drops below zero and the next
  // BeginBarUpdate still counts as the outermost one.
  if (FBarUpdateCount == 0) return;
  if (--FBarUpdateCount == 0)
    for (TPanelFrame* frame : FFrames) frame->EndSizeUpdate();
}

namespace {

// A bar update and, inside it, a bar-manager update with alignment held off; all left on every exit.
class TBarsUpdate {
 public:
  // With managerUpdate false only the form's count is raised, which is already enough to hold the
  // panel frames and to make BarVisibleChanged ignore changes.
  TBarsUpdate(TDocumentForm& form, bool managerUpdate) : FForm(form), FManagerUpdate(managerUpdate) {
    FForm.BeginBarUpdate();
    if (!FManagerUpdate) return;
    FForm.BarManager()->BeginUpdate();
    FForm.DisableAlign();
  }
  // Undoes the constructor in reverse order, so alignment comes back while the manager is still
  // updating and the panel frames are let go last.
  ~TBarsUpdate() {
    if (FManagerUpdate) {
      FForm.EnableAlign();
      FForm.BarManager()->EndUpdate();
    }
    FForm.EndBarUpdate();
  }
  TBarsUpdate(const TBarsUpdate&) = delete;
  TBarsUpdate& operator=(const TBarsUpdate&) = delete;

 private:
  TDocumentForm& FForm;
  bool FManagerUpdate;
};

}  // namespace

void TDocumentForm::UpdateBars() {
  if (!FxpBarManager) return;
  TBarsUpdate update(*this, true);
  plbars::HideTreeBars(FxpBarManager);
  // Every main-menu bar begins with the classic start menu (ribbon mode has none).
  plbars::BuildBarsForWindowKind(FxpBarManager, CurrentWindowKind(), FToolsLayout, false, FCustomizing, FStartMenu,
                                 FNeedRibbon);
}

void TDocumentForm::UpdateAllBars(bool includePanels, bool hideFloatingBars) {
  if (!FxpBarManager) return;
  // Leaves the manager to the explicit calls below, which must end before the spacers are updated.
  // UpdateBars nests its own update inside: from 0 the count goes 1, 2, 1, so the frames stay held
  // until this object is destroyed.
  TBarsUpdate update(*this, false);
  if (hideFloatingBars) plbars::HideFloatingTreeBars(FxpBarManager);
  FxpBarManager->BeginUpdate();
  try {
    if (includePanels) RefreshFramesOfEveryWindow();
    UpdateBars();
  } catch (...) {
    FxpBarManager->EndUpdate();
    throw;
  }
  FxpBarManager->EndUpdate();
  if (includePanels && BinderView)
    BinderView->UpdateSpacers([this](bool& left, bool& top, bool& right, bool& bottom) {
      DockedFramesExist(left, top, right, bottom);
    });
}

void TDocumentForm::ResourcesModified(const std::string& windowKind) {
  if (!FxpBarManager) return;
  TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(windowKind);
  // The earlier lock state is put back on both exits instead of a plain false, so a caller that
  // had already locked the manager stays locked.
  const bool locked = FxpBarManager->LockUpdate();
  FxpBarManager->SetLockUpdate(true);
  DisableAlign();
  try {
    if (kind) plbars::ClearBarsOfWindowKind(FxpBarManager, kind);
    TServerWindowKind* current = CurrentWindowKind();
    // Bars of another kind are only emptied here; the current kind's are built again at once.
    // Testing kind first matters because an unknown name and a window without a kind would both
    // give null and compare equal.
    if (kind && current == kind) UpdateBars();
  } catch (...) {
    EnableAlign();
    FxpBarManager->SetLockUpdate(locked);
    throw;
  }
  EnableAlign();
  FxpBarManager->SetLockUpdate(locked);
}

void TDocumentForm::ShowHideBar(const std::string& barName, bool show) {
  if (!FxpBarManager || !FToolsLayout) return;
  TBarsUpdate update(*this, false);
  TServerWindowKind* kind = CurrentWindowKind();
  // The layout is looked up by bar and window kind, with an empty kind name when there is no
  // current kind. BarVisibleChanged uses the same key, so both write the same Active flag.
  TBarLayout* layout = FToolsLayout->GetOrCreateBarLayoutByName(barName, kind ? kind->Name : "");
  layout->Active = show;
  plbars::ShowHideBarByTreeID(FxpBarManager, barName, layout);
}

void TDocumentForm::BarVisibleChanged(xpbars::TxpBar* bar) {
  // Changes made during a bar update come from the form's own hiding and building. Recording them
  // would overwrite the stored Active flags with passing states, so a change counts only outside
  // an update and while the form is visible.
  if (!bar || FBarUpdateCount > 0 || !Visible() || !FToolsLayout || bar->IsMainMenu() || !bar->IsRegularBar()) return;
  TServerWindowKind* kind = CurrentWindowKind();
  FToolsLayout->GetOrCreateBarLayoutByName(bar->Name(), kind ? kind->Name : "")->Active = bar->Visible();
}

void TDocumentForm::StoreBarPositions() {
  if (!FxpBarManager || !FToolsLayout) return;
  TServerWindowKind* kind = CurrentWindowKind();
  plbars::StoreBarPositionsInLayout(FxpBarManager, FToolsLayout, kind ? kind->Name : "");
}

void TDocumentForm::PopupTreeAtPoint(TPLTree* tree, int32_t x, int32_t y) {
  if (FxpBarManager && tree) plbars::PopupMenuFromTree(FxpBarManager, tree, TPoint{x, y});
}

// ---- Dropped files ----------------------------------------------------------------------------------

std::vector<std::string> ReadDroppedFileNames(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  gui::TDropFiles header;
  if (!data || size < sizeof header) return names;
  std::memcpy(&header, data, sizeof header);
  // pFiles is the offset of the first name from the start of the block. An offset at or past the
  // end skips the loop and gives an empty list.
  size_t at = header.pFiles;
  while (at < size) {
    std::string name;
    if (header.fWide) {
      // Steps by whole two-byte units, since one zero byte is normal inside a UTF-16 name. A
      // two-letter name at 20 stops at end 24, has (24 - 20) / 2 = 2 units, and the next name
      // starts at 26.
      size_t end = at;
      while (end + 1 < size && (data[end] != 0 || data[end + 1] != 0)) end += 2;
      name = Utf16LeToUtf8(data + at, (std::min(end, size) - at) / 2);
      at = end + 2;
    } else {
      size_t end = at;
      while (end < size && data[end] != 0) ++end;
      name = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(data) + at, end - at));
      at = end + 1;
    }
    // An empty name marks the end of the list. A block that lacks it ends the loop through the
    // size check instead.
    if (name.empty()) break;
    names.push_back(std::move(name));
  }
  return names;
}

void TDocumentForm::OpenFilesFromOleDragDrop(gui::IDataObject* data) {
  if (!data) return;
  ComPtr<gui::IEnumFormatEtc> formats;
  if (Failed(data->EnumFormatEtc(gui::DATADIR_GET, formats.Put())) || !formats) return;
  bool offered = false;
  gui::TFormatEtc format;
  gui::DWORD fetched = 0;
  // Asks for one format at a time and stops at the first CF_HDROP, so data that offers no file
  // list is never requested.
  while (!offered && formats->Next(1, &format, &fetched) == S_OK && fetched == 1)
    offered = format.cfFormat == gui::CF_HDROP;
  if (!offered) return;
  gui::TFormatEtc wanted;
  wanted.cfFormat = gui::CF_HDROP;
  gui::TStgMedium medium;
  if (Failed(data->GetData(&wanted, &medium)) || !medium.hGlobal) return;
  std::vector<std::string> files;
  if (const void* block = gui::GlobalLock(medium.hGlobal)) {
    // The whole block is read, and no further: the names end where the block does at the latest.
    files = ReadDroppedFileNames(static_cast<const uint8_t*>(block), gui::GlobalSize(medium.hGlobal));
    gui::GlobalUnlock(medium.hGlobal);
  }
  // The names are already copied into files, so the medium can be released before opening starts.
  // If the lock failed, it is still released and the list passed on is empty.
  gui::ReleaseStgMedium(&medium);
  OpenFilesFromList(files);
}
