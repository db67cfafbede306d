/*
 * Brings two kinds of drag together on one path. The host's drag loop calls the helper's own drag
 * methods, while OLE drags arrive through TDropTarget, and both lead to StartDragPL,
 * ProcessDragOver and FinishDrag. The helper owns a temporary button and launcher from the start
 * of a command drag until it ends. FInDrag tells FinishDrag whether such a drag is running or the
 * data belongs to the files handler. A host drop is kept and finished later by a posted message,
 * an OLE drop at once.
 */
#include "gui/commands/GUIPanelDragDrop.h"

#include <cstring>
#include <memory>

#include "base/RT_Text.h"
#include "gui/commands/PLCommandDialogs.h"
#include "bars/manager/XPBarControls.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "gui/commands/PLControls.h"
#include "catalog/PLProcessLaunchers.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "common/Rt_Param.h"
#include "gui/GUIDocumentWindow.h"
#include "platform/CodePages.h"
#include "gui/ClientGUIManager.h"
#include "platform/gui/Clipbrd.h"

namespace xpbars {

namespace {

constexpr const char* kCommandFormatName = "ZebCommand";

// The function-local static is built on first use, so a handler can be set during another unit's
// start-up whatever the order. It starts out empty, which is why FinishDrag tests it before the
// call.
TBarFilesDropHandler& FilesDropHandler() {
  static TBarFilesDropHandler handler;
  return handler;
}

// The file-name part of a path of any system: after the last "\", "/" or ":".
std::string FileNamePart(const std::string& path) {
  // "C:\Work\Main.pas" gives "Main.pas"; a path that ends in a separator gives an empty name.
  const std::size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The command-format text of the data object; false when it offers none.
bool ReadCommandText(gui::IDataObject* data, std::string& text) {
  if (!data) return false;
  gui::TFormatEtc format;
  format.cfFormat = static_cast<gui::CLIPFORMAT>(CommandClipboardFormat());
  gui::TStgMedium medium;
  if (data->GetData(&format, &medium) != S_OK) return false;
  // The block's size bounds the search for the zero, since the text may fill the block without
  // one.
  const std::size_t size = gui::GlobalSize(medium.hGlobal);
  const auto* bytes = static_cast<const char*>(gui::GlobalLock(medium.hGlobal));
  const bool read = bytes != nullptr;
  if (read) {
    const std::size_t length = strnlen(bytes, size);  // like CF_TEXT: up to the first zero
    text = platform_text::Win1252ToUtf8(std::string_view(bytes, length));
    gui::GlobalUnlock(medium.hGlobal);
  }
  // GetData hands the medium to the caller, so it is released whether or not the lock succeeded.
  gui::ReleaseStgMedium(&medium);
  return read;
}

}  // namespace

TDroppedCommand ParseDroppedCommandText(const std::string& text) {
  TDroppedCommand command;
  const std::size_t mark = text.find('?');
  // Without a "?" the mark is npos and substr takes the whole text. Only the first "?" splits, so
  // later ones stay in the parameters: "X:Run?ProcName=C:\A\Main.pas" gives the process "X:Run"
  // and the caption "Main.pas".
  command.Process = text.substr(0, mark);
  if (mark != std::string::npos) command.Parameters = text.substr(mark + 1);
  std::string value;
  if (GetParameterValueFromString(command.Parameters, "ProcName", value) ||
      GetParameterValueFromString(command.Parameters, "ProjectName", value))
    command.Caption = FileNamePart(value);
  else
    command.Caption = "Script";
  return command;
}

// Registering the same name again answers the same number, so callers need not keep it.
gui::UINT CommandClipboardFormat() { return gui::RegisterClipboardFormat(kCommandFormatName); }

// Replaces the earlier handler; an empty function turns the hand-over off again.
void SetBarFilesDropHandler(TBarFilesDropHandler handler) { FilesDropHandler() = std::move(handler); }

// ---- TBarControlDragDropHelper ----

TBarControlDragDropHelper::TBarControlDragDropHelper(TCustomdxBarControl* barControl) : FBarControl(barControl) {}

TBarControlDragDropHelper::~TBarControlDragDropHelper() {
  FPendingDrop = nullptr;
  FreeDragObjects();
}

// The button goes first because its Data and action refer to the launcher. Both fields are
// cleared, so repeated calls are harmless.
void TBarControlDragDropHelper::FreeDragObjects() {
  delete FDragBarItem;
  FDragBarItem = nullptr;
  delete FDragProcessLauncher;
  FDragProcessLauncher = nullptr;
}

// Without a bar manager nothing starts and FInDrag keeps its value. The flag is set as the last
// step, so it becomes true only once the manager's item drag has been started.
void TBarControlDragDropHelper::StartDragPL(const std::string& caption, const std::string& process,
                                            const std::string& parameters) {
  TxpBarManager* manager = FBarControl->BarManager();
  if (!manager) return;
  manager->Customizing(true, true);
  // Objects left from an earlier drag must go before the fields are overwritten, or nothing would
  // free them.
  FreeDragObjects();
  // The false marks the command as no system resource.
  FDragProcessLauncher = new TProcessLauncher("PLUser", false);
  FDragProcessLauncher->SetServerCommand(process);
  FDragProcessLauncher->Parameters = parameters;
  FDragProcessLauncher->SetCaptionText(caption);
  FDragBarItem = new TxpBarButton(manager->MainForm());
  FDragBarItem->Data = TTypedRef::Of<TProcessLauncher>(FDragProcessLauncher);
  FDragBarItem->SetCaption(caption);
  FDragBarItem->SetAction(FindOrCreateServerAction(FDragProcessLauncher, manager->MainForm()));
  manager->StartDragAndDrop(FDragBarItem, nullptr, false);
  FInDrag = true;
}

void TBarControlDragDropHelper::ProcessDragOver() {
  TxpBarManager* manager = FBarControl->BarManager();
  if (FInDrag && manager) manager->ProcessDragnDropMouseMove();
}

// Only a running command drag uses `apply`. Outside one, the data alone decides: callers that
// cancel pass null, so nothing reaches the files handler.
void TBarControlDragDropHelper::FinishDrag(bool apply, IInterface* data) {
  TxpBarManager* manager = FBarControl->BarManager();
  if (!FInDrag) {
    ComPtr<gui::IDataObject> dropped;
    if (data && data->QueryInterface(gui::IDataObject::IID, reinterpret_cast<void**>(dropped.Put())) == S_OK &&
        dropped && manager && FilesDropHandler())
      FilesDropHandler()(manager->MainForm(), dropped.Get());
    return;
  }
  // Cleared before the manager and the dialog run, so a further call that arrives meanwhile cannot
  // end the same drag twice.
  FInDrag = false;
  if (manager) {
    manager->FinishDragAndDrop(apply);
    manager->Customizing(false, true);
  }
  // Deleted only after the manager has finished its drag of the button, and before the launcher
  // the button refers to.
  delete FDragBarItem;
  FDragBarItem = nullptr;
  // From here the local pointer owns the command, so a cancelled drag, a cancelled dialog or an
  // exception frees it. Clearing the field keeps FreeDragObjects from deleting it a second time.
  std::unique_ptr<TProcessLauncher> command(FDragProcessLauncher);
  FDragProcessLauncher = nullptr;
  if (!apply) return;
  // The dialog shows what the drop would run; only a confirmed command stays (registered).
  IDocumentWindow* window = nullptr;
  // The window stays null without a GUI manager; the dialog then opens without a document kind.
  if (ComPtr<IClientGUIManager> gui = GetGUIManager()) gui->GetCurrentDocumentForm(window);
  if (ShowEditCommandDialog(command.get(), window ? window->WindowKind() : nullptr, window)) command.release();
}

void TBarControlDragDropHelper::ReleasePendingDrop() { FPendingDrop = nullptr; }

// The object moves to a local reference that keeps it alive through FinishDrag. The field is
// already empty by then, so a drop that comes in while the dialog is open can be stored without
// being wiped afterwards.
void TBarControlDragDropHelper::FinishPendingDrop() {
  ComPtr<IDragDropObject> dropped = std::move(FPendingDrop);
  FPendingDrop = nullptr;
  FinishDrag(true, dropped.Get());
}

void TBarControlDragDropHelper::StartHostDrag(IDragDropObject* object) {
  if (!object) return;
  ComPtr<IClient> client = GetClient();
  ComPtr<IServerDocumentView> view;
  if (client) client->GetCurrentView(view.Put());
  ComPtr<IDesignComponent> component;
  // A component needs the current view, because the kind of its document selects the process. Once
  // this branch is taken it always returns: a component over another kind of document starts no
  // drag and is not tried as a data item.
  if (view && object->QueryInterface(IDesignComponent::IID, reinterpret_cast<void**>(component.Put())) == S_OK &&
      component) {
    ComPtr<IServerDocument> document;
    std::string kind, parameters, caption;
    if (Failed(view->GetOwnerDocument(document.Put())) || !document || Failed(document->GetKind(kind))) return;
    if (SameText(kind, "SCH")) {
      if (Failed(component->GetSchematicParameterString(parameters))) return;
      // The result is not checked, so a component without this parameter can still be dragged.
      GetParameterValueFromString(parameters, "LibReference", caption);
      StartDragPL(caption, "SCH:PlaceIntegratedComponent", parameters);
    } else if (SameText(kind, "PCB")) {
      if (Failed(component->GetBoardParameterString(parameters))) return;
      GetParameterValueFromString(parameters, "Footprint", caption);
      StartDragPL(caption, "PCB:PlaceComponent", parameters);
    }
    return;
  }
  ComPtr<IDocDataItemDragDropInfo> item;
  if (object->QueryInterface(IDocDataItemDragDropInfo::IID, reinterpret_cast<void**>(item.Put())) != S_OK || !item)
    return;
  std::string address, name;
  // The address is all the command has to go by, so an item without one starts no drag; a missing
  // name is accepted.
  if (Failed(item->GetDataAddress(address)) || address.empty()) return;
  item->GetItemName(name);
  StartDragPL(name, "Client:Favorites", "Address=" + address);
}

HRESULT TBarControlDragDropHelper::DragOver(IDragDropObject* object) {
  return SafeCall([&] {
    // Outside a command drag the cursor is left alone.
    if (!FInDrag) return;
    if (object) object->SetCursor(CursorHandleOf(crDxBarDrag));
    ProcessDragOver();
  });
}

// Only stores the object and posts the message, so the dialog opens after the drag loop has
// returned and not inside it. A later drop replaces an object still waiting.
HRESULT TBarControlDragDropHelper::DragDropped(IDragDropObject* object) {
  return SafeCall([&] {
    FPendingDrop = ComPtr<IDragDropObject>(object);
    if (FBarControl->HandleAllocated()) gui::PostMessage(FBarControl->Handle(), WM_FINISHBARDROP, 0, 0);
  });
}

HRESULT TBarControlDragDropHelper::DragEnter(IDragDropObject* object) {
  return SafeCall([&] { StartHostDrag(object); });
}

HRESULT TBarControlDragDropHelper::DragLeave(IDragDropObject* /*object*/) {
  return SafeCall([&] { FinishDrag(false, nullptr); });
}

HRESULT TBarControlDragDropHelper::DragKeyDown(IDragDropObject* /*object*/, int32_t /*key*/, int32_t /*shift*/,
                                               bool& handled) {
  handled = false;
  return S_OK;
}

HRESULT TBarControlDragDropHelper::DragPaint(IDragDropObject* /*object*/, uint32_t /*message*/,
                                             uintptr_t /*wParam*/, intptr_t /*lParam*/) {
  return S_OK;
}

// ---- TDropTarget ----

HRESULT TDropTarget::DragEnter(gui::IDataObject* data, gui::DWORD /*keyState*/, gui::TPoint /*pt*/,
                               gui::DWORD* effect) {
  return SafeCall([&] {
    std::string text;
    // The command is read here, on entry, since the bar manager needs the button while the drag
    // moves.
    if (ReadCommandText(data, text)) {
      const TDroppedCommand command = ParseDroppedCommandText(text);
      FDragHelper->StartDragPL(command.Caption, command.Process, command.Parameters);
      if (effect) *effect = gui::DROPEFFECT_COPY;
    } else if (effect) {
      *effect = gui::DROPEFFECT_NONE;
    }
  });
}

HRESULT TDropTarget::DragOver(gui::DWORD /*keyState*/, gui::TPoint /*pt*/, gui::DWORD* effect) {
  return SafeCall([&] {
    FDragHelper->ProcessDragOver();
    // Copy is answered for data that is no command too; OLE would otherwise not deliver the drop
    // that FinishDrag hands to the files handler.
    if (effect) *effect = gui::DROPEFFECT_COPY;
  });
}

HRESULT TDropTarget::DragLeave() {
  return SafeCall([&] { FDragHelper->FinishDrag(false, nullptr); });
}

HRESULT TDropTarget::Drop(gui::IDataObject* data, gui::DWORD /*keyState*/, gui::TPoint /*pt*/, gui::DWORD* effect) {
  return SafeCall([&] {
    // During a command drag the data is ignored, as DragEnter has already taken the command from
    // it.
    FDragHelper->FinishDrag(true, data);
    if (effect) *effect = gui::DROPEFFECT_COPY;
  });
}

}  // namespace xpbars
