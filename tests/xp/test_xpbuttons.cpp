// Push buttons, bit buttons, check boxes and radio buttons: press and release with the pointer,
// kinds and their modal results, glyph cells, help and close kinds, dialog keys, the check box's
// cycle and program changes, radio groups by parent and index, and the value protocol.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/HelpContext.h"
#include "platform/gui/TextInput.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/WinXPButtons.h"

using namespace gui;

namespace {

struct ButtonForm : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  int clicks = 0;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 320, 200);
    form.Show();
    test::PumpPending();
  }
  template <class T>
  T* Add(int left, int top, TWinControl* parent = nullptr) {
    auto* c = new T(&form);
    c->SetParent(parent ? parent : &form);
    c->SetLeft(left);
    c->SetTop(top);
    c->OnClick = [this](::TObject*) { ++clicks; };
    test::PumpPending();
    return c;
  }
  void Release(HWND h, TPoint p) {
    test::MouseRelease(h, p);
    test::PumpPending();
    clock.Advance(1000);
  }
};

// A glyph of `cells` square cells of 8 pixels, each filled with its own colour.
std::unique_ptr<TBitmap> CellGlyph(int cells, const TColor* colours) {
  auto glyph = std::make_unique<TBitmap>();
  glyph->SetPixelFormat(TPixelFormat::pf24bit);
  glyph->SetSize(8 * cells, 8);
  for (int i = 0; i < cells; ++i) {
    glyph->Canvas().Brush().SetColor(colours[i]);
    glyph->Canvas().FillRect(Rect(i * 8, 0, i * 8 + 8, 8));
  }
  SetPixel(glyph->Canvas().Handle(), 0, 7, ColorToRGBValue(clFuchsia));  // the transparent colour, bottom left
  return glyph;
}

}  // namespace

TEST_F(ButtonForm, PressDragOutAndReleaseOutsideDoesNotClick) {
  auto* button = Add<TXPBitBtn>(10, 10);
  const HWND h = button->Handle();
  test::MouseMove(h, {10, 10});
  test::MousePress(h, {10, 10});
  test::PumpPending();
  EXPECT_TRUE(button->Pressed());
  test::MouseMove(h, {200, 100});
  test::PumpPending();
  EXPECT_FALSE(button->Pressed());
  test::MouseMove(h, {12, 12});
  test::PumpPending();
  EXPECT_TRUE(button->Pressed());  // back inside: pressed again
  test::MouseMove(h, {200, 100});
  Release(h, {200, 100});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->Pressed());

  test::MouseMove(h, {10, 10});
  test::MousePress(h, {10, 10});
  Release(h, {10, 10});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonForm, KindsSetResultsAndFallBackToCustom) {
  auto* ok = Add<TXPBitBtn>(10, 10);
  ok->SetKind(bkOK);
  EXPECT_EQ(ok->Kind(), bkOK);
  EXPECT_TRUE(ok->Default());
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->NumGlyphs(), 2);
  ok->SetModalResult(mrRetry);
  EXPECT_EQ(ok->Kind(), bkCustom);

  auto* cancel = Add<TXPBitBtn>(100, 10);
  cancel->SetKind(bkCancel);
  EXPECT_TRUE(cancel->Cancel());
  EXPECT_EQ(cancel->Caption(), "Cancel");
  const TColor red = clRed;
  cancel->SetGlyph(CellGlyph(1, &red).get());  // a glyph of one's own
  EXPECT_EQ(cancel->Kind(), bkCustom);

  // Enter clicks the active (default) button, Escape the Cancel button.
  auto* plain = Add<TXPBitBtn>(200, 10);
  auto* box = Add<TXPCheckBox>(10, 60);
  box->SetFocus();
  test::PumpPending();
  ok->SetModalResult(mrOk);
  form.SetModalResult(mrNone);
  test::KeyClick(box->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(form.ModalResult(), mrOk);
  form.SetModalResult(mrNone);
  test::KeyClick(box->Handle(), VK_ESCAPE);
  test::PumpPending();
  EXPECT_EQ(form.ModalResult(), mrCancel);
  EXPECT_FALSE(plain->Active());
  EXPECT_TRUE(ok->Active());
  plain->SetFocus();
  test::PumpPending();
  EXPECT_TRUE(plain->Active());
  EXPECT_FALSE(ok->Active());  // a focused push button takes the default frame
}

TEST_F(ButtonForm, GlyphCellsAndMonochromeDisabledGlyph) {
  auto* button = Add<TXPBitBtn>(10, 10);
  button->SetCaption("");
  button->SetBounds(10, 10, 40, 30);
  const TColor colours[3] = {0x0000C0, 0x00C000, 0xC00000};
  button->SetGlyph(CellGlyph(3, colours).get());
  EXPECT_EQ(button->NumGlyphs(), 3);
  auto centre = [&] {
    auto image = test::GetWindowImage(button->Handle());
    return test::PixelAt(*image, 20, 15) & 0xFFFFFF;
  };
  EXPECT_EQ(centre(), 0x0000C0u);
  button->SetEnabled(false);
  EXPECT_EQ(centre(), 0x00C000u);  // the second cell

  auto* single = Add<TXPBitBtn>(100, 10);
  single->SetCaption("");
  single->SetBounds(100, 10, 40, 30);
  single->SetGlyph(CellGlyph(1, &colours[0]).get());
  single->SetEnabled(false);
  const TColor grey = [&] {
    auto image = test::GetWindowImage(single->Handle());
    return test::PixelAt(*image, 20, 15) & 0xFFFFFF;
  }();
  const int r = grey & 0xFF, g = (grey >> 8) & 0xFF, b = (grey >> 16) & 0xFF;
  EXPECT_EQ(r, g);  // drawn monochrome
  EXPECT_EQ(g, b);
}

TEST_F(ButtonForm, HelpAndCloseKinds) {
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 200, 100);
  auto* help = Add<TXPBitBtn>(10, 10, panel);
  help->SetKind(bkHelp);
  help->SetModalResult(mrNone);
  int shown = 0;
  SetApplicationHelpRoutine([&](int context) {
    shown = context;
    return true;
  });
  help->Click();
  EXPECT_EQ(clicks, 1);  // no help context anywhere: an ordinary click
  EXPECT_EQ(shown, 0);
  SetHelpContext(panel, 42);
  help->Click();
  EXPECT_EQ(shown, 42);
  EXPECT_EQ(clicks, 1);
  SetApplicationHelpRoutine(nullptr);
  delete panel;  // its help context goes with it
  EXPECT_EQ(GetHelpContext(panel), 0);

  auto* shield = Add<TXPBitBtn>(10, 120);
  EXPECT_EQ(shield->Perform(BCM_SETSHIELD, 0, 1), 1);
  EXPECT_TRUE(shield->ShowShieldIcon());
}

TEST_F(ButtonForm, CheckBoxCyclesAndProgramChangesClickOnce) {
  auto* box = Add<TXPCheckBox>(10, 10);
  box->AllowGrayed = true;
  const TCheckBoxState expected[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState state : expected) {
    test::MouseMove(box->Handle(), {5, 5});
    test::MousePress(box->Handle(), {5, 5});
    Release(box->Handle(), {5, 5});
    EXPECT_EQ(box->State(), state);
  }
  EXPECT_EQ(clicks, 3);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(box->State(), cbChecked);
  box->SetChecked(true);  // unchanged: nothing
  EXPECT_EQ(clicks, 4);

  box->StoreValue();
  EXPECT_FALSE(IsAnyValueChanged(&form));
  box->SetFocus();
  test::PumpPending();
  test::KeyClick(box->Handle(), VK_SPACE);
  test::PumpPending();
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_TRUE(IsAnyValueChanged(&form));
  StoreAllValues(&form);
  EXPECT_FALSE(box->IsValueChanged());
}

TEST_F(ButtonForm, RadioGroupsAreByParentAndIndex) {
  auto* left = new TPanel(&form);
  left->SetParent(&form);
  left->SetBounds(0, 0, 150, 100);
  auto* right = new TPanel(&form);
  right->SetParent(&form);
  right->SetBounds(160, 0, 150, 100);
  auto* a = Add<TXPRadioButton>(5, 5, left);
  auto* b = Add<TXPRadioButton>(5, 30, left);
  auto* c = Add<TXPRadioButton>(5, 5, right);
  a->SetChecked(true);
  c->SetChecked(true);  // another panel: independent
  EXPECT_TRUE(a->GetChecked());
  b->SetChecked(true);
  EXPECT_FALSE(a->GetChecked());
  EXPECT_TRUE(c->GetChecked());
  EXPECT_TRUE(b->TabStop);
  EXPECT_FALSE(a->TabStop);

  b->SetGroupIndex(1);  // a checked button changing its group is unchecked
  EXPECT_FALSE(b->GetChecked());
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_TRUE(a->GetChecked());  // different groups now

  // A press checks the button; it is never unchecked by the user.
  a->SetChecked(false);
  test::MouseMove(a->Handle(), {5, 5});
  test::MousePress(a->Handle(), {5, 5});
  Release(a->Handle(), {5, 5});
  EXPECT_TRUE(a->GetChecked());
  test::MousePress(a->Handle(), {5, 5});
  Release(a->Handle(), {5, 5});
  EXPECT_TRUE(a->GetChecked());
}
