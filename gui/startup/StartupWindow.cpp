/*
 * Builds the start-up window, lays it out from the product descriptor and shows progress lines in
 * it. The constructor creates the controls at the design layout and notes their font heights
 * before the descriptor may move or hide the labels. Fonts are scaled and text heights measured
 * later, in the first DoShow, which also ties the second message line to the first.
 * ShowMessageLine repaints its labels itself and adds a timed line to LogLines, so the lines
 * outlast the two shown. The destructor closes the side shadows and then tells the model that the
 * window is going.
 */
#include "gui/startup/StartupWindow.h"

#include <array>

#include "catalog/ProductInfo.h"
#include "gui/startup/SideShadows.h"
#include "gui/startup/StartupScreen.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/rt_FileUtil.h"
#include "vfs/VFSClientFiles.h"

using namespace gui;

namespace {

// The design layout: the size without a picture and the labels' places and fonts.
constexpr int kDesignWidth = 500;
constexpr int kDesignHeight = 320;
constexpr int kLabelLeft = 12;
constexpr int kLabelMargin = 8;
// A height for 96 pixels per inch, which DoShow scales by PixelsPerInch: at 192 the -11 becomes
// -22.
constexpr int kDesignFontHeight = -11;

// The casts to unsigned char keep bytes above 127, as in UTF-8 text, from counting as negative and
// being cut off as blanks. Text of blanks alone gives an empty string.
std::string Trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

// The result has at least one item: an empty value gives one empty item, and a comma at the end
// adds an empty last one. Callers therefore check the exact count, as "10, 20," also has three
// items.
std::vector<std::string> SplitItems(const std::string& value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    items.push_back(Trimmed(std::string_view(value).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

int NumberOrZero(const std::string& text) {
  int32_t v = 0;
  return TryStrToInt(text, v) ? v : 0;
}

// The product descriptor, or nil without one (or with one that cannot be read: the client
// registry reports that).
TProductInfo* ProductDescriptor() {
  try {
    return GetProductInfo();
  } catch (...) {
    return nullptr;
  }
}

// The width is 500 - 12 - 8 = 480. The height of 16 is provisional, as DoShow replaces it with the
// measured one. With ShowAccelChar off, an ampersand in a message is drawn as it stands instead of
// underlining the next letter.
TLabel* NewLabel(TStartUpWindow* owner, int top) {
  auto* label = new TLabel(owner);
  label->SetParent(owner);
  label->SetAutoSize(false);
  label->SetTransparent(true);
  label->ShowAccelChar = false;
  label->Font().SetHeight(kDesignFontHeight);
  label->SetBounds(kLabelLeft, top, kDesignWidth - kLabelLeft - kLabelMargin, 16);
  return label;
}

}  // namespace

TSplashLabelPlacement ParseSplashLabelPlacement(const std::string& value) {
  TSplashLabelPlacement placement;
  const std::vector<std::string> items = SplitItems(value);
  if (items.size() != 3) return placement;
  placement.X = NumberOrZero(items[0]);
  placement.Y = NumberOrZero(items[1]);
  // The "$" makes TryStrToInt read the digits as hexadecimal.
  const uint32_t rgb = static_cast<uint32_t>(NumberOrZero("$" + items[2]));
  // Swaps the red and blue bytes: "FF8000" is read as 0xFF8000 and becomes 0x0080FF.
  placement.Color = static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  return placement;
}

TStartUpWindow::TStartUpWindow(TComponent* owner) : TForm(owner) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetBorderIcons(0);
  SetFormStyle(TFormStyle::fsStayOnTop);
  if (Screen) PixelsPerInch = Screen->PixelsPerInch();
  SetColor(clWhite);
  SetClientSize(kDesignWidth, kDesignHeight);

  CenterImage = new TImage(this);
  CenterImage->SetParent(this);
  CenterImage->SetBounds(0, 0, kDesignWidth, kDesignHeight);
  Label_BuildNumber = NewLabel(this, 12);
  Label_Line2 = NewLabel(this, 252);
  Label_Line1 = NewLabel(this, 272);
  Label_Copyright = NewLabel(this, 296);
  // DoShow reads these heights by index, so its array must list the labels in this same order.
  for (TLabel* label : {Label_Copyright, Label_BuildNumber, Label_Line1, Label_Line2})
    FDesignFontHeights.push_back(label->Font().Height());

  Timer1 = new TTimer(this);
  Timer1->SetEnabled(false);
  Timer1->SetOnTimer([this](::TObject*) {
    // Set before the call, so that whatever CloseStartupWindow runs already sees it.
    CanClose = true;
    CloseStartupWindow();
  });

  Ticks.Reset(LogTickCount());
  Label_Line1->SetCaption("");
  Label_Line2->SetCaption("");
  ShowBuildVersion();
  // Comes last, because the layout moves labels and reads the size of CenterImage, which must
  // exist by then.
  if (TProductInfo* info = ProductDescriptor()) LoadProductLayout(*info);
}

TStartUpWindow::~TStartUpWindow() {
  CloseShadows();
  detail::StartupWindowDestroyed(this);
}

void TStartUpWindow::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // Added after the base class has filled the parameters: the first style keeps a click from
  // activating the window, the second keeps it off the taskbar.
  params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
}

void TStartUpWindow::LoadProductLayout(TProductInfo& info) {
  // The picture comes before the labels, since PlaceLabel takes their width from CenterImage.
  const std::string picture = info.SplashImageMain();
  if (!picture.empty() && FileExists(picture)) {
    try {
      CenterImage->Picture().LoadFromFile(picture);
    } catch (...) {
      // A picture that cannot be read leaves the screen without one.
    }
    // A failed load also ends here with no size, and the window then keeps its design size.
    if (CenterImage->Picture().Width() > 0 && CenterImage->Picture().Height() > 0) {
      CenterImage->SetBounds(0, 0, CenterImage->Picture().Width(), CenterImage->Picture().Height());
      SetClientSize(CenterImage->Width(), CenterImage->Height());
    }
  }
  std::string value;
  const std::array<std::pair<const char*, TLabel*>, 4> labels{{{"Copyright", Label_Copyright},
                                                               {"Build", Label_BuildNumber},
                                                               {"Starting1", Label_Line1},
                                                               {"Starting2", Label_Line2}}};
  // A label whose name is missing from the section keeps its design place and colour.
  for (const auto& [name, label] : labels)
    if (info.TryGetValue("Splash", name, value)) PlaceLabel(*label, value);
  // The two defaults differ: anything but "True" leaves the shadows off, while anything but
  // "False" leaves scaling on.
  FUseShadows = SameText(info.GetValue("Splash", "UseShadows"), "True");
  FScaleText = !SameText(info.GetValue("Splash", "ScaleText"), "False");
  if (info.TryGetValue("Splash", "LoadingImage", value)) {
    const std::vector<std::string> items = SplitItems(value);
    if (items.size() == 3) {
      // The items are x, y and a file name that is appended to the base path.
      const std::string path = info.BasePath() + items[2];
      if (!items[2].empty() && FileExists(path)) {
        StartupImage = new TImage(this);
        StartupImage->SetParent(this);
        StartupImage->Transparent = true;
        try {
          StartupImage->Picture().LoadFromFile(path);
        } catch (...) {
          // An image kind the layer cannot read (an animated GIF among them) stays empty.
        }
        // Set after loading, because the size comes from the picture.
        StartupImage->SetBounds(NumberOrZero(items[0]), NumberOrZero(items[1]), StartupImage->Picture().Width(),
                                StartupImage->Picture().Height());
      }
    }
  }
}

void TStartUpWindow::PlaceLabel(TLabel& label, const std::string& value) {
  const TSplashLabelPlacement p = ParseSplashLabelPlacement(value);
  if (p.Hidden()) {
    label.Hide();
    return;
  }
  label.Font().SetColor(p.Color);
  // The label reaches to 8 pixels before the picture's right edge: with a picture 600 wide and X
  // 20 it is 572 wide.
  const int width = label.AutoSize() ? label.Width() : CenterImage->Width() - p.X - kLabelMargin;
  label.SetBounds(p.X, p.Y, width, label.Height());
}

void TStartUpWindow::DoShow() {
  if (!FFontsScaled) {
    FFontsScaled = true;
    const std::array<TLabel*, 4> labels{Label_Copyright, Label_BuildNumber, Label_Line1, Label_Line2};
    for (std::size_t i = 0; i < labels.size(); ++i) {
      TLabel* label = labels[i];
      if (FScaleText) label->Font().SetHeight(MulDiv(FDesignFontHeights[i], PixelsPerInch, 96));
      if (!label->AutoSize()) {
        // The bitmap serves only for its canvas, which measures the label's font. "Wg" has a tall
        // letter and one with a descender, so the height fits a whole line.
        TBitmap measure(1, 1);
        measure.Canvas().Font().Assign(&label->Font());
        label->SetHeight(measure.Canvas().TextHeight("Wg"));
      }
    }
    Label_Line2->SetTop(Label_Line1->Top() - Label_Line2->Height() - 2);
  }
  TForm::DoShow();
}

void TStartUpWindow::ShowMessageLine(const std::string& text) {
  if (text.empty()) return;
  Label_Line2->SetCaption(Label_Line1->Caption());
  Label_Line1->SetCaption(text);
  // Repaint draws at once, so the message appears even while start-up work keeps the message loop
  // from running.
  Label_Line2->Repaint();
  Label_Line1->Repaint();
  LogLines.push_back(Ticks.Line(text, LogTickCount()));
}

void TStartUpWindow::ShowBuildVersion() {
  Label_BuildNumber->SetCaption("Version " + GetProductHRIDVersion());
  Label_BuildNumber->Repaint();
}

void TStartUpWindow::CloseShadows() { CloseSideShadows(FShadow_Left, FShadow_Top, FShadow_Right, FShadow_Bottom); }

void TStartUpWindow::ShowWithoutActivation() {
  // Noted before Show, so that it can be put back afterwards.
  TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
  if (FUseShadows) {
    ShowSideShadows(*this, "splash", true, FShadow_Left, FShadow_Top, FShadow_Right, FShadow_Bottom);
  } else if (TMonitor* monitor = Screen ? Screen->MonitorFromRect(BoundsRect()) : nullptr) {
    const TRect area = monitor->WorkareaRect;
    // Centres in the work area: 1920 wide from 0 with a window of 500 gives left 710.
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
  }
  Show();
  if (Screen) Screen->SetActiveForm(active);
  Update();
}
