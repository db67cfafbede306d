// The form classes behind a server's views and panels: TAbstractServerView, a named view with a
// state inside a host window (an external form that also answers IServerView and takes drops),
// TServerPanelView, the view of a panel, and TServerPanelForm, the panel's form, which forwards its
// caption and background to the host frame holding it. The host's own panels use them too.
//
// Every interface operation answers a status. Main thread only.
#pragma once

#include <string>

#include "common/RT_DragDrop.h"
#include "common/RT_ExternalForm.h"
#include "xp/forms/ServerDialog.h"

// The message the main window posts to a panel form to give it the focus.
constexpr gui::UINT WM_PANELFORM_FOCUS = 3031;

class TServerPanelForm;

class TAbstractServerView : public TExternalForm, public IServerView, public IDragDropTarget {
  ZEB_CLASS_DESCRIPTOR(TAbstractServerView, TExternalForm, IServerView, IDragDropTarget)

 public:
  // Does not force destruction of the form; a panel form takes the view name as its panel name.
  TAbstractServerView(std::string viewName, gui::TCustomForm* form);

  HRESULT QueryInterface(const GUID& iid, void** obj) override { return TExternalForm::QueryInterface(iid, obj); }
  int32_t AddRef() override { return TExternalForm::AddRef(); }
  int32_t Release() override { return TExternalForm::Release(); }

  // IExternalForm, answered by the external form.
  HRESULT SetParentWindow(IExternalFormHolder* holder) override { return TExternalForm::SetParentWindow(holder); }
  HRESULT ParentWindowCreated() override { return TExternalForm::ParentWindowCreated(); }
  HRESULT ParentWindowDestroyed() override { return TExternalForm::ParentWindowDestroyed(); }
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override {
    return TExternalForm::GetBounds(left, top, width, height);
  }
  HRESULT GetCaption(std::string& caption) override { return TExternalForm::GetCaption(caption); }
  HRESULT GetHandle(HWND& handle) override { return TExternalForm::GetHandle(handle); }
  HRESULT Hide() override { return TExternalForm::Hide(); }
  HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    return TExternalForm::SetBounds(left, top, width, height);
  }
  HRESULT SetFocus() override { return TExternalForm::SetFocus(); }
  HRESULT Show() override { return TExternalForm::Show(); }
  HRESULT FocusFirstTabStop() override { return TExternalForm::FocusFirstTabStop(); }

  // IServerView. A view class answers GetIsPanel.
  HRESULT GetIsPanel(int32_t& isPanel) override = 0;
  HRESULT GetViewName(std::string& name) override;
  // Runs the view-state builder, keeps its text and answers it.
  HRESULT GetViewState(std::string& state) override;
  // Nothing in the base.
  HRESULT SetViewState(const std::string& state) override;
  HRESULT ReceiveNotification(INotification* notification) override;
  // The index is not used: the view state.
  HRESULT GetFavoritesViewState(int32_t index, std::string& state) override;
  // SetViewState with the text.
  HRESULT SetFavoritesViewState(const std::string& state) override;

  // IDragDropTarget defaults: a drag over the view shows the "no" cursor; keys are not handled; the
  // rest does nothing.
  HRESULT DragOver(IDragDropObject* object) override;
  HRESULT DragDropped(IDragDropObject* object) override;
  HRESULT DragEnter(IDragDropObject* object) override;
  HRESULT DragLeave(IDragDropObject* object) override;
  HRESULT DragKeyDown(IDragDropObject* object, int32_t key, int32_t shift, bool& handled) override;
  HRESULT DragPaint(IDragDropObject* object, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  const std::string& ViewName() const { return FViewName; }
  // The text the last GetViewState answered.
  const std::string& LastViewState() const { return FViewState; }

 protected:
  // The view state a server keeps; empty in the base.
  virtual std::string BuildViewState() { return {}; }

 private:
  std::string FViewName;
  std::string FViewState;
};

// The view of a panel: it shows its panel form and hands the frame holding it on to that form.
class TServerPanelView : public TAbstractServerView {
  ZEB_CLASS_DESCRIPTOR(TServerPanelView, TAbstractServerView)

 public:
  TServerPanelView(std::string viewName, TServerPanelForm* panelForm);

  // True (-1).
  HRESULT GetIsPanel(int32_t& isPanel) override;
  // The external form's step, then the panel form gets the same holder.
  HRESULT SetParentWindow(IExternalFormHolder* holder) override;

  TServerPanelForm* PanelForm() const { return FPanelForm; }

 private:
  TServerPanelForm* FPanelForm;
};

// A panel's form. While a holder is set: its caption becomes the holder's window text (then the
// holder's UpdateCaption runs), and its background is erased by the holder's window (the device
// context's state kept, double buffering off meanwhile). WM_PANELFORM_FOCUS focuses it.
class TServerPanelForm : public TServerViewForm {
 public:
  explicit TServerPanelForm(gui::TComponent* owner, int dummy = 0);
  std::string ClassName() const override { return "TServerPanelForm"; }

  void SetParentWindowHolder(IExternalFormHolder* holder) { FParentWindowHolder = ComPtr<IExternalFormHolder>(holder); }
  IExternalFormHolder* ParentWindowHolder() const { return FParentWindowHolder.Get(); }
  const std::string& PanelName() const { return FPanelName; }
  void SetPanelName(const std::string& name) { FPanelName = name; }

  void Dispatch(gui::TMessage& msg) override;

 private:
  ComPtr<IExternalFormHolder> FParentWindowHolder;
  std::string FPanelName;
};
