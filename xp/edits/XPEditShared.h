// The pieces the library's own-drawn edit (xp/edits/XPEdits.h) and the tree list's in-place edit
// (xp/edits/XPDXEdits.h) share although they stand on different control bases: the edit-control
// interface and TXPEditCore, the second base of both that keeps the edit model and answers the
// interface, the clipboard operations, the model's editing steps and the mouse selection for the
// control it is part of; measuring the text with the control's font, the text messages, the
// hot-track underline and the standard context menu's states. Main thread.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/ComBase.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "xp/edits/XPEditInput.h"
#include "xp/edits/XPEditModel.h"

// The edit operations of the standard context menu. Each answers 0 on success; an exception inside
// becomes a failing status and never escapes.
struct IEditControl : IInterface {
  static constexpr GUID IID = MakeGUID("{51610887-021C-4817-9A48-10CF21259CF3}");
  virtual HRESULT Undo() = 0;
  virtual HRESULT CutToClipboard() = 0;
  virtual HRESULT CopyToClipboard() = 0;
  virtual HRESULT PasteFromClipboard() = 0;
  virtual HRESULT DeleteSelection() = 0;
  virtual HRESULT SelectAll() = 0;

 protected:
  ~IEditControl() = default;
};
constexpr GUID IID_IEditControl = IEditControl::IID;

// The second base of both edits, beside their control base: `control` is the edit itself (it
// outlives this part, which it holds). Host-owned: the edit's life is its owner's, so AddRef and
// Release count nothing. The model's host, measurer and command target is this part; what the two
// edits do differently (the text area, the caret's place, the change notification, measuring on
// the window's canvas) they answer through the virtual calls below.
class TXPEditCore : public IEditControl,
                    protected IXPEditModelHost,
                    protected IXPEditTextMeasurer,
                    protected IXPEditCommands {
 public:
  explicit TXPEditCore(gui::TWinControl& control);
  virtual ~TXPEditCore();
  TXPEditCore(const TXPEditCore&) = delete;
  TXPEditCore& operator=(const TXPEditCore&) = delete;

  // ---- IInterface: IEditControl and IInterface answer this part ----
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }

  // ---- IEditControl ----
  HRESULT Undo() override;
  // Copies the selection; a password edit's text never leaves it (nothing is copied).
  HRESULT CopyToClipboard() override;
  HRESULT CutToClipboard() override;
  HRESULT PasteFromClipboard() override;
  HRESULT DeleteSelection() override;
  HRESULT SelectAll() override;
  // Deletes the selected text.
  virtual void ClearSelection();

  // ---- Selection ----
  bool CanUndo() const { return FModel.CanUndo(); }
  int SelStart() const { return FModel.SelStart(); }
  void SetSelStart(int v) { FModel.SetSelStart(v); }
  int SelLength() const { return FModel.SelLength(); }
  void SetSelLength(int v) { FModel.SetSelLength(v); }
  std::string SelText() const { return FModel.SelText(); }
  void SetSelText(std::string_view t) { FModel.SetSelText(t); }
  const TXPEditModel& Model() const { return FModel; }

  // Entering the edit selects the whole text (unless a press enters it).
  bool AutoSelect = true;
  // Underlines the font while a transparent edit is hot.
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool v);
  bool Transparent() const { return FTransparent; }
  bool Hot() const { return FHot; }
  // The model's settings; setting ReadOnly or HideSelection repaints.
  TEditCharCase CharCase() const { return FModel.CharCase(); }
  void SetCharCase(TEditCharCase v) { FModel.SetCharCase(v); }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool v);
  int MaxLength() const { return FModel.MaxLength(); }
  void SetMaxLength(int v) { FModel.SetMaxLength(v); }
  bool OEMConvert() const { return FModel.OEMConvert(); }
  void SetOEMConvert(bool v) { FModel.SetOEMConvert(v); }
  bool ReadOnly() const { return FModel.ReadOnly(); }
  void SetReadOnly(bool v);

  // The text area in client coordinates.
  virtual TRect GetEditRect() = 0;
  // The area kept for an embedded button; empty here.
  virtual TRect GetButtonRect() { return TRect{}; }

 protected:
  // ---- Measurer: on the DC MeasureCanvas gives, else a memory DC with the font ----
  void PartialExtents(std::u32string_view text, std::vector<int>& extents) override;
  int Overhang() override;
  virtual int GetTextHeight();
  // The canvas to measure on (nil before the window exists).
  virtual gui::TCanvas* MeasureCanvas() = 0;
  // ---- Key and character steps ----
  void EditMoveCaret(int position) override { SetCaretPosition(position); }
  void EditStep(const std::function<void()>& step) override;
  void EditCopy() override { Check(CopyToClipboard()); }
  void EditCut() override { Check(CutToClipboard()); }
  void EditPaste() override { Check(PasteFromClipboard()); }
  void EditUndo() override { Check(Undo()); }
  // The model's keys, after the control base had them; the typed characters (not while
  // FSuppressKeyPress is raised).
  void EditKeyDown(gui::WORD key, gui::TShiftState shift);
  void EditKeyPress(char16_t& key);
  // WM_IME_COMPOSITION: the committed text of the input method.
  void ReadComposition(gui::HWND window, gui::LPARAM lParam) { FCharInput.ReadComposition(window, lParam); }

  // Moves the caret, extending the selection while Shift is held or a mouse selection runs.
  virtual void SetCaretPosition(int p);
  virtual void InsertText(std::string_view text);
  virtual void UpdateHotTrack(bool hot);
  // The mouse cursor: the I-beam over the text area.
  virtual void UpdateCursor();
  virtual void CancelMouseSelect();
  // The edit became hot (the mouse entered) or not.
  void SetHot(bool hot);
  // CM_ENTER: selects all (AutoSelect, not by a press) or scrolls the caret into view.
  void Entered();

  // ---- Mouse selection ----
  // A press with the left or right button focuses the edit; answers whether it took the focus.
  bool FocusOnPress(gui::TMouseButton button);
  // A left press in the text area (not a double click) places the caret and starts a mouse
  // selection with the capture; answers whether it started one.
  bool BeginMouseSelect(gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  // A mouse selection running extends to the point.
  void ExtendMouseSelect(int x);
  // Ends a running mouse selection and gives the capture back.
  void EndMouseSelect();
  // Selects the word under the mouse cursor (the double click).
  void SelectWordAtCursor();
  bool InTextArea(TPoint p) { return GetEditRect().Contains(p); }
  // The mouse position in client coordinates.
  TPoint CursorPos();

  // Runs an interface operation in a key handler: a failing status raises again.
  static void Check(HRESULT status);

  TXPEditModel FModel;
  int FFrameSize = 0, FBorderSize = 1;
  int FSuppressChange = 0;
  int FSuppressKeyPress = 0;
  bool FHot = false;
  bool FInTextChanging = false;
  bool FExternalTextChanging = false;
  bool FMouseSelect = false;
  bool FTransparent = false;
  bool FHotTrack = false;
  bool FHideSelection = true;
  bool FCaretCreated = false;

 private:
  gui::TWinControl& FControl;
  TXPEditCharInput FCharInput;
};

// Runs `measure` on a DC holding the font: the window's canvas (given the font first) when there
// is one, else a memory DC made for the call.
void XPEditWithMeasureDC(gui::TCanvas* windowCanvas, gui::TFont& font, const std::function<void(gui::HDC)>& measure);
// The pixel extents of each prefix of the text (empty when it cannot be measured).
void XPEditPartialExtents(gui::HDC dc, std::u32string_view text, std::vector<int>& extents);
// The font's overhang and height on the DC; 0 when the metrics cannot be read.
int XPEditOverhang(gui::HDC dc);
int XPEditTextHeight(gui::HDC dc);

// WM_GETTEXT, WM_GETTEXTLENGTH and WM_SETTEXT for an edit showing the model's text; `setText`
// assigns a text. False for every other message.
bool XPEditTextMessage(const TXPEditModel& model, gui::TMessage& m, const std::function<void(std::string_view)>& setText);

// Underlines the font while the edit is hot, transparent and hot-tracking; takes the underline away
// otherwise (the font is touched only when its style changes).
void XPEditUpdateHotTrack(gui::TFont& font, bool underline);

// The standard edit menu bound to `edit` with its items enabled for the model's state; `paste`
// tells whether there is text to paste.
gui::TPopupMenu* XPEditStandardMenu(gui::TComponent* edit, const TXPEditModel& model, bool paste);
