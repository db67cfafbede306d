// The documents of a document window in its binder view: adding, activating and removing them, the
// bulk close, splitting, collapsing, merging and tiling the tab groups, Ctrl+Tab in both orders,
// the divider's limits, hit test and drag, closing from a middle click on a button, and the
// arrangement written into and read back from the form layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/RT_ServerImplementation.h"
#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/layout/FormLayout.h"
#include "gui/layout/OpenDocsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "preferences/SystemPreferences.h"
#include "tests/gui/DocFormTestSupport.h"
#include "vfs/navigation/NavigationFrame.h"
#include "xp/XPExtPanels.h"

namespace binderview_test {

using namespace gui;

// Fixture for the tests below. It keeps the test documents alive in Documents, opens them in
// windows through the manager, and puts the shared preferences back afterwards, so that a test may
// change them freely without affecting the next one.
class BinderDocs : public DocForm {
 protected:
  BinderDocs() {
    TSystemPreferences& preferences = GetSystemPreferences();
    // Order matters: first holds RememberFormForDocKind and second holds VSStyleCtrlTab, and the
    // destructor restores them by position.
    FSaved = {preferences.RememberFormForDocKind, preferences.VSStyleCtrlTab};
    FSavedGrouping = preferences.GroupingInDocumentsBar;
    FSavedMiddleClick = preferences.MiddleClickClosesDocumentTab;
    // The other three preferences are saved but left as they are; a test that depends on one of
    // them sets it itself.
    preferences.RememberFormForDocKind = false;
  }
  ~BinderDocs() override {
    // The views and windows go while the documents their views show still exist.
    for (const auto& document : Documents) Manager->RemoveDocument(document.get());
    // The windows must go inside this body: the Documents member is destroyed after it, so the
    // documents still exist while the forms come down. Clearing the list afterwards leaves no
    // deleted pointer for the base class, whose destructor runs later.
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    GetSystemPreferences().RememberFormForDocKind = FSaved.first;
    GetSystemPreferences().VSStyleCtrlTab = FSaved.second;
    GetSystemPreferences().GroupingInDocumentsBar = FSavedGrouping;
    GetSystemPreferences().MiddleClickClosesDocumentTab = FSavedMiddleClick;
  }

  // A shown window holding `count` documents "file1.txt" ... with one editor view each.
  TDocumentForm& FormWithDocuments(int count) {
    // The documents are shown in ascending order, so the last one ends up current. Doc(n) matches
    // "file<n>.txt" only if Documents was empty before the call, because new documents are
    // appended.
    TDocumentForm& form = NewShownForm();
    EXPECT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
    for (int i = 1; i <= count; ++i) Show(Document("/work/file" + std::to_string(i) + ".txt"));
    return form;
  }
  // Creates a document without showing it; callers pass it to Show. The returned reference stays
  // valid when Documents grows, since the vector moves the owning pointers and not the documents.
  TGuiTestDocument& Document(const std::string& fileName, const std::string& kind = "TEXT") {
    Documents.push_back(std::make_unique<TGuiTestDocument>(kind, fileName));
    TGuiTestDocument& document = *Documents.back();
    document.AddTestView("TextView", false, fileName);
    return document;
  }
  // The lambda runs only when the expectation fails, because the macro streams its message on
  // failure alone. It then takes the thread's error text as the explanation.
  void Show(TGuiTestDocument& document) {
    EXPECT_EQ(Manager->ShowDocument(&document), S_OK) << [] {
      std::string source, message;
      TakeThreadErrorInfo(source, message);
      return message;
    }();
  }
  // Asks the manager for the document's first editor view at every call. The result code is not
  // checked: the pointer starts as null, so a lookup that sets nothing yields null.
  TViewComponent* ViewOf(TGuiTestDocument& document) {
    TViewComponent* view = nullptr;
    Manager->GetEditorView(&document, 0, view);
    return view;
  }
  // Numbers start at 1 to match the file names: Doc(1) is Documents[0]. A number without a
  // document, 0 included, makes at() throw.
  TGuiTestDocument& Doc(int number) { return *Documents.at(static_cast<size_t>(number - 1)); }

  std::vector<std::unique_ptr<TGuiTestDocument>> Documents;
  std::pair<bool, bool> FSaved;
  TDocumentsBarGrouping FSavedGrouping = dbgByDocKind;
  bool FSavedMiddleClick = false;
};

// Follows one window from empty to two documents and back to empty. The workspace panel and the
// binder view take turns: the panel shows while there is no document, the binder view as soon as
// there is one.
TEST_F(BinderDocs, AddedDocumentsShowInOneGroupAndTheLastIsActive) {
  TDocumentForm& form = NewShownForm();
  ASSERT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
  EXPECT_TRUE(form.WorkspacePanel->Visible());
  EXPECT_FALSE(form.BinderView->Visible());
  Show(Document("/work/file1.txt"));
  Show(Document("/work/file2.txt"));

  EXPECT_EQ(form.DocumentCount(), 2);
  EXPECT_EQ(form.GetDocument(0), &Doc(1));
  // No window but the document window shows (the views' forms live in it).
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* other = Screen->Forms(i);
    EXPECT_TRUE(other == &form || !other->Visible()) << other->ClassName();
  }
  // An index one past the end yields null instead of an error.
  EXPECT_EQ(form.GetDocument(2), nullptr);
  EXPECT_TRUE(form.ContainsDocument(&Doc(2)));
  EXPECT_FALSE(form.WorkspacePanel->Visible());
  EXPECT_TRUE(form.BinderView->Visible());
  EXPECT_EQ(form.BinderView->LeafCount(), 1);
  EXPECT_EQ(form.CurrentDocument(), &Doc(2));
  EXPECT_EQ(form.BinderView->ActiveNode()->DocumentViewCount(), 2);
  EXPECT_EQ(Doc(1).Views[0]->AutoZooms, 1);
  // The window's tools layout now handles the kind.
  EXPECT_EQ(CurrentWorkspaceLayout().LayoutWhichHandles("TEXT"), form.ToolsLayout());
  // Every side without a docked frame has a spacer.
  EXPECT_EQ(form.BinderView->SpacerStyles().size(), 4u);
  // The top group fills the client area less 3 pixels on every side, the room the spacers take
  // when no frame is docked.
  TRect inner = form.BinderView->ClientRect();
  EXPECT_EQ(form.BinderView->TopNode()->Rect, (TRect{inner.Left + 3, inner.Top + 3, inner.Right - 3, inner.Bottom - 3}));

  EXPECT_NE(form.Text().find(" - /work/file2.txt"), std::string::npos) << form.Text();
  // Activating a document must change three things together: the current document, the window's
  // caption and the context view.
  form.ActivateDocument(&Doc(1));
  EXPECT_EQ(form.CurrentDocument(), &Doc(1));
  EXPECT_NE(form.Text().find(" - /work/file1.txt"), std::string::npos) << form.Text();
  EXPECT_EQ(form.ContextView(), Doc(1).Views[0].get());

  // The document removed here is the active one, so the remaining document has to take over as
  // current.
  EXPECT_EQ(Manager->RemoveDocument(&Doc(1)), S_OK);
  EXPECT_EQ(form.DocumentCount(), 1);
  EXPECT_EQ(form.CurrentDocument(), &Doc(2));
  EXPECT_EQ(Manager->RemoveDocument(&Doc(2)), S_OK);
  EXPECT_EQ(form.DocumentCount(), 0);
  EXPECT_TRUE(form.WorkspacePanel->Visible());
  EXPECT_FALSE(form.BinderView->Visible());
  // The top node survives an empty window as a group without documents, so there is a place for
  // the next document to go.
  EXPECT_TRUE(form.BinderView->TopNode()->IsLeaf());
  EXPECT_EQ(form.CurrentDocument(), nullptr);
}

// Checks the link between a group and its bar in both directions: choosing a button activates the
// view, and activating a view presses its button. Then it follows the bars through a split and a
// collapse.
TEST_F(BinderDocs, EachGroupsBarListsItsDocumentsAndChoosesThePage) {
  GetSystemPreferences().GroupingInDocumentsBar = dbgByDocKind;
  TDocumentForm& form = FormWithDocuments(2);
  TBinderView& binder = *form.BinderView;
  TGUIDocBarControl* bar = binder.ActiveNode()->DocBarControl;
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->Parent(), binder.ActiveNode()->BinderViewControl);
  EXPECT_EQ(bar->BarHeight(), 27);
  EXPECT_EQ(bar->Height(), 27);
  EXPECT_EQ(bar->Color(), 0xA9A9A9);
  ASSERT_EQ(bar->GetItemCount(), 2);
  // An item's FData is the view pointer itself, which is how the tests match a button to its
  // document.
  EXPECT_EQ(bar->GetItem(0)->FData, ViewOf(Doc(1)));
  EXPECT_EQ(bar->GetItem(1)->FullName(), "/work/file2.txt");
  EXPECT_EQ(bar->GetItem(1)->Caption(), ViewOf(Doc(2))->Text());
  EXPECT_EQ(bar->GetItem(1)->FCategoryKey, "TEXT");
  EXPECT_EQ(bar->ActiveItemIndex(), 1);
  EXPECT_TRUE(bar->GetButton(1)->Down());
  EXPECT_TRUE(form.BinderViewTabsVisible(true));
  // The views lie below the bar.
  EXPECT_GE(ViewOf(Doc(2))->Parent()->Top(), 27);

  // Choosing the first button shows the first document.
  bar->SetActiveItemIndex(0);
  EXPECT_EQ(form.CurrentDocument(), &Doc(1));
  // The active view is the last entry of the views stack.
  EXPECT_EQ(binder.ViewsStack().back(), ViewOf(Doc(1)));
  // Activating a view presses its button.
  binder.ActivateDocumentView(ViewOf(Doc(2)));
  EXPECT_EQ(bar->ActiveItemIndex(), 1);

  // After a split each group's bar holds its own document; the groups' bars stay with them.
  binder.SplitVertical();
  TFractalTabNode* top = binder.TopNode();
  EXPECT_EQ(top->Node1->DocBarControl, bar);
  ASSERT_TRUE(top->Node2->DocBarControl);
  EXPECT_EQ(bar->GetItemCount(), 1);
  EXPECT_EQ(top->Node2->DocBarControl->GetItem(0)->FData, ViewOf(Doc(2)));
  // Leaving the group leaves its bar without an active item.
  binder.ActivateDocumentView(ViewOf(Doc(1)));
  EXPECT_EQ(top->Node2->DocBarControl->ActiveItem(), nullptr);
  EXPECT_EQ(bar->ActiveItemIndex(), 0);
  // Collapsing hands the remaining group's bar to the parent.
  TGUIDocBarControl* second = top->Node2->DocBarControl;
  EXPECT_EQ(Manager->RemoveDocument(&Doc(1)), S_OK);
  EXPECT_EQ(top->DocBarControl, second);
  EXPECT_EQ(second->GetItemCount(), 1);
}

// During a bulk close the removals share one held update. Three removals are followed by a single
// finishing call, and that call alone must release it, so the hold does not add up per document.
TEST_F(BinderDocs, BulkCloseHoldsOneUpdateUntilItFinishes) {
  TDocumentForm& form = FormWithDocuments(3);
  form.StartBulkClose();
  EXPECT_EQ(Manager->RemoveDocument(&Doc(1)), S_OK);
  EXPECT_EQ(Manager->RemoveDocument(&Doc(2)), S_OK);
  EXPECT_TRUE(form.BinderView->IsUpdating());
  EXPECT_FALSE(form.WorkspacePanel->Visible());  // nothing more happens during the bulk close
  // This empties the window, yet the workspace panel and the view count are checked after the bulk
  // close has finished, when the window has caught up.
  EXPECT_EQ(Manager->RemoveDocument(&Doc(3)), S_OK);
  form.FinishBulkClose();
  EXPECT_FALSE(form.BinderView->IsUpdating());
  EXPECT_TRUE(form.WorkspacePanel->Visible());
  EXPECT_EQ(form.BinderView->DocumentViewCount(), 0);

  // A bulk close that removes nothing leaves no update open.
  form.StartBulkClose();
  form.FinishBulkClose();
  EXPECT_FALSE(form.BinderView->IsUpdating());
}

// Runs the same split and collapse twice, side by side and then one above the other, with a new
// window and new documents in each round.
TEST_F(BinderDocs, SplittingLeavesOneDocumentPerGroupWithAFourPixelGap) {
  for (bool sideBySide : {true, false}) {
    SCOPED_TRACE(sideBySide);
    TDocumentForm& form = FormWithDocuments(2);
    TBinderView& binder = *form.BinderView;
    TFractalTabNode* top = binder.TopNode();
    // A copy, not a reference: it is compared with the node's rectangle again after the collapse,
    // which must give back the full area.
    const TRect area = top->Rect;
    if (sideBySide) binder.SplitVertical();
    else binder.SplitHorizontal();
    ASSERT_FALSE(top->IsLeaf());
    // The axis names the direction in which the groups follow each other, not the direction of the
    // divider. SplitVertical draws an upright divider and therefore gives eHorizontal.
    EXPECT_EQ(top->SplitAxis, sideBySide ? TFractalTabSplitAxis::eHorizontal : TFractalTabSplitAxis::eVertical);
    // The split position is measured from the node's own left or top edge, and starts at half its
    // size, rounded down.
    EXPECT_EQ(top->SplitPos, (sideBySide ? area.Width() : area.Height()) / 2);
    const TRect& first = top->Node1->Rect;
    const TRect& second = top->Node2->Rect;
    if (sideBySide) {
      // The gap lies evenly around the split position: with a split at 100, the first group ends
      // at 98 and the second starts at 102.
      EXPECT_EQ(second.Left - first.Right, 4);
      EXPECT_EQ(first.Left, area.Left);
      EXPECT_EQ(second.Right, area.Right);
    } else {
      EXPECT_EQ(second.Top - first.Bottom, 4);
      EXPECT_EQ(first.Top, area.Top);
      EXPECT_EQ(second.Bottom, area.Bottom);
    }
    EXPECT_EQ(top->Node1->DocumentViewCount(), 1);
    EXPECT_EQ(top->Node2->DocumentViewCount(), 1);
    // The current view (the second document) moved; the new group is active.
    EXPECT_EQ(binder.ActiveNode(), top->Node2.get());
    EXPECT_EQ(form.CurrentDocument(), &Doc(2));
    EXPECT_EQ(top->Node1->GetDocumentView(0), ViewOf(Doc(1)));
    // A group with one document does not split.
    binder.SplitVertical();
    // The active group holds document 2 alone, so the request changes nothing and there are still
    // two groups.
    EXPECT_EQ(binder.LeafCount(), 2);

    // The last document of a group leaving collapses its parent.
    EXPECT_EQ(Manager->RemoveDocument(&Doc(2)), S_OK);
    // The parent node is reused as the group, so the pointer to it stays valid across the collapse
    // and it becomes the active node.
    EXPECT_TRUE(top->IsLeaf());
    EXPECT_EQ(binder.ActiveNode(), top);
    EXPECT_EQ(form.CurrentDocument(), &Doc(1));
    EXPECT_EQ(top->Rect, area);
    EXPECT_EQ(Manager->RemoveDocument(&Doc(1)), S_OK);
    EXPECT_TRUE(top->IsLeaf());
    EXPECT_EQ(binder.ActiveNode(), top);
    // Empties the list so that in the second round Doc(1) and Doc(2) mean the new documents. Both
    // have already been removed from the manager, so no view still shows them.
    Documents.clear();
  }
}

// Tiling gives each document a group of its own by halving the list again and again; merging puts
// them all back into the top node in their order.
TEST_F(BinderDocs, TilingAndMerging) {
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  // The first split is expected to run along the longer side, so the test has to know that the
  // view is wider than high.
  ASSERT_GT(binder.Width(), binder.Height());
  binder.TileAll();
  TFractalTabNode* top = binder.TopNode();
  ASSERT_FALSE(top->IsLeaf());
  EXPECT_EQ(top->SplitAxis, TFractalTabSplitAxis::eHorizontal);
  // Three documents halve into two and one. The first half is split once more, this time along the
  // other axis.
  ASSERT_FALSE(top->Node1->IsLeaf());
  EXPECT_EQ(top->Node1->SplitAxis, TFractalTabSplitAxis::eVertical);
  EXPECT_EQ(binder.LeafCount(), 3);
  for (TFractalTabNode* leaf : binder.Leaves()) EXPECT_EQ(leaf->DocumentViewCount(), 1);

  binder.MergeTabs();
  EXPECT_TRUE(top->IsLeaf());
  EXPECT_EQ(top->DocumentViewCount(), 3);
  EXPECT_EQ(top->GetDocumentView(0), ViewOf(Doc(1)));
  // Nodes dropped by the merge must not be left waiting in the list of dead nodes.
  EXPECT_TRUE(binder.DeadNodes.empty());

  // More documents than pixels: strips of one pixel, each split placed after the strips of its
  // first half.
  for (int i = 4; i <= 8; ++i) Show(Document("/work/file" + std::to_string(i) + ".txt"));
  // Eight documents in a width of 5 pixels, so an even share would be less than one pixel each.
  binder.SetBounds(0, 0, 5, 100);
  // With false the groups are laid side by side on every level, whatever the shape of the view.
  binder.TileAllInSpecificWay(false);
  ASSERT_EQ(binder.LeafCount(), 8);
  for (TFractalTabNode* leaf : binder.Leaves()) EXPECT_EQ(leaf->DocumentViewCount(), 1);
  EXPECT_EQ(top->SplitAxis, TFractalTabSplitAxis::eHorizontal);
  // Eight strips of one pixel halve into 4 and 4, so the top split is at 4. The first half halves
  // into 2 and 2, giving 2, and a pair splits at 1. Each position counts from its own node's edge,
  // which is why Node2->Node2 also has 1.
  EXPECT_EQ(top->SplitPos, 4);
  EXPECT_EQ(top->Node1->SplitPos, 2);
  EXPECT_EQ(top->Node1->Node1->SplitPos, 1);
  EXPECT_EQ(top->Node2->Node2->SplitPos, 1);
}

// Without the recent order, the step follows the groups from first to last and the documents
// within each, and wraps at both ends.
TEST_F(BinderDocs, CtrlTabInTreeOrderCrossesGroupsAndWraps) {
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  // Document 3 must be active before the split, because the split moves the active view into the
  // new group.
  binder.ActivateDocumentView(ViewOf(Doc(3)));
  binder.SplitVertical();  // [1, 2] [3]
  binder.ActivateDocumentView(ViewOf(Doc(1)));
  // The steps start from document 1: on to 2 in the same group, across to 3 in the other, round to
  // 1, then 2 again.
  const int expected[] = {2, 3, 1, 2};
  for (int number : expected) {
    form.ChangeActiveDocument(true);
    EXPECT_EQ(form.CurrentDocument(), &Doc(number));
  }
  form.ChangeActiveDocument(false);
  EXPECT_EQ(form.CurrentDocument(), &Doc(1));
  // Stepping back from the first document wraps to the last one.
  form.ChangeActiveDocument(false);
  EXPECT_EQ(form.CurrentDocument(), &Doc(3));
}

// In the recent order the steps made while Ctrl is held form one walk into the past; a new press
// starts a new walk.
TEST_F(BinderDocs, CtrlTabInRecentOrderWalksBackAndRestartsOnANewPress) {
  GetSystemPreferences().VSStyleCtrlTab = true;
  TDocumentForm& form = FormWithDocuments(3);  // shown 1, 2, 3: the stack holds 1, 2
  int32_t handled = 0;
  // Reports the press to the window manager. Without it the next step would count as part of a
  // walk already under way.
  Client.Manager->HandleKey(17, handled);
  form.ChangeActiveDocument(true);
  EXPECT_EQ(form.CurrentDocument(), &Doc(2));
  form.ChangeActiveDocument(true);  // Ctrl still held
  EXPECT_EQ(form.CurrentDocument(), &Doc(1));
  Client.Manager->HandleKey(17, handled);  // a new press
  // From 1 the new walk goes to 3, where the first walk set out, and not to 2, which that walk
  // merely passed through.
  form.ChangeActiveDocument(true);
  EXPECT_EQ(form.CurrentDocument(), &Doc(3));
}

TEST_F(BinderDocs, DividerHitAndLimits) {
  TDocumentForm& form = FormWithDocuments(2);
  TBinderView& binder = *form.BinderView;
  binder.SplitVertical();
  TFractalTabNode* top = binder.TopNode();
  // The right edge of the first group is the left edge of the 4-pixel gap.
  const int divider = top->Node1->Rect.Right;
  const int middle = top->Rect.Top + top->Rect.Height() / 2;
  bool vertical = false;
  // Four pixels on is already the first column of the second group, so the divider can be caught
  // slightly outside the gap. The result is the child whose edge was hit, not the split node above
  // it.
  EXPECT_EQ(binder.FindNodeByEdge(divider + 4, middle, vertical), top->Node1.get());
  EXPECT_TRUE(vertical);
  EXPECT_EQ(binder.FindNodeByEdge(top->Rect.Left + 1, middle, vertical), nullptr);  // the outer border
  EXPECT_EQ(binder.FindNodeByEdge(divider - 20, middle, vertical), nullptr);

  // The direction of the divider is passed in and not taken from the node, so the same node serves
  // for both. An upright divider keeps 100 pixels from either end of the width, a level one 50
  // from either end of the height.
  struct TLimitCase {
    bool verticalDivider;
    int delta;
    int expected;
  } cases[] = {
      {true, -100000, 100},
      {true, 100000, top->Rect.Width() - 100},
      {false, -100000, 50},
      {false, 100000, top->Rect.Height() - 50},
      {true, 10, top->SplitPos + 10},
  };
  for (const TLimitCase& c : cases)
    EXPECT_EQ(TBinderView::LimitedSplitPos(*top, c.verticalDivider, c.delta), c.expected) << c.delta;
}

// Plays whole drags through window messages. SendMessage returns after the message has been
// handled, so the state can be checked right after each one.
TEST_F(BinderDocs, DraggingADividerMovesItsLineWithinTheMarginsAndSetsTheSplitOnRelease) {
  TDocumentForm& form = FormWithDocuments(2);
  TBinderView& binder = *form.BinderView;
  // A fixed size leaves enough width for the 100-pixel margins on both sides and for the movements
  // below.
  form.SetBounds(0, 0, 800, 500);
  binder.SplitVertical();
  TFractalTabNode* top = binder.TopNode();
  const TRect r = top->Rect;
  const int split = top->SplitPos;
  const int divider = r.Left + split;  // the middle of the gap
  const int middle = r.Top + r.Height() / 2;
  const HWND handle = binder.Handle();
  SendMessage(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(divider, middle));
  TFractalTabResizer* resizer = binder.TabResizer();
  ASSERT_NE(resizer, nullptr);
  EXPECT_EQ(&resizer->Node, top);
  EXPECT_TRUE(resizer->DraggingAxis);
  // The line is three pixels wide around the split position, as the right edge is exclusive: a
  // split at 300 covers 299, 300 and 301.
  EXPECT_EQ(resizer->SpliterRect, (TRect{r.Left + split - 1, r.Top, r.Left + split + 2, r.Bottom}));
  EXPECT_EQ(resizer->ClipRect, (TRect{r.Left + 100, r.Top, r.Right - 100, r.Bottom}));

  // Only the movement along the axis moves the line, and the cursor stays within the margins.
  struct TMoveCase {
    int x, y;
    int lineLeft;
  } moves[] = {
      {divider + 30, middle + 40, r.Left + split - 1 + 30},
      {divider - 10, middle, r.Left + split - 1 - 10},
      {r.Left + 5, middle, r.Left + 100 - 1},
  };
  for (const TMoveCase& m : moves) {
    SendMessage(handle, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x, m.y));
    EXPECT_EQ(resizer->SpliterRect.Left, m.lineLeft) << m.x;
    EXPECT_EQ(resizer->SpliterRect.Width(), 3);
  }
  // The release is limited like the moves: let go at 5, the split becomes 100. The groups are laid
  // out at this point, with the first one ending 2 pixels before the split.
  SendMessage(handle, WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 5, middle));
  EXPECT_EQ(binder.TabResizer(), nullptr);
  EXPECT_EQ(top->SplitPos, 100);
  EXPECT_EQ(top->Node1->Rect.Right, r.Left + 100 - 2);

  // A release within the margins moves the split by the distance dragged.
  SendMessage(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 100, middle));
  ASSERT_NE(binder.TabResizer(), nullptr);
  // No move comes between press and release here, so the release has to work from its own
  // position: pressed at 100, let go at 160, the split is 160.
  SendMessage(handle, WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 160, middle));
  EXPECT_EQ(top->SplitPos, 160);

  // A group closing during a drag ends it: the node it moved becomes a group.
  SendMessage(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 160, middle));
  ASSERT_NE(binder.TabResizer(), nullptr);
  // Leaves the first group alone, so the split node being dragged collapses. The drag has to end
  // and give up the mouse capture, or it would go on moving a divider that is gone.
  binder.RemoveDocumentView(ViewOf(Doc(2)));
  EXPECT_EQ(binder.TabResizer(), nullptr);
  EXPECT_NE(GetCaptureControl(), &binder);
  ASSERT_TRUE(binder.TopNode()->IsLeaf());
  // The button comes up after the drag has ended. This late release must be ignored and must not
  // bring a split back.
  SendMessage(handle, WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 200, middle));
  EXPECT_TRUE(binder.TopNode()->IsLeaf());
}

// Writes the groups, their documents and the view states into a layout, empties the view, and
// rebuilds it from that layout alone.
TEST_F(BinderDocs, ArrangementRoundTripsThroughTheFormLayout) {
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  binder.SplitHorizontal();  // [1, 2] above [3]
  Doc(1).Views[0]->State = "line=7";
  TFormLayout layout;
  binder.RememberOpenDocuments(layout);
  // Refers into the layout, which has to live as long as the tree is read and filled below.
  const TFractalOpenDocsLayout& tree = *layout.TopDocumentNode;
  ASSERT_FALSE(tree.IsLeaf());
  // A split type of 1 means one group above the other; it comes back as eVertical after restoring.
  EXPECT_EQ(tree.SplitType, 1);
  EXPECT_EQ(tree.SplitPosition, binder.TopNode()->SplitPos);
  ASSERT_EQ(tree.SubNode1->OpenDocumentCount(), 2);
  EXPECT_EQ(tree.SubNode1->GetOpenDocument(0), "/work/file1.txt");
  EXPECT_EQ(tree.SubNode1->GetOpenDocumentViewName(0), "TextView");
  EXPECT_EQ(tree.SubNode1->GetOpenDocumentViewState(0), "line=7");
  EXPECT_EQ(tree.SubNode2->GetOpenDocument(0), "/work/file3.txt");
  EXPECT_EQ(tree.ActiveDocument, "/work/file3.txt");
  EXPECT_EQ(layout.ActiveDocument, "/work/file3.txt");

  // Rebuilt from the layout into an emptied view, each view gets its state back.
  for (int i = 1; i <= 3; ++i) binder.RemoveDocumentView(ViewOf(Doc(i)));
  ASSERT_TRUE(binder.TopNode()->IsLeaf());
  // The layout has the documents by name, so the views must be attached to its entries before
  // restoring, by the same group and index under which they were written.
  tree.SubNode1->SetOpenDocumentViewPtr(0, ViewOf(Doc(1)));
  tree.SubNode1->SetOpenDocumentViewPtr(1, ViewOf(Doc(2)));
  tree.SubNode2->SetOpenDocumentViewPtr(0, ViewOf(Doc(3)));
  // Cleared so that the final check can pass only if the state really came out of the layout.
  Doc(1).Views[0]->State.clear();
  binder.RestoreOpenDocuments(layout);
  // Comes second, once the views are back in their groups and can receive their states.
  binder.RestoreOpenDocumentsState(layout);
  TFractalTabNode* top = binder.TopNode();
  ASSERT_FALSE(top->IsLeaf());
  EXPECT_EQ(top->SplitAxis, TFractalTabSplitAxis::eVertical);
  EXPECT_EQ(top->SplitPos, tree.SplitPosition);
  EXPECT_EQ(top->Node1->GetDocumentView(1), ViewOf(Doc(2)));
  EXPECT_EQ(top->Node2->GetDocumentView(0), ViewOf(Doc(3)));
  // Each restored view is on the stack once; the earlier removals left no entries behind.
  EXPECT_EQ(binder.ViewsStack().size(), 3u);
  EXPECT_EQ(Doc(1).Views[0]->State, "line=7");
}

}  // namespace binderview_test

namespace binderview_test {

TEST_F(BinderDocs, DraggedButtonsMoveDocumentsBetweenGroups) {
  GetSystemPreferences().GroupingInDocumentsBar = dbgNone;
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  // Stands for a setup limited to one window. Moves within this window are still allowed; dropping
  // outside it is refused at the end of the test.
  binder.MayOpenMoreWindows = [] { return false; };
  TGUIDocBarControl* bar = binder.ActiveNode()->DocBarControl;
  ASSERT_EQ(bar->GetButtonCount(), 3);
  // Onto the gap right before or after itself: refused, and no drop line shows.
  struct TGapCase {
    // Drop indices count the gaps between buttons: with three buttons, 0 is before the first and 3
    // after the last. The button at index 1 lies between gaps 1 and 2, so dropping it there would
    // change nothing.
    int dropIndex;
    bool accepted;
  } gaps[] = {{0, true}, {1, false}, {2, false}, {3, true}};
  for (const TGapCase& c : gaps)
    EXPECT_EQ(binder.AcceptsDocBarDrop(bar, bar->GetButton(1), c.dropIndex), c.accepted) << c.dropIndex;
  TXPDocBarControl* over = nullptr;
  const TPoint middle = bar->GetButton(1)->ClientToScreen(TPoint{10, 10});
  // The screen position finds the bar only if nothing else covers it, so the drag checks are
  // skipped when another window is in front.
  if (TXPDocBarControl::DocBarAt(middle) == bar) {
    EXPECT_FALSE(bar->DragMoveTo(bar->GetButton(1), middle, over));
    EXPECT_EQ(bar->DropLineIndex(), -1);
    const TPoint first = bar->GetButton(0)->ClientToScreen(TPoint{2, 10});
    EXPECT_TRUE(bar->DragMoveTo(bar->GetButton(1), first, over));
    EXPECT_EQ(bar->DropLineIndex(), 0);
    // Takes the drop line away again, since no drop follows this move to end the drag.
    bar->SetDropLineIndex(-1);
  }

  // Within the bar: the second document goes first.
  binder.DropDocBarButton(bar, bar->GetButton(1), 0);
  EXPECT_EQ(binder.ActiveNode()->GetDocumentView(0), ViewOf(Doc(2)));
  EXPECT_EQ(form.CurrentDocument(), &Doc(2));
  EXPECT_EQ(bar->GetItem(0)->FData, ViewOf(Doc(2)));

  // Onto another group's bar: the document moves there at the drop index and is active.
  binder.ActivateDocumentView(ViewOf(Doc(3)));
  binder.SplitVertical();  // [2, 1] [3]
  TFractalTabNode* top = binder.TopNode();
  TXPDocBarControl* right = top->Node2->DocBarControl;
  // Button 0 of the left bar is document 2. Dropped at index 0 it gives 1 on the left and 2, 3 on
  // the right.
  binder.DropDocBarButton(right, bar->GetButton(0), 0);
  EXPECT_EQ(top->Node2->GetDocumentView(0), ViewOf(Doc(2)));
  EXPECT_EQ(top->Node2->GetDocumentView(1), ViewOf(Doc(3)));
  EXPECT_EQ(form.CurrentDocument(), &Doc(2));
  EXPECT_EQ(top->Node1->DocumentViewCount(), 1);
  // The last document of a group leaving collapses it; the documents stay in the window.
  binder.DropDocBarButton(right, bar->GetButton(0), 2);
  EXPECT_TRUE(top->IsLeaf());
  EXPECT_EQ(top->DocumentViewCount(), 3);
  EXPECT_EQ(top->GetDocumentView(2), ViewOf(Doc(1)));
  EXPECT_EQ(form.DocumentCount(), 3);

  // No bar: refused while one window is all there may be.
  TXPDocBarControl* only = top->DocBarControl;
  EXPECT_FALSE(binder.DropDocBarButtonNowhere(only->GetButton(0), TPoint{300, 300}));
  EXPECT_EQ(form.DocumentCount(), 3);
}

// The same drag onto another window is refused and then accepted, with nothing but the permission
// changed. Afterwards a drop outside all windows opens a new one.
TEST_F(BinderDocs, ButtonsGoToOtherWindowsOnlyWhenMoreWindowsAreAllowed) {
  GetSystemPreferences().GroupingInDocumentsBar = dbgNone;
  TDocumentForm& source = FormWithDocuments(2);
  TDocumentForm& target = NewShownForm(false);
  bool allowed = false;
  // Both windows read the one flag by reference, so setting it further down takes effect in both
  // at once.
  for (TDocumentForm* form : {&source, &target}) form->BinderView->MayOpenMoreWindows = [&] { return allowed; };
  TGUIDocBarControl* from = source.BinderView->ActiveNode()->DocBarControl;
  TGUIDocBarControl* to = target.BinderView->ActiveNode()->DocBarControl;
  EXPECT_FALSE(target.BinderView->AcceptsDocBarDrop(to, from->GetButton(0), 0));
  allowed = true;
  ASSERT_TRUE(target.BinderView->AcceptsDocBarDrop(to, from->GetButton(0), 0));
  target.BinderView->DropDocBarButton(to, from->GetButton(0), 0);
  EXPECT_FALSE(source.ContainsDocument(&Doc(1)));
  EXPECT_TRUE(target.ContainsDocument(&Doc(1)));
  EXPECT_EQ(target.CurrentDocument(), &Doc(1));
  EXPECT_TRUE(target.WorkspacePanel->Visible() == false);
  // The kind's layout follows the document: the window that received it now handles the kind.
  EXPECT_EQ(CurrentWorkspaceLayout().LayoutWhichHandles("TEXT"), target.ToolsLayout());

  // Out of every window: a new window from a copy of the source's layout takes the document.
  int32_t before = 0;
  Manager->GetDocumentFormCount(before);
  // Document 1 has left the source, so its button 0 is now document 2.
  ASSERT_TRUE(source.BinderView->DropDocBarButtonNowhere(from->GetButton(0), TPoint{200, 150}));
  int32_t after = 0;
  Manager->GetDocumentFormCount(after);
  ASSERT_EQ(after, before + 1);
  IDocumentWindow* made = nullptr;
  // The new window is the last in the manager's list, hence the index after - 1.
  Manager->GetDocumentForm(after - 1, made);
  auto* window = static_cast<TDocumentForm*>(made);
  // The manager made this window, not the fixture; adding it to the list has the destructor delete
  // it with the others.
  FForms.push_back(window);
  EXPECT_TRUE(window->ContainsDocument(&Doc(2)));
  EXPECT_FALSE(source.ContainsDocument(&Doc(2)));
  // The new window has its own copy of the tools layout, whose normal position starts at the drop
  // point; a shared one would have moved the source window's layout too.
  EXPECT_NE(window->ToolsLayout(), source.ToolsLayout());
  EXPECT_EQ(window->ToolsLayout()->FormLayout.NormalRect.TopLeft(), (TPoint{200, 150}));
  EXPECT_TRUE(source.WorkspacePanel->Visible());
}

TEST_F(BinderDocs, TheWindowStepsThroughTheDocumentsOfTheCurrentKindAndArrangesItsGroups) {
  TDocumentForm& form = NewShownForm();
  EXPECT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
  // Upper and lower case are mixed on purpose: "SCH" and "sch" must count as one kind. Documents 1
  // and 3 belong together, so do 2 and 4, and 5 is alone.
  const char* kinds[] = {"TEXT", "SCH", "TEXT", "sch", "PCB"};
  for (int i = 1; i <= 5; ++i) Show(Document("/work/file" + std::to_string(i) + ".txt", kinds[i - 1]));
  IDocumentWindow& window = form;
  const struct {
    int From;
    bool Next;
    int To;
  } cases[] = {
      {2, true, 4}, {4, true, 2}, {2, false, 4}, {3, true, 1}, {1, false, 3}, {5, true, 5},
  };
  for (const auto& c : cases) {
    form.ActivateDocument(&Doc(c.From));
    ASSERT_EQ(form.CurrentDocument(), &Doc(c.From));
    window.SelectNextDocumentOfSameKind(c.Next);
    EXPECT_EQ(form.CurrentDocument(), &Doc(c.To)) << c.From << (c.Next ? " next" : " previous");
  }

  TBinderView& binder = *form.BinderView;
  window.TileDocuments(false, true);
  EXPECT_EQ(binder.LeafCount(), 5);
  EXPECT_EQ(binder.TopNode()->SplitAxis, TFractalTabSplitAxis::eVertical) << "strips one below the other";
  // Merging puts all documents back into one group, so each arrangement starts from the same state
  // and its group count can be checked alone.
  binder.MergeTabs();
  window.TileDocuments(true, false);
  EXPECT_EQ(binder.LeafCount(), 5);
  binder.MergeTabs();
  window.SplitDocsVertical();
  EXPECT_EQ(binder.LeafCount(), 2);
  EXPECT_EQ(binder.TopNode()->SplitAxis, TFractalTabSplitAxis::eHorizontal) << "side by side";
  // The cast gives the address of that base within the form, which may differ from the form's own
  // address.
  EXPECT_EQ(window.Navigator(), static_cast<IBackForwardNavigator*>(&form));
}

// A window updates its navigation bar for a navigation inside itself or for document code 3, and
// just when it holds the current view's document.
TEST_F(BinderDocs, ANavigationInTheWindowShowsTheCurrentViewsLinkInItsNavigationBar) {
  TDocumentForm& holder = FormWithDocuments(1);
  TDocumentForm& other = NewShownForm();
  Client.CurrentView = Doc(1).Views.front().get();
  const HWND inside = holder.WorkspacePanel->Handle();
  const struct {
    const char* Name;
    // A function and not a finished object, so that each notification is created when its turn
    // comes and released at the end of its round.
    std::function<TNotificationWithCode*()> Make;
    bool Shows;
  } cases[] = {
      {"navigated inside", [&] { return NewInstance<TEventNavigated>(0, inside); }, true},
      {"navigated: the window itself", [&] { return NewInstance<TEventNavigated>(0, holder.Handle()); }, true},
      {"navigated in another window", [&] { return NewInstance<TEventNavigated>(0, other.Handle()); }, false},
      {"another navigation code", [&] { return NewInstance<TEventNavigated>(1, inside); }, false},
      {"document code 3", [&] { return NewInstance<TDocumentNotification>(3, &Doc(1)); }, true},
      {"document code 4", [&] { return NewInstance<TDocumentNotification>(4, &Doc(1)); }, false},
  };
  for (const auto& c : cases) {
    // Empties the history before each case; otherwise an address from the case before could pass
    // for a new one.
    holder.NavigationFrame->SetHistory({}, -1);
    ComPtr<INotification> notification(static_cast<INotification*>(c.Make()));
    // Notifications that do not concern the window are answered with S_OK as well, so the address
    // is what tells the cases apart.
    EXPECT_EQ(holder.HandleNotification(notification.Get()), S_OK) << c.Name;
    std::string address;
    holder.GetCurrentAddress(address);
    EXPECT_EQ(address, c.Shows ? "/work/file1.txt" : "") << c.Name;
  }
  // The current view's document is not in the other window; without a current view nothing shows.
  TNotificationWithCode* made = NewInstance<TDocumentNotification>(3, &Doc(1));
  ComPtr<INotification> shown(static_cast<INotification*>(made));
  other.HandleNotification(shown.Get());
  // The same notification is now sent to the window that does hold the document, but with no
  // current view there is no link to show.
  Client.CurrentView = nullptr;
  holder.NavigationFrame->SetHistory({}, -1);
  holder.HandleNotification(shown.Get());
  for (TDocumentForm* form : {&holder, &other}) EXPECT_EQ(form->NavigationFrame->CurrentIndex(), -1);
}

}  // namespace binderview_test

namespace binderview_test {

// Records the hint calls.
class TRecordingPreviewHint : public IDocumentPreviewHint {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The counts are constant because the object lives on the test's stack and must never be deleted
  // through Release.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT Get_ActivatedPath(std::string& path) override { return path = Active, S_OK; }
  HRESULT Get_ActivatedPos(int32_t& x, int32_t& y) override { return x = y = -1, S_OK; }
  HRESULT ActivateDocumentPath(const std::string&, int32_t, int32_t) override { return S_OK; }
  // Remembers the path as well as the call, so that Get_ActivatedPath reports the preview as
  // showing until DeActivate clears it. A negative x is marked in the record.
  HRESULT ActivateDocumentPreview(const std::string& path, int32_t x, int32_t, int32_t gap) override {
    Calls.push_back("preview " + path + " gap " + std::to_string(gap) + (x >= 0 ? "" : " off-screen"));
    Active = path;
    return S_OK;
  }
  HRESULT ActivateDocumentChooser(const std::string&, int32_t, int32_t) override { return S_OK; }
  HRESULT DeActivate(int32_t immediate) override {
    Calls.push_back(immediate ? "deactivate at once" : "deactivate");
    Active.clear();
    return S_OK;
  }
  std::vector<std::string> Calls;
  std::string Active;
};

TEST_F(BinderDocs, RestingOnAButtonPreviewsItsDocument) {
  TRecordingPreviewHint hint;
  // A local object is handed to the client, so the pointer is taken back at the end of the test,
  // before the windows are destroyed by the fixture.
  Client.PreviewHint = &hint;
  TDocumentForm& form = FormWithDocuments(2);
  TXPDocBarButton* button = form.BinderView->ActiveNode()->DocBarControl->GetButton(0);
  ASSERT_EQ(button->ClassName(), "TGUIDocBarButton");
  // The messages are sent straight to the button's window, which therefore has to exist first.
  button->HandleNeeded();
  auto count = [&](const std::string& call) { return std::count(hint.Calls.begin(), hint.Calls.end(), call); };
  SendMessage(button->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(count("preview /work/file1.txt gap 0"), 1);
  // Being the last call shows that the preview was still up after the move, with no deactivation
  // behind it.
  EXPECT_EQ(hint.Calls.back(), "preview /work/file1.txt gap 0");
  // A press closes it at once.
  SendMessage(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 5));
  SendMessage(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(6, 5));
  EXPECT_EQ(count("deactivate at once"), 1);
  Client.PreviewHint = nullptr;
}

TEST_F(BinderDocs, AMiddleClickOnAButtonClosesItsDocumentsWhenThePreferenceSaysSo) {
  GetSystemPreferences().GroupingInDocumentsBar = dbgNone;
  TDocumentForm& form = NewShownForm();
  ASSERT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
  Show(Document("/work/file1.txt"));
  Show(Document("/work/a|b=c.txt"));
  TGUIDocBarControl* bar = form.BinderView->ActiveNode()->DocBarControl;
  ASSERT_EQ(bar->GetButtonCount(), 2);
  const std::string close = "%Workfield%:CloseObject|FromDocBar=True|ObjectKind=DocumentList|";
  const HWND button = bar->GetButton(1)->Handle();

  struct TCase {
    bool preference;
    std::vector<std::string> sent;
  } cases[] = {
      {false, {}},
      // The button's list writes "|" and "=" of a file name escaped.
      {true, {close + "Document1=/work/a[]b{}c.txt"}},
  };
  for (const TCase& c : cases) {
    GetSystemPreferences().MiddleClickClosesDocumentTab = c.preference;
    // Starts each case with an empty record, so that the first case proves that nothing at all was
    // sent.
    Client.Sent.clear();
    SendMessage(button, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
    SendMessage(button, WM_MBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Client.Sent, c.sent) << c.preference;
    // Whether or not a command was sent, the click must not leave the window in a bulk close.
    EXPECT_FALSE(form.BulkDocumentClose());
  }

  // For the bar itself its current view is closed, its file name escaped the same way (as it
  // stands, a "|" in it would split the parameter).
  Client.Sent.clear();
  // The client has just recorded the command and the document is still open, so it remains the
  // bar's current view and the same text is expected again.
  form.CloseDocumentsFromDocBar(bar);
  EXPECT_EQ(Client.Sent, std::vector<std::string>{close + "Document1=/work/a[]b{}c.txt"});
}

}  // namespace binderview_test
