// The host side of a plug-in's form: TExternalFormComponent, a panel that owns one hosted form
// (IExternalForm), gives it the panel's window as its parent, keeps its bounds equal to the
// panel's client area, forwards focus, Tab and the keyboard queries, and offers the form
// IExternalFormHolder back; TServerExternalFormComponent also forwards characters and key-downs to
// hosted windows that are not controls of the class library. The main window's view components
// derive from the first.
//
// Every call into the hosted form checks its status: a failing status raises EOleError there,
// except during the panel's destruction, where it goes to the debug output. Reference counting of
// the panel's interfaces is the component's own: the panel lives as long as its owner keeps it.
// The private message WM_USER + 1 (sent by hosted forms): wParam non-zero makes the panel
// transparent (it shows its parent's background), zero opaque; answers 1. Main thread.
#pragma once

#include <string>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/gui/ExtCtrls.h"

constexpr gui::UINT WM_EXTERNALFORM_TRANSPARENT = gui::WM_USER + 1;

class TExternalFormComponent : public gui::TPanel, public IDispatch, public IExternalFormHolder {
  ZEB_ROOT_CLASS_DESCRIPTOR(TExternalFormComponent, IDispatch, IExternalFormHolder)

 public:
  // No outer bevel, no parent background, not transparent, a tab stop, no hosted form.
  explicit TExternalFormComponent(gui::TComponent* owner);
  // A hosted form gets Hide, ParentWindowDestroyed and SetParentWindow (nil), in this order.
  ~TExternalFormComponent() override;
  std::string ClassName() const override { return "TExternalFormComponent"; }

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID locale,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, uint32_t* argErr) override;
  // The panel's window handle when it exists, else 0.
  HRESULT GetParentWindow(gui::HWND& window) override;
  // The handle becomes the application's dialog handle (TApplication::SetDialogHandle).
  HRESULT SetDialogHandle(gui::HWND handle) override;
  // Does nothing here and answers success; view components override it.
  HRESULT UpdateCaption() override;

  // Gives the hosted form the focus (its SetFocus), then OnActivate.
  virtual void Activate();
  // Attaches the form (nil detaches): the old form gets ParentWindowDestroyed; the new form's
  // caption becomes the panel's text, the panel is taken out of its parent and put back (so that
  // its window is made again), the form gets SetParentWindow and the panel is shown (its new window
  // gives the form ParentWindowCreated). Nothing when the form is the one hosted.
  virtual void SetExternalForm(IExternalForm* form);
  // Attaches another form in place without re-making the window: SetParentWindow, SetBounds (0, 0,
  // client width, client height), ParentWindowCreated and Show, then it is held and its caption
  // becomes the text. The form hosted before is told nothing. Nothing for nil or the hosted form.
  void SwitchExternalForm(IExternalForm* form);
  IExternalForm* ExternalForm() const { return FExternalForm.Get(); }
  // The hosted form's window (GetHandle); nil without one.
  gui::HWND GetFormHandle();
  bool Transparent() const { return FTransparent; }

  // The layer's; then the hosted form's SetBounds with 0, 0, width and height.
  void SetBounds(int left, int top, int width, int height) override;
  // The layer's; then, with a window and enabled, Activate.
  void SetFocus() override;

  gui::TNotifyEvent OnActivate;

  void Dispatch(gui::TMessage& msg) override;

 protected:
  void CreateHandle() override;
  void DestroyWnd() override;
  void Paint() override;
  ComPtr<IExternalForm> FExternalForm;
  bool FInCMDialogKey = false;
  bool FTransparent = false;
};

// Forwards the framework's character and key-down notifications to the focused window and, for
// Enter and Escape it does not want, hands them to the panel's form as dialog keys (its default
// or cancel button acts).
class TServerExternalFormComponent : public TExternalFormComponent {
 public:
  using TExternalFormComponent::TExternalFormComponent;
  std::string ClassName() const override { return "TServerExternalFormComponent"; }
  void Dispatch(gui::TMessage& msg) override;
};
