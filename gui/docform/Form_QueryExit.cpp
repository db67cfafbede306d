/*
 * Asks in a modal dialog whether to close the whole application, just the current window, or
 * nothing. QueryExit creates the form, shows it and translates its modal result into one of the
 * qea answers; closing anything is left to the caller. The constructor builds the controls by hand
 * and ends with FormCreate, which puts the product name into the captions. Each button merely sets
 * a modal result, which ends ShowModal.
 */
#include "gui/docform/Form_QueryExit.h"

#include <memory>

#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "gui/panels/VistaControls.h"
#include "platform/gui/Bevel.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLabels.h"
#include "xp/controls/WinXPButtons.h"

using namespace gui;

namespace {

// A negative height is the character height in pixels without internal leading, so -16 asks for
// 16-pixel characters.
void SetSegoeFont(TFont& font, int height, TColor color) {
  font.SetName("Segoe UI");
  font.SetHeight(height);
  font.SetColor(color);
}

// The two choices' 32 x 32 glyphs: a coloured tile with a white mark, like the start menu's large
// images; the corners take the bottom-left pixel's colour, which the glyph treats as transparent.
enum class TQueryExitGlyph { CloseApplication, CloseWindow };

void SetQueryExitGlyph(TVistaSpeedButton& button, TQueryExitGlyph kind) {
  // The mask colour fills the whole square first, and the tile starts one pixel in, so the
  // bottom-left pixel keeps the mask and marks it as transparent.
  constexpr TColor mask = 0xFF00FF;
  // TColor holds blue, green, red from the high byte down: 0x3040C8 is a red tile, 0xB07830 a blue
  // one.
  const TColor tile = kind == TQueryExitGlyph::CloseApplication ? TColor(0x3040C8) : TColor(0xB07830);
  TBitmap bitmap(32, 32);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(mask);
  canvas.Pen().SetColor(mask);
  canvas.Rectangle(0, 0, 32, 32);
  canvas.Brush().SetColor(tile);
  canvas.Pen().SetColor(tile);
  canvas.RoundRect(1, 1, 31, 31, 8, 8);
  canvas.Brush().SetColor(clWhite);
  canvas.Pen().SetColor(clWhite);
  if (kind == TQueryExitGlyph::CloseApplication) {
    // A switch-off mark: a ring open at the top with a bar through the gap.
    canvas.Ellipse(7, 8, 25, 26);
    // Order matters, as each shape covers the one before. The 12-pixel tile-coloured disc inside
    // the 18-pixel white one leaves a ring 3 pixels wide, the rectangle from 12 to 20 cuts its top
    // open, and the white bar from 14 to 18 then stands with 2 pixels free on each side.
    canvas.Brush().SetColor(tile);
    canvas.Pen().SetColor(tile);
    canvas.Ellipse(10, 11, 22, 23);
    canvas.Rectangle(12, 5, 20, 15);
    canvas.Brush().SetColor(clWhite);
    canvas.Pen().SetColor(clWhite);
    canvas.Rectangle(14, 5, 18, 17);
  } else {
    // A window with its title bar and a cross over its client area.
    canvas.Rectangle(5, 6, 27, 26);
    // The inner rectangle leaves 2 white pixels at the left, right and bottom and 5 at the top,
    // which read as the title bar.
    canvas.Brush().SetColor(tile);
    canvas.Pen().SetColor(tile);
    canvas.Rectangle(7, 11, 25, 24);
    canvas.Pen().SetColor(clWhite);
    // Three lines side by side make each stroke three pixels wide. LineTo leaves out its end
    // point, so both strokes cover columns 11 to 21 and rows 13 to 21 and cross at 16, 17.
    for (int d = -1; d <= 1; ++d) {
      canvas.MoveTo(12 + d, 13);
      canvas.LineTo(21 + d, 22);
      canvas.MoveTo(20 + d, 13);
      canvas.LineTo(11 + d, 22);
    }
  }
  button.SetGlyph(&bitmap);
}

// The form owns the button and frees it, so the returned pointer must not be deleted.
TVistaSpeedButton* NewChoiceButton(TQueryExitForm* form, int top, const char* caption, const char* hint) {
  auto* button = new TVistaSpeedButton(form);
  button->SetParent(form);
  button->SetBounds(56, top, 281, 49);
  button->SetCaption(caption);
  button->SetHintCaption(hint);
  button->SetOptions(vsbDrawInactiveFrame | vsbDrawFocusRect | vsbDrawHintCaption | vsbDrawActiveButton);
  return button;
}

}  // namespace

TQueryExitForm::TQueryExitForm(TComponent* owner) : TServerDialog(owner) {
  SetName("QueryExitForm");
  // The placeholder stays until FormCreate formats the caption, as does the one in btnCloseNQ's
  // caption.
  SetCaption("%s");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetClientSize(345, 209);
  SetColor(clWindow);
  SetSegoeFont(Font(), -16, TColor(0x600000));
  Position = TPosition::poScreenCenter;

  imgIcon = new TImage(this);
  imgIcon->SetParent(this);
  imgIcon->SetBounds(8, 8, 32, 32);
  imgIcon->Proportional = true;
  imgIcon->Stretch = true;
  imgIcon->Transparent = true;

  lblTitle = new TXPLabel(this);
  lblTitle->SetParent(this);
  lblTitle->SetLeft(56);
  lblTitle->SetTop(8);
  lblTitle->SetCaption("Do you want to");
  lblTitle->SetSmoothDraw(true);
  SetSegoeFont(lblTitle->Font(), -16, TColor(0xA04020));

  btnCloseNQ = NewChoiceButton(this, 56, "Close %s", "This will exit the application");
  btnCloseNQ->OnClick = [this](::TObject* sender) { btnCloseNQClick(sender); };
  SetQueryExitGlyph(*btnCloseNQ, TQueryExitGlyph::CloseApplication);
  btnCloseWnd = NewChoiceButton(this, 112, "Close this window only", "Current window will be closed");
  btnCloseWnd->OnClick = [this](::TObject* sender) { btnCloseWndClick(sender); };
  SetQueryExitGlyph(*btnCloseWnd, TQueryExitGlyph::CloseWindow);

  pnlBottom = new TXPExtPanel(this);
  pnlBottom->SetParent(this);
  // The bottom strip, placed in the design's client area and kept at its bottom edge.
  pnlBottom->SetBounds(0, 209 - 41, 345, 41);
  pnlBottom->Anchors = akLeft | akRight | akBottom;
  pnlBottom->SetKind(epkSimple);
  // Passes the panel's present font colour back in, so only typeface and height change.
  SetSegoeFont(pnlBottom->Font(), -13, pnlBottom->Font().Color());

  bvlSeparator = new TBevel(pnlBottom);
  bvlSeparator->SetParent(pnlBottom);
  bvlSeparator->SetAlign(TAlign::alTop);
  bvlSeparator->SetHeight(9);
  bvlSeparator->SetShape(TBevelShape::bsTopLine);

  btnCancel = new TXPBitBtn(pnlBottom);
  btnCancel->SetParent(pnlBottom);
  // The right edge is 264 + 73 = 337, in line with the choice buttons (56 + 281) and 8 pixels from
  // the form's edge.
  btnCancel->SetBounds(264, 8, 73, 25);
  btnCancel->Anchors = akTop | akRight;
  btnCancel->SetCaption("Cancel");
  // Makes Escape press this button.
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  // Has to come last, since it uses the icon image and both choice buttons.
  FormCreate(this);
}

TQueryExitForm::~TQueryExitForm() = default;

void TQueryExitForm::FormCreate(::TObject*) {
  SetCaption(FormatWithProductName(Caption()));
  btnCloseNQ->SetCaption(FormatWithProductName(btnCloseNQ->Caption()));
  SetColor(clWindow);
  imgIcon->Picture().Icon().SetHandle(CreateStockIcon(TStockIcon::Question, 32));
  // The focus starts on the choice that closes less.
  ActiveControl = btnCloseWnd;
}

void TQueryExitForm::AfterLoaded() {
  // The window must exist before the client size is set again, so that the size is applied to the
  // real window with its frame.
  HandleNeeded();
  SetClientSize(345, 209);
  SetColor(clWindow);
}

// mrYesToAll stands for the application and mrYes for the window alone; QueryExitAnswerOf relies
// on this pairing.
void TQueryExitForm::btnCloseNQClick(::TObject*) { SetModalResult(mrYesToAll); }

void TQueryExitForm::btnCloseWndClick(::TObject*) { SetModalResult(mrYes); }

int QueryExitAnswerOf(int modalResult) {
  if (modalResult == mrYes) return qeaCloseWindow;
  if (modalResult == mrYesToAll) return qeaCloseApplication;
  // Every other result, such as mrCancel from the button or from closing the dialog by its title
  // bar, means that nothing is closed.
  return qeaCancel;
}

int QueryExit() {
  // The form has no owner, so the unique_ptr frees it, also when ShowModal throws.
  std::unique_ptr<TQueryExitForm> form(TServerDialog::Create<TQueryExitForm>(nullptr));
  return QueryExitAnswerOf(form->ShowModal());
}
