// The edits' shared pieces: measuring, the interface answer, the text messages, hot tracking and
// the standard menu.
#include "xp/edits/XPEditShared.h"

#include "base/RT_Text.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TextInput.h"
#include "xp/edits/XPEditResources.h"
#include "xp/edits/XPEdits.h"

using namespace gui;

void XPEditWithMeasureDC(TCanvas* windowCanvas, TFont& font, const std::function<void(HDC)>& measure) {
  if (windowCanvas) {
    windowCanvas->SetFont(font);
    measure(windowCanvas->Handle());
    return;
  }
  // Before the window exists: a memory DC with the font.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  measure(dc);
  SelectObject(dc, old);
  DeleteDC(dc);
}

void XPEditPartialExtents(HDC dc, std::u32string_view text, std::vector<int>& extents) {
  TSize size;
  if (!GetTextExtentExPoint(dc, Utf32ToUtf8(text), -1, nullptr, &extents, size)) extents.clear();
}

int XPEditOverhang(HDC dc) {
  TTextMetric tm{};
  return GetTextMetrics(dc, tm) ? static_cast<int>(tm.tmOverhang) : 0;
}

int XPEditTextHeight(HDC dc) {
  TTextMetric tm{};
  return GetTextMetrics(dc, tm) ? static_cast<int>(tm.tmHeight) : 0;
}

HRESULT XPEditQueryInterface(IEditControl* edit, const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IID_IEditControl || iid == IInterface::IID) {
    *obj = edit;
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

bool XPEditTextMessage(const TXPEditModel& model, TMessage& m, const std::function<void(std::string_view)>& setText) {
  switch (m.Msg) {
    case WM_GETTEXT: m.Result = static_cast<LRESULT>(CopyMessageText(model.Text(), m)); return true;
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(model.Text().size()); return true;
    case WM_SETTEXT:
      setText(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      m.Result = 1;
      return true;
    default: return false;
  }
}

void XPEditUpdateHotTrack(TFont& font, bool underline) {
  TFontStyles style = font.Style();
  if (underline) style |= fsUnderline;
  else style &= ~fsUnderline;
  if (style != font.Style()) font.SetStyle(style);
}

TPopupMenu* XPEditStandardMenu(TComponent* edit, const TXPEditModel& model, bool paste) {
  TPopupMenu* menu = TXPEditResourceManager::StandardEditPopupMenu();
  menu->PopupComponent = edit;
  const bool selection = model.SelLength() > 0;
  TXPEditResourceManager::MenuItemUndo()->Enabled = model.CanUndo();
  TXPEditResourceManager::MenuItemCut()->Enabled = selection;
  TXPEditResourceManager::MenuItemCopy()->Enabled = selection;
  TXPEditResourceManager::MenuItemDelete()->Enabled = selection;
  TXPEditResourceManager::MenuItemPaste()->Enabled = paste;
  TXPEditResourceManager::MenuItemSelectAll()->Enabled = model.SelLength() != model.Length();
  return menu;
}
