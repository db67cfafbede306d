// Controls: the control base with bounds, visibility, colour, font, mouse events (with entering
// and leaving) and its link to an action; windowed controls with their window handle, creation
// parameters, children, alignment and tab order; custom controls and graphic controls (without a
// handle, painted by their parent).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Screen.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Messages.h"

namespace gui {

class TWinControl;
class TControlActionLink;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAnchors = uint8_t;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

using TControlState = uint32_t;
constexpr TControlState csLButtonDown = 0x0001;
constexpr TControlState csClicked = 0x0002;
constexpr TControlState csReadingState = 0x0008;
constexpr TControlState csAlignmentNeeded = 0x0010;
constexpr TControlState csFocusing = 0x0020;
constexpr TControlState csCreating = 0x0040;
constexpr TControlState csPaintCopy = 0x0080;
constexpr TControlState csCustomPaint = 0x0100;
constexpr TControlState csDestroyingHandle = 0x0200;
// The window is destroyed only to be made again (it leaves its host, say); the control stays.
constexpr TControlState csRecreating = 0x0400;

using TControlStyle = uint32_t;
constexpr TControlStyle csAcceptsControls = 0x0001;
constexpr TControlStyle csCaptureMouse = 0x0002;
constexpr TControlStyle csDesignInteractive = 0x0004;
constexpr TControlStyle csClickEvents = 0x0008;
constexpr TControlStyle csFramed = 0x0010;
constexpr TControlStyle csSetCaption = 0x0020;
constexpr TControlStyle csOpaque = 0x0040;
constexpr TControlStyle csDoubleClicks = 0x0080;
constexpr TControlStyle csFixedWidth = 0x0100;
constexpr TControlStyle csFixedHeight = 0x0200;
constexpr TControlStyle csNoDesignVisible = 0x0400;
constexpr TControlStyle csReplicatable = 0x0800;
constexpr TControlStyle csNoStdEvents = 0x1000;
constexpr TControlStyle csDisplayDragImage = 0x2000;
constexpr TControlStyle csReflector = 0x4000;
constexpr TControlStyle csParentBackground = 0x20000;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// The reading order of a control (platform/gui/BiDiCtl3D.cpp).
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// The shift state is the runtime's set of keys and buttons (platform/Screen.h).
using ::TShiftState;
using ::TShiftStateItem;
using ::ssShift;
using ::ssAlt;
using ::ssCtrl;
using ::ssLeft;
using ::ssRight;
using ::ssMiddle;
using ::ssDouble;
TShiftState KeysToShiftState(WPARAM keys);
// The shift state of a key message: Alt from its key data, Shift and Ctrl from GetKeyState.
TShiftState KeyDataToShiftState(LPARAM keyData);
// True when the caption marks `key` (a UTF-16 unit, any case) as its access key with a single "&".
bool IsAccel(WORD key, std::string_view caption);

using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -5,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

using TMouseEvent = std::function<void(::TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(::TObject* sender, TShiftState shift, int x, int y)>;
using TWndMethod = std::function<void(TMessage&)>;
// A key event: setting the key to 0 consumes it.
using TKeyEvent = std::function<void(::TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(::TObject* sender, char16_t& key)>;

// ---- The in-process drag (built in platform/gui/DragDrop.cpp) ----
class TDragObject;
class TControl;
enum class TDragMode { dmManual, dmAutomatic };
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    std::function<void(::TObject* sender, ::TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(::TObject* sender, ::TObject* source, int x, int y)>;
using TStartDragEvent = std::function<void(::TObject* sender, TDragObject*& dragObject)>;
using TEndDragEvent = std::function<void(::TObject* sender, ::TObject* target, int x, int y)>;

// Makes the action link of a control (GetActionLinkClass).
using TControlActionLinkClass = std::function<std::unique_ptr<TControlActionLink>()>;

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  std::string WinClassName;
  void* Param = nullptr;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // (0, 0, client width, client height).
  virtual TRect ClientRect();
  int ClientWidth() { return ClientRect().Width(); }
  int ClientHeight() { return ClientRect().Height(); }
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  void SetClientSize(int w, int h);
  TPoint ClientOrigin();
  TPoint ClientToScreen(TPoint p) { const TPoint o = ClientOrigin(); return {p.X + o.X, p.Y + o.Y}; }
  TPoint ScreenToClient(TPoint p) { const TPoint o = ClientOrigin(); return {p.X - o.X, p.Y - o.Y}; }

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value);
  void Show();
  void Hide();
  // Visible here and in every parent (and, for windowed controls, with a shown window).
  bool IsShowing();
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);
  TAlign Align() const { return FAlign; }
  // On a change stores the alignment and calls RequestAlign.
  void SetAlign(TAlign align);
  TAnchors Anchors = akLeft | akTop;
  // The reading order; a change sends CM_BIDIMODECHANGED. The layer draws every text left to right;
  // controls that mirror their own layout ask UseRightToLeftAlignment.
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode mode);
  // True exactly for bdRightToLeft.
  bool UseRightToLeftAlignment() const { return FBiDiMode == TBiDiMode::bdRightToLeft; }

  const std::string& Caption() const { return FText; }
  void SetCaption(std::string_view text) { SetText(text); }
  const std::string& Text() const { return FText; }
  virtual void SetText(std::string_view text);
  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  // The mouse cursor over the control; a change sends CM_CURSORCHANGED (see CursorChanged).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool v);
  TFont& Font() { return FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool v);
  std::string Hint;
  bool ShowHint = false;
  TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  TControlState ControlState = 0;

  // The message path: WindowProc (replaceable, WndProc by default) → WndProc → Dispatch →
  // DefaultHandler.
  TWndMethod WindowProc;
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void WndProc(TMessage& msg);
  virtual void Dispatch(TMessage& msg);
  virtual void DefaultHandler(TMessage& msg);

  virtual void Invalidate();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  virtual void Update();
  void BringToFront();
  void SendToBack();
  // Scales position, size and font by M / D.
  virtual void ChangeScale(int M, int D);
  // OnClick; without one, the linked action is executed.
  virtual void Click();
  virtual void DblClick();
  bool IsDesigning() const { return (FComponentState & csDesigning) != 0; }
  // Holding the mouse capture: a windowed control holds it with its handle, a graphic control
  // through its parent's handle (see SetCaptureControl). A control with csCaptureMouse takes it on
  // a left press and gives it up on the release.
  bool MouseCapture();
  void SetMouseCapture(bool value);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  // The pointer came over the control or left it (the default MouseEnter and MouseLeave).
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // ---- Actions ----
  // The linked action; nil for none.
  TBasicAction* Action() const;
  // Links the control to the action (nil unlinks). The link is made by GetActionLinkClass and bound
  // to the control (AssignClient); the control takes the action's properties at once through
  // ActionChange (checking defaults while the control is loading) and again whenever the action
  // changes. A freed action unlinks itself.
  void SetAction(TBasicAction* action);
  TControlActionLink* ActionLink() const { return FActionLink.get(); }
  void Notification(TComponent* component, TOperation operation) override;
  // Adds Font.
  void GetFontObjects(std::vector<TFont*>& fonts) override;
  // Its text (under TextPropertyName()), "Hint" and "ShowHint".
  void GetPublishedProperties(std::vector<TPublishedProperty>& properties) override;
  // The name its text is published under: "Caption" here; edits publish "Text".
  virtual std::string TextPropertyName() const { return "Caption"; }

  // ---- The in-process drag (built in platform/gui/DragDrop.cpp) ----
  // dmAutomatic: a left press on the control starts a drag (instead of reaching the control).
  TDragMode DragMode = TDragMode::dmManual;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  // Starts a drag of the control: at once, or when the mouse has moved `threshold` pixels (-1: the
  // system's drag distance) with the button down. The mouse is captured until the drag ends.
  void BeginDrag(bool immediate, int threshold = -1);
  // Ends the control's drag: dropped on the target when `drop` and the target accepts.
  void EndDrag(bool drop);
  bool Dragging() const;
  // Asked while a drag moves over the control (client coordinates); OnDragOver answers.
  virtual void DragOver(::TObject* source, int x, int y, TDragState state, bool& accept);
  // A drag the control accepted was dropped on it; OnDragDrop runs.
  virtual void DragDrop(::TObject* source, int x, int y);
  // OnStartDrag may give the drag object (else the control is dragged); OnEndDrag gets the target
  // (nil when cancelled or refused) and the point in its client coordinates.
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DoEndDrag(::TObject* target, int x, int y);

 protected:
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Resize();
  virtual void VisibleChanging() {}
  // The alignment was set: the parent realigns its controls. Descendants that follow their
  // alignment (a scroll bar taking its kind from it) override it and call it.
  virtual void RequestAlign();
  virtual void BoundsChanged() {}
  void ParentColorChanged();
  // The parent's font changed, or the control was placed on a parent or set to use the parent's
  // font (CM_PARENTFONTCHANGED and InsertControl): a control with ParentFont takes the parent's
  // font. Descendants that follow the parent's font otherwise override it and call it.
  virtual void ParentFontChanged();
  void FontChanged();
  // CM_MOUSEENTER / CM_MOUSELEAVE: the pointer came over the control or left it. The layer sends them
  // with WParam and LParam 0 as the pointer moves between controls (and leaves them when it leaves
  // the layer's windows); a control may send them to itself with a marker in WParam of its own. The
  // defaults fire OnMouseEnter and OnMouseLeave.
  virtual void MouseEnter(TMessage& msg);
  virtual void MouseLeave(TMessage& msg);
  // CM_CURSORCHANGED: Cursor changed. Nothing by default.
  virtual void CursorChanged() {}
  // ---- Actions ----
  // The link class of the control (TControlActionLink here); descendants with more linked properties
  // give their own.
  virtual TControlActionLinkClass GetActionLinkClass() const;
  // The action (sender) changed, or was just linked (checkDefaults then: a property the control
  // already set away from its default keeps its value). Here: Caption (kept when not empty), Enabled
  // (kept when false), Hint (kept when not empty) and Visible (kept when false) of a TCustomAction.
  virtual void ActionChange(::TObject* sender, bool checkDefaults);
  // The link's change event: ActionChange without checking defaults, for the linked action only.
  void DoActionChange(::TObject* sender);
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  TAlign FAlign = TAlign::alNone;
  std::string FText;
  TColor FColor = clWindow;
  TCursor FCursor = crDefault;
  std::unique_ptr<TControlActionLink> FActionLink;
  bool FParentColor = false;
  bool FParentFont = true;
  TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;
  TFont FFont;
  friend class TWinControl;
};

// The link of a control to its action: Caption, Enabled, Hint and Visible follow the action while
// the control shows the same value as the action (the property is linked). Checked, GroupIndex and
// ImageIndex have no counterpart on a plain control; links of controls that have them override those.
class TControlActionLink : public TActionLink {
 public:
  // Binds the link to its client; raises EInvalidOperation when the client is no control.
  virtual void AssignClient(::TObject* client);
  TControl* Client() const { return FClient; }
  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  void SetCaption(std::string_view value) override;
  void SetEnabled(bool value) override;
  void SetHint(std::string_view value) override;
  void SetVisible(bool value) override;

 protected:
  TControl* FClient = nullptr;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }

  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  void RecreateWnd();
  void DestroyHandle();
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // The topmost visible control whose bounds hold the client point.
  TControl* ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls = false);

  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop = false;
  // The windowed children in tab order, each followed by its own list; a control may offer fewer.
  virtual void GetTabOrderList(std::vector<TWinControl*>& list);
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  // A plain property here: painting always goes to the surface of the top-level window.
  bool DoubleBuffered = false;
  bool ParentBackground = false;
  // Whether the control asks for a three-dimensional look (true after construction); a change sends
  // CM_CTL3DCHANGED. The layer draws no frame of its own for it.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int w);
  bool CanFocus();
  // Holding the keyboard focus (GetFocus is its handle).
  bool Focused();
  // Focuses the control through its form (which activates); raises for a control that cannot
  // take the focus.
  virtual void SetFocus();
  // Focuses the next (or previous) control in the tab order after `current`, wrapping around:
  // with checkTabStop only tab stops, without it only children of this control.
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  bool ContainsControl(TControl* control);
  // Sends the message to every child control in turn until one answers with a nonzero result.
  void Broadcast(TMessage& msg);
  // The owner window of a control without parent (a form's owner).
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND owner);
  // Whether the control's window is shown (visible here and in every parent).
  bool Showing() const { return FShowing; }
  // Shows or hides the window as Showing says: the default handling of CM_SHOWINGCHANGED.
  void ApplyShowing();
  // The key messages: a form with KeyPreview sees them before its controls; true when consumed.
  bool DoKeyDown(TMessage& msg);
  bool DoKeyUp(TMessage& msg);
  bool DoKeyPress(TMessage& msg);

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void SetBounds(int left, int top, int width, int height) override;
  TRect ClientRect() override;
  void SetVisible(bool value) override;
  void SetEnabled(bool value) override;
  void SetText(std::string_view text) override;
  void Invalidate() override;
  void Repaint() override;
  void Update() override;
  void ChangeScale(int M, int D) override;
  void Realign();
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();

  void WndProc(TMessage& msg) override;
  void Dispatch(TMessage& msg) override;
  void DefaultHandler(TMessage& msg) override;
  // WM_PAINT: into the DC of the message or the window's own paint DC.
  void PaintHandler(TMessage& msg);
  // Paints the graphic controls (from `first` on) into a DC of this control's client area.
  void PaintControls(HDC dc, TControl* first);

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateHandle();
  virtual void CreateWnd();
  virtual void DestroyWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void PaintWindow(HDC dc);
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(char16_t& key);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void AlignControls(TControl* control, TRect& rect);
  // The part of the client area that aligned children fill (inset by BorderWidth here).
  virtual void AdjustClientRect(TRect& rect);
  void UpdateShowing();
  void UpdateBounds();
  HWND ParentWindowHandle();
  LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND FHandle = nullptr;
  TWindowProc FDefWndProc;
  std::vector<TControl*> FControls;     // graphic and windowed children, paint order
  std::vector<TWinControl*> FTabList;   // windowed children in tab order
  int FBorderWidth = 0;
  int FAlignLevel = 0;
  bool FShowing = false;
  HWND FParentWindow = nullptr;  // a top-level control's owner window
  bool FCtl3D = true;
  friend class TControl;
};

// A canvas over a control: a DC of its own when used outside painting (a graphic control's is its
// parent's, moved to the control and clipped to it), the paint DC while the control paints.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* control) : FControl(control) {}
  ~TControlCanvas() override;
  std::string ClassName() const override { return "TControlCanvas"; }
  TControl* Control() const { return FControl; }
  // Runs `paint` on the paint DC under the canvas lock; the canvas lets go of the DC afterwards.
  void PaintWith(HDC dc, const std::function<void()>& paint);
  // Runs `use` with the canvas on another DC (a screen DC to measure on, say) under the canvas lock,
  // then puts back the DC the canvas had before.
  void UseDC(HDC dc, const std::function<void()>& use);
  void FreeOwnDC();

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl;
  HWND FOwnWindow = nullptr;
  bool FOwnDC = false;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  std::string ClassName() const override { return "TCustomControl"; }
  TCanvas& Canvas();

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;
  std::unique_ptr<TCanvas> FCanvas;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  std::string ClassName() const override { return "TGraphicControl"; }
  TCanvas& Canvas();
  void Dispatch(TMessage& msg) override;

 protected:
  virtual void Paint() {}
  std::unique_ptr<TCanvas> FCanvas;
};

class TImageList : public TCustomImageList {
 public:
  using TCustomImageList::TCustomImageList;
  std::string ClassName() const override { return "TImageList"; }
};

// The windowed control whose handle it is (nil for a window the layer's controls do not own).
TWinControl* FindControl(HWND hwnd);

// The control holding the mouse capture: a graphic control whose parent's handle holds it for it,
// or the windowed control of the capturing handle; nil when the capture is elsewhere or free.
TControl* GetCaptureControl();
// Gives the capture to the control (nil releases it).
void SetCaptureControl(TControl* control);

}  // namespace gui
