/*
 * Lets a key bound to a command win over the hosted form: Dispatch asks IsKeyBoundNow first and
 * sends the key message on to other windows only when the answer is no.
 */
#include "gui/panels/ExternFormComp.h"

#include "common/RT_ClientServerInterface.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "xp/forms/FormServices.h"

using namespace gui;

namespace {

// GetKeyState sets the top bit while the key is down, which makes the result negative; the toggle
// bit alone leaves it positive.
bool KeyIsDown(int vk) { return gui::GetKeyState(vk) < 0; }

}  // namespace

bool IsKeyBoundNow(WORD key) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<IGUIManager> manager;
  if (Failed(client->GetGUIManager(manager.Put())) || !manager) return false;
  int32_t bound = 0;
  if (Failed(manager->IsKeyBound(key, Bool32(KeyIsDown(VK_MENU)), Bool32(KeyIsDown(VK_SHIFT)),
                                 Bool32(KeyIsDown(VK_CONTROL)), bound)))
    return false;
  return bound != 0;
}

void TClientExternalFormComponent::Dispatch(TMessage& msg) {
  if (msg.Msg != CN_KEYDOWN && msg.Msg != CN_SYSKEYDOWN) {
    TExternalFormComponent::Dispatch(msg);
    return;
  }
  const WORD key = static_cast<WORD>(msg.WParam);
  if (IsKeyBoundNow(key)) {
    DispatchShortcutToClient(key);
    msg.Result = 1;
    return;
  }
  LRESULT answer = 0;
  const HWND focus = GetFocus();
  // The panel's own window is left out, as sending there could bring the message straight back
  // here.
  if (focus && !(HandleAllocated() && focus == Handle())) answer = SendMessage(focus, msg.Msg, msg.WParam, msg.LParam);
  if (answer == 0)
    if (const HWND form = GetFormHandle()) answer = SendMessage(form, msg.Msg, msg.WParam, msg.LParam);
  msg.Result = answer;
}
