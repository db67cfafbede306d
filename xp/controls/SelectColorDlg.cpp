/*
 * Lets the user pick a colour in a modal dialog and keeps sixteen custom colours between runs.
 * RunColorDialog loads those colours once per process, builds the form, gives it the starting
 * colour and saves the custom colours after OK. Inside the form, the grid, the honeycomb, the
 * custom panels and the RGB spins lead to SetNewColor, while the hue field, the luminance bar and
 * the HSL spins lead to RecomputeFromField. Both raise FInColorChanging while they update the
 * other controls, so the change events this causes are not taken for new input. The last page and
 * colour model are kept process-wide.
 */
#include "xp/controls/SelectColorDlg.h"

#include <algorithm>
#include <vector>

#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Param.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Winapi.h"
#include "xp/XPImageLists.h"
#include "xp/XPLabels.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPCombo.h"
#include "xp/controls/XPGroupBoxes.h"
#include "xp/edits/XPFormScaling.h"
#include "xp/edits/XPSpinEdits.h"
#include "xp/forms/PageControl.h"

using namespace gui;

namespace {

constexpr const char* kCustomSection = "Custom Colors";
// The text height of "0" in the dialog's font when its layout was designed.
constexpr int kDesignTextHeight = 13;

// The process-wide dialog state.
bool gCustomColorsLoaded = false;
int gLastPageIndex = 0;
int gLastModelIndex = 0;

bool Failed(HRESULT status) { return status < 0; }

// The index is one hexadecimal digit, 0 to 15: index 10 gives "ColorA".
std::string CustomValueName(int index) { return std::string("Color") + "0123456789ABCDEF"[index]; }

ComPtr<IOptionsManager> OptionsManager() { return CallClientAPI_GetOptionsManager(); }

// Reads the sixteen custom colours; without an options manager or a reader they stay as they are.
void LoadCustomColors() {
  ComPtr<IOptionsManager> manager = OptionsManager();
  if (!manager) return;
  IOptionsReader* raw = nullptr;
  if (Failed(manager->GetOptionsReader("Client", GetIniPath() + "/ZEB.INI", &raw)) || !raw) return;
  auto reader = ComPtr<IOptionsReader>::Adopt(raw);
  for (int i = 0; i < xpcolors::kCustomColorCount; ++i) {
    int32_t value = 0xFFFFFF;
    // A value that cannot be read becomes white, and the others are still read.
    if (Failed(reader->ReadInteger(kCustomSection, CustomValueName(i), 0xFFFFFF, value))) value = 0xFFFFFF;
    xpcolors::SetCustomColor(i, value);
  }
}

// Writes the sixteen custom colours; a storage that refuses raises, naming the value.
void SaveCustomColors() {
  // Without an options manager nothing is saved and nothing is raised; a manager that gives no
  // writer is an error. Writing stops at the first refused value, so those before it may already
  // be stored.
  ComPtr<IOptionsManager> manager = OptionsManager();
  if (!manager) return;
  IOptionsWriter* raw = nullptr;
  if (Failed(manager->GetOptionsWriter("Client", &raw)) || !raw)
    throw Exception("The custom colours could not be saved: no options writer for \"Client\"");
  auto writer = ComPtr<IOptionsWriter>::Adopt(raw);
  for (int i = 0; i < xpcolors::kCustomColorCount; ++i)
    if (Failed(writer->WriteInteger(kCustomSection, CustomValueName(i), xpcolors::CustomColor(i))))
      throw Exception("The custom colour \"" + CustomValueName(i) + "\" could not be saved");
}

TXPLabel* MakeLabel(TComponent* owner, TWinControl* parent, std::string_view caption, int x, int y) {
  auto* label = new TXPLabel(owner);
  label->SetParent(parent);
  label->SetCaption(caption);
  label->SetBounds(x, y, 80, 15);
  return label;
}

TXPExtPanel* MakeSwatch(TComponent* owner, TWinControl* parent, int x, int y, int w, int h) {
  auto* panel = new TXPExtPanel(owner);
  panel->SetParent(parent);
  panel->SetKind(epkSimple);
  panel->SetTransparent(false);  // a swatch shows its own colour
  panel->SetShowBorder(true);
  panel->SetBounds(x, y, w, h);
  return panel;
}

TXPBitBtn* MakeButton(TComponent* owner, TWinControl* parent, std::string_view caption, const TRect& bounds) {
  auto* button = new TXPBitBtn(owner);
  button->SetParent(parent);
  button->SetCaption(caption);
  // The rectangle holds edges, not a size: (240, 32, 313, 57) gives a button 73 wide and 25 high.
  button->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return button;
}

TWinXPTabSheet* MakePage(TComponent* owner, TWinXPPageControl* pages, std::string_view caption) {
  auto* page = new TWinXPTabSheet(owner);
  page->SetPageControl(pages);
  page->SetCaption(caption);
  return page;
}

}  // namespace

TNewChooseColorForm::TNewChooseColorForm(TComponent* owner) : TServerDialog(owner) {
  SetCaption("Choose Color");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  Font().SetName("Segoe UI");
  Font().SetSize(8);
  SetClientSize(321, 433);
  SetFormTextHeight(this, kDesignTextHeight);

  Pages = new TWinXPPageControl(this);
  Pages->SetParent(this);
  Pages->SetBounds(8, 8, 217, 305);
  BasicPage = MakePage(this, Pages, "Basic");
  StandardPage = MakePage(this, Pages, "Standard");
  CustomPage = MakePage(this, Pages, "Custom");
  BuildBasicPage();
  BuildStandardPage();
  BuildCustomPage();

  OkButton = MakeButton(this, this, "OK", TRect(240, 32, 313, 57));
  OkButton->SetDefault(true);
  OkButton->SetModalResult(mrOk);
  CancelButton = MakeButton(this, this, "Cancel", TRect(240, 64, 313, 89));
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);

  MakeLabel(this, this, "New", 240, 232);
  NewSwatch = MakeSwatch(this, this, 240, 248, 65, 33);
  CurrentSwatch = MakeSwatch(this, this, 240, 280, 65, 33);
  MakeLabel(this, this, "Current", 240, 314);
  BuildCustomGroup();

  // The state at creation: the first page, the grid focused, the bar in the field's colour.
  Pages->SetActivePageIndexValue(0);
  ActiveControl = Grid;
  // The bar takes only hue and saturation from the field; the luminance is fixed at 128, about the
  // middle of its range, here and whenever the field changes.
  Bar->SetBarColor(HSLToColor(static_cast<uint8_t>(Field->Hue()), static_cast<uint8_t>(Field->Saturation()), 128));
}

// A grid row is an index into the client colours, so the row number alone gives the colour to draw
// and to pick.
void TNewChooseColorForm::BuildBasicPage() {
  MakeLabel(this, BasicPage, "&Colors:", 8, 6);
  Grid = new TDrawGrid(this);
  Grid->SetParent(BasicPage);
  Grid->SetBounds(8, 24, 193, 241);
  Grid->SetColCount(2);
  Grid->SetRowCount(xpcolors::kClientColorCount);
  Grid->SetColWidths(0, 30);
  Grid->SetColWidths(1, 207);
  Grid->SetDefaultRowHeight(16);
  Grid->Options |= goRowSelect;
  Grid->OnDrawCell = [this](::TObject*, int col, int row, const TRect& rect, TGridDrawState state) {
    DrawGridCell(col, row, rect, state);
  };
  Grid->OnClick = [this](::TObject*) { SetNewColor(GetClientGridColor(Grid->Row())); };
  Grid->OnDblClick = [this](::TObject*) { CloseWithOk(); };
}

void TNewChooseColorForm::BuildStandardPage() {
  MakeLabel(this, StandardPage, "&Colors:", 8, 6);
  Honeycomb = new THexagonalColorControl(this);
  Honeycomb->SetParent(StandardPage);
  Honeycomb->SetBounds(8, 24, 188, 204);
  Honeycomb->OnChange = [this](::TObject*) { SetNewColor(Honeycomb->SelectedColor()); };
  Honeycomb->OnDblClick = [this](::TObject*) {
    // A double click beside the cells must not close the dialog.
    if (Honeycomb->MouseOnCell()) CloseWithOk();
  };
}

void TNewChooseColorForm::BuildCustomPage() {
  MakeLabel(this, CustomPage, "&Colors:", 8, 6);
  Field = new THueSaturationColorControl(this);
  Field->SetParent(CustomPage);
  Field->SetBounds(8, 24, 161, 137);
  Bar = new TLuminationColorControl(this);
  Bar->SetParent(CustomPage);
  Bar->SetBounds(176, 24, 25, 137);
  MakeLabel(this, CustomPage, "Co&lor model:", 8, 171);
  ModelCombo = new TXPComboBox(this);
  ModelCombo->SetParent(CustomPage);
  ModelCombo->SetStyle(csDropDownList);
  ModelCombo->SetBounds(96, 168, 105, 21);
  ModelCombo->Items().Add("RGB");
  ModelCombo->Items().Add("HSL");
  ModelCombo->SetItemIndex(0);
  const char* captions[3] = {"&Red:", "&Green:", "&Blue:"};
  for (int i = 0; i < 3; ++i) {
    SpinLabels[static_cast<std::size_t>(i)] = MakeLabel(this, CustomPage, captions[i], 8, 195 + 24 * i);
    auto* spin = new TXPSpinEdit(this);
    spin->SetParent(CustomPage);
    spin->SetBounds(96, 192 + 24 * i, 72, 21);
    spin->SetMinValue(0);
    spin->SetMaxValue(255);
    spin->SetValue(0);
    // Assigned after the range and the first value are set, so that filling in the spin does not
    // run SpinChanged on a half-built page.
    spin->OnChange = [this, i](::TObject*) { SpinChanged(i); };
    Spins[static_cast<std::size_t>(i)] = spin;
  }
  // Attached only once the labels and spins exist, because ModelChanged writes to all of them.
  ModelCombo->OnChange = [this](::TObject*) { ModelChanged(); };

  auto fieldChanged = [this](bool hue) {
    Bar->SetBarColor(HSLToColor(static_cast<uint8_t>(Field->Hue()), static_cast<uint8_t>(Field->Saturation()), 128));
    // In the HSL model the spin has to be updated here, since RecomputeFromField writes the spins
    // only for RGB.
    if (!FInColorChanging && ColorModelIndex() == 1) Spins[hue ? 0 : 1]->SetValue(hue ? Field->Hue() : Field->Saturation());
    RecomputeFromField();
  };
  Field->OnHueChange = [fieldChanged](::TObject*) { fieldChanged(true); };
  Field->OnSatChange = [fieldChanged](::TObject*) { fieldChanged(false); };
  Bar->OnChange = [this](::TObject*) {
    if (!FInColorChanging && ColorModelIndex() == 1) Spins[2]->SetValue(Bar->Lumination());
    RecomputeFromField();
  };
}

void TNewChooseColorForm::BuildCustomGroup() {
  CustomGroup = new TXPGroupBox(this);
  CustomGroup->SetParent(this);
  CustomGroup->SetCaption("Custom colors:");
  CustomGroup->SetBounds(8, 320, 217, 105);
  // The frame lies behind the panels, so that it shows as a ring round the selected one.
  SelectionFrame = MakeSwatch(this, CustomGroup, 14, 22, 24, 24);
  SelectionFrame->SetShowBorder(false);
  SelectionFrame->SetColor(clHighlight);
  SelectionFrame->SetVisible(false);
  for (int i = 0; i < xpcolors::kCustomColorCount; ++i) {
    // Indexes run down each column first, giving eight columns of two. Index 5 is column 2, row 1,
    // and so stands at x 64, y 48.
    const int column = i / 2, row = i % 2;
    TXPExtPanel* panel = MakeSwatch(this, CustomGroup, 16 + 24 * column, row == 0 ? 24 : 48, 20, 20);
    panel->SetColor(xpcolors::CustomColor(i));
    panel->OnClick = [this, i](::TObject*) { CustomPanelClick(i); };
    panel->OnDblClick = [this](::TObject*) { CloseWithOk(); };
    CustomPanels[static_cast<std::size_t>(i)] = panel;
  }
  AddButton = MakeButton(this, CustomGroup, "&Add to Custom Colors", TRect(16, 72, 204, 97));
  AddButton->OnClick = [this](::TObject*) { AddCustomColor(); };
}

// Sets the grid's design sizes again, scaled to the form's font. It uses Grid, so it must run
// before HideBasicColors clears that pointer.
void TNewChooseColorForm::Loaded() {
  TServerDialog::Loaded();
  Grid->SetColWidths(0, ScaleToFormFont(this, 30));
  Grid->SetColWidths(1, ScaleToFormFont(this, 207));
  Grid->SetDefaultRowHeight(ScaleToFormFont(this, 16));
}

void TNewChooseColorForm::DrawGridCell(int col, int row, const TRect& rect, uint8_t) {
  TCanvas& canvas = Grid->Canvas();
  HDC dc = canvas.Handle();
  const bool current = row == Grid->Row();
  if (col == 0) {
    TRect face = rect;
    if (current) {
      canvas.Brush().SetColor(clHighlight);
      canvas.FillRect(face);
      DrawEdge(dc, face, EDGE_SUNKEN, BF_RECT);
    } else {
      DrawFrameControl(dc, face, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    TRect text = rect;
    // Assign copies the colour along with the rest of the font, so the text colour has to be set
    // after it.
    canvas.Font().Assign(&Font());
    canvas.Font().SetColor(current ? clBtnHighlight : clBtnText);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, std::to_string(row), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(GetClientGridColor(row));
  canvas.FillRect(rect);
}

void TNewChooseColorForm::SetCurrentColor(TColor value) {
  FCurrentColor = value;
  CurrentSwatch->SetColor(value);
}

// Setting a spin can raise its OnChange, so callers hold FInColorChanging. Otherwise SpinChanged
// would build a colour from one new value and two old ones.
void TNewChooseColorForm::ShowSpinValues(int a, int b, int c) {
  Spins[0]->SetValue(a);
  Spins[1]->SetValue(b);
  Spins[2]->SetValue(c);
}

// Makes value the new colour and brings each picker into line with it. FNewColor keeps the exact
// value given, while hue, saturation and luminance are only derived from it for display. A value
// equal to the present colour changes nothing.
void TNewChooseColorForm::SetNewColor(TColor value) {
  if (FInColorChanging || value == FNewColor) return;
  FInColorChanging = true;
  try {
    FNewColor = value;
    NewSwatch->SetColor(value);
    Honeycomb->SetSelectedColor(value);
    // Once the basic page is hidden Grid is null, so this test guards the pointer as well.
    if (!FHideBasicColors) {
      const auto* begin = xpcolors::kClientColors;
      const auto* found = std::find(begin, begin + xpcolors::kClientColorCount, value);
      if (found != begin + xpcolors::kClientColorCount) {
        const int row = static_cast<int>(found - begin);
        const int visible = Grid->VisibleRowCount();
        // Scrolls only when the row is out of view, and then puts it near the middle: row 20 with
        // 10 visible rows makes row 16 the top one.
        if (row < Grid->TopRow() || row >= Grid->TopRow() + visible) Grid->SetTopRow(row - visible / 2 + 1);
        Grid->SetRow(row);
      }
    }
    SelectionFrame->SetVisible(false);
    ColorToHSL(value, FHue, FSat, FLum);
    Field->SetHue(FHue);
    Field->SetSaturation(FSat);
    Bar->SetLumination(FLum);
    if (ColorModelIndex() == 1) ShowSpinValues(FHue, FSat, FLum);
    else ShowSpinValues(GetRValue(value), GetGValue(value), GetBValue(value));
  } catch (...) {
    // If the flag stayed set after an exception, the dialog would ignore every later change.
    FInColorChanging = false;
    throw;
  }
  FInColorChanging = false;
}

// The opposite direction to SetNewColor: the field and the bar are the source and the colour is
// computed from them. The row of the basic grid is left where it is.
void TNewChooseColorForm::RecomputeFromField() {
  // While the pickers follow a colour set from outside, that exact colour stands.
  if (FInColorChanging) return;
  FInColorChanging = true;
  try {
    FHue = static_cast<uint8_t>(Field->Hue());
    FSat = static_cast<uint8_t>(Field->Saturation());
    FLum = static_cast<uint8_t>(Bar->Lumination());
    FNewColor = HSLToColor(FHue, FSat, FLum);
    NewSwatch->SetColor(FNewColor);
    Honeycomb->SetSelectedColor(FNewColor);
    SelectionFrame->SetVisible(false);
    if (ColorModelIndex() == 0) ShowSpinValues(GetRValue(FNewColor), GetGValue(FNewColor), GetBValue(FNewColor));
  } catch (...) {
    FInColorChanging = false;
    throw;
  }
  FInColorChanging = false;
}

// In the HSL model `which` selects the picker to move, and the colour is then computed from the
// pickers. In the RGB model `which` does not matter, because all three spins are read again.
void TNewChooseColorForm::SpinChanged(int which) {
  if (FInColorChanging) return;
  // The value is limited here as well, so nothing outside 0 to 255 reaches the pickers or the RGB
  // macro.
  const int value = std::clamp(Spins[static_cast<std::size_t>(which)]->Value(), 0, 255);
  if (ColorModelIndex() == 1) {
    if (which == 0) Field->SetHue(value);
    else if (which == 1) Field->SetSaturation(value);
    else Bar->SetLumination(value);
    RecomputeFromField();
    return;
  }
  auto channel = [this](int i) { return std::clamp(Spins[static_cast<std::size_t>(i)]->Value(), 0, 255); };
  SetNewColor(static_cast<TColor>(RGB(channel(0), channel(1), channel(2))));
}

// A combo that does not exist yet, or has no selection (-1), counts as RGB.
int TNewChooseColorForm::ColorModelIndex() const { return ModelCombo ? std::max(0, ModelCombo->ItemIndex()) : 0; }

void TNewChooseColorForm::SetColorModelIndex(int index) {
  if (index != 0 && index != 1) return;
  ModelCombo->SetItemIndex(index);
  ModelChanged();
}

// Changes only how the colour is shown: captions and spin values are replaced, and FNewColor
// stays. HSL values come from the pickers and RGB values from the stored colour.
void TNewChooseColorForm::ModelChanged() {
  if (FInColorChanging) return;
  FInColorChanging = true;
  try {
    const bool hsl = ColorModelIndex() == 1;
    const char* hslCaptions[3] = {"H&ue:", "&Sat:", "&Lum:"};
    const char* rgbCaptions[3] = {"&Red:", "&Green:", "&Blue:"};
    for (int i = 0; i < 3; ++i) SpinLabels[static_cast<std::size_t>(i)]->SetCaption(hsl ? hslCaptions[i] : rgbCaptions[i]);
    if (hsl) ShowSpinValues(Field->Hue(), Field->Saturation(), Bar->Lumination());
    else ShowSpinValues(GetRValue(FNewColor), GetGValue(FNewColor), GetBValue(FNewColor));
  } catch (...) {
    FInColorChanging = false;
    throw;
  }
  FInColorChanging = false;
}

void TNewChooseColorForm::CustomPanelClick(int index) {
  TXPExtPanel* panel = CustomPanels[static_cast<std::size_t>(index)];
  // SetNewColor hides the selection frame, so it has to run before the frame is placed and shown.
  SetNewColor(panel->Color());
  // The panels are 20 pixels square, so a frame of 24 starting 2 pixels up and left shows a 2
  // pixel ring on each side.
  SelectionFrame->SetBounds(panel->Left() - 2, panel->Top() - 2, 24, 24);
  SelectionFrame->SendToBack();
  SelectionFrame->SetVisible(true);
  LastCustomIndex = index;
}

// Overwrites the panel at LastCustomIndex, which is the one last clicked or the one after the last
// addition; after 15 it goes back to 0. The colour goes into the shared table at once, even if the
// dialog is then cancelled, but is written to the options only after OK.
void TNewChooseColorForm::AddCustomColor() {
  const TColor colour = FNewColor == clNone ? TColor(0xFFFFFF) : FNewColor;
  CustomPanels[static_cast<std::size_t>(LastCustomIndex)]->SetColor(colour);
  xpcolors::SetCustomColor(LastCustomIndex, colour);
  LastCustomIndex = (LastCustomIndex + 1) % xpcolors::kCustomColorCount;
}

void TNewChooseColorForm::CloseWithOk() { SetModalResult(mrOk); }

void TNewChooseColorForm::HideBasicColors() {
  if (FHideBasicColors) return;
  FHideBasicColors = true;
  // Grid sits on the page deleted next, so the pointer is cleared first. ActiveControl is cleared
  // too, as the constructor set it to the grid.
  Grid = nullptr;
  delete BasicPage;
  BasicPage = nullptr;
  ActiveControl = nullptr;
  Pages->SetActivePageIndexValue(0);
}

// ---- Running the dialog ----

bool RunColorDialog(TColor& color, bool hideBasicColors) {
  if (!gCustomColorsLoaded) {
    // Must come before the form is created, because BuildCustomGroup colours its panels from the
    // loaded values.
    LoadCustomColors();
    gCustomColorsLoaded = true;
  }
  std::unique_ptr<TNewChooseColorForm> form(TServerDialog::Create<TNewChooseColorForm>(Application));
  if (hideBasicColors || !ClientProductSupportsUIFeature("BasicColor", true)) form->HideBasicColors();
  // The remembered index may come from a run with more pages: index 2 of three pages becomes 1
  // when the basic page is gone, which is again the custom page.
  form->Pages->SetActivePageIndexValue(std::clamp(gLastPageIndex, 0, form->Pages->PageCount() - 1));
  form->SetColorModelIndex(gLastModelIndex);
  form->SetCurrentColor(color);
  form->SetNewColor(color);
  const bool ok = form->ShowModal() == mrOk;
  color = form->NewColor();
  gLastPageIndex = form->Pages->ActivePageIndex();
  gLastModelIndex = form->ColorModelIndex();
  if (ok) SaveCustomColors();
  return ok;
}

bool ShowSelectColorDialog(TColor& color) { return RunColorDialog(color, false); }

// Reads the starting colour and the hide flag from the parameter text and answers in the same
// buffer. "Result" is written each time, "Color" as a decimal number only after OK. A colour that
// is not a number starts the dialog with 0, black.
void RunColorDialogCommand(TTextBuffer& parameters) {
  // The text is copied out because the buffer is cleared before the dialog opens.
  const std::string text = parameters.Text();
  std::string value;
  GetParameterValue(text.c_str(), "Color", value);
  TColor color = StrToIntDef(value, 0);
  GetParameterValue(text.c_str(), "HideBasicColors", value);
  const bool hide = SameText(value, "True");
  parameters.Clear();
  const bool ok = RunColorDialog(color, hide);
  // The answer is built in a buffer of the parameter buffer's capacity, so nothing goes past it.
  std::vector<char> answer(static_cast<std::size_t>(std::max(parameters.Capacity(), 1)), '\0');
  SetParameterValueInBuffer(answer.data(), answer.size(), "Result", ok ? "True" : "False");
  if (ok) SetParameterValueInBuffer(answer.data(), answer.size(), "Color", std::to_string(color));
  parameters.SetText(answer.data());
}

// Puts the process-wide state back to its start: the next dialog loads the custom colours again
// and opens on the first page in the RGB model. Colours that cannot be loaded then stay white.
void ResetColorDialogState() {
  gCustomColorsLoaded = false;
  gLastPageIndex = 0;
  gLastModelIndex = 0;
  for (int i = 0; i < xpcolors::kCustomColorCount; ++i) xpcolors::SetCustomColor(i, 0xFFFFFF);
}
