// The host's colour dialog: the 240 client colours as a numbered list ("Basic"), the honeycomb
// ("Standard") and a hue-saturation field with a lightness bar and three number fields in RGB or
// HSL ("Custom"), with sixteen custom colours kept in the client's options (section "Custom
// Colors" of the options of "Client", read with the settings file "ZEB.INI"). Reached through
// ShowSelectColorDialog and through the built-in command parameters of RunColorDialogCommand.
//
// Process-wide state: the custom colours are loaded on the first dialog; the last page and colour
// model are remembered between dialogs. Main thread.
#pragma once

#include <array>

#include "common/RT_TextBuffer.h"
#include "xp/controls/XPColorCtrls.h"
#include "xp/forms/ServerDialog.h"

class TWinXPPageControl;
class TWinXPTabSheet;
class TXPBitBtn;
class TXPComboBox;
class TXPExtPanel;
class TXPGroupBox;
class TXPLabel;
class TXPSpinEdit;
namespace gui {
class TDrawGrid;
}

class TNewChooseColorForm : public TServerDialog {
 public:
  explicit TNewChooseColorForm(gui::TComponent* owner);
  std::string ClassName() const override { return "TNewChooseColorForm"; }

  TColor CurrentColor() const { return FCurrentColor; }
  // Sets the "Current" swatch.
  void SetCurrentColor(TColor value);
  TColor NewColor() const { return FNewColor; }
  // Unless updating and when it differs: every picker follows the colour (see the header above).
  void SetNewColor(TColor value);
  // Removes the "Basic" page and keeps the grid out of step.
  void HideBasicColors();
  bool BasicColorsHidden() const { return FHideBasicColors; }
  // 0 RGB, 1 HSL.
  int ColorModelIndex() const;
  void SetColorModelIndex(int index);
  int LastCustomIndex = 0;

  // No border icons.
  gui::TBorderIcons GetBorderIcons() override { return 0; }
  void Loaded() override;

  // The controls, for the dialog's callers and tests.
  TWinXPPageControl* Pages = nullptr;
  TWinXPTabSheet* BasicPage = nullptr;
  TWinXPTabSheet* StandardPage = nullptr;
  TWinXPTabSheet* CustomPage = nullptr;
  gui::TDrawGrid* Grid = nullptr;
  THexagonalColorControl* Honeycomb = nullptr;
  THueSaturationColorControl* Field = nullptr;
  TLuminationColorControl* Bar = nullptr;
  TXPComboBox* ModelCombo = nullptr;
  std::array<TXPSpinEdit*, 3> Spins{};
  std::array<TXPLabel*, 3> SpinLabels{};
  TXPExtPanel* NewSwatch = nullptr;
  TXPExtPanel* CurrentSwatch = nullptr;
  TXPGroupBox* CustomGroup = nullptr;
  std::array<TXPExtPanel*, 16> CustomPanels{};
  TXPExtPanel* SelectionFrame = nullptr;
  TXPBitBtn* AddButton = nullptr;
  TXPBitBtn* OkButton = nullptr;
  TXPBitBtn* CancelButton = nullptr;

 private:
  void BuildBasicPage();
  void BuildStandardPage();
  void BuildCustomPage();
  void BuildCustomGroup();
  void DrawGridCell(int col, int row, const TRect& rect, uint8_t state);
  void ShowSpinValues(int a, int b, int c);
  void RecomputeFromField();
  void SpinChanged(int which);
  void ModelChanged();
  void CustomPanelClick(int index);
  void AddCustomColor();
  void CloseWithOk();

  TColor FCurrentColor = gui::clNone;
  TColor FNewColor = gui::clNone;
  uint8_t FHue = 0, FLum = 0, FSat = 0;
  bool FInColorChanging = false;
  bool FHideBasicColors = false;
};

// Runs the dialog starting from `color`; the variable always receives the dialog's new colour.
// True when the dialog ended with OK (the custom colours are then saved).
bool RunColorDialog(TColor& color, bool hideBasicColors);
// RunColorDialog with the "Basic" page allowed.
bool ShowSelectColorDialog(TColor& color);
// The built-in command: reads "Color" (an integer, 0 when missing or not a number) and
// "HideBasicColors" (true only for "True" in any case), empties the buffer, runs the dialog and
// leaves "Result=True|Color=<decimal>" after OK, "Result=False" otherwise; nothing is written past
// the buffer's capacity.
void RunColorDialogCommand(TTextBuffer& parameters);

// The process-wide dialog state, for tests: forgets that the custom colours were loaded and the
// remembered page and model.
void ResetColorDialogState();
