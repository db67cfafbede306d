/*
 * Links panel frames to the keyboard focus, to theme changes and to the GUI manager.
 */
#include "gui/panels/GUIAbstractPanelFrame.h"

#include "gui/ClientGUIManager.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

using namespace gui;

TAbstractPanelFrame::~TAbstractPanelFrame() {
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->PanelFrameDestroyed(this);
}

TAbstractPanelFrame* PanelFrameOfWindow(HWND window) {
  // The walk begins at the window itself, so the innermost of nested frames wins; a null window
  // gives nil.
  for (HWND h = window; h; h = GetParent(h))
    if (auto* frame = dynamic_cast<TAbstractPanelFrame*>(FindControl(h))) return frame;
  return nullptr;
}

bool TAbstractPanelFrame::IsFocused() { return PanelFrameOfWindow(GetFocus()) == this; }

void TAbstractPanelFrame::Dispatch(TMessage& msg) {
  TFrame::Dispatch(msg);
  if (msg.Msg == WM_THEMECHANGED) UpdateLook();
}
