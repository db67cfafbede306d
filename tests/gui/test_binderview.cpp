// The documents of a document window in its binder view: adding, activating and removing them, the
// bulk close, splitting, collapsing, merging and tiling the tab groups, Ctrl+Tab in both orders,
// the divider's limits and hit test, and the arrangement written into and read back from the form
// layout.
#include <gtest/gtest.h>

#include "gui/documents/BinderView.h"
#include "gui/documents/XPDocBar.h"
#include "gui/layout/FormLayout.h"
#include "gui/layout/OpenDocsLayout.h"
#include "gui/panels/GUIViewComponent.h"
#include "preferences/SystemPreferences.h"
#include "tests/gui/DocFormTestSupport.h"
#include "xp/XPExtPanels.h"

namespace binderview_test {

using namespace gui;

class BinderDocs : public DocForm {
 protected:
  BinderDocs() {
    TSystemPreferences& preferences = GetSystemPreferences();
    FSaved = {preferences.RememberFormForDocKind, preferences.VSStyleCtrlTab};
    FSavedGrouping = preferences.GroupingInDocumentsBar;
    preferences.RememberFormForDocKind = false;
  }
  ~BinderDocs() override {
    // The views and windows go while the documents their views show still exist.
    for (const auto& document : Documents) Manager->RemoveDocument(document.get());
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    GetSystemPreferences().RememberFormForDocKind = FSaved.first;
    GetSystemPreferences().VSStyleCtrlTab = FSaved.second;
    GetSystemPreferences().GroupingInDocumentsBar = FSavedGrouping;
  }

  // A shown window holding `count` documents "file1.txt" ... with one editor view each.
  TDocumentForm& FormWithDocuments(int count) {
    TDocumentForm& form = NewShownForm();
    EXPECT_EQ(Manager->SetCurrentDocumentForm(&form), S_OK);
    for (int i = 1; i <= count; ++i) Show(Document("/work/file" + std::to_string(i) + ".txt"));
    return form;
  }
  TGuiTestDocument& Document(const std::string& fileName) {
    Documents.push_back(std::make_unique<TGuiTestDocument>("TEXT", fileName));
    TGuiTestDocument& document = *Documents.back();
    document.AddTestView("TextView", false, fileName);
    return document;
  }
  void Show(TGuiTestDocument& document) {
    EXPECT_EQ(Manager->ShowDocument(&document), S_OK) << [] {
      std::string source, message;
      TakeThreadErrorInfo(source, message);
      return message;
    }();
  }
  TViewComponent* ViewOf(TGuiTestDocument& document) {
    TViewComponent* view = nullptr;
    Manager->GetEditorView(&document, 0, view);
    return view;
  }
  TGuiTestDocument& Doc(int number) { return *Documents.at(static_cast<size_t>(number - 1)); }

  std::vector<std::unique_ptr<TGuiTestDocument>> Documents;
  std::pair<bool, bool> FSaved;
  TDocumentsBarGrouping FSavedGrouping = dbgByDocKind;
};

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
  TRect inner = form.BinderView->ClientRect();
  EXPECT_EQ(form.BinderView->TopNode()->Rect, (TRect{inner.Left + 3, inner.Top + 3, inner.Right - 3, inner.Bottom - 3}));

  EXPECT_NE(form.Text().find(" - /work/file2.txt"), std::string::npos) << form.Text();
  form.ActivateDocument(&Doc(1));
  EXPECT_EQ(form.CurrentDocument(), &Doc(1));
  EXPECT_NE(form.Text().find(" - /work/file1.txt"), std::string::npos) << form.Text();
  EXPECT_EQ(form.ContextView(), Doc(1).Views[0].get());

  EXPECT_EQ(Manager->RemoveDocument(&Doc(1)), S_OK);
  EXPECT_EQ(form.DocumentCount(), 1);
  EXPECT_EQ(form.CurrentDocument(), &Doc(2));
  EXPECT_EQ(Manager->RemoveDocument(&Doc(2)), S_OK);
  EXPECT_EQ(form.DocumentCount(), 0);
  EXPECT_TRUE(form.WorkspacePanel->Visible());
  EXPECT_FALSE(form.BinderView->Visible());
  EXPECT_TRUE(form.BinderView->TopNode()->IsLeaf());
  EXPECT_EQ(form.CurrentDocument(), nullptr);
}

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

TEST_F(BinderDocs, BulkCloseHoldsOneUpdateUntilItFinishes) {
  TDocumentForm& form = FormWithDocuments(3);
  form.StartBulkClose();
  EXPECT_EQ(Manager->RemoveDocument(&Doc(1)), S_OK);
  EXPECT_EQ(Manager->RemoveDocument(&Doc(2)), S_OK);
  EXPECT_TRUE(form.BinderView->IsUpdating());
  EXPECT_FALSE(form.WorkspacePanel->Visible());  // nothing more happens during the bulk close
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

TEST_F(BinderDocs, SplittingLeavesOneDocumentPerGroupWithAFourPixelGap) {
  for (bool sideBySide : {true, false}) {
    SCOPED_TRACE(sideBySide);
    TDocumentForm& form = FormWithDocuments(2);
    TBinderView& binder = *form.BinderView;
    TFractalTabNode* top = binder.TopNode();
    const TRect area = top->Rect;
    if (sideBySide) binder.SplitVertical();
    else binder.SplitHorizontal();
    ASSERT_FALSE(top->IsLeaf());
    EXPECT_EQ(top->SplitAxis, sideBySide ? TFractalTabSplitAxis::eHorizontal : TFractalTabSplitAxis::eVertical);
    EXPECT_EQ(top->SplitPos, (sideBySide ? area.Width() : area.Height()) / 2);
    const TRect& first = top->Node1->Rect;
    const TRect& second = top->Node2->Rect;
    if (sideBySide) {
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
    EXPECT_EQ(binder.LeafCount(), 2);

    // The last document of a group leaving collapses its parent.
    EXPECT_EQ(Manager->RemoveDocument(&Doc(2)), S_OK);
    EXPECT_TRUE(top->IsLeaf());
    EXPECT_EQ(binder.ActiveNode(), top);
    EXPECT_EQ(form.CurrentDocument(), &Doc(1));
    EXPECT_EQ(top->Rect, area);
    EXPECT_EQ(Manager->RemoveDocument(&Doc(1)), S_OK);
    EXPECT_TRUE(top->IsLeaf());
    EXPECT_EQ(binder.ActiveNode(), top);
    Documents.clear();
  }
}

TEST_F(BinderDocs, TilingAndMerging) {
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  ASSERT_GT(binder.Width(), binder.Height());
  binder.TileAll();
  TFractalTabNode* top = binder.TopNode();
  ASSERT_FALSE(top->IsLeaf());
  EXPECT_EQ(top->SplitAxis, TFractalTabSplitAxis::eHorizontal);
  ASSERT_FALSE(top->Node1->IsLeaf());
  EXPECT_EQ(top->Node1->SplitAxis, TFractalTabSplitAxis::eVertical);
  EXPECT_EQ(binder.LeafCount(), 3);
  for (TFractalTabNode* leaf : binder.Leaves()) EXPECT_EQ(leaf->DocumentViewCount(), 1);

  binder.MergeTabs();
  EXPECT_TRUE(top->IsLeaf());
  EXPECT_EQ(top->DocumentViewCount(), 3);
  EXPECT_EQ(top->GetDocumentView(0), ViewOf(Doc(1)));
  EXPECT_TRUE(binder.DeadNodes.empty());

  // More documents than pixels: strips of one pixel, each split placed after the strips of its
  // first half.
  for (int i = 4; i <= 8; ++i) Show(Document("/work/file" + std::to_string(i) + ".txt"));
  binder.SetBounds(0, 0, 5, 100);
  binder.TileAllInSpecificWay(false);
  ASSERT_EQ(binder.LeafCount(), 8);
  for (TFractalTabNode* leaf : binder.Leaves()) EXPECT_EQ(leaf->DocumentViewCount(), 1);
  EXPECT_EQ(top->SplitAxis, TFractalTabSplitAxis::eHorizontal);
  EXPECT_EQ(top->SplitPos, 4);
  EXPECT_EQ(top->Node1->SplitPos, 2);
  EXPECT_EQ(top->Node1->Node1->SplitPos, 1);
  EXPECT_EQ(top->Node2->Node2->SplitPos, 1);
}

TEST_F(BinderDocs, CtrlTabInTreeOrderCrossesGroupsAndWraps) {
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  binder.ActivateDocumentView(ViewOf(Doc(3)));
  binder.SplitVertical();  // [1, 2] [3]
  binder.ActivateDocumentView(ViewOf(Doc(1)));
  const int expected[] = {2, 3, 1, 2};
  for (int number : expected) {
    form.ChangeActiveDocument(true);
    EXPECT_EQ(form.CurrentDocument(), &Doc(number));
  }
  form.ChangeActiveDocument(false);
  EXPECT_EQ(form.CurrentDocument(), &Doc(1));
  form.ChangeActiveDocument(false);
  EXPECT_EQ(form.CurrentDocument(), &Doc(3));
}

TEST_F(BinderDocs, CtrlTabInRecentOrderWalksBackAndRestartsOnANewPress) {
  GetSystemPreferences().VSStyleCtrlTab = true;
  TDocumentForm& form = FormWithDocuments(3);  // shown 1, 2, 3: the stack holds 1, 2
  int32_t handled = 0;
  Client.Manager->HandleKey(17, handled);
  form.ChangeActiveDocument(true);
  EXPECT_EQ(form.CurrentDocument(), &Doc(2));
  form.ChangeActiveDocument(true);  // Ctrl still held
  EXPECT_EQ(form.CurrentDocument(), &Doc(1));
  Client.Manager->HandleKey(17, handled);  // a new press
  form.ChangeActiveDocument(true);
  EXPECT_EQ(form.CurrentDocument(), &Doc(3));
}

TEST_F(BinderDocs, DividerHitAndLimits) {
  TDocumentForm& form = FormWithDocuments(2);
  TBinderView& binder = *form.BinderView;
  binder.SplitVertical();
  TFractalTabNode* top = binder.TopNode();
  const int divider = top->Node1->Rect.Right;
  const int middle = top->Rect.Top + top->Rect.Height() / 2;
  bool vertical = false;
  EXPECT_EQ(binder.FindNodeByEdge(divider + 4, middle, vertical), top->Node1.get());
  EXPECT_TRUE(vertical);
  EXPECT_EQ(binder.FindNodeByEdge(top->Rect.Left + 1, middle, vertical), nullptr);  // the outer border
  EXPECT_EQ(binder.FindNodeByEdge(divider - 20, middle, vertical), nullptr);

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

TEST_F(BinderDocs, ArrangementRoundTripsThroughTheFormLayout) {
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  binder.SplitHorizontal();  // [1, 2] above [3]
  Doc(1).Views[0]->State = "line=7";
  TFormLayout layout;
  binder.RememberOpenDocuments(layout);
  const TFractalOpenDocsLayout& tree = *layout.TopDocumentNode;
  ASSERT_FALSE(tree.IsLeaf());
  EXPECT_EQ(tree.SplitType, 1);
  EXPECT_EQ(tree.SplitPosition, binder.TopNode()->SplitPos);
  ASSERT_EQ(tree.SubNode1->OpenDocumentCount(), 2);
  EXPECT_EQ(tree.SubNode1->GetOpenDocument(0), "/work/file1.txt");
  EXPECT_EQ(tree.SubNode1->GetOpenDocumentViewName(0), "TextView");
  EXPECT_EQ(tree.SubNode1->GetOpenDocumentViewState(0), "line=7");
  EXPECT_EQ(tree.SubNode2->GetOpenDocument(0), "/work/file3.txt");
  EXPECT_EQ(tree.ActiveDocument, "/work/file3.txt");

  // Rebuilt from the layout into an emptied view, each view gets its state back.
  for (int i = 1; i <= 3; ++i) binder.RemoveDocumentView(ViewOf(Doc(i)));
  ASSERT_TRUE(binder.TopNode()->IsLeaf());
  tree.SubNode1->SetOpenDocumentViewPtr(0, ViewOf(Doc(1)));
  tree.SubNode1->SetOpenDocumentViewPtr(1, ViewOf(Doc(2)));
  tree.SubNode2->SetOpenDocumentViewPtr(0, ViewOf(Doc(3)));
  Doc(1).Views[0]->State.clear();
  binder.RestoreOpenDocuments(layout);
  binder.RestoreOpenDocumentsState(layout);
  TFractalTabNode* top = binder.TopNode();
  ASSERT_FALSE(top->IsLeaf());
  EXPECT_EQ(top->SplitAxis, TFractalTabSplitAxis::eVertical);
  EXPECT_EQ(top->SplitPos, tree.SplitPosition);
  EXPECT_EQ(top->Node1->GetDocumentView(1), ViewOf(Doc(2)));
  EXPECT_EQ(top->Node2->GetDocumentView(0), ViewOf(Doc(3)));
  EXPECT_EQ(binder.ViewsStack().size(), 3u);
  EXPECT_EQ(Doc(1).Views[0]->State, "line=7");
}

}  // namespace binderview_test

namespace binderview_test {

TEST_F(BinderDocs, DraggedButtonsMoveDocumentsBetweenGroups) {
  GetSystemPreferences().GroupingInDocumentsBar = dbgNone;
  TDocumentForm& form = FormWithDocuments(3);
  TBinderView& binder = *form.BinderView;
  binder.MayOpenMoreWindows = [] { return false; };
  TGUIDocBarControl* bar = binder.ActiveNode()->DocBarControl;
  ASSERT_EQ(bar->GetButtonCount(), 3);
  // Onto the gap right before or after itself: refused, and no drop line shows.
  struct TGapCase {
    int dropIndex;
    bool accepted;
  } gaps[] = {{0, true}, {1, false}, {2, false}, {3, true}};
  for (const TGapCase& c : gaps)
    EXPECT_EQ(binder.AcceptsDocBarDrop(bar, bar->GetButton(1), c.dropIndex), c.accepted) << c.dropIndex;
  TXPDocBarControl* over = nullptr;
  const TPoint middle = bar->GetButton(1)->ClientToScreen(TPoint{10, 10});
  if (TXPDocBarControl::DocBarAt(middle) == bar) {
    EXPECT_FALSE(bar->DragMoveTo(bar->GetButton(1), middle, over));
    EXPECT_EQ(bar->DropLineIndex(), -1);
    const TPoint first = bar->GetButton(0)->ClientToScreen(TPoint{2, 10});
    EXPECT_TRUE(bar->DragMoveTo(bar->GetButton(1), first, over));
    EXPECT_EQ(bar->DropLineIndex(), 0);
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

TEST_F(BinderDocs, ButtonsGoToOtherWindowsOnlyWhenMoreWindowsAreAllowed) {
  GetSystemPreferences().GroupingInDocumentsBar = dbgNone;
  TDocumentForm& source = FormWithDocuments(2);
  TDocumentForm& target = NewShownForm(false);
  bool allowed = false;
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
  EXPECT_EQ(CurrentWorkspaceLayout().LayoutWhichHandles("TEXT"), target.ToolsLayout());

  // Out of every window: a new window from a copy of the source's layout takes the document.
  int32_t before = 0;
  Manager->GetDocumentFormCount(before);
  ASSERT_TRUE(source.BinderView->DropDocBarButtonNowhere(from->GetButton(0), TPoint{200, 150}));
  int32_t after = 0;
  Manager->GetDocumentFormCount(after);
  ASSERT_EQ(after, before + 1);
  IDocumentWindow* made = nullptr;
  Manager->GetDocumentForm(after - 1, made);
  auto* window = static_cast<TDocumentForm*>(made);
  FForms.push_back(window);
  EXPECT_TRUE(window->ContainsDocument(&Doc(2)));
  EXPECT_FALSE(source.ContainsDocument(&Doc(2)));
  EXPECT_NE(window->ToolsLayout(), source.ToolsLayout());
  EXPECT_EQ(window->ToolsLayout()->FormLayout.NormalRect.TopLeft(), (TPoint{200, 150}));
  EXPECT_TRUE(source.WorkspacePanel->Visible());
}

}  // namespace binderview_test
