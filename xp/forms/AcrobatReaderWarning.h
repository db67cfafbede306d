// The warning shown when a documentation PDF opens without its page: the desktop's default viewer
// shows the first page only, and the form tells the user which viewers open the pages. Checking
// "&Don't show this again" and closing the form switches the warning off (common/RT_PDFViewer.h
// keeps the switch). The control library installs Run as the PDF opener's warning. Main thread.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "xp/XPLabels.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/forms/ServerDialog.h"

class TAcrobatReaderWarning : public TServerDialog {
 public:
  // The form as the design lays it out: a 402 x 126 client area, the picture, two word-wrapped
  // labels, the check box at the bottom left and the OK button at the bottom right.
  explicit TAcrobatReaderWarning(gui::TComponent* owner);
  std::string ClassName() const override { return "TAcrobatReaderWarning"; }

  // Shows the form while the warning is switched on; stores the switch off when the user closes it
  // with the check box checked.
  static void Run();

  gui::TPaintBox* Image1;
  TXPLabel* Label1;
  TXPLabel* Label2;
  TXPCheckBox* CheckBox1;
  TXPBitBtn* ButtonOK;
};
