// The drag loop of server objects: targets told of enter, move, leave and drop as the messages
// come from the queue, Escape, the first release only, keys a target takes, the cursor over no
// target, the cancel flag and the drag image; the GUI manager's four drag operations.
#include <gtest/gtest.h>

#include "gui/docform/GUIDragDrop.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ProcessCursor.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"

namespace {

using namespace gui;

// The reference count is a constant 1 and nothing here deletes, so an instance can live on the
// stack or as a fixture member. It must therefore outlive the drag it was handed to. The getters
// return what the setters or the test stored in the public fields.
class TTestDragObject : public IDragDropObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // A refused interface leaves the caller's pointer unwritten.
    if (iid != IInterface::IID && iid != IDragDropObject::IID) return E_NOINTERFACE;
    *obj = static_cast<IDragDropObject*>(this);
    return S_OK;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetCancelDragDrop(bool& cancel) override { return cancel = Cancel, S_OK; }
  HRESULT GetCursor(HANDLE& cursor) override { return cursor = Cursor, S_OK; }
  HRESULT GetDragImage(HANDLE& bitmap) override { return bitmap = Image, S_OK; }
  HRESULT GetSourceWindow(HWND& window) override { return window = Source, S_OK; }
  HRESULT SetCancelDragDrop(bool cancel) override { return Cancel = cancel, S_OK; }
  HRESULT SetCursor(HANDLE cursor) override {
    // With KeepsOwnCursor set, the call still reports S_OK but the new cursor is dropped. The drag
    // loop then has to show what GetCursor returns, not what it tried to set.
    if (!KeepsOwnCursor) Cursor = cursor;
    return S_OK;
  }
  HRESULT SetDragImage(HANDLE bitmap) override { return Image = bitmap, S_OK; }
  HRESULT SetSourceWindow(HWND window) override { return Source = window, S_OK; }

  bool Cancel = false;
  bool KeepsOwnCursor = false;
  HANDLE Cursor = CursorHandleOf(IDC_DRAG);
  HANDLE Image = 0;
  HWND Source = nullptr;
};

// A control that takes drops and writes down what it is told.
class TRecordingTarget : public TCustomControl, public IDragDropTarget {
 public:
  // The log is held by reference, so A and B write into one vector and their entries show the
  // order across both targets. The vector must exist for as long as a target can be told anything.
  TRecordingTarget(TComponent* owner, std::string name, std::vector<std::string>& log)
      : TCustomControl(owner), FName(std::move(name)), FLog(log) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid != IInterface::IID && iid != IDragDropTarget::IID) return E_NOINTERFACE;
    *obj = static_cast<IDragDropTarget*>(this);
    return S_OK;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT DragOver(IDragDropObject* object) override {
    FLog.push_back("over " + FName);
    // The entry is written before the flag is set, so a cancelling target still shows its "over"
    // line.
    if (CancelOnOver) object->SetCancelDragDrop(true);
    return S_OK;
  }
  HRESULT DragDropped(IDragDropObject*) override { return FLog.push_back("dropped " + FName), S_OK; }
  HRESULT DragEnter(IDragDropObject*) override { return FLog.push_back("enter " + FName), S_OK; }
  HRESULT DragLeave(IDragDropObject*) override { return FLog.push_back("leave " + FName), S_OK; }
  HRESULT DragKeyDown(IDragDropObject*, int32_t key, int32_t, bool& handled) override {
    FLog.push_back("key " + FName + " " + std::to_string(key));
    // 'X' is taken and any other key is declined, which gives the key test one key of either kind.
    handled = key == 'X';
    return S_OK;
  }
  HRESULT DragPaint(IDragDropObject*, uint32_t, uintptr_t, intptr_t) override { return S_OK; }
  // Records key presses that reach the control itself, under a different prefix from DragKeyDown.
  // The log can then tell a key offered to the drop target from one delivered as an ordinary
  // message. The base class still handles the message.
  void Dispatch(TMessage& msg) override {
    if (msg.Msg == WM_KEYDOWN) FLog.push_back("control key " + FName + " " + std::to_string(msg.WParam));
    TCustomControl::Dispatch(msg);
  }
  bool CancelOnOver = false;

 private:
  std::string FName;
  std::vector<std::string>& FLog;
};

// A form with two drop targets side by side: A spans 10 to 110 across and B 200 to 300, both 10 to
// 110 down. The client point (350, 250) used for pressing and releasing therefore lies over
// neither.
class DragLoop : public ::testing::Test {
 protected:
  DragLoop() : Form(nullptr) {
    Application->Initialize();
    Form.SetBounds(100, 100, 400, 300);
    A = new TRecordingTarget(&Form, "A", Log);
    A->SetParent(&Form);
    A->SetBounds(10, 10, 100, 100);
    B = new TRecordingTarget(&Form, "B", Log);
    B->SetParent(&Form);
    B->SetBounds(200, 10, 100, 100);
    Form.Show();
    test::PumpPending();
  }
  ~DragLoop() override {
    // No drag outlives its test.
    if (RunningDragDrop()) test::KeyClick(Form.Handle(), VK_ESCAPE);
    test::MouseRelease(Form.Handle(), TPoint{350, 250});
    test::PumpPending();
  }
  // Presses the left button over the form, then starts the drag.
  void StartWithButtonDown(IDragDropObject& object) {
    test::MousePress(Form.Handle(), TPoint{350, 250});
    test::PumpPending();
    // Drops what was logged before the drag, including entries of an earlier drag in the same
    // test.
    Log.clear();
    ASSERT_EQ(StartDragDrop(&object), S_OK);
    ASSERT_NE(RunningDragDrop(), nullptr);
  }
  // The point is in the control's client coordinates, and the control must be a TWinControl for
  // the cast to hold. The message is posted and then pumped, because the drag loop sees messages
  // as they come from the queue.
  void Move(TControl& control, TPoint at = {5, 5}) {
    PostMessage(static_cast<TWinControl&>(control).Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.X, at.Y));
    test::PumpPending();
  }
  void Release(TWinControl& control) {
    PostMessage(control.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    test::PumpPending();
  }

  TForm Form;
  TRecordingTarget* A = nullptr;
  TRecordingTarget* B = nullptr;
  std::vector<std::string> Log;
  TTestDragObject Object;
};

TEST_F(DragLoop, ADragStartedAfterTheReleaseEndsAtOnce) {
  test::MouseRelease(Form.Handle(), TPoint{350, 250});
  test::PumpPending();
  // Starting succeeds although the button is already up, but no drag is left running, so the move
  // and release below reach no target.
  ASSERT_EQ(StartDragDrop(&Object), S_OK);
  EXPECT_EQ(RunningDragDrop(), nullptr);
  Move(*A);
  Release(*A);
  EXPECT_TRUE(Log.empty());
}

TEST_F(DragLoop, MovesBetweenTargetsAndDropsOnTheFirstReleaseOnly) {
  StartWithButtonDown(Object);
  // One drag at a time.
  TTestDragObject second;
  EXPECT_LT(StartDragDrop(&second), 0);
  // The first move over A gives "enter A" and "over A", the second just "over A". Going to B gives
  // "leave A" before "enter B" and "over B".
  Move(*A);
  Move(*A, {20, 20});
  Move(*B);
  Release(*B);
  EXPECT_EQ(RunningDragDrop(), nullptr);
  // The drag ended with the drop on B, so this release and the move after it must add nothing to
  // the log. The drop itself is not followed by a "leave B".
  Release(*A);
  Move(*A);
  EXPECT_EQ(Log, (std::vector<std::string>{"enter A", "over A", "over A", "leave A", "enter B", "over B",
                                           "dropped B"}));
  EXPECT_EQ(ProcessCursor(), IDC_ARROW);  // restored
}

TEST_F(DragLoop, EscapeLeavesWithoutDropping) {
  StartWithButtonDown(Object);
  Move(*A);
  PostMessage(A->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  test::PumpPending();
  EXPECT_EQ(RunningDragDrop(), nullptr);
  // A release after Escape must not turn into a drop. Escape (27) is also not offered to the
  // target, so no "key A 27" appears.
  Release(*A);
  // Escape itself goes on to the control.
  EXPECT_EQ(Log, (std::vector<std::string>{"enter A", "over A", "leave A", "control key A 27"}));
}

TEST_F(DragLoop, AKeyTheTargetTakesReachesNoControl) {
  StartWithButtonDown(Object);
  Move(*A);
  // 'X' is 88 and 'Y' is 89. Both are offered to the target, but just the declined 89 goes on to
  // the control.
  PostMessage(A->Handle(), WM_KEYDOWN, 'X', 0);
  PostMessage(A->Handle(), WM_KEYDOWN, 'Y', 0);
  test::PumpPending();
  EXPECT_EQ(Log, (std::vector<std::string>{"enter A", "over A", "key A 88", "key A 89", "control key A 89"}));
  // Ends the drag after the comparison, so its drop entry is not part of the expected list.
  Release(*A);
}

TEST_F(DragLoop, CursorOverNoTargetAndTheCancelFlag) {
  struct TCase {
    bool KeepsOwnCursor;
    int32_t Shown;
  };
  // Over the bare form the loop sets IDC_NO on the object. The first object accepts it, the second
  // keeps IDC_DRAG.
  for (const TCase& c : {TCase{false, IDC_NO}, TCase{true, IDC_DRAG}}) {
    TTestDragObject object;
    object.KeepsOwnCursor = c.KeepsOwnCursor;
    StartWithButtonDown(object);
    Move(Form, {350, 250});
    EXPECT_EQ(ProcessCursor(), c.Shown) << c.KeepsOwnCursor;
    // The target sets no cursor, so the first object still carries IDC_NO from the form and that
    // is what shows.
    Move(*A);
    EXPECT_EQ(ProcessCursor(), c.KeepsOwnCursor ? IDC_DRAG : IDC_NO) << "the object's cursor shows";
    Release(*A);
  }
  // The flag set during DragOver ends the drag at once. The target gets neither a leave nor, at
  // the later release, a drop.
  B->CancelOnOver = true;
  StartWithButtonDown(Object);
  Move(*B);
  EXPECT_EQ(RunningDragDrop(), nullptr);
  Release(*B);
  EXPECT_EQ(Log, (std::vector<std::string>{"enter B", "over B"}));
}

TEST_F(DragLoop, TheImageHangsRightOfTheMouse) {
  TBitmap image(24, 10);
  Object.Image = reinterpret_cast<HANDLE>(image.ReleaseHandle());
  StartWithButtonDown(Object);
  // The image window does not exist until the first mouse move.
  EXPECT_EQ(RunningDragDrop()->DragImageWindow(), nullptr);
  Move(*A, {5, 5});
  HWND window = RunningDragDrop()->DragImageWindow();
  ASSERT_NE(window, nullptr);
  TPoint mouse{5, 5};
  // The move was posted in A's client coordinates while the window rectangle is in screen
  // coordinates.
  ClientToScreen(A->Handle(), mouse);
  TRect rect;
  GetWindowRect(window, rect);
  // The 24 by 10 image starts 16 pixels right of the mouse and ends at 16 + 24 = 40. It is centred
  // vertically, 5 pixels above and 5 below.
  EXPECT_EQ(rect, (TRect{mouse.X + 16, mouse.Y - 5, mouse.X + 40, mouse.Y + 5}));
  EXPECT_TRUE(IsWindowVisible(window));
  // Hiding keeps the window, so the same handle can be shown again. The drop is what destroys it.
  RunningDragDrop()->HideDragImage();
  EXPECT_FALSE(IsWindowVisible(window));
  RunningDragDrop()->ShowDragImage();
  EXPECT_TRUE(IsWindowVisible(window));
  Release(*A);
  EXPECT_FALSE(IsWindow(window));
}

class DragLoopManager : public TGUIManagerTest {};

TEST_F(DragLoopManager, TheFourOperations) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  test::PumpPending();
  TTestDragObject object;
  // Starts at a value that is neither answer, so the 0 below proves the call wrote it. A running
  // drag is reported as -1.
  int32_t dragging = 5;
  EXPECT_EQ(Client.Manager->IsDragging(dragging), S_OK);
  EXPECT_EQ(dragging, 0);
  EXPECT_EQ(Client.Manager->ShowDragImage(), S_OK);  // nothing runs: nothing to show
  EXPECT_EQ(Client.Manager->HideDragImage(), S_OK);
  test::MousePress(form.Handle(), TPoint{50, 50});
  test::PumpPending();
  EXPECT_EQ(Client.Manager->DoDragDrop(&object), S_OK);
  EXPECT_EQ(Client.Manager->IsDragging(dragging), S_OK);
  EXPECT_EQ(dragging, -1);
  EXPECT_LT(Client.Manager->DoDragDrop(&object), 0);
  // A null object is reported as E_POINTER even while a drag runs, not with the failure for a
  // second drag.
  EXPECT_EQ(Client.Manager->DoDragDrop(nullptr), E_POINTER);
  // The object has no image, and hiding still succeeds during the drag.
  EXPECT_EQ(Client.Manager->HideDragImage(), S_OK);
  // The release ends the drag while the local object still exists.
  test::MouseRelease(form.Handle(), TPoint{50, 50});
  test::PumpPending();
  EXPECT_EQ(Client.Manager->IsDragging(dragging), S_OK);
  EXPECT_EQ(dragging, 0);
}

}  // namespace
