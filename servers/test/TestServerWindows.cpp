/*
 * Parses text parameters, acts on the class library's windows, atoms and timer, and writes the
 * answer back over the same text buffer. RegisterCommands hands the launcher one lambda per
 * command. The two window commands share the helpers below, which turn handles into decimal text
 * and back. The timer command alone uses the object's own state, so this object must outlive the
 * launcher's use of it.
 */
#include "servers/test/TestServerWindows.h"

#include <cstdint>

#include "base/RT_Numbers.h"
#include "common/RT_ServerImplementation.h"
#include "common/RT_SharedAtom.h"
#include "common/Rt_Param.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ExtCtrls.h"

namespace {

// A missing parameter or a non-digit gives a null handle, and so does an empty value, because
// number stays 0. "12" is built as 1, then 1 * 10 + 2.
gui::HWND HandleParameter(const TTextBuffer& parameters, const char* name) {
  std::string value;
  if (!GetParameterValueFromString(parameters.Text(), name, value)) return nullptr;
  uint64_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return nullptr;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  return reinterpret_cast<gui::HWND>(static_cast<uintptr_t>(number));
}

std::string HandleText(gui::HWND handle) {
  return std::to_string(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
}

}  // namespace

TTestServerWindows::TTestServerWindows(std::string serverName, TTrace trace)
    : FName(std::move(serverName)), FTrace(std::move(trace)) {}

// Defaulted here because the header just forward-declares TTimer, and unique_ptr needs the
// complete type to delete it.
TTestServerWindows::~TTestServerWindows() = default;

void TTestServerWindows::RegisterCommands(TCommandLauncher& launcher) {
  launcher.RegisterCommand("FindControl", [](IServerDocumentView*, TTextBuffer& p) {
    gui::TWinControl* control = gui::FindControl(HandleParameter(p, "Handle"));
    p.SetText("Control=" + (control ? control->Name() : std::string()));
  }, {});
  launcher.RegisterCommand("CreatePanel", [](IServerDocumentView*, TTextBuffer& p) {
    std::string name;
    GetParameterValueFromString(p.Text(), "Name", name);
    gui::TWinControl* parent = gui::FindControl(HandleParameter(p, "Parent"));
    if (!parent) {
      p.SetText("Handle=0");
      return;
    }
    auto* panel = new gui::TPanel(parent);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetBounds(0, 0, 40, 20);
    p.SetText("Handle=" + HandleText(panel->Handle()));
  }, {});
  launcher.RegisterCommand("SharedAtom", [](IServerDocumentView*, TTextBuffer& p) {
    CreateSharedAtom();
    p.SetText("Atom=" + std::to_string(SharedControlAtom()));
  }, {});
  launcher.RegisterCommand("DestroyAtoms", [](IServerDocumentView*, TTextBuffer&) { DestroySharedAtoms(); }, {});
  launcher.RegisterCommand("StartTimer", [this](IServerDocumentView*, TTextBuffer& p) {
    std::string interval;
    GetParameterValueFromString(p.Text(), "Interval", interval);
    // Assigning destroys the previous timer, so a second StartTimer replaces one still pending.
    FTimer = std::make_unique<gui::TTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(static_cast<unsigned>(StrToIntDef(interval, 10)));
    FTimer->SetOnTimer([this](::TObject*) {
      // Disabling first makes the timer fire once.
      FTimer->SetEnabled(false);
      if (FTrace) FTrace("Timer=" + FName);
    });
    FTimer->SetEnabled(true);
  }, {});
}
