// The host's own message dialog: an optional system icon, a word-wrapped message and a row of up to
// eleven buttons, laid out at run time in dialog units of the dialog font. The layout is a pure
// function of the font metrics, the measured message and the screen size; the window itself comes
// from the windowing layer through the presenter registered here. Without a presenter, or when no one
// can see the windows (AreWindowsUnseen), the dialog writes its caption and message to standard
// error and answers as if Escape had been pressed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Handles.h"

enum class TMessageDialogKind : int { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

// The system icon a kind shows.
enum class TMessageDialogIcon : int { None, Exclamation, Hand, Asterisk, Question };
TMessageDialogIcon MessageDialogIcon(TMessageDialogKind kind);

// The buttons, in table order; the value is the button's bit number in a button set.
enum class TMessageDialogButton : int { Yes = 0, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help };
inline constexpr int kMessageDialogButtonCount = 11;

struct TMessageDialogButtonInfo {
  std::string_view Name;     // control name: "Yes", "No", "OK", ...
  std::string_view Caption;  // "&Yes", "&No", "OK", ... (fixed, not translated)
  int ModalResult;           // 6, 7, 1, 2, 3, 4, 5, 12, 13, 14; 0 for Help, which does not close
};
const TMessageDialogButtonInfo& MessageDialogButtonInfo(TMessageDialogButton button);

// A set of buttons.
class TMessageDialogButtons {
 public:
  constexpr TMessageDialogButtons() = default;
  constexpr TMessageDialogButtons(TMessageDialogButton button) : FBits(Bit(button)) {}
  static constexpr TMessageDialogButtons FromBits(uint32_t bits) {
    TMessageDialogButtons set;
    set.FBits = bits & ((1u << kMessageDialogButtonCount) - 1);
    return set;
  }
  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool Contains(TMessageDialogButton button) const { return (FBits & Bit(button)) != 0; }
  constexpr TMessageDialogButtons operator|(TMessageDialogButtons other) const { return FromBits(FBits | other.FBits); }
  constexpr bool operator==(const TMessageDialogButtons&) const = default;

 private:
  static constexpr uint32_t Bit(TMessageDialogButton button) { return 1u << static_cast<int>(button); }
  uint32_t FBits = 0;
};

constexpr TMessageDialogButtons operator|(TMessageDialogButton a, TMessageDialogButton b) {
  return TMessageDialogButtons(a) | TMessageDialogButtons(b);
}

// What the windowing layer measures for one dialog.
struct TMessageDialogMetrics {
  int LetterExtent = 0;  // text width of the 52 letters "A".."Z" and "a".."z" in the dialog font
  int TextHeight = 0;    // text height of the dialog font
  TSize Message;         // the message measured word-wrapped, tabs expanded, half the screen wide
  TSize Screen;          // screen size
  TSize Frame;           // what border and caption add to the client size
  std::string ApplicationTitle;
};

struct TMessageDialogControl {
  std::string Name;
  TRect Bounds;  // in client coordinates
};

struct TMessageDialogButtonControl : TMessageDialogControl {
  TMessageDialogButton Button = TMessageDialogButton::OK;
  std::string Caption;
  int ModalResult = 0;
  bool Default = false;  // answers Return
  bool Cancel = false;   // answers Escape
};

// The finished dialog, ready to be shown.
struct TClientMessageForm {
  std::string Caption;  // the application title unless a caption replaces it
  TMessageDialogKind Kind = TMessageDialogKind::Custom;
  TMessageDialogIcon Icon = TMessageDialogIcon::None;
  TSize ClientSize;
  int Left = 0;
  int Top = 0;
  // Centre on the monitor of the active window instead of Left and Top.
  bool CenterOnActiveMonitor = false;
  // Owner window: the client's application window, 0 without a client.
  HWND OwnerWindow = 0;
  // "Image", 32 x 32, showing Icon; absent for the custom kind.
  std::optional<TMessageDialogControl> Image;
  // "Message": a word-wrapped label holding the message.
  TMessageDialogControl MessageLabel;
  std::string Message;
  // In table order, only those of the set.
  std::vector<TMessageDialogButtonControl> Buttons;
  // The Help button opens the application's help for this context instead of closing the dialog.
  int HelpContext = 0;
  std::string HelpFile;

  const TMessageDialogButtonControl* FindButton(TMessageDialogButton button) const;
  // The modal result of the cancel button; 0 when there is none (Escape then does nothing).
  int EscapeResult() const;
};

// The windowing layer's side of the dialog. The host registers one when it has windows.
class IClientMessageDialogPresenter {
 public:
  // The metrics of the dialog font and screen, with the message measured.
  virtual TMessageDialogMetrics MeasureDialog(const std::string& message) = 0;
  // Shows the dialog modally and answers its modal result.
  virtual int ShowModal(const TClientMessageForm& form) = 0;

 protected:
  ~IClientMessageDialogPresenter() = default;
};

// The presenter is not owned; nullptr removes it. Answers the previous one.
IClientMessageDialogPresenter* SetClientMessageDialogPresenter(IClientMessageDialogPresenter* presenter);
IClientMessageDialogPresenter* GetClientMessageDialogPresenter();

// The layout alone: margins 8, spacing 10, buttons 50 x 14 with 4 between them, in dialog units
// (horizontal units x average letter width / 4, vertical units x text height / 8, rounded); centred
// on the screen, caption the application title.
TClientMessageForm LayoutClientMessageForm(const std::string& message, TMessageDialogKind kind,
                                           TMessageDialogButtons buttons, const TMessageDialogMetrics& metrics);
// The dialog for the message, measured by the presenter (all metrics 0 without one), owned by the
// client's application window.
TClientMessageForm CreateClientMessageForm(const std::string& message, TMessageDialogKind kind,
                                           TMessageDialogButtons buttons);
// Builds and shows the dialog: left edge x when x >= 0, top y when y >= 0, centred on the monitor of
// the active window when both are negative; the caption replaces the default one. In test mode
// nothing is shown: one line "Running modal ClientMessageDialog " + caption + " " + message (CR and
// LF as blanks) goes to standard output and the process ends with exit code 1.
int ShowClientMessageDialog(const std::string& message, const std::string& caption, TMessageDialogKind kind,
                            TMessageDialogButtons buttons, int helpContext, int x, int y,
                            const std::string& helpFileName);
// ShowClientMessageDialog with every "&" of the message doubled (shown, not taken as an access-key
// mark), help context -1, at -1, -1, no help file.
int ClientMessageDialog(const std::string& message, const std::string& caption, TMessageDialogKind kind,
                        TMessageDialogButtons buttons);
