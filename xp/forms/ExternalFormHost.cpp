/*
 * Hosts a foreign form inside a panel and keeps the two in step. The panel's window life cycle
 * drives the form: CreateHandle and DestroyWnd report the window coming and going, SetBounds
 * passes on the size, and SetFocus leads through Activate to the form. FExternalForm is the shared
 * state that these methods test before they call out. Dispatch routes keyboard queries to the
 * form's window and Tab to the enclosing form, and the server variant adds routing of raw key
 * notifications to the focused window.
 */
#include "xp/forms/ExternalFormHost.h"

#include "platform/SafeCall.h"
#include "platform/DebugOutput.h"
#include "platform/gui/Forms.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace {

// A failing status of the hosted form while the panel goes away: told to the debug output, never
// thrown from the destructor.
void CheckWhileDestroying(HRESULT status, const char* operation) {
  if (Failed(status)) OutputDebugString(std::string("The hosted form failed ") + operation + " while its panel was destroyed");
}

// Clears the flag when it goes out of scope, whatever happens.
struct TFlagScope {
  bool& Flag;
  explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
  // The flag becomes false, not its former value, so scopes on one flag must not be nested. The
  // Tab handling tests the flag before it opens a scope.
  ~TFlagScope() { Flag = false; }
};

}  // namespace

// ---- TExternalFormComponent ----

TExternalFormComponent::TExternalFormComponent(TComponent* owner) : TPanel(owner) {
  SetBevelOuter(TPanelBevel::bvNone);
  ParentBackground = false;
  TabStop = true;
}

TExternalFormComponent::~TExternalFormComponent() {
  if (!FExternalForm) return;
  // The field is emptied first, so panel methods reached during these calls find no hosted form.
  // The local reference keeps the form alive until the last call. An exception skips the remaining
  // calls but does not leave the destructor.
  const ComPtr<IExternalForm> form = std::move(FExternalForm);
  try {
    CheckWhileDestroying(form->Hide(), "to hide");
    CheckWhileDestroying(form->ParentWindowDestroyed(), "to take the loss of its parent window");
    CheckWhileDestroying(form->SetParentWindow(nullptr), "to drop its parent window");
  } catch (const std::exception& e) {
    OutputDebugString(std::string("The hosted form raised while its panel was destroyed: ") + e.what());
  }
}

HRESULT TExternalFormComponent::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  // No reference is counted here, since AddRef and Release do nothing on this class. A caller must
  // not keep the pointer beyond the panel's life. The casts matter because each interface is a
  // separate base with its own address.
  if (iid == IInterface::IID || iid == IDispatch::IID) *obj = static_cast<IDispatch*>(this);
  else if (iid == IExternalFormHolder::IID) *obj = static_cast<IExternalFormHolder*>(this);
  else {
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

HRESULT TExternalFormComponent::GetTypeInfoCount(uint32_t* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}
HRESULT TExternalFormComponent::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}
HRESULT TExternalFormComponent::GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID,
                                              DISPID* dispIds) {
  // Names and calls are resolved from the class descriptor, so late-bound callers work although no
  // type information is offered above.
  return SDKGetIDsOfNames(ClassDescriptor(), names, nameCount, dispIds);
}
HRESULT TExternalFormComponent::Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params,
                                       Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) {
  return SDKInvoke(static_cast<IDispatch*>(this), &ClassDescriptor(), dispId, flags, params, result, excepInfo, argErr);
}

HRESULT TExternalFormComponent::GetParentWindow(HWND& window) {
  // A panel without a window still answers success, so callers must test the handle as well as the
  // status.
  return SafeCall([&] { window = HandleAllocated() ? Handle() : nullptr; });
}

HRESULT TExternalFormComponent::SetDialogHandle(HWND handle) {
  return SafeCall([&] { Application->SetDialogHandle(handle); });
}

HRESULT TExternalFormComponent::UpdateCaption() { return S_OK; }

void TExternalFormComponent::Activate() {
  // A failing status raises here, and then OnActivate does not run.
  if (FExternalForm) OleCheck(FExternalForm->SetFocus());
  if (OnActivate) OnActivate(this);
}

void TExternalFormComponent::SetExternalForm(IExternalForm* form) {
  if (form == FExternalForm.Get()) return;
  // The old form is told before the assignment below gives up the panel's reference to it.
  if (FExternalForm) OleCheck(FExternalForm->ParentWindowDestroyed());
  // Held before the panel's window is made again, because CreateHandle looks at this field to
  // decide whom to tell about the new window.
  FExternalForm = form;
  // Detaching ends here: the panel keeps its text, its visibility and its own window.
  if (!form) return;
  std::string caption;
  OleCheck(form->GetCaption(caption));
  SetText(caption);
  // The panel stays hidden during the move, and is shown only after the form knows its parent.
  Hide();
  // Out of the parent and back: the panel's window is made again around the new form.
  TWinControl* parent = Parent();
  SetParent(nullptr);
  SetParent(parent);
  OleCheck(form->SetParentWindow(this));
  Show();
}

void TExternalFormComponent::SwitchExternalForm(IExternalForm* form) {
  // Nil does not detach here; SetExternalForm does that.
  if (!form || form == FExternalForm.Get()) return;
  OleCheck(form->SetParentWindow(this));
  OleCheck(form->SetBounds(0, 0, ClientWidth(), ClientHeight()));
  // The panel's window stays as it is, so CreateHandle will not run and the form must be told
  // directly.
  OleCheck(form->ParentWindowCreated());
  OleCheck(form->Show());
  // Assigned only after the four calls succeed. If one of them raises, the panel still holds the
  // previous form.
  FExternalForm = form;
  std::string caption;
  OleCheck(form->GetCaption(caption));
  SetText(caption);
}

HWND TExternalFormComponent::GetFormHandle() {
  if (!FExternalForm) return nullptr;
  HWND handle = nullptr;
  OleCheck(FExternalForm->GetHandle(handle));
  return handle;
}

void TExternalFormComponent::SetBounds(int left, int top, int width, int height) {
  TPanel::SetBounds(left, top, width, height);
  // The form's coordinates are relative to the panel: moving a 300 by 200 panel from 10, 20 to 50,
  // 20 still sends 0, 0, 300, 200.
  if (FExternalForm) OleCheck(FExternalForm->SetBounds(0, 0, width, height));
}

void TExternalFormComponent::SetFocus() {
  TPanel::SetFocus();
  if (HandleAllocated() && Enabled()) Activate();
}

void TExternalFormComponent::CreateHandle() {
  // The window must exist before the form hears of it. DestroyWnd keeps the mirrored order and
  // tells the form while the window is still there.
  TPanel::CreateHandle();
  if (FExternalForm) OleCheck(FExternalForm->ParentWindowCreated());
}

void TExternalFormComponent::DestroyWnd() {
  if (FExternalForm) OleCheck(FExternalForm->ParentWindowDestroyed());
  TPanel::DestroyWnd();
}

void TExternalFormComponent::Paint() {
  // When transparent, the panel draws nothing of its own, which would cover the parent's
  // background painted on WM_ERASEBKGND.
  if (!FTransparent) TPanel::Paint();
}

void TExternalFormComponent::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case WM_EXTERNALFORM_TRANSPARENT:
      FTransparent = msg.WParam != 0;
      Invalidate();
      msg.Result = 1;
      return;
    case WM_ERASEBKGND:
      if (FTransparent) {
        PaintParentWindowBackground(this, msg.DC());
        msg.Result = 1;
        return;
      }
      break;
    case WM_ACTIVATE:
      Activate();
      return;
    case WM_GETDLGCODE:
    case CM_WANTSPECIALKEY:
      if (FExternalForm) {
        // The hosted window answers for itself which keys it wants; without a hosted form the
        // panel's base class answers.
        msg.Result = SendMessage(GetFormHandle(), msg.Msg, msg.WParam, msg.LParam);
        return;
      }
      break;
    case CM_DIALOGKEY: {
      TCustomForm* form = GetParentForm(this);
      // A negative key state means the key is down, so Alt+Tab is left alone. The enclosing form
      // may hand the key back down to this panel; the flag then sends that second visit to the
      // base class instead of round again.
      if (msg.WParam == VK_TAB && gui::GetKeyState(VK_MENU) >= 0 && !FInCMDialogKey && form && form->HandleAllocated()) {
        TFlagScope passing(FInCMDialogKey);
        msg.Result = SendMessage(form->Handle(), CM_DIALOGKEY, msg.WParam, msg.LParam);
        return;
      }
      break;
    }
    default:
      break;
  }
  TPanel::Dispatch(msg);
}

// ---- TServerExternalFormComponent ----

void TServerExternalFormComponent::Dispatch(TMessage& msg) {
  if (msg.Msg != CN_CHAR && msg.Msg != CN_KEYDOWN) {
    TExternalFormComponent::Dispatch(msg);
    return;
  }
  HWND focus = GetFocus();
  // With no focused window the key is dropped and the result is left untouched.
  if (!focus) return;
  if (HandleAllocated() && focus == Handle()) {  // the panel itself: sent on, it would come back here
    TExternalFormComponent::Dispatch(msg);
    return;
  }
  // Hosted windows here are the layer's own: there are no system dialog classes to hand keys to.
  msg.Result = SendMessage(focus, msg.Msg, msg.WParam, msg.LParam);
  // The focused window has already received the key-down; this only asks whether it claims the
  // key. An Escape answered with 0 goes on to the form as a dialog key, while any other answer
  // keeps it there. The result stays that of the focused window.
  if (msg.Msg == CN_KEYDOWN && (msg.WParam == VK_RETURN || msg.WParam == VK_ESCAPE) &&
      SendMessage(focus, CM_WANTSPECIALKEY, msg.WParam, 0) == 0)
    if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_DIALOGKEY, msg.WParam, msg.LParam);
}
