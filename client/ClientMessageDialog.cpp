/*
 * Builds a message dialog as plain data and hands it to the installed presenter, which measures
 * the text beforehand and runs the form modally. ClientMessageDialog passes its escaped text to
 * ShowClientMessageDialog, which has the form laid out and then sets position, caption and help on
 * it. The presenter pointer is the shared state: with none set, the text goes to stderr and the
 * answer is worked out from the buttons.
 */
#include "client/ClientMessageDialog.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/RT_ClientServerInterface.h"
#include "base/RT_Numbers.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/MessageBox.h"

namespace {

// Indexed by the numeric value of TMessageDialogButton, so the rows must stay in the order of that
// enumeration.
constexpr std::array<TMessageDialogButtonInfo, kMessageDialogButtonCount> kButtons = {{
    {"Yes", "&Yes", 6},
    {"No", "&No", 7},
    {"OK", "OK", 1},
    {"Cancel", "Cancel", 2},
    {"Abort", "&Abort", 3},
    {"Retry", "&Retry", 4},
    {"Ignore", "&Ignore", 5},
    {"All", "All", 12},
    {"NoToAll", "NoToAll", 13},
    {"YesToAll", "YesToAll", 14},
    {"Help", "&Help", 0},
}};

// Dialog units of the layout.
constexpr int kMargin = 8;
constexpr int kSpacing = 10;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonSpacing = 4;
// Used as it stands, while the measures above are scaled by the font metrics.
constexpr int kIconSize = 32;

// Borrowed, not owned: whoever sets it must keep it alive until it is replaced.
IClientMessageDialogPresenter* gPresenter = nullptr;

// First button of the list that the set holds.
std::optional<TMessageDialogButton> FirstOf(TMessageDialogButtons set, std::initializer_list<TMessageDialogButton> order) {
  for (TMessageDialogButton b : order)
    if (set.Contains(b)) return b;
  return std::nullopt;
}

// Gives 0 when there is no client; a failed call is reset to 0 too, whatever it left in the
// variable.
HWND ClientApplicationWindow() {
  const ComPtr<IClient> client = GetClient();
  HWND window = 0;
  if (client && Failed(client->GetApplicationWindow(window))) window = 0;
  return window;
}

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

// There is no range check, so the button must be a valid enumeration value.
const TMessageDialogButtonInfo& MessageDialogButtonInfo(TMessageDialogButton button) {
  return kButtons[static_cast<size_t>(button)];
}

const TMessageDialogButtonControl* TClientMessageForm::FindButton(TMessageDialogButton button) const {
  for (const TMessageDialogButtonControl& control : Buttons)
    if (control.Button == button) return &control;
  return nullptr;
}

// A result of 0 means that no button is marked as cancel; the layout marks one at most.
int TClientMessageForm::EscapeResult() const {
  for (const TMessageDialogButtonControl& control : Buttons)
    if (control.Cancel) return control.ModalResult;
  return 0;
}

// Returns the previous presenter, so a caller can put it back later.
IClientMessageDialogPresenter* SetClientMessageDialogPresenter(IClientMessageDialogPresenter* presenter) {
  return std::exchange(gPresenter, presenter);
}

IClientMessageDialogPresenter* GetClientMessageDialogPresenter() { return gPresenter; }

TClientMessageForm LayoutClientMessageForm(const std::string& message, TMessageDialogKind kind,
                                           TMessageDialogButtons buttons, const TMessageDialogMetrics& metrics) {
  // Dialog units become pixels through the average letter width and the text height. An extent of
  // 416 gives a width of 8, so a button of 50 units is 50 * 8 / 4 = 100 pixels wide.
  const int averageWidth = metrics.LetterExtent / 52;
  const auto horizontal = [&](int units) { return MulDiv(units, averageWidth, 4); };
  const auto vertical = [&](int units) { return MulDiv(units, metrics.TextHeight, 8); };
  const int marginX = horizontal(kMargin);
  const int marginY = vertical(kMargin);
  const int spacingX = horizontal(kSpacing);
  const int spacingY = vertical(kSpacing);
  const int buttonWidth = horizontal(kButtonWidth);
  const int buttonHeight = vertical(kButtonHeight);
  const int buttonSpacing = horizontal(kButtonSpacing);

  TClientMessageForm form;
  form.Kind = kind;
  form.Icon = MessageDialogIcon(kind);
  form.Message = message;
  form.Caption = metrics.ApplicationTitle;

  const int textWidth = metrics.Message.cx;
  const int textHeight = metrics.Message.cy;
  const bool hasIcon = form.Icon != TMessageDialogIcon::None;
  // The icon stands left of the text: a text of 200 with a spacing of 20 gives 200 + 20 + 32 =
  // 252.
  const int iconTextWidth = hasIcon ? textWidth + spacingX + kIconSize : textWidth;
  const int iconTextHeight = hasIcon ? std::max(textHeight, kIconSize) : textHeight;

  int buttonCount = 0;
  for (int b = 0; b < kMessageDialogButtonCount; ++b)
    if (buttons.Contains(static_cast<TMessageDialogButton>(b))) ++buttonCount;
  // Three buttons of 100 with gaps of 8 take 316. No buttons must give 0, as the formula would
  // otherwise subtract a gap.
  const int groupWidth = buttonCount == 0 ? 0 : buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing;

  form.ClientSize.cx = std::max(iconTextWidth, groupWidth) + 2 * marginX;
  form.ClientSize.cy = iconTextHeight + buttonHeight + spacingY + 2 * marginY;
  const int width = form.ClientSize.cx + metrics.Frame.cx;
  const int height = form.ClientSize.cy + metrics.Frame.cy;
  form.Left = metrics.Screen.cx / 2 - width / 2;
  form.Top = metrics.Screen.cy / 2 - height / 2;

  if (hasIcon) form.Image = TMessageDialogControl{"Image", Bounds(marginX, marginY, kIconSize, kIconSize)};
  // Places the text at the right end of the icon and text block: 252 + 16 - 200 = 68, which is
  // margin 16, icon 32 and spacing 20.
  form.MessageLabel = {"Message", Bounds(iconTextWidth + marginX - textWidth, marginY, textWidth, textHeight)};

  // The order of each list is the preference. Yes with No makes Yes the default and No the cancel
  // button; OK alone is both. If none matches, the empty optional equals no button.
  const auto defaultButton = FirstOf(buttons, {TMessageDialogButton::OK, TMessageDialogButton::Yes, TMessageDialogButton::Retry});
  const auto cancelButton = FirstOf(buttons, {TMessageDialogButton::Cancel, TMessageDialogButton::No, TMessageDialogButton::OK});
  int left = (form.ClientSize.cx - groupWidth) / 2;
  const int top = marginY + iconTextHeight + spacingY;
  // Buttons appear in enumeration order, each one moving left on by its width and a gap.
  for (int b = 0; b < kMessageDialogButtonCount; ++b) {
    const auto button = static_cast<TMessageDialogButton>(b);
    if (!buttons.Contains(button)) continue;
    const TMessageDialogButtonInfo& info = MessageDialogButtonInfo(button);
    TMessageDialogButtonControl control;
    control.Name = std::string(info.Name);
    control.Bounds = Bounds(left, top, buttonWidth, buttonHeight);
    control.Button = button;
    control.Caption = std::string(info.Caption);
    control.ModalResult = info.ModalResult;
    control.Default = defaultButton == button;
    control.Cancel = cancelButton == button;
    form.Buttons.push_back(std::move(control));
    left += buttonWidth + buttonSpacing;
  }
  return form;
}

TClientMessageForm CreateClientMessageForm(const std::string& message, TMessageDialogKind kind,
                                           TMessageDialogButtons buttons) {
  const TMessageDialogMetrics metrics = gPresenter ? gPresenter->MeasureDialog(message) : TMessageDialogMetrics{};
  TClientMessageForm form = LayoutClientMessageForm(message, kind, buttons, metrics);
  form.OwnerWindow = ClientApplicationWindow();
  return form;
}

int ShowClientMessageDialog(const std::string& message, const std::string& caption, TMessageDialogKind kind,
                            TMessageDialogButtons buttons, int helpContext, int x, int y,
                            const std::string& helpFileName) {
  if (IsTestMode()) EndModalTestRun(LineBreaksAsBlanks("Running modal ClientMessageDialog " + caption + " " + message));
  TClientMessageForm form = CreateClientMessageForm(message, kind, buttons);
  form.HelpContext = helpContext;
  form.HelpFile = helpFileName;
  // A negative coordinate keeps the computed one. Only when both are negative is the form marked
  // for centring, so x = 100 with y = -1 gives Left 100 and the computed Top.
  if (x >= 0) form.Left = x;
  if (y >= 0) form.Top = y;
  form.CenterOnActiveMonitor = x < 0 && y < 0;
  form.Caption = caption;
  if (gPresenter) return gPresenter->ShowModal(form);
  const std::string text = caption + ": " + LineBreaksAsBlanks(message) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  // Closing a dialog that has no cancel button answers Cancel.
  const int escape = form.EscapeResult();
  // Yes with No answers 7 here, while Abort, Retry and Ignore have no cancel button and answer 2.
  return escape != 0 ? escape : MessageDialogButtonInfo(TMessageDialogButton::Cancel).ModalResult;
}

int ClientMessageDialog(const std::string& message, const std::string& caption, TMessageDialogKind kind,
                        TMessageDialogButtons buttons) {
  // A single ampersand in a label marks the access key, so "R&D" is passed on as "R&&D" to show as
  // written.
  std::string doubled;
  doubled.reserve(message.size());
  for (char c : message) {
    doubled.push_back(c);
    if (c == '&') doubled.push_back('&');
  }
  return ShowClientMessageDialog(doubled, caption, kind, buttons, -1, -1, -1, "");
}
