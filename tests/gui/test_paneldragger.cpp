// Dragging panels: the rules of the drag (fitted sizes, arrow places, snapping), the loop driven by
// input injected while it runs (threshold, Escape, quit, Ctrl), the landing places worked out over
// real sections inside a plain form with window doubles answering the drop questions, the outline's
// picture and windows, and the GUI manager's drop hit tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "catalog/ProductInfo.h"
#include "gui/commands/GUIPanelControls.h"
#include "gui/panels/GUIPanelDragger.h"
#include "tests/gui/PanelTestSupport.h"

namespace paneldrags {

using namespace gui;
using paneltest::MakeFrame;

// Runs an action from inside a modal loop: the action is posted and runs when the loop
// dispatches it.
class TLoopScript {
 public:
  // The handler captures this window object's address and treats kRun as "run the stored action";
  // other messages go on to DefWindowProc. The action runs on whichever loop dispatches the
  // message, so a script posted before a blocking Run is executed inside that Run.
  TLoopScript() {
    FWindow = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != kRun) return DefWindowProc(h, m, w, l);
      // The action is moved out before it runs because it may call Post again. Running FAction in
      // place would let the nested Post overwrite the function while it is still executing.
      std::function<void()> action = std::move(FAction);
      if (action) action();
      return 0;
    });
  }
  ~TLoopScript() { DeallocateHWnd(FWindow); }
  // Copying is ruled out because the window's handler points back at this object, and two copies
  // would both deallocate the one handle.
  TLoopScript(const TLoopScript&) = delete;
  TLoopScript& operator=(const TLoopScript&) = delete;
  // There is room for a single action. A second Post before the first has run replaces it, so the
  // tests build sequences by posting the next step from within the current one.
  void Post(std::function<void()> action) {
    FAction = std::move(action);
    PostMessage(FWindow, kRun, 0, 0);
  }

 private:
  static constexpr UINT kRun = WM_USER + 77;
  HWND FWindow;
  std::function<void()> FAction;
};

// A form at the screen's origin holding the dragged tree (500 x 600 at its left) and a target tree
// (200 x 300 at (600, 50)); the window double W1 holds the form, answers its sections under a
// control and takes the source everywhere.
class PanelDrags : public TGUIManagerTest {
 protected:
  // The form is shown and pending messages are handled before any section is built, so the
  // sections are created on controls that already have live windows. The two panels leave free
  // space around (560, 650), below the target and right of the source, which several tests use as
  // a point over no section.
  PanelDrags() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 1000, 700);
    SourcePanel = NewPanel(0, 0, 500, 600);
    TargetPanel = NewPanel(600, 50, 200, 300);
    // The dragged tree's windows belong to its panel, which stands for the source's bar.
    Owner = std::make_unique<TRecordingSectionOwner>(SourcePanel);
    TargetOwner = std::make_unique<TRecordingSectionOwner>(Form.get());
    Form->Show();
    test::PumpPending();
    W1 = &NewCurrentWindow(AddToolsLayout());
    W1->FormHandle = Form->Handle();
    W1->OwnsDraggedNode = true;
    // Every dock site is accepted by default; a test that needs a refusal replaces this function.
    W1->CanDropAt = [](int32_t) { return true; };
    // Starts at the hit control and climbs its parents to the nearest section, so a hit on a tab
    // strip or caption inside a section still counts as that section. Without one on the way up
    // the answer is null.
    W1->SectionUnder = [](TControl* control) -> TPanelFrameSection* {
      for (TControl* c = control; c; c = c->Parent())
        if (auto* section = dynamic_cast<TPanelFrameSection*>(c)) return section;
      return nullptr;
    };
    // Drops the lines logged during setup, so that tests can compare W1's whole log with an exact
    // list.
    Factory.Log.clear();
  }
  // The order matters. The section nodes go first, since they were given the owners and stand on
  // the form's panels; then the owners free what they still hold, and the form takes its panels,
  // view components and bar manager with it. FBarManager is dangling by the time it is checked and
  // serves only as a flag that the bars module was used. Resetting the product information keeps
  // one test's settings out of the next.
  ~PanelDrags() override {
    Source.reset();
    Target.reset();
    Owner->FreePending();
    TargetOwner->FreePending();
    Form.reset();
    test::PumpPending();
    if (FBarManager) xpbars::ResetBarsModuleForTests();
    FreePanelHeaderImageList();
    ResetProductInfo();
  }
  // Created on first use, because most tests need no bars. The form owns it, so the fixture keeps
  // a plain pointer and must not delete it.
  xpbars::TxpBarManager* BarManager() {
    if (!FBarManager) FBarManager = new xpbars::TxpBarManager(Form.get());
    return FBarManager;
  }

  TXPExtPanel* NewPanel(int left, int top, int width, int height) {
    auto* panel = new TXPExtPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetKind(epkSimple);
    panel->SetBounds(left, top, width, height);
    return panel;
  }
  // Registers a view under the name, so that a layout panel with the same ViewName can find it. It
  // must be called before the sections that show the name are built. The form owns the component,
  // while FServerViews keeps the external form alive until after the main form is gone.
  TViewComponent* View(const std::string& name) {
    FServerViews.push_back(std::make_unique<TGuiTestPanel>(name, true, name));
    auto* view = new TViewComponent(Form.get());
    view->SetExternalForm(FServerViews.back().get());
    Views.Suit(nullptr, nullptr, name, view);
    return view;
  }
  // The section layout takes ownership and the returned pointer stays valid only as long as it
  // does. The floating size given here becomes the size of the drag outline, 400 x 400 unless a
  // test says otherwise.
  static TPanelLayout* AddPanel(TPanelFrameSectionLayout& section, const std::string& name, int floatWidth = 400,
                                int floatHeight = 400) {
    auto panel = std::make_unique<TPanelLayout>();
    panel->ViewName = name;
    panel->FloatingWidth = floatWidth;
    panel->FloatingHeight = floatHeight;
    return section.InsertLocalPanelLayout(std::move(panel));
  }
  // Puts all names as pages into one unsplit section. Tests that need a split tree build the
  // layout and Source themselves.
  void BuildSource(std::initializer_list<const char*> names, int floatWidth = 400, int floatHeight = 400) {
    for (const char* name : names) {
      View(name);
      AddPanel(*SourceLayout.TopSection, name, floatWidth, floatHeight);
    }
    Source = std::make_unique<TSectionNode>(Owner.get(), nullptr, nullptr, SourceLayout.TopSection.get(), SourcePanel);
    test::PumpPending();
  }
  // Uses TargetLayout as it stands, so a test that wants a dock site or another panel width must
  // set it before this call.
  void BuildTarget(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      View(name);
      AddPanel(*TargetLayout.TopSection, name);
    }
    Target = std::make_unique<TSectionNode>(TargetOwner.get(), nullptr, nullptr, TargetLayout.TopSection.get(), TargetPanel);
    test::PumpPending();
  }
  // Takes coordinates relative to the dragged tree's panel. Since that panel stands for the bar,
  // InSource(100, 100) grabs the tree 100 pixels right of and below the bar's corner.
  TPoint InSource(int x, int y) const { return SourcePanel->ClientToScreen({x, y}); }
  static TRect ScreenRect(TControl* control) {
    const TPoint origin = control->ClientToScreen({0, 0});
    return Bounds(origin.X, origin.Y, control->Width(), control->Height());
  }
  static TPoint CentreOnScreen(TControl* control) { return control->ClientToScreen({control->Width() / 2, control->Height() / 2}); }
  std::vector<std::string> Log() const { return Factory.LogOf("W1"); }
  static bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  // Counts the drag's windows through the global form list rather than through the dragger, so
  // windows that outlive the drag are noticed too.
  static int FeedbackForms() {
    int count = 0;
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (dynamic_cast<TTransparentWindow*>(Screen->Forms(i)) || dynamic_cast<TDragBorderWindow*>(Screen->Forms(i)))
        ++count;
    return count;
  }
  // Presses the left button at the screen point, so that the loop sees it held.
  void Press(TPoint screen) {
    test::MousePress(Form->Handle(), Form->ScreenToClient(screen));
    test::PumpPending();
  }
  // Unlike Press, neither Move nor Release pumps messages: the input is left for the drag's own
  // loop to take.
  void Move(TPoint screen) { test::MouseMove(Form->Handle(), Form->ScreenToClient(screen)); }
  void Release(TPoint screen) { test::MouseRelease(Form->Handle(), Form->ScreenToClient(screen)); }

  TFakeLayoutViewQueries Views;
  std::unique_ptr<TForm> Form;
  TXPExtPanel* SourcePanel = nullptr;
  TXPExtPanel* TargetPanel = nullptr;
  std::unique_ptr<TRecordingSectionOwner> Owner;
  std::unique_ptr<TRecordingSectionOwner> TargetOwner;
  // The layouts are declared before the nodes built from them, so that they are destroyed after
  // them; the nodes get plain pointers into these trees.
  TPanelFrameLayout SourceLayout{nullptr};
  TPanelFrameLayout TargetLayout{nullptr};
  std::unique_ptr<TSectionNode> Source;
  std::unique_ptr<TSectionNode> Target;
  TFakeDocumentWindow* W1 = nullptr;
  TLoopScript Script;
  std::vector<std::unique_ptr<TGuiTestPanel>> FServerViews;
  xpbars::TxpBarManager* FBarManager = nullptr;
};

// ---- The rules ----------------------------------------------------------------------------------

TEST(PanelDragRules, FittedSizesRoundHalvesToEven) {
  struct TCase {
    int available, wanted, fitted;
  };
  // The expected numbers follow one rule: a wanted size up to half of the available one stays, a
  // larger one becomes available * wanted / (available + wanted). For 200 and 150 that is 30000 /
  // 350 = 85.7, so 86. The halves show the rounding: 25 / 10 = 2.5 gives 2, and 9 / 6 = 1.5 also
  // gives 2. The pair of zeros must not divide by zero.
  for (const TCase& c : {TCase{200, 150, 86}, TCase{200, 100, 100}, TCase{201, 100, 100}, TCase{100, 100, 50},
                         TCase{5, 5, 2}, TCase{3, 3, 2}, TCase{0, 0, 0}})
    EXPECT_EQ(PanelDropFittedSize(c.available, c.wanted), c.fitted) << c.available << " " << c.wanted;
}

// Both functions answer in the order left, right, top, bottom, the order in which the dragger's
// ZoneDropWindows are indexed as well. The positions are the top left corners of 32 x 32 arrows.
TEST(PanelDragRules, ArrowsAroundASectionAndAtAWindowCentre) {
  const TPoint c{400, 300};
  // A narrow section counts as 112 wide; its height is its own.
  const auto around = SectionArrowPositions(c, 100, 300);
  // Half of the 112 counted is 56, and the arrow keeps 12 pixels from the edge: 400 - 56 + 12 =
  // 356, which is c.X - 44. On the right, 56 - 12 - 32 leaves c.X + 12. With the true width of 100
  // the arrows would stand closer together.
  EXPECT_EQ(around[0], (TPoint{c.X - 44, c.Y - 16}));
  EXPECT_EQ(around[1], (TPoint{c.X + 12, c.Y - 16}));
  EXPECT_EQ(around[2], (TPoint{c.X - 16, c.Y - 150 + 12}));
  EXPECT_EQ(around[3], (TPoint{c.X - 16, c.Y + 150 - 44}));
  // The cross has fixed distances from the centre and takes no size. It is not quite symmetrical:
  // the left arrow ends 16 pixels before the centre and the right one starts 17 after it, so the
  // values are written out one by one.
  const auto cross = WindowArrowPositions(c);
  EXPECT_EQ(cross[0], (TPoint{c.X - 48, c.Y - 16}));
  EXPECT_EQ(cross[1], (TPoint{c.X + 17, c.Y - 16}));
  EXPECT_EQ(cross[2], (TPoint{c.X - 14, c.Y - 49}));
  EXPECT_EQ(cross[3], (TPoint{c.X - 14, c.Y + 15}));
}

// The offset is what must be added to the outline to make the edges meet, worked out for each
// axis. An outline whose left is 310 needs -10 to touch the bar's right edge at 300.
TEST(PanelDragRules, SnappingWithinFifteenPixels) {
  const TRect bar = Rect(100, 100, 300, 400);  // another floating panel bar
  struct TCase {
    const char* what;
    TRect outline;
    TPoint offset;
  };
  // The limit is inclusive: 15 snaps and 16 does not. Being near on one axis is not enough, so the
  // outline starting at y = 420, 20 below the bar's bottom, gets no horizontal snap either, while
  // at 412 both axes snap. In the last case the right edge is -105 + 200 = 95, hence +5.
  for (const TCase& c : {
           TCase{"20 pixels right of the bar's right edge", Bounds(320, 150, 200, 200), {0, 0}},
           TCase{"10 pixels right of it", Bounds(310, 150, 200, 200), {-10, 0}},
           TCase{"15 pixels right of it", Bounds(315, 150, 200, 200), {-15, 0}},
           TCase{"16 pixels right of it", Bounds(316, 150, 200, 200), {0, 0}},
           TCase{"10 right, but far below the bar", Bounds(310, 420, 200, 200), {0, 0}},
           TCase{"10 right, 12 below the bar's bottom", Bounds(310, 412, 200, 200), {-10, -12}},
           TCase{"right edge 5 left of the bar's left edge", Bounds(-105, 150, 200, 200), {5, 0}},
       }) {
    const TPoint offset = PanelDragSnapOffset(c.outline, {bar});
    EXPECT_EQ(offset, c.offset) << c.what;
  }
  // The smallest offset wins; the first found wins a tie.
  EXPECT_EQ(PanelDragSnapOffset(Bounds(310, 150, 200, 200), {bar, Rect(0, 0, 308, 1000)}), (TPoint{-2, 0}));
  // The bar asks for -10 and the second rectangle, whose right edge is at 320, for +10. The
  // distances are equal, so the order of the list decides.
  EXPECT_EQ(PanelDragSnapOffset(Bounds(310, 150, 200, 200), {bar, Rect(0, 0, 320, 1000)}), (TPoint{-10, 0}));
}

// ---- The loop -------------------------------------------------------------------------------------

TEST_F(PanelDrags, APressWithoutTenPixelsOfMovementChangesNothing) {
  BuildSource({"A"});
  const TPoint start = InSource(100, 100);
  Press(start);
  TPanelDragger dragger(Source.get(), false);
  // The script has to be posted before Run, which returns only when the drag is over. Nine pixels
  // on both axes still stay under the threshold, which shows that the two distances are not added
  // up.
  Script.Post([&] {
    Move({start.X + 9, start.Y + 9});
    Release({start.X + 9, start.Y + 9});
  });
  dragger.Run();
  test::PumpPending();
  EXPECT_FALSE(dragger.StartedDrag);
  EXPECT_EQ(dragger.StartPoint, start);
  // An empty log means the windows were not even told that a drag began; that call waits until the
  // threshold is passed.
  EXPECT_TRUE(Log().empty()) << Log().front();
  EXPECT_EQ(FeedbackForms(), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PanelDrags, EscapeAfterAMoveFreesTheWindowsAndEndsEveryWindowsDrag) {
  BuildSource({"A"});
  // A second window, made after the fixture cleared the log, so its own log still starts with
  // "Initialize". It shows that the start and end of a drag reach windows that have no part in it.
  TFakeDocumentWindow& w2 = NewCurrentWindow(AddToolsLayout());
  const TPoint start = InSource(100, 100);
  Press(start);
  TPanelDragger dragger(Source.get(), false);
  int feedbackDuringDrag = 0;
  Script.Post([&] {
    Move({start.X + 40, start.Y + 40});
    // Posting again from inside the action gives the loop a turn to handle the move, so the
    // outline exists when its windows are counted.
    Script.Post([&] {
      feedbackDuringDrag = FeedbackForms();
      test::KeyClick(Form->Handle(), VK_ESCAPE);
      // The release follows the Escape so that the left button is not left held for later tests;
      // the drag is already cancelled by then.
      Release({start.X + 40, start.Y + 40});
    });
  });
  dragger.Run();
  test::PumpPending();
  EXPECT_TRUE(dragger.StartedDrag);
  EXPECT_TRUE(dragger.Cancelled());
  EXPECT_GT(feedbackDuringDrag, 0);
  EXPECT_EQ(FeedbackForms(), 0);
  EXPECT_EQ(dragger.DragWindow, nullptr);
  EXPECT_EQ(dragger.TabInsertion, nullptr);
  // No drop line follows "EndPanelDrag": a cancelled drag still closes what it opened but moves
  // nothing.
  EXPECT_EQ(Log(), (std::vector<std::string>{"BeginPanelDrag", "EndPanelDrag"}));
  EXPECT_EQ(Factory.LogOf(w2.Name), (std::vector<std::string>{"Initialize", "BeginPanelDrag", "EndPanelDrag"}));
}

TEST_F(PanelDrags, AQuitDuringTheDragIsPostedAgainAndNothingDrops) {
  BuildSource({"A"});
  const TPoint start = InSource(100, 100);
  Press(start);
  TPanelDragger dragger(Source.get(), false);
  Script.Post([&] {
    Move({start.X + 40, start.Y + 40});
    // The quit is taken from the queue by the drag's own loop. Unless Run posts it again with the
    // same exit code, the outer message loop would never learn that the program should end.
    PostQuitMessage(3);
  });
  dragger.Run();
  TMsg msg;
  bool quit = false;
  // Messages are removed without being dispatched until the quit with code 3 turns up. The bound
  // of 1000 and the non-blocking PeekMessage make a missing quit fail the test instead of hanging
  // it.
  for (int i = 0; i < 1000 && !quit && PeekMessage(msg, nullptr, 0, 0, PM_REMOVE); ++i)
    quit = msg.message == WM_QUIT && msg.wParam == 3;
  EXPECT_TRUE(quit);
  EXPECT_TRUE(dragger.Cancelled());
  EXPECT_EQ(Log(), (std::vector<std::string>{"BeginPanelDrag", "EndPanelDrag"}));
  // The quit ended the loop with the button still down, so it is released here, and the
  // application's terminated state is cleared so that it does not carry over into later tests.
  Release({start.X + 40, start.Y + 40});
  test::PumpPending();
  Application->ResetTerminated();
}

TEST_F(PanelDrags, ReleasingCtrlOverASectionUpdatesAtOnce) {
  BuildSource({"A"});
  BuildTarget({"T"});
  const TPoint start = InSource(100, 100);
  const TPoint over = CentreOnScreen(Target->Frame());
  Press(start);
  TPanelDragger dragger(Source.get(), false);
  TRect overSection, afterRepeat, floatingWithCtrl;
  // Each nested post is one turn of the loop: move, repeated key, real key-down, key-up with
  // release. The outline is sampled at the start of the next step, after the loop has handled the
  // input of the one before.
  Script.Post([&] {
    Move(over);
    Script.Post([&] {
      overSection = dragger.DrawRect;
      // A repeated key-down of a held Ctrl (previous state down) changes nothing.
      PostMessage(Form->Handle(), WM_KEYDOWN, VK_CONTROL, LPARAM{1} | LPARAM{1} << 30);
      Script.Post([&] {
        afterRepeat = dragger.DrawRect;
        test::KeyPress(Form->Handle(), VK_CONTROL, {ssCtrl});
        Script.Post([&] {
          floatingWithCtrl = dragger.DrawRect;
          // No mouse move lies between the key-up and the release. A drop into the section
          // therefore proves that the key-up alone worked out the target again; otherwise the tree
          // would have been dropped as floating.
          test::KeyRelease(Form->Handle(), VK_CONTROL);
          Release(over);
        });
      });
    });
  });
  dragger.Run();
  test::PumpPending();
  EXPECT_EQ(overSection, ScreenRect(Target->Frame()));
  EXPECT_EQ(afterRepeat, overSection);
  // The Ctrl key-down floated the outline at the pointer, where the offset from the bar put it,
  // without snapping.
  EXPECT_EQ(floatingWithCtrl, Bounds(over.X - 100, over.Y - 100, 400, 400));
  // The key-up made the section the target before the release dropped there.
  EXPECT_EQ(W1->DroppedInto, Target->Frame());
}

TEST_F(PanelDrags, AHeaderPressDragsThroughTheInstalledStarter) {
  BuildSource({"A"});
  // The starter is shared by the whole program, so the former one is kept and put back after the
  // drag.
  const TPanelDragStarter previous = PanelDragStarter();
  InstallPanelDragger();
  TXPPanel* caption = Source->Frame()->pnlCaption;
  const TPoint press = caption->ClientToScreen({caption->Width() - 40, caption->Height() / 2});
  // The input comes once the press has started the drag's loop.
  Script.Post([&] {
    // The outer action is posted before the press and only posts another, which moves the mouse
    // input one turn later.
    Script.Post([&] {
      Move({press.X + 200, press.Y + 300});
      Release({press.X + 200, press.Y + 300});
    });
  });
  test::MousePress(Form->Handle(), Form->ScreenToClient(press));
  // Dispatching the press starts the drag, and the drag's loop runs inside this call, so the drop
  // has already happened when it returns.
  test::PumpPending();
  SetPanelDragStarter(previous);
  // The whole tree floats where the pointer left it, 400 x 400, the pointer as far from the
  // outline's right and top edges as it was from the bar's (the nearer ones).
  const TPoint corner = SourcePanel->ClientToScreen({0, 0});
  // The first bracket is the pointer's distance to the bar's right edge. With the bar's left at 0
  // and a press at x = 460 it is 40; the pointer ends at 660, the outline's right edge at 700 and
  // its left at 300.
  const TPoint expected{press.X + 200 + (corner.X + 500 - press.X) - 400, press.Y + 300 - (press.Y - corner.Y)};
  EXPECT_EQ(Log(), (std::vector<std::string>{"BeginPanelDrag", "EndPanelDrag",
                                             "DropNodeIntoDockSite 4 " + std::to_string(expected.X) + "," +
                                                 std::to_string(expected.Y)}));
  // A press on the caption drags the whole tree, not just the page shown.
  EXPECT_EQ(W1->DroppedNode, Source.get());
}

TEST_F(PanelDrags, LosingTheCaptureEndsTheDragWithItsDrop) {
  BuildSource({"A"});
  const TPoint start = InSource(100, 100);
  Press(start);
  TPanelDragger dragger(Source.get(), false);
  Script.Post([&] {
    Move({560, 650});
    Script.Post([&] { ReleaseCapture(); });
  });
  dragger.Run();
  EXPECT_FALSE(dragger.Cancelled());
  // Losing the capture counts as letting go, not as a cancel. The pointer was 100 pixels from the
  // bar's corner on both axes, so (560, 650) puts the outline's corner at (460, 550); site 4
  // stands for a floating drop.
  EXPECT_EQ(Log(), (std::vector<std::string>{"BeginPanelDrag", "EndPanelDrag", "DropNodeIntoDockSite 4 460,550"}));
  Release({560, 650});
  test::PumpPending();
}

TEST_F(PanelDrags, MovesQueuedUpMeanwhileUpdateOnceAtTheLatestPoint) {
  BuildSource({"A"});
  std::vector<TPoint> probed;
  // The window is asked for a dock zone whenever the target is worked out, which makes this a
  // probe for updates. Repeats of the same point are merged, because one update may ask more than
  // once. Answering false keeps the drag floating.
  W1->DockZoneAt = [&](TPoint p, int32_t&, TRect&) {
    if (probed.empty() || !(probed.back() == p)) probed.push_back(p);
    return false;
  };
  const TPoint start = InSource(100, 100);
  const TPoint last{start.X + 120, start.Y + 60};
  Press(start);
  TPanelDragger dragger(Source.get(), false);
  Script.Post([&] {
    // All three moves, (40, 20), (80, 40) and (120, 60) from the start, are queued before the loop
    // can take the first. The last equals the release point.
    for (int step = 1; step <= 3; ++step) Move({start.X + 40 * step, start.Y + 20 * step});
    Release(last);
  });
  dragger.Run();
  test::PumpPending();
  EXPECT_EQ(probed, std::vector<TPoint>{last});
  EXPECT_EQ(Log(), (std::vector<std::string>{"BeginPanelDrag", "EndPanelDrag", "DropNodeIntoDockSite 4 " +
                                             std::to_string(last.X - 100) + "," + std::to_string(last.Y - 100)}));
}

TEST_F(PanelDrags, AFloatingOutlineSnapsToAnotherFloatingPanelBar) {
  BuildSource({"A"});
  View("F");
  TPanelFrameLayout floating{nullptr};
  // The frame has to be floating and without a dock site so that its bar counts among the bars the
  // outline can snap to.
  floating.State = ePSFloating;
  floating.DockSite = eDSNone;
  floating.FloatLeft = 200;
  floating.FloatTop = 150;
  floating.FloatingWidth = 200;
  floating.FloatingHeight = 250;
  AddPanel(*floating.TopSection, "F");
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(Form.get(), BarManager(), &floating);
  test::PumpPending();
  ASSERT_NE(frame->Bar()->BarControl(), nullptr);
  TRect bar;
  // The cases are measured from the bar's real window rectangle, since it need not match the
  // floating size in the layout.
  ASSERT_TRUE(GetWindowRect(frame->Bar()->BarControl()->Handle(), bar));
  TPanelDragger dragger(Source.get(), false);
  // From here on most tests call BeginDrag, UpdateAt and EndDrag directly, in that order, instead
  // of running the loop. This gives exact points without injected input, and the dragger's state
  // can be read between the steps.
  dragger.BeginDrag(InSource(100, 100));  // the pointer 100 pixels right of and below the corner
  struct TCase {
    int gap, left;
  };
  // Adding 100 to the pointer cancels the grab offset, so the outline's left edge would fall
  // exactly gap pixels from the bar's right. A gap of 20 is too far to snap, 10 is pulled to 0,
  // and -30 is an overlap too deep to snap. The top stays 50 below the bar's, out of reach of a
  // vertical snap.
  for (const TCase& c : {TCase{20, bar.Right + 20}, TCase{10, bar.Right}, TCase{-30, bar.Right - 30}}) {
    dragger.UpdateAt({bar.Right + c.gap + 100, bar.Top + 150}, false);
    EXPECT_EQ(dragger.TargetDockSite, eDSNone);
    EXPECT_EQ(dragger.DrawRect.Left, c.left) << c.gap;
    EXPECT_EQ(dragger.DrawRect.Top, bar.Top + 50) << c.gap;
  }
  // Ctrl held: no snapping.
  dragger.UpdateAt({bar.Right + 10 + 100, bar.Top + 150}, true);
  EXPECT_EQ(dragger.DrawRect.Left, bar.Right + 10);
  // True cancels: the drag's windows are freed and nothing is dropped. EndDrag(false) carries out
  // the drop at the last target.
  dragger.EndDrag(true);
}

// ---- Landing places --------------------------------------------------------------------------------

TEST_F(PanelDrags, FittedWidthAndRatioOfADropAtTheLeftOfASection) {
  BuildSource({"A"}, 150, 120);
  BuildTarget({"T"});
  // The numbers below hold only for a section 200 wide: 200 * 150 / 350 gives 86.
  ASSERT_EQ(Target->Frame()->Width(), 200);
  TPanelDragger dragger(Source.get(), false);
  EXPECT_EQ(dragger.FloatWidth, 150);
  dragger.BeginDrag(InSource(100, 100));
  // The pointer has to visit the section first, because that update places the arrows; only then
  // can a point on one of them be taken from its window.
  dragger.UpdateAt(CentreOnScreen(Target->Frame()), false);
  ASSERT_EQ(dragger.TargetFrame, Target->Frame());
  ASSERT_TRUE(dragger.ZoneDropsVisible);
  // On the left arrow: the left 86 pixels of the section.
  const TRect left = dragger.ZoneDropWindows[0]->BoundsRect();
  dragger.UpdateAt({left.Left + 5, left.Top + 5}, false);
  EXPECT_TRUE(dragger.PointerOnArrow());
  EXPECT_EQ(dragger.DropType, eDTLeft);
  // A drop at a side makes a new section rather than a tab, so there is no tab index and -1 is
  // passed on.
  EXPECT_EQ(dragger.DropIndex, -1);
  const TRect section = Target->Frame()->BoundsRect();
  const TPoint origin = Target->Frame()->ClientToScreen({0, 0});
  EXPECT_EQ(dragger.DrawRect, Bounds(origin.X, origin.Y, 86, section.Height()));
  dragger.EndDrag(false);
  // The 43 is the new section's share in percent: 86 of 200.
  EXPECT_EQ(Log().back(), "DropNodeIntoSection 43 -1 0");
}

TEST_F(PanelDrags, AFloatWidthOfHalfTheSectionStays) {
  BuildSource({"A"}, 100, 120);
  BuildTarget({"T"});
  TPanelDragger dragger(Source.get(), false);
  dragger.BeginDrag(InSource(100, 100));
  dragger.UpdateAt(CentreOnScreen(Target->Frame()), false);
  const TRect left = dragger.ZoneDropWindows[0]->BoundsRect();
  dragger.UpdateAt({left.Left + 5, left.Top + 5}, false);
  // Half of 200 is the largest width left as it is. The share logged below is then 50 percent.
  EXPECT_EQ(dragger.DrawRect.Width(), 100);
  dragger.EndDrag(false);
  EXPECT_EQ(Log().back(), "DropNodeIntoSection 50 -1 0");
}

TEST_F(PanelDrags, WithoutSplittedPanelsNoArrowShows) {
  WriteFile("inst/System/Product.Workfield", "[UI]\nSplittedPanels=False\n");
  // The product information has to be read again to see the file just written; the fixture's
  // destructor resets it once more for the next test.
  ResetProductInfo();
  BuildSource({"A"});
  BuildTarget({"T"});
  TPanelDragger dragger(Source.get(), false);
  dragger.BeginDrag(InSource(100, 100));
  // One point lies over a section and one over free space, so both the arrows around a section and
  // the cross at the window's centre are covered.
  for (const TPoint p : {CentreOnScreen(Target->Frame()), TPoint{560, 650}}) {
    dragger.UpdateAt(p, false);
    EXPECT_FALSE(dragger.ZoneDropsVisible);
    for (auto& arrow : dragger.ZoneDropWindows) EXPECT_FALSE(arrow->Visible());
  }
  dragger.EndDrag(true);
}

TEST_F(PanelDrags, ArrowsAroundANarrowSection) {
  BuildSource({"A"});
  // The panel is narrowed before the target is built, so the section is 100 wide from the start,
  // less than the 112 that the arrows count with.
  TargetPanel->SetBounds(600, 50, 100, 300);
  BuildTarget({"T"});
  TPanelDragger dragger(Source.get(), false);
  dragger.BeginDrag(InSource(100, 100));
  const TPoint c = CentreOnScreen(Target->Frame());
  dragger.UpdateAt(c, false);
  ASSERT_TRUE(dragger.ZoneDropsVisible);
  // A null ZoneDropsForm together with visible arrows means that they belong to a section, not to
  // a window's cross.
  EXPECT_EQ(dragger.ZoneDropsForm, nullptr);
  EXPECT_EQ(dragger.ZoneDropWindows[0]->BoundsRect(), Bounds(c.X - 44, c.Y - 16, 32, 32));
  EXPECT_EQ(dragger.ZoneDropWindows[1]->BoundsRect(), Bounds(c.X + 12, c.Y - 16, 32, 32));
  for (auto& arrow : dragger.ZoneDropWindows) EXPECT_TRUE(IsWindowVisible(arrow->Handle()));
  dragger.EndDrag(true);
}

TEST_F(PanelDrags, TheCrossAtAWindowsCentreDocksAtItsEdgeOrJoinsTheFrameThere) {
  BuildSource({"A"});
  // Refusing only the top shows that the arrows are hidden one by one, each by the window's answer
  // for its own site.
  W1->CanDropAt = [](int32_t site) { return site != eDSTop; };
  TPanelFrameLayout dockedLayout{nullptr};
  AddPanel(*dockedLayout.TopSection, "D1");
  AddPanel(*dockedLayout.TopSection, "D2");
  View("D1");
  View("D2");
  TPanelFrame* docked = MakeFrame(*Form, dockedLayout);
  TRect client;
  GetClientRect(Form->Handle(), client);
  // The cross stands at the centre of the client area, not of the window with its frame and title.
  const TPoint c = Form->ClientToScreen({client.Width() / 2, client.Height() / 2});
  struct TCase {
    bool frameAtLeft;
    const char* drop;
  };
  // The same arrow is tried twice. With nothing docked at the left the source docks there as site
  // 0; with a frame already registered at that side it joins the frame's first section instead.
  for (const TCase& t : {TCase{false, "DropNodeIntoDockSite 0 "}, TCase{true, "DropNodeIntoSection"}}) {
    W1->DockedFrames.clear();
    if (t.frameAtLeft) W1->DockedFrames[dsLeft] = docked;
    TPanelDragger dragger(Source.get(), false);
    dragger.BeginDrag(InSource(100, 100));
    // Free space of the window (the form between the trees): the cross stands at its centre.
    dragger.UpdateAt({560, 650}, false);
    ASSERT_EQ(dragger.ZoneDropsForm, W1);
    EXPECT_EQ(dragger.TargetFrame, nullptr);
    EXPECT_EQ(dragger.TargetDockSite, eDSNone);
    EXPECT_EQ(dragger.ZoneDropWindows[0]->BoundsRect(), Bounds(c.X - 48, c.Y - 16, 32, 32));
    EXPECT_EQ(dragger.ZoneDropWindows[3]->BoundsRect(), Bounds(c.X - 14, c.Y + 15, 32, 32));
    // The window cannot take the source at the top: that arrow hides.
    EXPECT_TRUE(dragger.ZoneDropWindows[0]->Visible());
    EXPECT_FALSE(dragger.ZoneDropWindows[2]->Visible());
    // This point is inside the left arrow, which covers c.X - 48 to c.X - 16 and c.Y - 16 to c.Y +
    // 16.
    dragger.UpdateAt({c.X - 40, c.Y - 10}, false);
    EXPECT_TRUE(dragger.PointerOnArrow());
    EXPECT_EQ(dragger.TargetForm, W1);
    EXPECT_EQ(dragger.TargetDockSite, eDSLeft);
    if (t.frameAtLeft) {
      EXPECT_EQ(dragger.TargetFrame, docked->GetFirstSection());
      // The frame holds D1 and D2, so index 2 appends the source after both.
      EXPECT_EQ(dragger.DropIndex, 2);
      EXPECT_EQ(dragger.DropType, eDTAddTabs);
    }
    // Clears the lines of the drag's start and of the earlier pass, so that the log's last line
    // can only come from this drop.
    Factory.Log.clear();
    dragger.EndDrag(false);
    ASSERT_FALSE(Log().empty());
    EXPECT_TRUE(Log().back().starts_with(t.drop)) << Log().back();
    if (t.frameAtLeft) {
      EXPECT_EQ(W1->DroppedInto, docked->GetFirstSection());
    }
  }
}

TEST_F(PanelDrags, AWholeFrameNeverTargetsItsOwnSections) {
  for (const char* name : {"A", "B"}) View(name);
  TPanelFrameSectionLayout& top = *SourceLayout.TopSection;
  // The split gives the layout two sub-nodes, each with its own panel, so the dragged tree has an
  // inner section that could wrongly be offered as a target.
  top.Split(true);
  AddPanel(*top.SubNode1, "A");
  AddPanel(*top.SubNode2, "B");
  Source = std::make_unique<TSectionNode>(Owner.get(), nullptr, nullptr, &top, SourcePanel);
  test::PumpPending();
  ASSERT_TRUE(Source->IsSplit());
  TPanelDragger dragger(Source.get(), false);
  dragger.BeginDrag(InSource(20, 20));
  // The same point is tried with and without Ctrl. Dropping a tree into one of its own sections
  // would put it inside itself, so in both cases it only floats.
  dragger.UpdateAt(CentreOnScreen(Source->Node2()->Frame()), true);
  EXPECT_EQ(dragger.TargetFrame, nullptr);
  dragger.UpdateAt(CentreOnScreen(Source->Node2()->Frame()), false);
  EXPECT_EQ(dragger.TargetFrame, nullptr);
  EXPECT_EQ(dragger.TargetDockSite, eDSNone);
  dragger.EndDrag(true);
}

TEST_F(PanelDrags, ATabOverItsOwnSectionTargetsItWithTheIndexPastItRaised) {
  BuildSource({"A", "B", "C"});
  TPanelFrameSection* own = Source->Frame();
  ASSERT_EQ(own->PageCount(), 3);
  own->SetCurrentPageIndex(0);
  // With true the dragger takes just the current page, not the whole tree. That is why its own
  // section is a valid target here, unlike in the test above.
  TPanelDragger dragger(Source.get(), true);
  EXPECT_EQ(dragger.SourceIndex, 0);
  EXPECT_EQ(dragger.SourcePages, 3);
  dragger.BeginDrag(InSource(20, 20));
  // The pointer is 3 pixels into the second tab, index 1. That lies past the dragged page's index
  // 0, so the index is raised by one to 2, counted while the page is still in its old place.
  const TRect tab = own->PageTabs->TabRect(1);
  dragger.UpdateAt(own->PageTabs->ClientToScreen({tab.Left + 3, tab.Top + 3}), false);
  EXPECT_EQ(dragger.TargetFrame, own);
  EXPECT_EQ(dragger.DropType, eDTAddTabs);
  EXPECT_EQ(dragger.DropIndex, 2);
  EXPECT_TRUE(dragger.InsertionVisible);
  EXPECT_EQ(dragger.TriangleDir, eApexUp);
  dragger.EndDrag(true);
}

TEST_F(PanelDrags, OverAnUnpinnedLeftFrameTheTrianglePointsLeft) {
  BuildSource({"A"});
  // The dock site has to be in the layout before the target is built; the triangle's direction
  // depends on it.
  TargetLayout.DockSite = eDSLeft;
  BuildTarget({"T"});
  // The owner double answers with fixed values: the frame is unpinned, a drop would take index 1,
  // and the triangle's tip belongs at (640, 120).
  TargetOwner->Unpinned = true;
  TargetOwner->DropIndex = 1;
  TargetOwner->TabInsertion = {640, 120};
  TPanelDragger dragger(Source.get(), false);
  dragger.BeginDrag(InSource(100, 100));
  dragger.UpdateAt(CentreOnScreen(Target->Frame()), false);
  ASSERT_EQ(dragger.TargetFrame, Target->Frame());
  EXPECT_EQ(dragger.DropIndex, 1);
  EXPECT_EQ(dragger.TriangleDir, eApexLeft);
  EXPECT_EQ(dragger.TriangleApex, (TPoint{640, 120}));
  ASSERT_NE(dragger.TabInsertion, nullptr);
  // The window is 10 x 10 with its tip at the middle of the left edge, so its top is 120 - 5 =
  // 115.
  EXPECT_EQ(dragger.TabInsertion->BoundsRect(), Bounds(640, 115, 10, 10));
  EXPECT_TRUE(IsWindowVisible(dragger.TabInsertion->Handle()));
  // The frame is unpinned: no arrows around its section.
  EXPECT_FALSE(dragger.ZoneDropsVisible && dragger.ZoneDropsForm == nullptr);
  dragger.EndDrag(true);
}

TEST_F(PanelDrags, TheFloatingOutlineStaysBelowTheMonitorsTop) {
  BuildSource({"A"});
  TPanelDragger dragger(Source.get(), false);
  // Near the bar's bottom: the offset counts from the bottom edge.
  dragger.BeginDrag(InSource(100, 590));
  EXPECT_FALSE(dragger.OffsetIsFromTop);
  // The panel is 600 high and the press was at y = 590, which leaves 10 to the bottom edge; the
  // horizontal offset still counts from the left.
  EXPECT_EQ(dragger.Offset, (TPoint{100, 10}));
  dragger.UpdateAt({560, 5}, true);
  // With the pointer at y = 5 the outline's bottom would be at 15 and its top at 15 - 400 = -385.
  // It is moved down to 0 and keeps its full height.
  EXPECT_EQ(dragger.DrawRect.Top, 0);
  EXPECT_EQ(dragger.DrawRect.Height(), 400);
  // 10 pixels from the work area's left edge: it snaps there, except with Ctrl held.
  dragger.UpdateAt({110, 500}, true);
  EXPECT_EQ(dragger.DrawRect.Left, 10);
  dragger.UpdateAt({110, 500}, false);
  EXPECT_EQ(dragger.DrawRect.Left, 0);
  // Goes back to the clamped position, so that the drop shows the corrected top being used: 560 -
  // 100 = 460 and 0, not -385.
  dragger.UpdateAt({560, 5}, true);
  dragger.EndDrag(false);
  EXPECT_EQ(Log().back(), "DropNodeIntoDockSite 4 460,0");
}

// ---- The outline ---------------------------------------------------------------------------------------

TEST_F(PanelDrags, TheOutlinesPictureAndWindows) {
  BuildSource({"A"});
  TPanelDragger dragger(Source.get(), false);
  dragger.BeginDrag(InSource(100, 100));
  TPanelDragCursor& outline = *dragger.DragWindow;
  ASSERT_NE(outline.ImageBitmap(), nullptr);
  // The picture is limited to 300 x 400 although the tree is 500 x 600; the outline remembers the
  // real size separately, and the borders make up the difference.
  EXPECT_EQ(outline.ImageBitmap()->Width(), 300);
  EXPECT_EQ(outline.ImageBitmap()->Height(), 400);
  EXPECT_EQ(outline.RealWidth(), 500);
  struct TAlpha {
    int x, y, alpha;
  };
  // The border is 4 pixels wide and opaque, also at 496 and 596, outside the picture. Inside, the
  // picture is nearly opaque at (4, 4) and down to 64 at (150, 200). The point (300, 200) is just
  // past the picture's width and not on a border, so it is fully transparent.
  for (const TAlpha& a : {TAlpha{0, 100, 255}, TAlpha{3, 100, 255}, TAlpha{100, 3, 255}, TAlpha{496, 100, 255},
                          TAlpha{100, 596, 255}, TAlpha{150, 200, 64}, TAlpha{4, 4, 249}, TAlpha{300, 200, 0}})
    EXPECT_EQ(outline.GetPixelAlpha(a.x, a.y), a.alpha) << a.x << "," << a.y;

  // Borders only when the rectangle is larger than the picture.
  outline.PlaceFloating(Bounds(50, 60, 200, 150));
  EXPECT_TRUE(IsWindowVisible(outline.Handle()));
  EXPECT_EQ(outline.BoundsRect(), Bounds(50, 60, 200, 150));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(IsWindowVisible(outline.Border(i)->Handle())) << i;
  outline.PlaceFloating(Bounds(50, 60, 500, 600));
  EXPECT_EQ(outline.BoundsRect(), Bounds(50, 60, 300, 400));
  // Left, top, right, bottom. The picture's window already draws the start of the left and top
  // borders, so those strips begin where it ends: 60 + 400 = 460 and 50 + 300 = 350. The right and
  // bottom strips cover the full length.
  const TRect borders[4] = {Rect(50, 460, 54, 660), Rect(350, 60, 550, 64), Rect(546, 60, 550, 660), Rect(50, 656, 550, 660)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(IsWindowVisible(outline.Border(i)->Handle())) << i;
    TRect r;
    GetWindowRect(outline.Border(i)->Handle(), r);
    EXPECT_EQ(r, borders[i]) << i;
  }

  // Docked: the preview window is made again only for a new rectangle.
  outline.PlaceDocked(Rect(10, 20, 210, 320));
  TDockZoneWindow* zone = outline.DockZoneWindow();
  // The floating and the docked picture exclude each other: placing the outline docked hides the
  // main window and all four borders.
  EXPECT_FALSE(IsWindowVisible(outline.Handle()));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(IsWindowVisible(outline.Border(i)->Handle())) << i;
  EXPECT_TRUE(IsWindowVisible(zone->Handle()));
  outline.PlaceDocked(Rect(10, 20, 210, 320));
  EXPECT_EQ(outline.DockZoneWindow(), zone);
  outline.PlaceDocked(Rect(10, 20, 210, 330));
  EXPECT_NE(outline.DockZoneWindow(), zone);
  EXPECT_EQ(outline.DockZoneWindow()->BoundsRect(), Rect(10, 20, 210, 330));
  dragger.EndDrag(true);
}

// The window is 10 x 10 and the apex is the tip's position. A triangle pointing left has its tip
// in the middle of its left edge, so the window starts at (100, 195); one pointing right ends at
// the tip and starts at x = 90.
TEST(PanelDragWindows, TheTriangleIsPlacedByItsDirection) {
  struct TCase {
    TTriangleDirection direction;
    TPoint place;
  };
  const TPoint apex{100, 200};
  for (const TCase& c : {TCase{eApexLeft, {100, 195}}, TCase{eApexRight, {90, 195}}, TCase{eApexUp, {95, 200}},
                         TCase{eApexDown, {95, 190}}})
    EXPECT_EQ(TTabInsertionWindow::PlaceFor(apex, c.direction), c.place) << c.direction;
  EXPECT_STREQ(TDropZoneWindow::PictureName(eDTLeft), "PanelDragArrow_Left.Bmp");
  EXPECT_STREQ(TDropZoneWindow::PictureName(eDTBottom), "PanelDragArrow_Bottom.Bmp");
}

TEST_F(PanelDrags, AnArrowShowsItsPictureFromTheButtonFolder) {
  // Only the left arrow's picture is copied, so the right arrow further down has none to load.
  std::filesystem::create_directories(Path("inst/System/Buttons"));
  std::filesystem::copy_file(std::string(ZEB_SOURCE_BUTTONS_DIR) + "/PanelDragArrow_Left.Bmp",
                             Path("inst/System/Buttons/PanelDragArrow_Left.Bmp"));
  TDropZoneWindow left(nullptr, eDTLeft);
  left.Setup();
  ASSERT_EQ(left.Bitmap().Width(), 32);
  ASSERT_EQ(left.Bitmap().Height(), 32);
  // Reads a pixel as 32 bits: alpha in the highest byte, then red, green and blue in the lowest.
  auto pixel = [&](int x, int y) { return static_cast<const uint32_t*>(left.Bitmap().ScanLine(y))[x]; };
  // Every pixel at alpha 200; the arrow's shaft is blue, the tile around it light.
  const uint32_t shaft = pixel(20, 15), tile = pixel(4, 4);
  EXPECT_EQ(shaft >> 24, 200u);
  EXPECT_EQ(tile >> 24, 200u);
  // Blue against red tells the shaft from the tile without fixing the exact colours; the tile's
  // red above 180 shows that it is light.
  EXPECT_GT(shaft & 0xFF, (shaft >> 16) & 0xFF);
  EXPECT_GT((tile >> 16) & 0xFF, 180u);
  // Without the picture the arrow is a plain square in the dock zone colour.
  TDropZoneWindow right(nullptr, eDTRight);
  right.Setup();
  EXPECT_EQ(static_cast<const uint32_t*>(right.Bitmap().ScanLine(4))[4] >> 24, 200u);
}

// ---- The GUI manager's hit tests ------------------------------------------------------------------------

TEST_F(PanelDrags, FindPanelDropFormLooksPastSplittersAndBorderWindows) {
  // The tree is split by hand because the test needs a splitter between two sections.
  for (const char* name : {"A", "B"}) View(name);
  TPanelFrameSectionLayout& top = *SourceLayout.TopSection;
  top.Split(true);
  top.FSplitType = eSTVertical;
  AddPanel(*top.SubNode1, "A");
  AddPanel(*top.SubNode2, "B");
  Source = std::make_unique<TSectionNode>(Owner.get(), nullptr, nullptr, &top, SourcePanel);
  test::PumpPending();
  TPanelFrameSplitter* splitter = Source->GetSplitter();
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(splitter->Kind(), skVertical);
  // The point is on the splitter itself, which belongs to neither section, yet the hit test has to
  // answer with the first one.
  const TPoint onSplitter = splitter->ClientToScreen({splitter->Width() - 1, splitter->Height() / 2});
  int32_t dockStyle = 0;
  TRect rect;
  TPanelFrameSection* section = nullptr;
  IDocumentWindow* window = nullptr;
  ASSERT_EQ(Manager->FindPanelDropForm(onSplitter.X, onSplitter.Y, nullptr, dockStyle, rect, section, window), S_OK);
  EXPECT_EQ(section, Source->Node1()->Frame());
  EXPECT_EQ(window, W1);
  // The window reported no dock zone, so the style is 4, the same value that a floating drop logs.
  EXPECT_EQ(dockStyle, 4);

  // A border window of the outline: the point 8 pixels right and down of it is probed.
  TDragBorderWindow border(nullptr);
  const TPoint b = CentreOnScreen(Source->Node2()->Frame());
  // The border window covers b.X - 4 to b.X and likewise in y, so the probe at b - 2 hits it.
  // Eight pixels on is b + 6, still inside the second section.
  border.SetBounds(b.X - 4, b.Y - 4, 4, 4);
  border.Show();
  test::PumpPending();
  ASSERT_EQ(Manager->FindPanelDropForm(b.X - 2, b.Y - 2, nullptr, dockStyle, rect, section, window), S_OK);
  EXPECT_EQ(section, Source->Node2()->Frame());

  // A dock zone answered by the window.
  W1->SectionUnder = nullptr;
  W1->DockZoneAt = [](TPoint, int32_t& style, TRect& r) {
    style = eDSTop;
    r = Rect(0, 0, 1000, 0);
    return true;
  };
  ASSERT_EQ(Manager->FindPanelDropForm(b.X, b.Y, nullptr, dockStyle, rect, section, window), S_OK);
  EXPECT_EQ(dockStyle, eDSTop);
  EXPECT_EQ(rect, Rect(0, 0, 1000, 0));
  EXPECT_EQ(section, nullptr);
  EXPECT_EQ(window, W1);
}

TEST_F(PanelDrags, FindEditorViewDropFormOutsideEveryWindowSetsTheOutsideFlag) {
  TFakeDocumentWindow& w2 = NewCurrentWindow(AddToolsLayout());
  // The window accepts the drop only when the control found is the form itself, so the answer also
  // shows which control the manager handed over.
  w2.EditorDropAnswer = [&](TControl* control, bool& canDrop, bool& mine) { canDrop = mine = control == Form.get(); };
  int32_t outside = 0;
  IDocumentWindow* window = nullptr;
  // Below and right of the form no control lies.
  ASSERT_EQ(Manager->FindEditorViewDropForm(1010, 750, outside, window), S_OK);
  // The outside flag is -1 for true and the window is null. A point over the form then has to
  // reset the flag to 0, as the same variable is passed again.
  EXPECT_EQ(outside, -1);
  EXPECT_EQ(window, nullptr);
  ASSERT_EQ(Manager->FindEditorViewDropForm(560, 650, outside, window), S_OK);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(window, &w2);
}

}  // namespace paneldrags
