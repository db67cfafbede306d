// Popup menus: placement inside the work area, keyboard and access-letter tracking with
// sub-menus, clicks outside, the menu loop messages, owner drawing, and the shortcut texts.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A form with a panel, a popup menu bound to it, and a log of what happened in order.
struct TMenuFixture {
  TForm form{nullptr};
  TPanel* panel;
  // The menu is declared after the form because it takes the form as owner; members are destroyed
  // in reverse order, so the menu goes first.
  TPopupMenu menu{&form};
  std::vector<std::string> log;
  bool panelPressed = false;

  TMenuFixture() {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 100, 300, 200);
    panel = new TPanel(&form);
    panel->SetBounds(0, 0, 300, 200);
    panel->SetParent(&form);
    panel->OnMouseDown = [this](::TObject*, TMouseButton, TShiftState, int, int) { panelPressed = true; };
    form.Show();
    // The replacement handler logs the two loop messages and then passes every message on to
    // WndProc, so the form keeps its normal behaviour.
    form.WindowProc = [this](TMessage& m) {
      if (m.Msg == WM_ENTERMENULOOP) log.push_back("enter");
      if (m.Msg == WM_EXITMENULOOP) log.push_back("exit");
      form.WndProc(m);
    };
    menu.PopupComponent = panel;
  }
  // A null parent puts the item at the top level of the menu. The click handler captures the
  // fixture and the caption with its ampersand, which is why the expected logs contain texts such
  // as "click &Edit".
  TMenuItem* Add(TMenuItem* parent, const std::string& caption, bool enabled = true) {
    auto* item = new TMenuItem(&form);
    item->SetCaption(caption);
    item->Enabled = enabled;
    item->OnClick = [this, caption](::TObject*) {
      // The prefix depends on the tracking state at the moment of the click, so a plain "click" in
      // a log proves that the menu had already closed.
      log.push_back((menu.IsTracking() ? "click while open " : "click ") + caption);
    };
    (parent ? parent : menu.Items())->Add(item);
    return item;
  }
  // Popup returns only once the menu has closed, so tests queue their keys before calling it, or
  // send them from a PostCall that runs while it is open.
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) test::KeyClick(form.Handle(), k);
  }
};

}  // namespace

TEST(PopupMenus, OpenInsideTheWorkAreaFlippedLeftOrUp) {
  // The work area is smaller than the monitor, which tells the two limits apart: x = 790 is well
  // inside the screen but only 10 short of the work area's edge.
  test::TMonitorOverride monitors({{Rect(0, 0, 1024, 768), Rect(0, 0, 800, 600), true, 96}});
  TMenuFixture f;
  for (const char* c : {"&One", "&Two", "T&hree"}) f.Add(nullptr, c);
  struct Case {
    TPoint at;
    bool right, bottom;  // the corner at the point: right edge, bottom edge
  };
  // At 790, 150 a menu wider than 10 would pass 800, so its right edge goes to 790 while its top
  // stays at 150. At 795, 595 both directions flip.
  for (const Case& c : {Case{{200, 150}, false, false}, Case{{790, 150}, true, false}, Case{{200, 590}, false, true},
                        Case{{795, 595}, true, true}}) {
    TRect r;
    // The call is posted before Popup and runs inside the menu's loop, the only time the window
    // exists to be measured. Its Escape then lets Popup return.
    PostCall([&] {
      GetWindowRect(f.menu.MenuWindow(0), r);
      f.Keys({VK_ESCAPE});
    });
    f.menu.Popup(c.at.X, c.at.Y);
    EXPECT_EQ(c.right ? r.Right : r.Left, c.at.X) << c.at.X << "," << c.at.Y;
    EXPECT_EQ(c.bottom ? r.Bottom : r.Top, c.at.Y) << c.at.X << "," << c.at.Y;
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, 800);
    EXPECT_LE(r.Bottom, 600);
  }
  EXPECT_FALSE(IsWindow(f.menu.MenuWindow(0)));
  // Escape closed each menu without a click; the owner form saw each menu loop.
  EXPECT_EQ(f.log, (std::vector<std::string>{"enter", "exit", "enter", "exit", "enter", "exit", "enter", "exit"}));
}

TEST(PopupMenus, KeysChooseTheItemAndItsClickRunsAfterClosing) {
  TMenuFixture f;
  f.Add(nullptr, "&Open", false);
  f.Add(nullptr, "&Save");
  f.Add(nullptr, "-");
  f.Add(nullptr, "Save &As");
  f.Add(nullptr, "&Settings");
  f.Add(nullptr, "E&xit");
  // The first Down passes the disabled Open and lands on Save, the second passes the separator and
  // lands on Save As, and Enter chooses it.
  f.Keys({VK_DOWN, VK_DOWN, VK_RETURN});
  f.menu.Popup(400, 300);
  EXPECT_EQ(f.log, (std::vector<std::string>{"enter", "exit", "click Save &As"}));
  // Several items share the letter "s": it moves between them; a letter of its own chooses.
  f.log.clear();
  // The first "s" selects Save and the second moves on to Settings; Save As answers to "a" and
  // does not take part. Enter is needed because a shared letter only moves the selection.
  test::TypeText(f.form.Handle(), "s");
  test::TypeText(f.form.Handle(), "s");
  f.Keys({VK_RETURN});
  f.menu.Popup(400, 300);
  // No other item has the letter X, so it chooses Exit without Enter.
  test::TypeText(f.form.Handle(), "X");
  f.menu.Popup(400, 300);
  EXPECT_EQ(f.log, (std::vector<std::string>{"enter", "exit", "click &Settings", "enter", "exit", "click E&xit"}));
}

TEST(PopupMenus, SubMenusOpenByKeyAndLetterAndEscapeClosesOneLevel) {
  TMenuFixture f;
  TMenuItem* file = f.Add(nullptr, "&File");
  f.Add(file, "&New");
  f.Add(file, "&Close");
  f.Add(nullptr, "&Edit");
  // Down to File, Right opens it at New, Escape closes only the sub-menu, Down to Edit, Enter.
  HWND sub = nullptr;
  // These keys are queued ahead of the posted call, so the sub-menu is already open when the call
  // asks for the window at level 1.
  f.Keys({VK_DOWN, VK_RIGHT});
  PostCall([&] {
    sub = f.menu.MenuWindow(1);
    // If Escape closed the whole menu, Down and Enter would find nothing to act on and the log
    // would lack the click on Edit.
    f.Keys({VK_ESCAPE, VK_DOWN, VK_RETURN});
  });
  f.menu.Popup(200, 200);
  EXPECT_NE(sub, nullptr);
  // Letters: F opens the sub-menu, C chooses in it.
  test::TypeText(f.form.Handle(), "f");
  test::TypeText(f.form.Handle(), "c");
  f.menu.Popup(200, 200);
  EXPECT_EQ(f.log, (std::vector<std::string>{"enter", "exit", "click &Edit", "enter", "exit", "click &Close"}));
}

TEST(PopupMenus, APressOutsideClosesTheMenuAndIsNotDelivered) {
  TMenuFixture f;
  f.Add(nullptr, "&One");
  // The point is at 120, 120 on the screen, far from the menu opened at 600, 400, so the press
  // counts as outside.
  PostCall([&] { test::MouseClick(f.panel->Handle(), {20, 20}); });
  f.menu.Popup(600, 400);
  // Pumping first gives a press that was still queued the chance to arrive; without it the check
  // below could pass too early.
  test::PumpPending();
  EXPECT_FALSE(f.panelPressed);
  EXPECT_EQ(f.log, (std::vector<std::string>{"enter", "exit"}));
  // Once closed, presses reach the panel again.
  test::MouseClick(f.panel->Handle(), {20, 20});
  test::PumpPending();
  EXPECT_TRUE(f.panelPressed);
  // A WM_QUIT ends the menu and stays queued for the loops outside.
  PostQuitMessage(3);
  // The quit message is already waiting, so this call returns without any key or click.
  f.menu.Popup(600, 400);
  TMsg msg;
  // Taking the message out of the queue both proves that it survived and keeps it from ending a
  // loop in a later test.
  ASSERT_TRUE(PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST(PopupMenus, OwnerDrawnItemsAreMeasuredAndDrawnByTheirEvents) {
  TMenuFixture f;
  f.menu.OwnerDraw = true;
  std::vector<TOwnerDrawState> states;
  for (const char* c : {"A", "B"}) {
    TMenuItem* item = f.Add(nullptr, c);
    // Each item reports 120 x 30, which makes the window's size and the position of each row
    // predictable.
    item->OnMeasureItem = [](::TObject*, TCanvas&, int& w, int& h) {
      w = 120;
      h = 30;
    };
    item->OnAdvancedDrawItem = [&states](::TObject*, TCanvas& canvas, const TRect& r, TOwnerDrawState state) {
      states.push_back(state);
      canvas.Brush().SetColor((state & odSelected) ? clLime : clBlue);
      canvas.FillRect(r);
    };
  }
  TRect bounds;
  std::unique_ptr<TBitmap> image;
  // Down selects the first item before the image is taken, so exactly one row should be drawn in
  // the selected colour.
  f.Keys({VK_DOWN});
  PostCall([&] {
    GetWindowRect(f.menu.MenuWindow(0), bounds);
    image = test::GetWindowImage(f.menu.MenuWindow(0));
    f.Keys({VK_ESCAPE});
  });
  f.menu.Popup(200, 200);
  // A border of 3 on each side adds 6: the window is 126 wide and, with two rows of 30, 66 high.
  EXPECT_EQ(bounds.Width(), 120 + 6);
  EXPECT_EQ(bounds.Height(), 2 * 30 + 6);
  ASSERT_TRUE(image);
  EXPECT_EQ(test::PixelAt(*image, 60, 3 + 15), clLime);       // the selected row
  EXPECT_EQ(test::PixelAt(*image, 60, 3 + 30 + 15), clBlue);  // the other
  EXPECT_FALSE(states.empty());
}

TEST(PopupMenus, TheMouseOpensSubMenusAndChoosesEnabledItems) {
  test::TMonitorOverride monitors({{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), true, 96}});
  TMenuFixture f;
  f.menu.OwnerDraw = true;
  TMenuItem* a = f.Add(nullptr, "A");
  f.Add(a, "A1");
  f.Add(nullptr, "B", false);
  f.Add(nullptr, "C");
  // The sub-item is measured too, so both windows have known row heights and the same item width.
  for (TMenuItem* item : {a, a->Items(0), f.menu.Items()->Items(1), f.menu.Items()->Items(2)})
    item->OnMeasureItem = [](::TObject*, TCanvas&, int& w, int& h) {
      w = 100;
      h = 30;
    };
  // The point is the middle of a row below the border of 3: y is 18, 48 and 78 for rows 0, 1 and
  // 2.
  auto row = [](int i) { return TPoint{20, 3 + 30 * i + 15}; };
  // At x = 700 the sub-menu fits on the right; at x = 850 it opens on the left of the menu.
  for (int x : {700, 850}) {
    TRect menuRect, subRect;
    bool subAfterDisabled = false;
    // Each step posts the next one, so the mouse messages it queued are handled before the
    // following step looks at the result. The window handle is captured by value because the outer
    // call has ended by then; the other variables live in the test, which waits in Popup.
    PostCall([&] {
      HWND m = f.menu.MenuWindow(0);
      GetWindowRect(m, menuRect);
      test::MouseMove(m, row(0));
      PostCall([&, m] {
        GetWindowRect(f.menu.MenuWindow(1), subRect);
        test::MouseClick(m, row(1));  // disabled: nothing happens
        PostCall([&, m] {
          // Still tracking here means that the click on the disabled row neither chose it nor
          // closed the menu.
          subAfterDisabled = f.menu.IsTracking();
          test::MouseClick(m, row(2));
        });
      });
    });
    f.menu.Popup(x, 100);
    // The windows overlap by the border of 3. If both are 106 wide, a menu at 700 ends at 806 and
    // the sub-menu spans 803 to 909. At 850 it would span 953 to 1059, past 1024, so it opens on
    // the left and ends at 853.
    if (x == 700) EXPECT_EQ(subRect.Left, menuRect.Right - 3);
    else EXPECT_EQ(subRect.Right, menuRect.Left + 3);
    EXPECT_EQ(subRect.Top, menuRect.Top);
    EXPECT_TRUE(subAfterDisabled);
  }
  EXPECT_EQ(f.log, (std::vector<std::string>{"enter", "exit", "click C", "enter", "exit", "click C"}));
}

TEST(PopupMenus, ImagesAndChecksDrawInTheLeftColumn) {
  TMenuFixture f;
  // The list has no owner, so the test deletes it itself.
  auto* images = new TImageList(nullptr);
  images->SetSize(16, 16);
  TBitmap red(16, 16, TPixelFormat::pf24bit);
  red.Canvas().Brush().SetColor(clRed);
  red.Canvas().FillRect(Rect(0, 0, 16, 16));
  images->Add(&red, nullptr);
  f.menu.SetImages(images);
  f.Add(nullptr, "&Image")->ImageIndex = 0;
  f.Add(nullptr, "&Checked")->SetChecked(true);
  f.Add(nullptr, "&Plain");
  std::unique_ptr<TBitmap> image;
  PostCall([&] {
    image = test::GetWindowImage(f.menu.MenuWindow(0));
    f.Keys({VK_ESCAPE});
  });
  f.menu.Popup(200, 200);
  ASSERT_TRUE(image);
  // Rows of equal height below a border of 3: the image's middle in the first, ink in the second's
  // left column, none in the third's.
  const int rows = (image->Height() - 6) / 3;
  // Counts pixels in the menu text colour over the 20 columns right of the border. The system
  // colour is converted to its RGB value first, since the image holds plain colours.
  auto inkIn = [&](int row) {
    int ink = 0;
    for (int y = 3 + row * rows; y < 3 + (row + 1) * rows; ++y)
      for (int x = 3; x < 3 + 20; ++x) ink += static_cast<COLORREF>(test::PixelAt(*image, x, y)) == ColorToRGBValue(clMenuText);
    return ink;
  };
  EXPECT_EQ(test::PixelAt(*image, 3 + 11, 3 + rows / 2), clRed);
  EXPECT_GT(inkIn(1), 10);
  // Zero also shows that captions start to the right of this column, otherwise the text of the row
  // would count as ink.
  EXPECT_EQ(inkIn(2), 0);
  // The list is deleted while the menu still refers to it; the menu must drop its pointer, which
  // the next check reads.
  delete images;
  EXPECT_EQ(f.menu.Images(), nullptr);
}

TEST(MenuTexts, ShortcutsAndAccessKeys) {
  struct Case {
    TShortCut shortCut;
    const char* text;
  };
  // Each row is checked in both directions, so the text must use the exact names and the fixed
  // order of modifiers, with Shift before Ctrl.
  for (const Case& c : {Case{ShortCut('S', {ssCtrl}), "Ctrl+S"}, Case{ShortCut(0x74, {ssShift, ssCtrl}), "Shift+Ctrl+F5"},
                        Case{ShortCut(0x2E, {}), "Del"}, Case{ShortCut('1', {ssAlt}), "Alt+1"}}) {
    EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
  }
  // Reading is more tolerant than writing: letter case and the order of modifiers do not matter.
  EXPECT_EQ(TextToShortCut("ctrl+shift+s"), ShortCut('S', {ssCtrl, ssShift}));
  // An unknown key name makes the whole text invalid; the valid Ctrl is not kept on its own.
  EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), scNone);
  EXPECT_EQ(ShortCutToText(scNone), "");
  EXPECT_EQ(StripHotkey("&Save && Exit"), "Save & Exit");
  EXPECT_EQ(GetHotkey("Save &as"), U'A');
  // A doubled ampersand stands for a literal one and marks no letter, so the result is zero.
  EXPECT_EQ(GetHotkey("Fish && Chips"), 0u);
  // The marked letter is compared as a whole character and without regard to case, even outside
  // ASCII.
  EXPECT_TRUE(IsAccel(U'é', "Caf&é"));
  EXPECT_TRUE(IsAccel(U'É', "Caf&é"));
  EXPECT_FALSE(IsAccel(U'C', "Caf&é"));
}

TEST(MenuItems, TreeRadioGroupsAndShortcutLookup) {
  TPopupMenu menu(nullptr);
  auto* a = new TMenuItem(&menu);
  auto* b = new TMenuItem(&menu);
  auto* sub = new TMenuItem(&menu);
  auto* deep = new TMenuItem(&menu);
  for (TMenuItem* i : {a, b}) {
    i->RadioItem = true;
    menu.Items()->Add(i);
  }
  menu.Items()->Add(sub);
  sub->Add(deep);
  deep->ShortCut = ShortCut('K', {ssCtrl});
  a->SetChecked(true);
  // Both radio items are siblings with the same default grouping, so checking the second clears
  // the first.
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  // The lookup descends into sub-menus, as this item lies one level below the top.
  EXPECT_EQ(menu.FindItemByShortCut(ShortCut('K', {ssCtrl})), deep);
  deep->Enabled = false;
  EXPECT_EQ(menu.FindItemByShortCut(ShortCut('K', {ssCtrl})), nullptr);
  // The item to be added already contains the one it would be added to, so accepting it would make
  // the tree circular.
  EXPECT_THROW(deep->Add(sub), EMenuError);
  EXPECT_EQ(deep->GetParentMenu(), &menu);
  // The item leaves its parent when deleted, taking the count from three to two. The pointer to
  // its sub-item is dangling from here on.
  delete sub;  // its sub-items go with it
  EXPECT_EQ(menu.Items()->Count(), 2);
}
