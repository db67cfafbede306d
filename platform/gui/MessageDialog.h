// The framework's message dialog: an optional stock icon, a word-wrapped message and a row of
// buttons, laid out at run time in dialog units of the message font (MessageDialogLayout.h). Also
// the windowed message boxes of the runtime (platform/MessageBox.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/MessageDialogLayout.h"

namespace gui {

enum class TMsgDlgKind { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// In the order the buttons stand in a dialog.
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
constexpr int kMsgDlgBtnCount = kMessageButtonCount;

class TMsgDlgBtnSet {
 public:
  constexpr TMsgDlgBtnSet() = default;
  constexpr TMsgDlgBtnSet(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) FBits |= Bit(b);
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (FBits & Bit(b)) != 0; }
  constexpr int Count() const {
    int n = 0;
    for (int i = 0; i < kMsgDlgBtnCount; ++i) n += (FBits >> i) & 1u;
    return n;
  }
  // Bit i for button i.
  constexpr uint32_t Bits() const { return FBits; }

 private:
  static constexpr uint32_t Bit(TMsgDlgBtn b) { return 1u << static_cast<int>(b); }
  uint32_t FBits = 0;
};

// The framework's dialog form: its class name is "TMessageForm".
class TMessageForm : public TForm {
 public:
  explicit TMessageForm(TComponent* owner);
  std::string ClassName() const override { return "TMessageForm"; }
};

// What the form of a message dialog holds, in client coordinates.
struct TMessageFormButton {
  std::string Name;
  std::string Caption;
  TRect Bounds;
  int ModalResult = 0;
  bool Default = false;  // pressed by Enter; the form's first focus
  bool Cancel = false;   // pressed by Escape
};
struct TMessageFormContent {
  std::string Caption;
  TSize ClientSize;
  std::optional<TStockIcon> Icon;  // shown by the image control "Image"
  TRect ImageBounds;
  std::string Message;  // shown by the word-wrapped label "Message"
  TRect MessageBounds;
  std::vector<TMessageFormButton> Buttons;
};
// Fills a new form: dialog border, caption, client size, the image, the label and the buttons (named
// as given; the default button becomes the active control).
void BuildMessageForm(TCustomForm& form, const TMessageFormContent& content);

// The measures of a message in a font (TMessageTextMetrics, MessageDialogLayout.h).
TMessageTextMetrics MeasureMessageText(TFont& font, const std::string& message);

// The dialog (not shown) in the screen's message font, centred on the screen; its caption is the
// kind's ("Warning", "Error", "Information", "Confirm"; the application title for mtCustom). Default
// button: OK, else Yes, else Retry; cancel button: Cancel, else No, else OK.
std::unique_ptr<TMessageForm> CreateMessageDialog(const std::string& message, TMsgDlgKind kind, TMsgDlgBtnSet buttons);
// Shows the dialog modally and answers its modal result.
int MessageDlg(const std::string& message, TMsgDlgKind kind, TMsgDlgBtnSet buttons, int helpContext = 0);

// The runtime's box as a window: the message dialog of the box's type and buttons at 96 dots per
// inch and a text height of 13, its image scaled to the current font, the caption (the type's when
// empty), centred on the screen, on top when asked; shown modally.
int ShowMessageBoxWindow(const TMessageBoxRequest& request);
// Makes ShowMessageBoxWindow the runtime's message box back end (test mode still comes first).
void InstallMessageBoxWindows();

}  // namespace gui
