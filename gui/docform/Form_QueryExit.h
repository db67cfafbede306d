// The question asked when one of several document windows closes: close the whole application or
// only this window. A dialog of the host's dialog base with two large choice buttons and Cancel.
#pragma once

#include <string>

#include "xp/forms/ServerDialog.h"

namespace gui {
class TImage;
class TBevel;
}  // namespace gui
class TXPLabel;
class TXPExtPanel;
class TXPBitBtn;
class TVistaSpeedButton;

class TQueryExitForm : public TServerDialog {
 public:
  // The form as its design lays it out (345 x 209 client area); FormCreate fills in the product
  // name, the question icon and the active button.
  explicit TQueryExitForm(gui::TComponent* owner);
  ~TQueryExitForm() override;
  std::string ClassName() const override { return "TQueryExitForm"; }

  void FormCreate(::TObject* sender);
  void btnCloseNQClick(::TObject* sender);
  void btnCloseWndClick(::TObject* sender);

  // The design's client size and colour hold also inside a frame the look draws itself.
  void AfterLoaded() override;

  gui::TImage* imgIcon = nullptr;
  TXPLabel* lblTitle = nullptr;
  TVistaSpeedButton* btnCloseNQ = nullptr;
  TVistaSpeedButton* btnCloseWnd = nullptr;
  TXPExtPanel* pnlBottom = nullptr;
  gui::TBevel* bvlSeparator = nullptr;
  TXPBitBtn* btnCancel = nullptr;
};

// The answers of the question.
enum TQueryExitAnswer : int { qeaCancel = 0, qeaCloseApplication = 1, qeaCloseWindow = 2 };

// Shows the dialog modally: 2 for "Close this window only", 1 for closing the application, 0 for
// anything else (Cancel, Esc, the close box).
int QueryExit();
// The answer for a modal result: yes 2, yes-to-all 1, anything else 0.
int QueryExitAnswerOf(int modalResult);
