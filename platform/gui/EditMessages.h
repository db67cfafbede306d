// Messages of edit windows: the colours a parent gives its edit children (WM_CTLCOLOREDIT: wParam
// the edit's DC, lParam its window; the answer is the background brush) and the edit-change
// notification code of WM_COMMAND.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr WORD EN_CHANGE = 0x0300;
constexpr int VK_F4 = VK_F1 + 3;
constexpr int VK_F10 = VK_F1 + 9;

}  // namespace gui
