/*
 * Builds a small fixed-layout warning dialog in code and hooks it into the PDF opener. A static
 * initialiser registers Run as the warning routine; Run checks the switch, creates a fresh form
 * for each showing and reads the check box once the modal loop has ended. The constructor only
 * lays out controls, so the decision to show or to stop showing rests with Run.
 */
#include "xp/forms/AcrobatReaderWarning.h"

#include <memory>

#include "base/RT_Text.h"
#include "common/RT_PDFViewer.h"
#include "common/Rt_RuntimeUtils.h"

using namespace gui;

namespace {

constexpr const char* kLabel1Template =
    "Some features of the %s documentation system use functionality unavailable in your version of Acrobat "
    "Reader. We recommend version 6.0 or higher.";
constexpr const char* kLabel2Text =
    "To open the documentation at its pages, install Evince, Okular or Zathura from your system's packages.";

// The warning sign: a yellow triangle with a dark mark.
void PaintWarningSign(TPaintBox& box) {
  TCanvas& canvas = box.Canvas();
  // Colours are 0xBBGGRR: 0x00C8FF is blue 0, green 200 and red 255.
  canvas.Brush().SetColor(0x00C8FF);
  canvas.Pen().SetColor(0x004080);
  canvas.Polygon({TPoint{20, 2}, TPoint{38, 36}, TPoint{2, 36}});
  canvas.Brush().SetColor(0x202020);
  canvas.Rectangle(18, 12, 22, 26);
  canvas.Rectangle(18, 29, 22, 33);
}

// The PDF opener shows the form from the runtime's start on.
const bool gWarningInstalled = [] {
  // Runs during static initialisation, so no explicit set-up call is needed; the bool only gives
  // the initialiser something to set.
  SetPDFPageWarningRoutine(&TAcrobatReaderWarning::Run);
  return true;
}();

}  // namespace

TAcrobatReaderWarning::TAcrobatReaderWarning(TComponent* owner) : TServerDialog(owner) {
  SetName("AcrobatReaderWarning");
  SetCaption("Warning");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  Font().SetName("MS Sans Serif");
  Font().SetSize(8);
  SetClientSize(402, 126);

  Image1 = new TPaintBox(this);
  Image1->SetParent(this);
  Image1->SetBounds(8, 8, 40, 40);
  Image1->OnPaint = [this](::TObject*) { PaintWarningSign(*Image1); };

  Label1 = new TXPLabel(this);
  Label1->SetParent(this);
  Label1->SetAutoSize(false);
  Label1->SetWordWrap(true);
  Label1->SetBounds(56, 8, 338, 42);
  Label1->Anchors = akLeft | akTop | akRight;
  Label1->SetCaption(FormatWithProductName(kLabel1Template));

  Label2 = new TXPLabel(this);
  Label2->SetParent(this);
  Label2->SetAutoSize(false);
  Label2->SetWordWrap(true);
  Label2->SetBounds(56, 54, 338, 30);
  Label2->Anchors = akLeft | akTop | akRight;
  Label2->SetCaption(kLabel2Text);

  CheckBox1 = new TXPCheckBox(this);
  CheckBox1->SetParent(this);
  CheckBox1->SetBounds(8, 98, 200, 17);
  CheckBox1->Anchors = akLeft | akBottom;
  CheckBox1->SetCaption("&Don't show this again");

  ButtonOK = new TXPBitBtn(this);
  ButtonOK->SetParent(this);
  // Ends 8 pixels from the right and bottom edges: 319 + 75 = 394 of 402, and 93 + 25 = 118 of
  // 126. The anchors keep that margin.
  ButtonOK->SetBounds(319, 93, 75, 25);
  ButtonOK->Anchors = akRight | akBottom;
  ButtonOK->SetCaption("OK");
  ButtonOK->SetDefault(true);
  ButtonOK->SetModalResult(mrOk);
}

void TAcrobatReaderWarning::Run() {
  if (!IsPDFPageWarningEnabled()) return;
  std::unique_ptr<TAcrobatReaderWarning> form(TServerDialog::Create<TAcrobatReaderWarning>(nullptr));
  form->ShowModal();
  // The modal result is not looked at, so a checked box counts however the form was closed. The
  // form is still alive here because the unique_ptr owns it until Run returns.
  if (form->CheckBox1->GetChecked()) SetPDFPageWarningEnabled(false);
}
