// A form shown inside a host window: TExternalForm wraps a form of the class library as an
// IExternalForm, so that the host's frames (IExternalFormHolder) can take it in, move it, show it and
// let it go again. Servers and the host's own panels and pages build on it.
//
// Without a form, SetParentWindow, ParentWindowDestroyed, GetCaption and SetFocus do nothing and
// succeed, GetHandle answers 0, and the other operations answer a failure status. Every operation
// answers a status (an exception inside becomes the failure status and the thread's error text).
//
// The wrapper owns its form. When it is destroyed: without an application object, or while the
// application object quits, or when it was made to force destruction, the form is freed at once;
// otherwise the form is released by the framework on a later pass of the message loop when its
// window exists, or by a TDelayedDestroyer when it does not, so that a form is never freed inside one
// of its own event handlers. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "common/RT_ClientServerInterface.h"
#include "platform/gui/Forms.h"

class TExternalForm : public TDispatchObject, public IExternalForm {
  ZEB_CLASS(TExternalForm, TDispatchObject, IExternalForm)

 public:
  // Keeps both; a given form loses its border, and its activation does nothing of its own inside a
  // host window (an empty OnActivate).
  TExternalForm(gui::TCustomForm* form, bool forceDestroy);
  ~TExternalForm() override;

  gui::TCustomForm* Form() const { return FForm; }
  IExternalFormHolder* ParentWindow() const { return FParentWindow.Get(); }

  // Keeps the holder; with a form and a nil holder the form's window is let go
  // (ParentWindowDestroyed).
  HRESULT SetParentWindow(IExternalFormHolder* holder) override;
  // The form's window goes into the holder's window and shows (without a holder it hides); its
  // bounds are set again as they were.
  HRESULT ParentWindowCreated() override;
  // OnHide, then the form's window is destroyed (marked as being recreated meanwhile), the form
  // hidden and its parent window cleared.
  HRESULT ParentWindowDestroyed() override;
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
  HRESULT GetCaption(std::string& caption) override;
  // The form's window when it exists (never made on demand), else 0.
  HRESULT GetHandle(HWND& handle) override;
  HRESULT Hide() override;
  HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // Only a visible, enabled form that can take the focus is focused; otherwise nothing.
  HRESULT SetFocus() override;
  HRESULT Show() override;
  // For an enabled form: the first control in tab order that can take the focus and is a tab stop.
  HRESULT FocusFirstTabStop() override;

 protected:
  // The form, or Exception "The external form has no form" (for the operations that need one).
  gui::TCustomForm& CheckedForm() const;

  gui::TCustomForm* FForm;
  bool FForceDestroy;
  ComPtr<IExternalFormHolder> FParentWindow;
};
