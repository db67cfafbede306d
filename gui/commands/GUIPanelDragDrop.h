// Commands dragged onto the host's bars and menus: the drag handler of a bar or sub-menu window
// (TBarControlDragDropHelper) turns a drag into a temporary button of a new command that the bar
// manager's item drag moves over the bars; a drop opens the command dialog for the command, and
// with Cancel nothing of it remains (the command never runs by itself). Drags come from other
// programs through the window's drop target (TDropTarget: the private command format, a process
// string optionally followed by "?" and parameters; other data, such as files from the desktop, is
// handed to the document window), and from the host's own views: library components over a
// schematic or board, favourites and snippets items.
//
// The command format is the layer's registered clipboard format "ZebCommand" (carried between
// programs as "application/x-zeb-ZebCommand"): Windows-1252 text, read up to its first zero or the
// block's end. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "common/RT_AbstractObject.h"
#include "common/RT_DragDrop.h"
#include "platform/gui/DragDrop.h"

class TProcessLauncher;

namespace xpbars {

class TCustomdxBarControl;
class TxpBarButton;

// The message a bar or sub-menu window of the host's classes gets to finish a host drop after the
// drag loop returned. It carries nothing: the drag handler keeps the dropped object itself.
constexpr gui::UINT WM_FINISHBARDROP = gui::WM_USER + 10;

// The command a drop makes.
struct TDroppedCommand {
  std::string Caption, Process, Parameters;
  bool operator==(const TDroppedCommand&) const = default;
};
// The command-format text split at its first "?" into process and parameters; the caption is the
// file-name part (after the last "\", "/" or ":") of the parameter "ProcName", else of
// "ProjectName", else "Script".
TDroppedCommand ParseDroppedCommandText(const std::string& text);
// The registered format number of the command format.
gui::UINT CommandClipboardFormat();

// Called when data that is no command is dropped on a bar of a form (files from the desktop): the
// document window module opens the documents when the form is one of its windows. Nothing happens
// while no handler is set.
using TBarFilesDropHandler = std::function<void(gui::TComponent* form, gui::IDataObject* data)>;
void SetBarFilesDropHandler(TBarFilesDropHandler handler);

class TBarControlDragDropHelper : public TDispatchObjectNoRef, public IDragDropTarget {
  ZEB_CLASS(TBarControlDragDropHelper, TDispatchObjectNoRef, IDragDropTarget)

 public:
  explicit TBarControlDragDropHelper(TCustomdxBarControl* barControl);
  // Releases a pending drop and frees a temporary button and command still held.
  ~TBarControlDragDropHelper() override;

  // ---- The host's drag loop ----
  HRESULT DragOver(IDragDropObject* object) override;
  HRESULT DragDropped(IDragDropObject* object) override;
  HRESULT DragEnter(IDragDropObject* object) override;
  HRESULT DragLeave(IDragDropObject* object) override;
  HRESULT DragKeyDown(IDragDropObject* object, int32_t key, int32_t shift, bool& handled) override;
  HRESULT DragPaint(IDragDropObject* object, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Quick customising on, a new registered user command for the process with its parameters and
  // caption, a temporary button bound to it, and the manager's item drag of the button.
  void StartDragPL(const std::string& caption, const std::string& process, const std::string& parameters);
  // Ends a command drag: the manager applies the drop or not, customising ends and the button goes;
  // applied, the command dialog opens for the command (which stays only when confirmed), else the
  // command goes. Outside a command drag, an OLE data object is handed to the files-drop handler.
  void FinishDrag(bool apply, IInterface* data);
  // The item drag follows the cursor (while a command drag runs).
  void ProcessDragOver();
  // The window's WM_FINISHBARDROP: finishes the drag with the pending dropped object, applying it.
  void FinishPendingDrop();
  // The window goes before its message came: the dropped object is let go.
  void ReleasePendingDrop();

  bool InDrag() const { return FInDrag; }
  TxpBarButton* DragBarItem() const { return FDragBarItem; }
  TProcessLauncher* DragProcessLauncher() const { return FDragProcessLauncher; }
  bool HasPendingDrop() const { return FPendingDrop.Get() != nullptr; }

 private:
  void StartHostDrag(IDragDropObject* object);
  void FreeDragObjects();

  bool FInDrag = false;
  TCustomdxBarControl* FBarControl;
  TxpBarButton* FDragBarItem = nullptr;
  TProcessLauncher* FDragProcessLauncher = nullptr;
  ComPtr<IDragDropObject> FPendingDrop;
};

// The OLE drop target of a bar window, for its drag handler.
class TDropTarget : public TReferencedObject, public gui::IDropTarget {
  ZEB_CLASS(TDropTarget, TReferencedObject, gui::IDropTarget)

 public:
  explicit TDropTarget(TBarControlDragDropHelper* dragHelper) : FDragHelper(dragHelper) {}
  HRESULT DragEnter(gui::IDataObject* data, gui::DWORD keyState, gui::TPoint pt, gui::DWORD* effect) override;
  HRESULT DragOver(gui::DWORD keyState, gui::TPoint pt, gui::DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(gui::IDataObject* data, gui::DWORD keyState, gui::TPoint pt, gui::DWORD* effect) override;

 private:
  TBarControlDragDropHelper* FDragHelper;
};

}  // namespace xpbars
