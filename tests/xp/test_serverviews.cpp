// The external form wrapper, the server views and the panel form: caption forwarding to the frame
// holding a panel, the focus message, destruction at once or on a later loop pass, and the rules
// without a form.
#include <gtest/gtest.h>

#include <string>

#include "common/RT_DragDrop.h"
#include "platform/gui/ProcessCursor.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/support/NullClient.h"
#include "xp/forms/ServerViews.h"

using namespace gui;

namespace serverviews_test {

// The frame a host puts a panel into: a window of its own, and a count of caption updates.
class TRecordingHolder : public IExternalFormHolder {
 public:
  // The frame has a real window and a caption of its own, so reading that window's text tells a
  // forwarded caption from an untouched one.
  TRecordingHolder() {
    Frame = new TForm(nullptr);
    Frame->SetBounds(10, 10, 300, 200);
    Frame->SetCaption("frame");
    Frame->Show();
  }
  ~TRecordingHolder() { delete Frame; }
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    *obj = iid == IInterface::IID || iid == IExternalFormHolder::IID ? this : nullptr;
    return *obj ? S_OK : E_NOINTERFACE;
  }
  // The count stays at 1, so references never free the holder. It lives on the test's stack and
  // has to stay alive while a view is attached to it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetParentWindow(HWND& window) override {
    window = Frame->Handle();
    return S_OK;
  }
  HRESULT SetDialogHandle(HWND) override { return S_OK; }
  HRESULT UpdateCaption() override {
    ++CaptionUpdates;
    return S_OK;
  }
  std::string FrameText() const {
    char text[256] = "";
    GetWindowText(Frame->Handle(), text, sizeof text);
    return text;
  }
  TForm* Frame;
  int CaptionUpdates = 0;
};

// A panel form that tells when it is gone.
class TWatchedPanelForm : public TServerPanelForm {
 public:
  // The flag belongs to the test and is written by the destructor, so it has to outlive the form
  // even when that is destroyed on a later loop pass.
  TWatchedPanelForm(bool* gone) : TServerPanelForm(nullptr), FGone(gone) {}
  ~TWatchedPanelForm() override { *FGone = true; }

 private:
  bool* FGone;
};

// Answers IsQuitting from a plain field, so one client can play both the running and the quitting
// program within a single test.
class TQuittingClient : public TNullClient {
 public:
  HRESULT IsQuitting(bool& quitting) override {
    quitting = Quitting;
    return S_OK;
  }
  bool Quitting = false;
};

class TDropObject : public IDragDropObject {
 public:
  HRESULT QueryInterface(const GUID&, void** obj) override { return *obj = nullptr, E_NOINTERFACE; }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetCancelDragDrop(bool& cancel) override { return cancel = false, S_OK; }
  HRESULT GetCursor(HANDLE& cursor) override { return cursor = Cursor, S_OK; }
  HRESULT GetDragImage(HANDLE& bitmap) override { return bitmap = 0, S_OK; }
  HRESULT GetSourceWindow(HWND& window) override { return window = nullptr, S_OK; }
  HRESULT SetCancelDragDrop(bool) override { return S_OK; }
  HRESULT SetCursor(HANDLE cursor) override { return Cursor = cursor, S_OK; }
  HRESULT SetDragImage(HANDLE) override { return S_OK; }
  HRESULT SetSourceWindow(HWND) override { return S_OK; }
  HANDLE Cursor = 0;
};

// The tests give up the returned pointer by assigning nullptr, and that release is what sets off
// the destruction of the form.
ComPtr<TServerPanelView> NewPanelView(const std::string& name, TServerPanelForm* form) {
  return ComPtr<TServerPanelView>(NewInstance<TServerPanelView>(name, form));
}

TEST(ServerViews, APanelFormsCaptionFollowsIntoItsHolderOnlyWhileHeld) {
  TRecordingHolder holder;
  bool gone = false;
  auto* form = new TWatchedPanelForm(&gone);
  ComPtr<TServerPanelView> view = NewPanelView("Files", form);
  EXPECT_EQ(form->PanelName(), "Files");
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsNone);

  form->SetCaption("Detached");
  EXPECT_EQ(holder.FrameText(), "frame");
  EXPECT_EQ(holder.CaptionUpdates, 0);

  // Attaching takes two steps: SetParentWindow hands over the holder, and after
  // ParentWindowCreated the form is visible with the frame's window as its parent. From there two
  // caption changes give exactly two updates.
  ASSERT_EQ(view->SetParentWindow(&holder), S_OK);
  EXPECT_EQ(form->ParentWindowHolder(), &holder);
  ASSERT_EQ(view->ParentWindowCreated(), S_OK);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->ParentWindow(), holder.Frame->Handle());
  form->SetCaption("Files 1");
  EXPECT_EQ(holder.FrameText(), "Files 1");
  form->SetCaption("Files 2");
  EXPECT_EQ(holder.FrameText(), "Files 2");
  EXPECT_EQ(holder.CaptionUpdates, 2);

  // SendMessage returns after the handler has run, so the focus can be checked at once without
  // pumping messages.
  SendMessage(form->Handle(), WM_PANELFORM_FOCUS, 0, 0);
  EXPECT_EQ(GetFocus(), form->Handle());

  ASSERT_EQ(view->SetParentWindow(nullptr), S_OK);
  EXPECT_FALSE(form->HandleAllocated()) << "detaching lets the form's window go";
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->ParentWindowHolder(), nullptr);
  form->SetCaption("Away");
  EXPECT_EQ(holder.FrameText(), "Files 2");

  // The out values start as something the calls must overwrite: "junk" has to become empty, the
  // cursor 0 has to become IDC_NO, and handled has to turn from true to false.
  std::string state = "junk";
  EXPECT_EQ(view->GetFavoritesViewState(3, state), S_OK);
  EXPECT_EQ(state, "");
  int32_t isPanel = 0;
  EXPECT_EQ(view->GetIsPanel(isPanel), S_OK);
  EXPECT_EQ(isPanel, -1);
  TDropObject drag;
  EXPECT_EQ(view->DragOver(&drag), S_OK);
  EXPECT_EQ(CursorIdOfHandle(drag.Cursor), IDC_NO);
  bool handled = true;
  EXPECT_EQ(view->DragKeyDown(&drag, 13, 0, handled), S_OK);
  EXPECT_FALSE(handled);
  view = nullptr;
  EXPECT_TRUE(gone) << "without an application object the form goes at once";
}

TEST(ServerViews, AViewsFormGoesAtOnceWhileQuittingAndOtherwiseOnTheNextLoopPass) {
  TQuittingClient client;
  TScopedClient scoped(&client);
  // With quitting true the flag is already set before PumpPending. With quitting false it is still
  // clear there and is set during the pump.
  for (const bool quitting : {true, false}) {
    client.Quitting = quitting;
    bool gone = false;
    auto* form = new TWatchedPanelForm(&gone);
    // Creating the window first sends this form down the path for forms with a window. The last
    // block leaves this call out to reach the other path.
    form->HandleNeeded();
    ComPtr<TServerPanelView> view = NewPanelView("Messages", form);
    view = nullptr;
    EXPECT_EQ(gone, quitting);
    test::PumpPending();
    EXPECT_TRUE(gone) << quitting;
  }
  // A form without a window is freed by the deferred destroyer.
  bool gone = false;
  ComPtr<TServerPanelView> view = NewPanelView("Windowless", new TWatchedPanelForm(&gone));
  view = nullptr;
  EXPECT_FALSE(gone);
  test::PumpPending();
  EXPECT_TRUE(gone);
}

TEST(ServerViews, WithoutAFormOnlyTheHarmlessOperationsSucceed) {
  ComPtr<TExternalForm> external(NewInstance<TExternalForm>(nullptr, false));
  // A start value other than null shows that GetHandle writes nullptr itself instead of leaving
  // the variable alone.
  HWND handle = reinterpret_cast<HWND>(1);
  EXPECT_EQ(external->GetHandle(handle), S_OK);
  EXPECT_EQ(handle, nullptr);
  int32_t left = 0, top = 0, width = 0, height = 0;
  // Reading bounds, showing and attaching need a form and report failure, while the text and
  // handle queries, focusing and detaching succeed without one.
  EXPECT_TRUE(Failed(external->GetBounds(left, top, width, height)));
  EXPECT_TRUE(Failed(external->Show()));
  EXPECT_TRUE(Failed(external->ParentWindowCreated()));
  std::string caption = "junk";
  EXPECT_EQ(external->GetCaption(caption), S_OK);
  EXPECT_EQ(caption, "");
  EXPECT_EQ(external->SetFocus(), S_OK);
  EXPECT_EQ(external->SetParentWindow(nullptr), S_OK);
  EXPECT_EQ(external->ParentWindowDestroyed(), S_OK);
}

}  // namespace serverviews_test
