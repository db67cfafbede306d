/*
 * Turns a message, a kind and a button set into a finished form description, then passes it to the
 * registered presenter or answers without a window. ClientMessageDialog escapes the message and
 * calls ShowClientMessageDialog, which gets the form from CreateClientMessageForm; that one
 * collects metrics and the owner window and leaves the geometry to LayoutClientMessageForm.
 * Position, caption and help values are written over the layout's defaults afterwards. The
 * presenter pointer is the only state kept between calls.
 */
#include "xp/forms/ClientMessageDialog.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/RT_ClientServerInterface.h"
#include "base/RT_Numbers.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/MessageBox.h"
#include "platform/gui/MessageDialogLayout.h"

namespace {

// The gui table is read by this dialog's button numbers, and the layout's button numbers are cast
// back to TMessageDialogButton, so both sides need the same count and the same order.
static_assert(kMessageDialogButtonCount == gui::kMessageButtonCount);

// The host's captions (fixed, not translated), in button order.
constexpr std::string_view kCaptions[kMessageDialogButtonCount] = {
    "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "All", "NoToAll", "YesToAll", "&Help"};

// Joined by index at compile time: entry 3 takes the gui table's name and modal result 3 and the
// caption "Cancel". Reordering one table alone would give buttons the wrong captions or results.
constexpr std::array<TMessageDialogButtonInfo, kMessageDialogButtonCount> kButtons = [] {
  std::array<TMessageDialogButtonInfo, kMessageDialogButtonCount> table{};
  for (int b = 0; b < kMessageDialogButtonCount; ++b)
    table[b] = {gui::kMessageButtonKinds[b].Name, kCaptions[b], gui::kMessageButtonKinds[b].ModalResult};
  return table;
}();

IClientMessageDialogPresenter* gPresenter = nullptr;

HWND ClientApplicationWindow() {
  const ComPtr<IClient> client = GetClient();
  HWND window = 0;
  // Resets the handle after a failed call, so callers see 0 both then and without a client.
  if (client && Failed(client->GetApplicationWindow(window))) window = 0;
  return window;
}

// Each character is replaced on its own, so a CR LF pair becomes two blanks and the length stays
// the same.
std::string LineBreaksAsBlanks(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

TMessageDialogIcon MessageDialogIcon(TMessageDialogKind kind) {
  switch (kind) {
    case TMessageDialogKind::Warning: return TMessageDialogIcon::Exclamation;
    case TMessageDialogKind::Error: return TMessageDialogIcon::Hand;
    case TMessageDialogKind::Information: return TMessageDialogIcon::Asterisk;
    case TMessageDialogKind::Confirmation: return TMessageDialogIcon::Question;
    case TMessageDialogKind::Custom: break;
  }
  return TMessageDialogIcon::None;
}

// The enum value is the table index and is not range-checked, so it must be one of the named
// buttons.
const TMessageDialogButtonInfo& MessageDialogButtonInfo(TMessageDialogButton button) {
  return kButtons[static_cast<size_t>(button)];
}

// The pointer leads into Buttons, so it is valid only until that vector changes or the form goes
// away.
const TMessageDialogButtonControl* TClientMessageForm::FindButton(TMessageDialogButton button) const {
  for (const TMessageDialogButtonControl& control : Buttons)
    if (control.Button == button) return &control;
  return nullptr;
}

int TClientMessageForm::EscapeResult() const {
  for (const TMessageDialogButtonControl& control : Buttons)
    if (control.Cancel) return control.ModalResult;
  return 0;
}

IClientMessageDialogPresenter* SetClientMessageDialogPresenter(IClientMessageDialogPresenter* presenter) {
  return std::exchange(gPresenter, presenter);
}

IClientMessageDialogPresenter* GetClientMessageDialogPresenter() { return gPresenter; }

TClientMessageForm LayoutClientMessageForm(const std::string& message, TMessageDialogKind kind,
                                           TMessageDialogButtons buttons, const TMessageDialogMetrics& metrics) {
  TClientMessageForm form;
  form.Kind = kind;
  form.Icon = MessageDialogIcon(kind);
  form.Message = message;
  form.Caption = metrics.ApplicationTitle;
  const bool hasIcon = form.Icon != TMessageDialogIcon::None;
  const gui::TMessageLayout layout = gui::LayoutMessageDialog(
      {metrics.LetterExtent, metrics.TextHeight, metrics.Message}, hasIcon, buttons.Bits());

  form.ClientSize = layout.ClientSize;
  const int width = form.ClientSize.cx + metrics.Frame.cx;
  const int height = form.ClientSize.cy + metrics.Frame.cy;
  // Both halves are cut to whole pixels separately: a screen 1920 wide and a window 401 wide give
  // 960 - 200 = 760. A window wider than the screen gets a negative Left.
  form.Left = metrics.Screen.cx / 2 - width / 2;
  form.Top = metrics.Screen.cy / 2 - height / 2;

  if (hasIcon) form.Image = TMessageDialogControl{"Image", layout.ImageBounds};
  form.MessageLabel = {"Message", layout.MessageBounds};

  for (const gui::TMessageButtonPlace& place : layout.Buttons) {
    const auto button = static_cast<TMessageDialogButton>(place.Button);
    const TMessageDialogButtonInfo& info = MessageDialogButtonInfo(button);
    TMessageDialogButtonControl control;
    control.Name = std::string(info.Name);
    control.Bounds = place.Bounds;
    control.Button = button;
    control.Caption = std::string(info.Caption);
    control.ModalResult = info.ModalResult;
    control.Default = place.Default;
    control.Cancel = place.Cancel;
    form.Buttons.push_back(std::move(control));
  }
  return form;
}

TClientMessageForm CreateClientMessageForm(const std::string& message, TMessageDialogKind kind,
                                           TMessageDialogButtons buttons) {
  // The message is measured exactly as it will be shown, so any doubling of "&" must be done
  // before this call.
  const TMessageDialogMetrics metrics = gPresenter ? gPresenter->MeasureDialog(message) : TMessageDialogMetrics{};
  TClientMessageForm form = LayoutClientMessageForm(message, kind, buttons, metrics);
  form.OwnerWindow = ClientApplicationWindow();
  return form;
}

int ShowClientMessageDialog(const std::string& message, const std::string& caption, TMessageDialogKind kind,
                            TMessageDialogButtons buttons, int helpContext, int x, int y,
                            const std::string& helpFileName) {
  // Comes before the form is built, so in test mode neither the presenter nor the client is asked
  // for anything.
  if (IsTestMode()) EndModalTestRun(LineBreaksAsBlanks("Running modal ClientMessageDialog " + caption + " " + message));
  TClientMessageForm form = CreateClientMessageForm(message, kind, buttons);
  form.HelpContext = helpContext;
  form.HelpFile = helpFileName;
  // Each coordinate replaces the layout's value on its own: x = 100 with y = -1 gives Left 100,
  // keeps the computed Top and turns the monitor centring off.
  if (x >= 0) form.Left = x;
  if (y >= 0) form.Top = y;
  form.CenterOnActiveMonitor = x < 0 && y < 0;
  // Replaces the application title even when the caption is empty.
  form.Caption = caption;
  if (gPresenter && !AreWindowsUnseen()) return gPresenter->ShowModal(form);
  // Closing a dialog that has no cancel button answers Cancel.
  const int escape = form.EscapeResult();
  return AnswerUnseenBox(caption, LineBreaksAsBlanks(message),
                         escape != 0 ? escape : MessageDialogButtonInfo(TMessageDialogButton::Cancel).ModalResult);
}

int ClientMessageDialog(const std::string& message, const std::string& caption, TMessageDialogKind kind,
                        TMessageDialogButtons buttons) {
  std::string doubled;
  doubled.reserve(message.size());
  // "R&D" becomes "R&&D". Only the message is treated this way; the caption passes unchanged. The
  // doubled text is also what the test-mode line and the unseen answer receive.
  for (char c : message) {
    doubled.push_back(c);
    if (c == '&') doubled.push_back('&');
  }
  return ShowClientMessageDialog(doubled, caption, kind, buttons, -1, -1, -1, "");
}
