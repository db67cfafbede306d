/*
 * Adds context help and client fonts to forms. F1 arrives as CM_CHILDKEY, passes through
 * HandleHelpKey to ShowHelp, and becomes a dotted keyword that the client translates into a target
 * to open; WM_HELP takes the same route from a window handle. FIgnoreWhatsThis links the two
 * messages so that one key press does not open help twice. Fonts are applied when a form is loaded
 * and again, through the inserted-control event, when controls are added later.
 */
#include "xp/forms/FormWithHelp.h"

#include <cstdio>
#include <vector>

#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/gui/ControlInserted.h"
#include "xp/forms/ClientFont.h"
#include "xp/forms/FormServices.h"
#include "xp/forms/PageControl.h"

using namespace gui;

namespace {

// The class name without one leading "T".
std::string ClassHelpName(const TComponent& component) {
  std::string name = component.ClassName();
  // Only one letter goes: "TTreeView" becomes "TreeView".
  if (!name.empty() && name.front() == 'T') name.erase(0, 1);
  return name;
}

void AssignFontsFrom(TComponent* component, TFont& source) {
  std::vector<TFont*> fonts;
  component->GetFontObjects(fonts);
  for (TFont* font : fonts)
    if (font && font != &source) font->Assign(&source);
}

// The file name without folder and extension of the module that holds the object's code (the one
// its virtual table lies in).
std::string ModuleBaseNameOf(const void* object) {
  // Reads the object's first word as its virtual table pointer, so the object must be polymorphic
  // with that pointer at its start. A form class derived in another module therefore yields that
  // module's name, not this one's.
  std::string name = ModuleFileNameOf(*static_cast<const void* const*>(object));
  const std::string::size_type dot = name.rfind('.');
  // Only the last extension is cut: "Tools.Forms.dll" gives "Tools.Forms". A name whose only dot
  // comes first stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

// ---- TBaseFormWithHelp ----

TBaseFormWithHelp::TBaseFormWithHelp(TComponent* owner, int) : TForm(owner) {}

void TBaseFormWithHelp::UpdateTheme(TComponent*) {}

void InstallFormThemeEvent() {
  SetControlInsertedEvent([](TControl* control) {
    // The walk starts at the control itself and stops at the nearest form of this family, so a
    // form nested in another handles its own controls and the outer one is not called.
    for (TControl* c = control; c; c = c->Parent())
      if (auto* form = dynamic_cast<TBaseFormWithHelp*>(c)) {
        form->UpdateTheme(control);
        return;
      }
  });
}

// ---- TFormWithHelp ----

TFormWithHelp::TFormWithHelp(TComponent* owner, int dummy) : TBaseFormWithHelp(owner, dummy) { FHandleHelp = true; }

HRESULT TFormWithHelp::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IInterface::IID || iid == IDispatch::IID) {
    *obj = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

HRESULT TFormWithHelp::GetTypeInfoCount(uint32_t* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}
HRESULT TFormWithHelp::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}
HRESULT TFormWithHelp::GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID, DISPID* dispIds) {
  return SDKGetIDsOfNames(ClassDescriptor(), names, nameCount, dispIds);
}
HRESULT TFormWithHelp::Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params, Variant* result,
                              EXCEPINFO* excepInfo, uint32_t* argErr) {
  return SDKInvoke(static_cast<IDispatch*>(this), &ClassDescriptor(), dispId, flags, params, result, excepInfo, argErr);
}

bool TFormWithHelp::GetHelpTarget(TControl* control, std::string& target) {
  // Cleared first, so a null control does not leave an earlier target behind.
  target.clear();
  if (!control) return false;
  return CallClientAPI_GetHelpTopic(GetHelpKeyword(control), target);
}

std::string TFormWithHelp::GetHelpName(TComponent* component) {
  if (!component) return {};
  const std::string classHelpName = ClassHelpName(*component);
  const std::string& name = component->Name();
  if (name.empty()) return classHelpName;
  // A form instance may carry a suffix: with class TOptionsDialog, "OptionsDialog_1" is reduced to
  // "OptionsDialog", while "OptionsDialog2" is kept. The length test keeps the index of the
  // underscore in range. Child controls are never reduced, as their names tell them apart.
  if (component == this && name.size() > classHelpName.size() && name.compare(0, classHelpName.size(), classHelpName) == 0 &&
      name[classHelpName.size()] == '_')
    return classHelpName;
  return name;
}

std::string TFormWithHelp::GetHelpKeyword(TControl* control) {
  // For server name "Tools" and form OptionsDialog the prefix is "Tools.Dlg.OptionsDialog". A
  // button OkButton on a panel Bottom then gets "Tools.Dlg.OptionsDialog.Bottom.OkButton".
  // Renaming a control or moving it to another parent therefore changes its help keyword.
  const std::string prefix = CallClientAPI_GetServerName(ModuleBaseNameOf(this)) + ".Dlg." + GetHelpName(this);
  if (!control || control == this) return prefix;
  std::string text = GetHelpName(control);
  // Help asked on the page control itself follows the page in front, so "Pages" becomes
  // "Pages.General".
  if (auto* pages = dynamic_cast<TWinXPPageControl*>(control); pages && pages->ActivePage())
    text += "." + GetHelpName(pages->ActivePage());
  // Parents are put in front one by one, outermost last. The walk ends at this form or at any
  // nested form, whose own name is left out.
  for (TWinControl* parent = control->Parent(); parent && parent != this && !dynamic_cast<TCustomForm*>(parent);
       parent = parent->Parent())
    text = GetHelpName(parent) + "." + text;
  return prefix + "." + text;
}

void TFormWithHelp::ShowHelp(TControl* control) {
  std::string target;
  if (control && GetHelpTarget(control, target)) ShellOpenFile(target);
}

void TFormWithHelp::ApplyClientFont(TFont* font) { AssignClientFont(font); }

void TFormWithHelp::UpdateTheme(TComponent* component) {
  // Goes down both the parent tree and the ownership tree, because a child may be owned elsewhere
  // and a non-visual component has no parent. A control found both ways merely gets the same font
  // again. The recursion is virtual, so an override sees each descendant too.
  if (!component) return;
  if (IsClientFontDefined()) AssignFontsFrom(component, ClientFont());
  if (auto* windowed = dynamic_cast<TWinControl*>(component))
    for (int i = 0; i < windowed->ControlCount(); ++i) UpdateTheme(windowed->Controls(i));
  for (int i = 0; i < component->ComponentCount(); ++i) UpdateTheme(component->Components(i));
}

void TFormWithHelp::UpdateFont(TComponent* component) {
  const TLocalisationFontState state = GetLocalisationFontState();
  // All the conditions must hold. A defined client font takes precedence over the replacement, and
  // a non-zero reading depth leaves the fonts alone.
  if (state.TranslatedFormsFile && state.UseSystemLocaleLanguage && !IsClientFontDefined() && state.FormReadingDepth == 0)
    ReplaceComponentFonts(component);
}

void TFormWithHelp::Loaded() {
  TBaseFormWithHelp::Loaded();
  // Comes after the inherited step, so the client's font has the last word over fonts set there.
  if (IsClientFontDefined()) AssignFontsFrom(this, ClientFont());
  ShowHint = true;
}

int TFormWithHelp::ShowModal() {
  if (IsTestMode()) {
    std::printf("TFormWithHelp.ShowModal - Running modal dialog %s %s\n", ClassName().c_str(), Caption().c_str());
    // Flushed by hand, because ending the process abruptly could lose buffered output. In test
    // mode a modal form thus ends the run with code 1 instead of waiting for input.
    std::fflush(stdout);
    TerminateCurrentProcess(1);
  }
  return TBaseFormWithHelp::ShowModal();
}

bool TFormWithHelp::HandleHelpKey(WORD key, TControl* control) {
  if (!FHandleHelp || key != VK_F1) return false;
  // Windows also sends WM_HELP for F1. The flag makes that message pass without opening help
  // again, and its handler clears the flag.
  FIgnoreWhatsThis = true;
  // With Shift, Ctrl or Alt held, F1 is offered as a client shortcut instead. The key counts as
  // handled even when no binding or help topic is found.
  if (gui::GetKeyState(VK_SHIFT) < 0 || gui::GetKeyState(VK_CONTROL) < 0 || gui::GetKeyState(VK_MENU) < 0) DispatchShortcutToClient(key);
  else ShowHelp(control);
  return true;
}

void TFormWithHelp::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CM_CHILDKEY:
      if (HandleHelpKey(static_cast<WORD>(msg.WParam), reinterpret_cast<TControl*>(msg.LParam))) {
        msg.Result = 1;
        return;
      }
      break;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const THelpInfo*>(msg.LParam);
      if (!FHandleHelp || !info || info->iContextType != HELPINFO_WINDOW) break;
      if (!FIgnoreWhatsThis) {
        ResetStatusBar();
        std::string target;
        // A handle that belongs to no known control opens nothing, yet the message is still
        // answered as handled.
        if (TControl* control = FindControl(info->hItemHandle); control && GetHelpTarget(control, target)) ShellOpenFile(target);
      }
      FIgnoreWhatsThis = false;
      msg.Result = 1;
      return;
    }
    default:
      break;
  }
  TBaseFormWithHelp::Dispatch(msg);
}

void AssignClientFont(TFont* font) {
  if (!font) return;
  const ComPtr<IClient> client = GetClient();
  if (!client) return;
  bool useSystemFont = false;
  std::string name;
  int32_t size = 0, color = 0;
  uint8_t style = 0, charset = 0;
  // All values are fetched before the font is touched, so a failure or a switched-off preference
  // leaves it exactly as it was.
  if (Failed(client->AccessSystemFontPreferences(0, useSystemFont, name, size, style, color, charset)) || !useSystemFont)
    return;
  font->SetName(name);
  font->SetSize(size);
  font->SetStyle(static_cast<TFontStyles>(style));
  font->SetColor(color);
  font->SetCharset(charset);
}
