// The drag loop of server objects: a drag started through the GUI manager follows the mouse
// without a modal loop of its own. It watches the messages the main thread takes from its queue,
// finds the view, control or host bar window under the mouse that takes drops (IDragDropTarget; a
// bar or sub-menu window through its drag handler), tells targets when the drag enters, moves over,
// leaves or drops on them, shows the object's drag image over the screen and brings the document of
// a view under the mouse to the front.
//
// The drag ends on the first release of the left button (a drop), on Escape, when the object sets
// its cancel flag, or at once when the primary button is not down at the start. One drag runs at a
// time. Main thread only.
#pragma once

#include <memory>

#include "common/RT_DragDrop.h"
#include "platform/gui/Messages.h"

namespace gui {
class TControl;
class TDragImageList;
}  // namespace gui
class TViewComponent;

class TDragDrop {
 public:
  // Holds the object (counted) and takes over its drag image, when it gives one.
  explicit TDragDrop(IDragDropObject* dragDropInfo);
  // Ends the image drag, restores the screen cursor and removes the message hook.
  ~TDragDrop();
  TDragDrop(const TDragDrop&) = delete;
  TDragDrop& operator=(const TDragDrop&) = delete;

  // Starts following the messages; the drag is then the running one until it ends.
  void Run();
  void ShowDragImage();
  void HideDragImage();
  // Whether the drag image is being dragged.
  bool Dragging() const;
  bool Done() const { return FDone; }
  // The window showing the drag image; nil while none shows.
  gui::HWND DragImageWindow() const;

  // Processes one message taken from the queue (the hook's work); may turn it into WM_NULL.
  void ProcessMessage(gui::TMsg& msg);

 private:
  ComPtr<IDragDropTarget> FindTarget(gui::TPoint screenPoint);
  void MouseMove(gui::TMsg& msg);

  bool FInProcessMessage = false;
  ComPtr<IDragDropObject> FDragDropInfo;
  ComPtr<IDragDropTarget> FCurrentDestination;
  ComPtr<IDragDropTarget> FLastDestination;
  TViewComponent* FActiveViewComponent = nullptr;
  int FSaveCursor = 0;
  gui::HWND FDesktopHandle = nullptr;
  std::unique_ptr<gui::TDragImageList> FDragImageList;
  bool FMouseUpProcessed = false;
  bool FDone = false;
  gui::HHOOK FHook = nullptr;
};

// Creates a drag for the object and runs it; an error status when a drag runs already or there is
// no object.
HRESULT StartDragDrop(IDragDropObject* object);
// The running drag; nil when none.
TDragDrop* RunningDragDrop();
