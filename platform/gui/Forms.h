// Forms, the screen with its monitors, and the application with its message loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/gui/Controls.h"

namespace gui {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                       poMainFormCenter, poOwnerFormCenter };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using TBorderIcons = uint8_t;
constexpr TBorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;
using TFormState = uint8_t;
constexpr TFormState fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsActivated = 16;

using TModalResult = int;
// The runtime's message boxes name the common results (platform/MessageBox.h).
using ::mrCancel;
using ::mrNo;
using ::mrNone;
using ::mrOk;
using ::mrYes;
constexpr TModalResult mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrClose = 8, mrHelp = 9, mrTryAgain = 10,
                       mrContinue = 11, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;

using TCloseEvent = std::function<void(::TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(::TObject* sender, bool& canClose)>;

// A top-level window built in code (CreateNew: there are no form files).
struct TMinMaxInfo;

// Limits of a form's outer size; 0 sets no limit.
struct TSizeConstraints {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
};

// A form's vertical scroll bar while it scrolls its controls: the step of the arrows, and whether
// the controls follow the thumb while it is dragged (else only where it is let go).
struct TFormScrollBar {
  int Increment = 8;
  bool Tracking = false;
};

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  std::string ClassName() const override { return "TCustomForm"; }

  TCanvas& Canvas();
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle s);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons icons);
  TPosition Position = TPosition::poDesigned;
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle s);
  TWindowState WindowState = TWindowState::wsNormal;
  bool KeyPreview = false;
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult r) { FModalResult = r; }
  TFormState FormState() const { return FFormState; }
  TWinControl* ActiveControl = nullptr;
  // The text height of the form's font at design time (0 when unknown); forms built in code set it.
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int h) { FTextHeight = h; }
  int PixelsPerInch = 96;

  // Releases the mouse capture, disables the other visible top-level windows, shows and activates
  // the form and handles messages until ModalResult is set (a WM_QUIT ends the loop with mrCancel
  // and is posted again); then hides it, enables the windows again and activates the window that
  // was active before. Answers the modal result.
  virtual int ShowModal();
  bool Active() const { return FActive; }
  // Makes the control the form's active control and gives it the focus when the form is showing.
  void FocusControl(TWinControl* control);
  // A control of this form took the focus: CM_EXIT goes to the controls it left, from the one
  // entered last up to (not including) the common parent, then CM_ENTER to those it enters, down to
  // the control. False refuses the focus.
  bool SetFocusedControl(TWinControl* control);
  // The control leaves the form (destroyed or removed): the form forgets it and what it holds.
  void DefocusControl(TWinControl* control);
  // The close protocol: CloseQuery, OnClose with its action (hide, free through Release, minimise);
  // a modal form gets mrCancel; closing the main form ends the application.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages already queued have been handled.
  void Release();
  void SetVisible(bool value) override;

  // ---- Size limits ----
  // Sizes set and sizes the user drags stay within the limits (the window manager is told the
  // minimum through WM_GETMINMAXINFO).
  const TSizeConstraints& Constraints() const { return FConstraints; }
  void SetConstraints(const TSizeConstraints& c);
  void SetBounds(int left, int top, int width, int height) override;

  // ---- Scrolling (FormScrolling.cpp) ----
  // While on, a vertical scroll bar shows when the visible controls reach below the client area,
  // and scrolling moves them; off (the default) the controls stay where they are.
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool value);
  TFormScrollBar VertScrollBar;
  // How far the controls are scrolled up (0 at the top).
  int VertScrollPosition() const { return FVertScrollPos; }
  // Scrolls to the position (kept within the range).
  void SetVertScrollPosition(int pos);
  // The controls' extent changed: the bar's range follows (also after sizing and aligning).
  void UpdateScrollRange();

  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;

  void Dispatch(TMessage& msg) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void PaintWindow(HDC dc) override;
  virtual void Paint();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  void PlaceOnFirstShow();
  void SetWindowFocus();
  std::unique_ptr<TCanvas> FCanvas;
  TWinControl* FEntered = nullptr;  // the control CM_ENTER went to last
  bool FActive = false;
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
  TFormStyle FFormStyle = TFormStyle::fsNormal;
  TModalResult FModalResult = mrNone;
  TFormState FFormState = 0;
  int FTextHeight = 0;
  bool FPlaced = false;
  void AlignControls(TControl* control, TRect& rect) override;
  // WM_VSCROLL with its SB_ code and thumb position.
  void VertScroll(int code, int thumb);
  // The size limits in the window manager's record of tracking sizes.
  void ApplyConstraints(TMinMaxInfo& info) const;
  TSizeConstraints FConstraints;
  bool FAutoScroll = false;
  int FVertScrollPos = 0;
  int FVertScrollRange = 0;
  bool FUpdatingScrollRange = false;
  bool FScrollBarSet = false;  // the bar was set for auto-scrolling and not given back yet
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
  std::string ClassName() const override { return "TForm"; }
};

// Runs when any form is about to be shown or hidden (Showing() tells which), newest hook first.
// Answering true takes the showing over: the layer then leaves the window as it is, and the hook
// shows it (ApplyShowing, at its own place) or keeps it hidden.
using TShowingChangedHook = std::function<bool(TCustomForm& form)>;
void AddShowingChangedHook(const void* id, TShowingChangedHook hook);
void RemoveShowingChangedHook(const void* id);

class TMonitor {
 public:
  int MonitorNum = 0;
  HMONITOR Handle = nullptr;
  TRect BoundsRect;
  TRect WorkareaRect;
  bool Primary = false;
  int PixelsPerInch = 96;
  int Left() const { return BoundsRect.Left; }
  int Top() const { return BoundsRect.Top; }
  int Width() const { return BoundsRect.Width(); }
  int Height() const { return BoundsRect.Height(); }
};

enum class TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;
  std::string ClassName() const override { return "TScreen"; }
  int Width();
  int Height();
  // The primary monitor's logical dots per inch.
  int PixelsPerInch();
  int MonitorCount();
  TMonitor* Monitors(int index);
  TMonitor* PrimaryMonitor();
  TMonitor* MonitorFromPoint(TPoint p, TMonitorDefaultTo d = TMonitorDefaultTo::mdNearest);
  TMonitor* MonitorFromRect(const TRect& r, TMonitorDefaultTo d = TMonitorDefaultTo::mdNearest);
  TMonitor* MonitorFromWindow(HWND hwnd, TMonitorDefaultTo d = TMonitorDefaultTo::mdNearest);
  TRect WorkAreaRect();
  TRect DesktopRect();
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int index) const { return FForms.at(static_cast<std::size_t>(index)); }
  TCustomForm* ActiveForm() const { return FActiveForm; }
  void SetActiveForm(TCustomForm* form) { FActiveForm = form; }
  TCursor Cursor() const { return FCursor; }
  // Sets the current cursor; every call counts as one cursor setting.
  void SetCursor(TCursor c) {
    FCursor = c;
    ++FCursorCount;
  }
  // How often the current cursor was set.
  int CursorCount() const { return FCursorCount; }
  // The cursor table: the handle registered under an index, nil when none is. Index 0 is the
  // default cursor, the system arrow until another is registered.
  HCURSOR Cursors(int index);
  // Index 0 sets the default cursor (nil: the system arrow); -1 is ignored; any other index
  // replaces its entry, nil removing it. The screen does not take the handles over.
  void SetCursors(int index, HCURSOR cursor);
  // The layer's arrow (cursors are remembered by controls and the screen, not shown).
  static HCURSOR SystemArrowCursor();
  // The families the fonts of the system offer.
  std::vector<std::string> Fonts();
  // Whether a family of Fonts() is made of outline fonts that scale freely (not bitmap fonts).
  bool IsScalableFontFamily(const std::string& family);
  // The fonts of the system's non-client metrics: icon titles, menus, hints, message boxes and
  // the captions of tool windows (their band is SM_CYSMCAPTION high).
  TFont& IconFont() { return FIconFont; }
  TFont& MenuFont() { return FMenuFont; }
  TFont& HintFont() { return FHintFont; }
  TFont& MessageFont() { return FMessageFont; }
  TFont& SmallCaptionFont() { return FSmallCaptionFont; }
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);

 private:
  void UpdateMonitors();
  std::vector<std::unique_ptr<TMonitor>> FMonitors;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
  int FCursorCount = 0;
  std::map<int, HCURSOR> FCursorTable;  // without index 0 while the default is the arrow
  TFont FIconFont, FMenuFont, FHintFont, FMessageFont, FSmallCaptionFont;
};

using TIdleEvent = std::function<void(::TObject* sender, bool& done)>;
using TMessageEvent = std::function<void(TMsg& msg, bool& handled)>;
using TExceptionEvent = std::function<void(::TObject* sender, const std::exception& e)>;
// A hook on the application window's messages; true when it handled the message.
using TWindowHook = std::function<bool(TMessage& msg)>;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;
  std::string ClassName() const override { return "TApplication"; }

  // Creates the Qt application (QT_QPA_PLATFORM is honoured; without DISPLAY and WAYLAND_DISPLAY
  // the offscreen platform is chosen and said so on standard error), fills the system colours and
  // creates the application window. Safe to call again.
  void Initialize();
  bool Initialized() const { return FInitialized; }
  // True when Initialize found no display and chose the offscreen platform itself: no window it
  // shows can be seen (an offscreen platform asked for through QT_QPA_PLATFORM does not count).
  bool WithoutDisplay() const { return FWithoutDisplay; }
  void Run();
  // Handles one message, or runs the idle handling and waits when there is none (never with a
  // clock that moves by hand).
  void HandleMessage();
  // One step of a modal or custom loop: HandleMessage. False when the step met WM_QUIT: the loop
  // ends, and the quit has been posted again for the loop around it. False also, without handling
  // a message, while the modal loops are ending (EndModalLoops).
  bool HandleModalMessage();
  // Ends every modal loop as its cancel would (a modal form answers mrCancel): from now until the
  // main loop (Run) takes its next step, every step of a modal loop answers false. A termination
  // request calls it, so that no dialog holds up the quit that follows in the main loop.
  void EndModalLoops() { FModalLoopsEnding = true; }
  bool ModalLoopsEnding() const { return FModalLoopsEnding; }
  // One idle pass on request: the application's idle event, then that of every TApplicationEvents
  // in creation order; answers whether they are done. Never waits.
  bool DoApplicationIdle();
  // Handles every message already there without waiting.
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Clears Terminated (tests run several loops in one process).
  void ResetTerminated() { FTerminated = false; }
  HWND Handle() const { return FHandle; }
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* form) { FMainForm = form; }
  // The form becomes the main form when there is none yet.
  void CreateForm(TCustomForm* form);
  void HookMainWindow(TWindowHook hook, const void* id);
  void UnhookMainWindow(const void* id);
  // Questions the loop asks after an idle pass whose handlers are done: while one answers true
  // (posted commands or queued calls wait), the next idle pass follows at once instead of waiting
  // for a message. Registered under an id, asked in registration order.
  void AddIdleWorkQuery(std::function<bool()> query, const void* id);
  void RemoveIdleWorkQuery(const void* id);
  bool IdleWorkPending() const;
  void HandleException(::TObject* sender);
  void ShowException(const std::exception& e);
  std::string Title;
  std::string ExeName();
  // The window whose keyboard messages get dialog handling (a hosted plug-in form's window): Tab,
  // Enter and Escape reaching a window inside it that no control of the class library owns, and
  // that the window does not claim (WM_GETDLGCODE), go to the form of the nearest control above it
  // as CM_DIALOGKEY. Nil for none.
  HWND DialogHandle() const { return FDialogHandle; }
  void SetDialogHandle(HWND hwnd) { FDialogHandle = hwnd; }
  bool ShowHint = true;
  // Hints of commands with a shortcut show the shortcut's text after the hint, in parentheses.
  bool HintShortCuts = false;
  int ExitCode = 0;

  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TExceptionEvent OnException;

 private:
  friend class TApplicationEvents;
  bool ProcessMessage(TMsg& msg);
  // OnMessage, then the key path: keys go first to the control of their window as CN_
  // notifications (the dialog keys). True when the message has been handled. An F1 key-down is
  // handled here whole: dispatched (unless taken on the way), then SendHelpForFocus.
  bool PreprocessMessage(TMsg& msg);
  bool IsKeyMsg(TMsg& msg);
  bool FQuitMet = false;
  bool FModalLoopsEnding = false;
  HWND FDialogHandle = nullptr;
  // After an F1 key-down has been handled: WM_HELP (HELPINFO_WINDOW) to the focused window.
  void SendHelpForFocus();
  bool IsDialogHandleKey(TMsg& msg);
  void Idle(const TMsg& msg);
  std::vector<class TApplicationEvents*> FEvents;
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool FInitialized = false;
  bool FWithoutDisplay = false;
  bool FTerminated = false;
  HWND FHandle = nullptr;
  TCustomForm* FMainForm = nullptr;
  std::vector<std::pair<const void*, TWindowHook>> FHooks;
  std::vector<std::pair<const void*, std::function<bool()>>> FIdleWorkQueries;
};

// A component that receives the application's events while it exists.
class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* owner);
  ~TApplicationEvents() override;
  std::string ClassName() const override { return "TApplicationEvents"; }
  TIdleEvent OnIdle;
};

// Runs the call on a later pass of the message loop, after the messages already queued; calls run
// in the order they were posted, and an exception leaving one goes to Application->HandleException.
void PostCall(std::function<void()> call);

// The form a control stands on (nil when its top parent is no form).
TCustomForm* GetParentForm(TControl* control);

extern TApplication* Application;
extern TScreen* Screen;

}  // namespace gui
