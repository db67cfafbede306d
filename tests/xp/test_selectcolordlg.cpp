// The colour dialog: its layout and pages, keeping the pickers in step, the colour models, the
// custom colours and their storage, and the built-in command's parameters and answers.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "common/RT_ApiImports.h"
#include "common/Rt_Locations.h"
#include "platform/gui/Grids.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/ModalScript.h"
#include "xp/XPExtPanels.h"
#include "xp/XPImageLists.h"
#include "xp/XPLabels.h"
#include "xp/controls/SelectColorDlg.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPCombo.h"
#include "xp/edits/XPFormScaling.h"
#include "xp/edits/XPSpinEdits.h"
#include "xp/forms/PageControl.h"

using namespace gui;

namespace {

// The options storage of the colour tests: one section of values, the requests it was asked.
class TColorOptionsStore : public IOptionsManager, public IOptionsReader, public IOptionsWriter {
 public:
  std::map<std::string, int32_t> Stored;  // "Section/Name"
  std::map<std::string, int32_t> Written;
  std::vector<std::string> Requests;

  HRESULT QueryInterface(const GUID&, void** obj) override { return *obj = nullptr, E_NOINTERFACE; }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetOptionsReader(const std::string& server, const std::string& file, IOptionsReader** reader) override {
    Requests.push_back("reader " + server + " " + file);
    *reader = this;
    return S_OK;
  }
  HRESULT GetOptionsWriter(const std::string& server, IOptionsWriter** writer) override {
    Requests.push_back("writer " + server);
    *writer = this;
    return S_OK;
  }
  HRESULT OptionsExist(const std::string&, const std::string&, int32_t& exist) override { return exist = 0, S_OK; }
  HRESULT GetOptionsWriter_ForIniFile(const std::string&, IOptionsWriter** writer) override {
    return *writer = nullptr, E_NOTIMPL;
  }
  HRESULT ReadBoolean(const std::string&, const std::string&, int32_t d, int32_t& v) override { return v = d, S_OK; }
  HRESULT ReadFloat(const std::string&, const std::string&, double d, double& v) override { return v = d, S_OK; }
  HRESULT ReadInteger(const std::string& section, const std::string& name, int32_t d, int32_t& v) override {
    auto it = Stored.find(section + "/" + name);
    v = it == Stored.end() ? d : it->second;
    return S_OK;
  }
  HRESULT ReadString(const std::string&, const std::string&, const std::string& d, std::string& v) override {
    return v = d, S_OK;
  }
  HRESULT ReadSectionText(const std::string&, std::string& text) override { return text.clear(), S_OK; }
  HRESULT SectionExists(const std::string&, int32_t& exists) override { return exists = 0, S_OK; }
  HRESULT ValueExists(const std::string&, const std::string&, int32_t& exists) override { return exists = 0, S_OK; }
  HRESULT EraseSection(const std::string&) override { return S_OK; }
  HRESULT WriteBoolean(const std::string&, const std::string&, int32_t) override { return S_OK; }
  HRESULT WriteFloat(const std::string&, const std::string&, double) override { return S_OK; }
  HRESULT WriteInteger(const std::string& section, const std::string& name, int32_t value) override {
    Written[section + "/" + name] = value;
    return S_OK;
  }
  HRESULT WriteString(const std::string&, const std::string&, const std::string&) override { return S_OK; }
};

TColorOptionsStore* gColorOptionsStore = nullptr;
void ColorOptionsManagerEntry(IOptionsManager** manager) { *manager = gColorOptionsStore; }

// A product whose "UI" section switches "BasicColor" off when asked.
class TColorProductInfo : public TFakeProductInfo {
 public:
  bool BasicColorOff = false;
  HRESULT SupportsUIFeature(const std::string& name, int32_t defaultValue, int32_t& on) override {
    on = (name == "BasicColor" && BasicColorOff) ? 0 : defaultValue;
    return S_OK;
  }
};
class TColorClient : public TProductClient {
 public:
  TColorProductInfo Info;
  HRESULT GetProductInfo(IProductInfo** info) override {
    *info = &Info;
    return S_OK;
  }
};

struct TColorDialogTest : TInstallationTest {
  TColorOptionsStore Store;
  TColorClient Client;
  TColorDialogTest() {
    gColorOptionsStore = &Store;
    BindClientAPI_GetOptionsManager(&ColorOptionsManagerEntry);
    SetClient(&Client);
    ResetColorDialogState();
  }
  ~TColorDialogTest() override {
    Application->OnMessage = nullptr;
    UnbindClientAPI();
    SetClient(nullptr);
    gColorOptionsStore = nullptr;
    ResetColorDialogState();
  }
  std::unique_ptr<TNewChooseColorForm> NewDialog() {
    return std::unique_ptr<TNewChooseColorForm>(TServerDialog::Create<TNewChooseColorForm>(nullptr));
  }
  // Runs `act` on the dialog once its modal loop runs; `act` ends it.
  void WhenShown(std::function<void(TNewChooseColorForm&)> act) {
    test::WhenModalShown<TNewChooseColorForm>(std::move(act));
  }
  std::vector<std::string> PageCaptions(TNewChooseColorForm& form) {
    std::vector<std::string> captions;
    for (int i = 0; i < form.Pages->PageCount(); ++i) captions.push_back(form.Pages->Pages(i)->Caption());
    return captions;
  }
};

TEST_F(TColorDialogTest, LayoutPagesAndGrid) {
  auto form = NewDialog();
  form->Show();
  test::PumpPending();
  EXPECT_EQ(form->Caption(), "Choose Color");
  EXPECT_EQ(form->ClientWidth(), 321);
  EXPECT_EQ(form->ClientHeight(), 433);
  EXPECT_EQ(form->BorderIcons(), 0);
  EXPECT_EQ(PageCaptions(*form), (std::vector<std::string>{"Basic", "Standard", "Custom"}));
  EXPECT_EQ(form->Pages->ActivePageIndex(), 0);
  EXPECT_EQ(form->Grid->RowCount(), 240);
  EXPECT_EQ(form->Grid->ColCount(), 2);
  EXPECT_EQ(form->ActiveControl, form->Grid);
  EXPECT_EQ(form->CurrentColor(), clNone);
  EXPECT_EQ(form->NewColor(), clNone);
  EXPECT_EQ(form->Honeycomb->BoundsRect(), Bounds(8, 24, 188, 204));
  // The grid's sizes follow the form's text height.
  EXPECT_EQ(form->Grid->DefaultRowHeight(), ScaleToFormFont(form.get(), 16));
  form->HideBasicColors();
  EXPECT_EQ(PageCaptions(*form), (std::vector<std::string>{"Standard", "Custom"}));
  EXPECT_TRUE(form->BasicColorsHidden());
}

TEST_F(TColorDialogTest, TheGridRowsShowNumberAndClientColour) {
  auto form = NewDialog();
  form->Show();
  test::PumpPending();
  form->Grid->SetTopRow(100);
  auto image = test::GetWindowImage(form->Grid->Handle());
  const TRect second = form->Grid->CellRect(1, 101);
  TRect wr;
  GetWindowRect(form->Grid->Handle(), wr);
  TPoint origin{0, 0};
  ClientToScreen(form->Grid->Handle(), origin);
  EXPECT_EQ(test::PixelAt(*image, second.Left + 5 + origin.X - wr.Left, second.Top + 5 + origin.Y - wr.Top),
            GetClientGridColor(101));
}

TEST_F(TColorDialogTest, NewColorBringsThePickersInStep) {
  auto form = NewDialog();
  form->Show();
  test::PumpPending();
  form->SetNewColor(0xC0C0C0);
  EXPECT_EQ(form->Grid->Row(), 213);
  EXPECT_LE(form->Grid->TopRow(), 213);
  EXPECT_GT(form->Grid->TopRow() + form->Grid->VisibleRowCount(), 213);
  EXPECT_EQ(form->Grid->TopRow(), 213 - form->Grid->VisibleRowCount() / 2 + 1);
  EXPECT_EQ(form->Honeycomb->SelectedIndex(), -13);
  EXPECT_EQ(form->NewSwatch->Color(), 0xC0C0C0);
  EXPECT_EQ(form->Bar->Lumination(), 0xC0);
  EXPECT_EQ(form->Spins[0]->Value(), 0xC0);  // RGB model
  // Not a client colour: the grid stays; not a honeycomb colour: nothing selected.
  form->SetNewColor(0x123456);
  EXPECT_EQ(form->Grid->Row(), 213);
  EXPECT_EQ(form->Honeycomb->SelectedIndex(), -1);
  EXPECT_EQ(form->NewColor(), 0x123456);  // the pickers' own rounding does not change it
  EXPECT_EQ(form->Spins[2]->Value(), 0x12);
  form->SetCurrentColor(0x00FF00);
  EXPECT_EQ(form->CurrentSwatch->Color(), 0x00FF00);
  EXPECT_EQ(form->NewColor(), 0x123456);
}

TEST_F(TColorDialogTest, ThePickersAndSpinEditsSetTheNewColour) {
  auto form = NewDialog();
  form->Show();
  test::PumpPending();
  form->Honeycomb->SetSelectedIndex(0);
  EXPECT_EQ(form->NewColor(), 0x663300);
  EXPECT_EQ(form->Grid->Row(), 0);  // $663300 is no client colour
  form->Spins[0]->SetValue(255);
  form->Spins[1]->SetValue(0);
  form->Spins[2]->SetValue(0);
  EXPECT_EQ(form->NewColor(), 0x0000FF);
  EXPECT_EQ(form->Grid->Row(), 227);
  form->SetColorModelIndex(1);
  EXPECT_EQ(form->SpinLabels[0]->Caption(), "H&ue:");
  EXPECT_EQ(form->SpinLabels[1]->Caption(), "&Sat:");
  EXPECT_EQ(form->SpinLabels[2]->Caption(), "&Lum:");
  EXPECT_EQ(form->Spins[0]->Value(), form->Field->Hue());
  form->Spins[2]->SetValue(64);
  EXPECT_EQ(form->Bar->Lumination(), 64);
  EXPECT_EQ(form->NewColor(), HSLToColor(static_cast<uint8_t>(form->Field->Hue()),
                                         static_cast<uint8_t>(form->Field->Saturation()), 64));
  form->Field->SetHue(40);
  EXPECT_EQ(form->Spins[0]->Value(), 40);
  EXPECT_EQ(form->Bar->BarColor(), HSLToColor(40, static_cast<uint8_t>(form->Field->Saturation()), 128));
  form->SetColorModelIndex(0);
  EXPECT_EQ(form->SpinLabels[0]->Caption(), "&Red:");
  EXPECT_EQ(form->Spins[1]->Value(), GetGValue(form->NewColor()));
}

TEST_F(TColorDialogTest, CustomPanelsTheFrameAndAdd) {
  auto form = NewDialog();
  form->Show();
  test::PumpPending();
  TXPExtPanel* third = form->CustomPanels[3];
  EXPECT_EQ(third->BoundsRect(), Bounds(16 + 24, 48, 20, 20));
  EXPECT_FALSE(form->SelectionFrame->Visible());
  third->SetColor(0x00AA00);
  test::MouseClick(third->Handle(), {10, 10});
  test::PumpPending();
  EXPECT_EQ(form->NewColor(), 0x00AA00);
  EXPECT_TRUE(form->SelectionFrame->Visible());
  EXPECT_EQ(form->SelectionFrame->BoundsRect(), Bounds(third->Left() - 2, third->Top() - 2, 24, 24));
  EXPECT_EQ(form->LastCustomIndex, 3);
  form->SetNewColor(0xFF);
  EXPECT_FALSE(form->SelectionFrame->Visible());

  form->LastCustomIndex = 0;
  for (int i = 0; i < 17; ++i) {
    form->SetNewColor(0x010101 * (i + 1));
    form->AddButton->Click();
  }
  EXPECT_EQ(form->CustomPanels[0]->Color(), 0x010101 * 17);
  EXPECT_EQ(form->CustomPanels[15]->Color(), 0x010101 * 16);
  EXPECT_EQ(GetClientGridColor(240), 0x010101 * 17);
  EXPECT_EQ(GetClientGridColor(255), 0x010101 * 16);
  EXPECT_EQ(form->LastCustomIndex, 1);
}

TEST_F(TColorDialogTest, OkSavesTheCustomColoursAndCancelDoesNot) {
  Store.Stored["Custom Colors/Color1"] = 0x112233;
  Store.Stored["Custom Colors/ColorF"] = 0x445566;
  WhenShown([](TNewChooseColorForm& form) {
    EXPECT_EQ(form.CustomPanels[1]->Color(), 0x112233);
    form.SetNewColor(0x00FFFF);
    form.AddButton->Click();
    form.SetModalResult(mrCancel);
  });
  TColor colour = 255;
  EXPECT_FALSE(ShowSelectColorDialog(colour));
  EXPECT_EQ(colour, 0x00FFFF);  // the new colour comes back even when cancelled
  EXPECT_TRUE(Store.Written.empty());
  EXPECT_EQ(Store.Requests, (std::vector<std::string>{"reader Client " + GetIniPath() + "/ZEB.INI"}));
  EXPECT_EQ(GetClientGridColor(255), 0x445566);

  WhenShown([](TNewChooseColorForm& form) { form.OkButton->Click(); });
  EXPECT_TRUE(ShowSelectColorDialog(colour));
  ASSERT_EQ(Store.Requests.size(), 2u);  // loaded once per process
  EXPECT_EQ(Store.Requests[1], "writer Client");
  EXPECT_EQ(Store.Written.size(), 16u);
  EXPECT_EQ(Store.Written["Custom Colors/Color0"], 0x00FFFF);  // added in the cancelled dialog
  EXPECT_EQ(Store.Written["Custom Colors/Color1"], 0x112233);
  EXPECT_EQ(Store.Written["Custom Colors/ColorA"], 0xFFFFFF);
}

TEST_F(TColorDialogTest, TheCommandAnswersInItsBuffer) {
  WhenShown([](TNewChooseColorForm& form) {
    EXPECT_TRUE(form.BasicColorsHidden());
    EXPECT_EQ(form.NewColor(), 255);
    form.SetNewColor(0x102030);
    form.OkButton->Click();
  });
  TTextBuffer buffer(512, "Color=255|HideBasicColors=True");
  RunColorDialogCommand(buffer);
  EXPECT_EQ(buffer.Text(), "Result=True|Color=" + std::to_string(0x102030));

  WhenShown([](TNewChooseColorForm& form) {
    EXPECT_FALSE(form.BasicColorsHidden());
    EXPECT_EQ(form.NewColor(), 0);  // a colour that is no number starts from 0
    form.CancelButton->Click();
  });
  buffer.SetText("Color=red|HideBasicColors=maybe");
  RunColorDialogCommand(buffer);
  EXPECT_EQ(buffer.Text(), "Result=False");

  // A buffer too small for the answer stays within its capacity.
  WhenShown([](TNewChooseColorForm& form) { form.OkButton->Click(); });
  TTextBuffer small(16, "Color=5");
  RunColorDialogCommand(small);
  EXPECT_LT(static_cast<int>(small.Text().size()), 16);
  EXPECT_EQ(small.Text(), "Result=True");
}

TEST_F(TColorDialogTest, TheProductCanHideTheBasicPageAndTheLastPageAndModelComeBack) {
  Client.Info.BasicColorOff = true;
  WhenShown([this](TNewChooseColorForm& form) {
    EXPECT_EQ(PageCaptions(form), (std::vector<std::string>{"Standard", "Custom"}));
    form.Pages->SetActivePageIndexValue(1);
    form.SetColorModelIndex(1);
    form.CancelButton->Click();
  });
  TColor colour = 0;
  ShowSelectColorDialog(colour);
  Client.Info.BasicColorOff = false;
  WhenShown([](TNewChooseColorForm& form) {
    EXPECT_EQ(form.Pages->ActivePageIndex(), 1);
    EXPECT_EQ(form.ColorModelIndex(), 1);
    EXPECT_EQ(form.SpinLabels[0]->Caption(), "H&ue:");
    form.CancelButton->Click();
  });
  ShowSelectColorDialog(colour);
}

TEST_F(TColorDialogTest, DoubleClicksCloseWithOk) {
  WhenShown([](TNewChooseColorForm& form) {
    const TRect cell = form.Grid->CellRect(1, 3);
    for (int i = 0; i < 2; ++i) {
      test::MouseClick(form.Grid->Handle(), {cell.Left + 4, cell.Top + 4});
      test::PumpPending();
    }
  });
  test::TFakeClock clock;  // both clicks at one time: a double click
  TColor colour = 0x555555;
  EXPECT_TRUE(ShowSelectColorDialog(colour));
  EXPECT_EQ(colour, 0);  // client colour 3
}

using TColorDialogDeathTest = TColorDialogTest;

TEST_F(TColorDialogDeathTest, InTestModeTheDialogPrintsItsLineAndEnds) {
  GTEST_FLAG_SET(death_test_style, "fast");
  SetTestMode();
  const std::string output = ChildOutput(
      [] {
        TTextBuffer buffer(512, "Color=255");
        RunColorDialogCommand(buffer);
      },
      1);
  EXPECT_EQ(output, "TFormWithHelp.ShowModal - Running modal dialog TNewChooseColorForm Choose Color\n");
}

}  // namespace
