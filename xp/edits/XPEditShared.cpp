// The edits' shared pieces: the edit core (interface, clipboard, editing steps, mouse selection),
// measuring, the text messages, hot tracking and the standard menu.
#include "xp/edits/XPEditShared.h"

#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TextInput.h"
#include "xp/edits/XPEditResources.h"

using namespace gui;

namespace {

// GetKeyState reports a held key in the top bit of a signed value, which makes it negative; the
// toggle state in the low bit doesn't matter here.
bool KeyHeld(int vk) { return gui::GetKeyState(vk) < 0; }

}  // namespace

// ---- TXPEditCore ----

TXPEditCore::TXPEditCore(TWinControl& control) : FControl(control) {
  FModel.SetHost(this);
  FModel.SetMeasurer(this);
  FModel.ClearUndo();
}

TXPEditCore::~TXPEditCore() {
  // By now the derived edit is already destroyed, so a call back from the model could no longer
  // reach its GetEditRect or MeasureCanvas. The model is therefore detached first.
  FModel.SetHost(nullptr);
  FModel.SetMeasurer(nullptr);
}

// Both interface ids answer the same IEditControl pointer, which is what RunOnBound casts the void
// pointer back to. A refused id sets the result to null.
HRESULT TXPEditCore::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IID_IEditControl || iid == IInterface::IID) {
    *obj = static_cast<IEditControl*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

HRESULT TXPEditCore::Undo() {
  return SafeCall([&] { FModel.Undo(); });
}

HRESULT TXPEditCore::CopyToClipboard() {
  return SafeCall([&] {
    if (FModel.PasswordChar()) return;  // a password never leaves the edit
    Clipboard().SetAsText(FModel.SelText());
  });
}

HRESULT TXPEditCore::CutToClipboard() {
  return SafeCall([&] {
    // Check turns a failed copy back into an exception, so the deletion is skipped and the text is
    // not lost; the outer SafeCall makes it a status again.
    Check(CopyToClipboard());
    Check(DeleteSelection());
  });
}

HRESULT TXPEditCore::PasteFromClipboard() {
  return SafeCall([&] {
    // A clipboard without Unicode text changes nothing and still counts as success. The text goes
    // through the virtual InsertText, so an edit that overrides it sees pasted text too.
    if (Clipboard().HasFormat(CF_UNICODETEXT)) InsertText(Clipboard().AsText());
  });
}

HRESULT TXPEditCore::DeleteSelection() {
  return SafeCall([&] {
    FInTextChanging = true;
    FModel.DeleteSelection();
    FInTextChanging = false;
  });
}

HRESULT TXPEditCore::SelectAll() {
  return SafeCall([&] { FModel.SelectAll(); });
}

void TXPEditCore::Check(HRESULT status) { OleCheck(status); }

// The counterpart of the interface call for direct callers: a failure arrives as an exception, not
// as a status.
void TXPEditCore::ClearSelection() { Check(DeleteSelection()); }

void TXPEditCore::InsertText(std::string_view text) {
  FInTextChanging = true;
  FModel.InsertText(text);
  FInTextChanging = false;
}

void TXPEditCore::PartialExtents(std::u32string_view text, std::vector<int>& extents) {
  XPEditWithMeasureDC(MeasureCanvas(), FControl.Font(), [&](HDC dc) { XPEditPartialExtents(dc, text, extents); });
}

int TXPEditCore::Overhang() {
  int overhang = 0;
  XPEditWithMeasureDC(MeasureCanvas(), FControl.Font(), [&](HDC dc) { overhang = XPEditOverhang(dc); });
  return overhang;
}

int TXPEditCore::GetTextHeight() {
  int height = 0;
  XPEditWithMeasureDC(MeasureCanvas(), FControl.Font(), [&](HDC dc) { height = XPEditTextHeight(dc); });
  return height;
}

void TXPEditCore::EditStep(const std::function<void()>& step) { RunFlaggedEditStep(FInTextChanging, step); }

void TXPEditCore::EditKeyDown(WORD key, TShiftState shift) {
  // Key 0 means that a handler before this one has already used up the key.
  if (key == 0) return;
  XPEditKeyDown(FModel, *this, key, shift);
}

void TXPEditCore::EditKeyPress(char16_t& key) {
  // FSuppressKeyPress is a counter, so nested suppressions work; characters pass again once it is
  // back at zero.
  if (key == 0 || FSuppressKeyPress > 0) return;
  FCharInput.KeyPress(FModel, *this, key);
}

void TXPEditCore::SetCaretPosition(int p) { FModel.SetCaretPosition(p, KeyHeld(VK_SHIFT) || FMouseSelect); }

void TXPEditCore::SetHotTrack(bool v) {
  FHotTrack = v;
  // Removes the underline at once, whichever way the setting changed; it returns with the next
  // SetHot(true).
  UpdateHotTrack(false);
}

void TXPEditCore::UpdateHotTrack(bool hot) { XPEditUpdateHotTrack(FControl.Font(), hot && FTransparent && FHotTrack); }

void TXPEditCore::SetHideSelection(bool v) {
  if (v == FHideSelection) return;
  FHideSelection = v;
  FControl.Invalidate();
}

void TXPEditCore::SetReadOnly(bool v) {
  if (v == FModel.ReadOnly()) return;
  FModel.SetReadOnly(v);
  FControl.Invalidate();
}

void TXPEditCore::SetHot(bool hot) {
  // Stored before the virtual call, so an override of UpdateHotTrack already reads the new state.
  FHot = hot;
  UpdateHotTrack(hot);
}

void TXPEditCore::Entered() {
  // A held left button means a press brought the focus. Selecting all would then clash with the
  // caret position that the press itself sets.
  if (AutoSelect && !KeyHeld(VK_LBUTTON)) FModel.SelectAll();
  else FModel.ScrollToCaret();
}

TPoint TXPEditCore::CursorPos() {
  TPoint p;
  gui::GetCursorPos(p);
  return FControl.ScreenToClient(p);
}

void TXPEditCore::UpdateCursor() {
  if (FControl.IsDesigning()) return;
  FControl.SetCursor(InTextArea(CursorPos()) ? crIBeam : crDefault);
}

// ---- Mouse selection ----

bool TXPEditCore::FocusOnPress(TMouseButton button) {
  // Also answers false when the edit already has the focus or cannot take it, so true means that
  // this very press moved the focus.
  if ((button != TMouseButton::mbLeft && button != TMouseButton::mbRight) || FControl.Focused() || !FControl.CanFocus())
    return false;
  FControl.SetFocus();
  return true;
}

bool TXPEditCore::BeginMouseSelect(TMouseButton button, TShiftState shift, int x, int y) {
  // A double click is left out because it selects a word, which placing the caret here would undo.
  if (button != TMouseButton::mbLeft || shift.Contains(ssDouble) || !InTextArea({x, y})) return false;
  // PositionAtX counts from the left edge of the text area: a press at x 30 with the area starting
  // at 3 asks for 27. With Shift held, the press extends the existing selection.
  FModel.SetCaretPosition(FModel.PositionAtX(x - GetEditRect().Left), KeyHeld(VK_SHIFT));
  FControl.SetMouseCapture(true);
  FMouseSelect = true;
  return true;
}

void TXPEditCore::ExtendMouseSelect(int x) {
  // There is no test against the text area, so a drag that leaves it goes on extending the
  // selection.
  if (FMouseSelect) FModel.SetCaretPosition(FModel.PositionAtX(x - GetEditRect().Left), true);
}

void TXPEditCore::EndMouseSelect() {
  // Without a running selection the capture is left alone, as it was not taken here.
  if (!FMouseSelect) return;
  FControl.SetMouseCapture(false);
  FMouseSelect = false;
}

void TXPEditCore::CancelMouseSelect() {
  if (!FMouseSelect) return;
  // The flag is lowered before the capture is released, so a further cancel set off by the release
  // returns at once. The capture is released only if the control still holds it.
  FMouseSelect = false;
  if (FControl.MouseCapture()) FControl.SetMouseCapture(false);
}

void TXPEditCore::SelectWordAtCursor() {
  // Takes the current mouse position, not that of a message; outside the text area the selection
  // stays as it is.
  const TPoint p = CursorPos();
  if (InTextArea(p)) FModel.SelectWordAt(FModel.PositionAtX(p.X - GetEditRect().Left));
}

// ---- Shared helpers ----

void XPEditWithMeasureDC(TCanvas* windowCanvas, TFont& font, const std::function<void(HDC)>& measure) {
  if (windowCanvas) {
    // The font has to be set before the handle is taken, so that the DC measures with it.
    windowCanvas->SetFont(font);
    measure(windowCanvas->Handle());
    return;
  }
  // Before the window exists: a memory DC with the font.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  measure(dc);
  // The old font goes back in before the DC is deleted, because the selected one still belongs to
  // the TFont object.
  SelectObject(dc, old);
  DeleteDC(dc);
}

void XPEditPartialExtents(HDC dc, std::u32string_view text, std::vector<int>& extents) {
  TSize size;
  // With no fit count asked for, the width limit of -1 has no effect and every prefix is measured.
  // Three characters of 7 pixels each give 7, 14, 21. On failure the list is emptied, so no stale
  // widths remain.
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

bool XPEditTextMessage(const TXPEditModel& model, TMessage& m, const std::function<void(std::string_view)>& setText) {
  switch (m.Msg) {
    case WM_GETTEXT: m.Result = static_cast<LRESULT>(CopyMessageText(model.Text(), m)); return true;
    case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(model.Text().size()); return true;
    case WM_SETTEXT:
      // A null pointer sets an empty text. The assignment is left to the caller's setText, as the
      // model is read-only here.
      setText(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      m.Result = 1;
      return true;
    default: return false;
  }
}

void XPEditUpdateHotTrack(TFont& font, bool underline) {
  // Works on a copy of the style and changes the underline bit alone, so a bold font stays bold.
  TFontStyles style = font.Style();
  if (underline) style |= fsUnderline;
  else style &= ~fsUnderline;
  if (style != font.Style()) font.SetStyle(style);
}

TPopupMenu* XPEditStandardMenu(TComponent* edit, const TXPEditModel& model, bool paste) {
  TPopupMenu* menu = TXPEditResourceManager::StandardEditPopupMenu();
  // All edits share one menu, so the component and the enabled states must be set again before
  // each popup. RunOnBound later finds its target through this component.
  menu->PopupComponent = edit;
  const bool selection = model.SelLength() > 0;
  TXPEditResourceManager::MenuItemUndo()->Enabled = model.CanUndo();
  TXPEditResourceManager::MenuItemCut()->Enabled = selection;
  TXPEditResourceManager::MenuItemCopy()->Enabled = selection;
  TXPEditResourceManager::MenuItemDelete()->Enabled = selection;
  TXPEditResourceManager::MenuItemPaste()->Enabled = paste;
  // Off when everything is already selected, which includes an empty edit (0 of 0); with 3 of 5
  // characters selected it is on.
  TXPEditResourceManager::MenuItemSelectAll()->Enabled = model.SelLength() != model.Length();
  return menu;
}
