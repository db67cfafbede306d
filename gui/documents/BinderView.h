// The document area of a document window: a split tree of tab groups. Every leaf of the tree
// (TFractalTabNode with a TBinderViewControl) is one tab group showing one document view at a time;
// every inner node splits its rectangle between two children, side by side or one above the other,
// with a 4-pixel gap. The binder view only places the views (TViewComponent) that its document
// window adds and removes: it splits, merges and tiles groups, moves through the views with
// Ctrl+Tab in tree order or in most-recently-used order, lets the divider between two groups be
// dragged, and writes its arrangement into and reads it back from the form layout.
//
// What it needs of its window comes through events (background panel, navigation frame, docked
// frames), so it knows no document window. Nodes taken out of the tree wait in DeadNodes until
// FreeDeadNodes: a tree operation may be running inside one of their controls. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/gui/Menus.h"
#include "xp/XPExtPanels.h"
#include "xp/forms/PageControl.h"

class TViewComponent;
class TBinderView;
class TFractalTabNode;
class TFormLayout;
class TFractalOpenDocsLayout;
class TGUIDocBarControl;
class TXPDocBarControl;
class TXPDocBarButton;
namespace gui {
struct IDataObject;
}

// eVertical: children stacked, Node1 above Node2; eHorizontal: side by side, Node1 left of Node2.
enum class TFractalTabSplitAxis { eVertical, eHorizontal };
enum TBinderSpacerStyle { bssLeft, bssTop, bssRight, bssBottom };
using TDockedFramesExistEvent = std::function<void(bool& left, bool& top, bool& right, bool& bottom)>;

// The page control of one tab group: one page per document of the group in tab order, each page's
// data its view. Its tab strip never shows: the pages fill the whole control.
class TBinderViewControl : public TWinXPPageControl {
 public:
  TBinderViewControl(gui::TComponent* owner, TBinderView* binderView);
  std::string ClassName() const override { return "TBinderViewControl"; }

  // The view of that page; nil outside the pages.
  TViewComponent* GetDocumentView(int index) const;
  int DocumentViewCount() const { return PageCount(); }
  int IndexOfView(const TViewComponent* view) const;

  TFractalTabNode* FractalTabNode = nullptr;
  TBinderView* BinderView = nullptr;
  gui::TNotifyEvent FOnFocus;     // after the control received the focus
  gui::TNotifyEvent FOnActivate;  // after a mouse activation

  void Dispatch(gui::TMessage& msg) override;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Paint() override {}
};

// The running drag of the divider between the two groups of an inner node. The cursor is held within
// the node less the margins along the axis; the 3-pixel line follows it and the release sets the
// node's split position.
class TFractalTabResizer {
 public:
  TFractalTabResizer(TBinderView& binderView, TFractalTabNode& node, bool draggingAxis, TPoint start);
  ~TFractalTabResizer();
  TFractalTabResizer(const TFractalTabResizer&) = delete;
  TFractalTabResizer& operator=(const TFractalTabResizer&) = delete;

  // The point held within the clip rectangle.
  TPoint Clipped(TPoint point) const;
  // Shifts the line by the movement along the axis.
  void MoveTo(TPoint point);
  // The split position the release at `point` gives (limited to the node's margins).
  int ReleasedSplitPos(TPoint point) const;

  TBinderView& BinderView;
  TFractalTabNode& Node;
  const bool DraggingAxis;  // true: the divider is vertical and moves along x
  TRect SpliterRect;
  TRect ClipRect;
  TPoint StartPos;
  TPoint PreviousPos;
};

class TFractalTabNode : public TDispatchObjectNoRef {
  ZEB_CLASS(TFractalTabNode, TDispatchObjectNoRef)

 public:
  // A new leaf with its page control. Without `withControls` the node starts without controls (it
  // takes another node's).
  TFractalTabNode(TFractalTabNode* parent, TBinderView* binderView, bool withControls = true);
  ~TFractalTabNode() override;

  bool IsLeaf() const { return BinderViewControl != nullptr; }
  // Turns the node into a leaf using the controls (new-node geometry, no children); controls it
  // had are freed.
  void UpdateWithBinderViewControl(TFractalTabNode* parentNode, TBinderView* binderView,
                                   TGUIDocBarControl* docBar, TBinderViewControl* control);
  // A leaf becomes an inner node: its first child takes its controls (and so every view), the
  // second is a new empty leaf.
  void SplitIntoChildren();
  // Lays the node out in the rectangle (binder view client coordinates).
  void LayOut(const TRect& rect);

  // Places the view on a page at the index (-1 appends); a view of another group leaves it.
  void AddView(TViewComponent* view, int insertIndex, bool makeActive, bool autozoom);
  // Takes the view's page out; the group's parent collapses when no page remains.
  void RemoveView(TViewComponent* view);
  // Selects the view's page (leaves only).
  void ActivateView(TViewComponent* view);
  void FocusCurrentDocumentView();
  TViewComponent* CurrentDocumentView() const;
  int DocumentViewCount() const { return BinderViewControl ? BinderViewControl->DocumentViewCount() : 0; }
  TViewComponent* GetDocumentView(int index) const {
    return BinderViewControl ? BinderViewControl->GetDocumentView(index) : nullptr;
  }
  // The bar's drop-down button shows while a document of a running server other than openingDoc
  // is hidden and belongs to the design workspace (BinderViewHiddenDocs.cpp).
  void UpdateHiddenDocsButton(IServerDocument* openingDoc);
  // -1 in an inner node; setting an index in range aligns its view, then selects the page.
  int ActivePageIndex() const { return BinderViewControl ? BinderViewControl->ActivePageIndex() : -1; }
  void SetActivePageIndex(int index);

  TBinderView* BinderView = nullptr;
  TFractalTabNode* ParentNode = nullptr;
  TRect Rect{-1000, -1000, 100, 100};
  int SplitPos = -1;
  TFractalTabSplitAxis SplitAxis = TFractalTabSplitAxis::eVertical;
  TBinderViewControl* BinderViewControl = nullptr;  // owned; leaves only
  TGUIDocBarControl* DocBarControl = nullptr;       // owned; leaves only
  std::unique_ptr<TFractalTabNode> Node1, Node2;    // inner nodes only

 private:
  friend class TBinderView;
  void WireControl();
  void FreeControl();
  // The item of the view: caption, file name, glyph and category.
  void InsertBarItem(TViewComponent* view, int index);
  // Algorithm of a group whose child became empty: this node takes the other child's place.
  void Collapse(TFractalTabNode* emptyChild);
};

// Tells the binder view's groups when a document is being shown (document notification 1, that
// document excluded) or was hidden (12). Registered with the application object while it lives.
class THiddenDocsWatcher : public INotificationHandler {
 public:
  explicit THiddenDocsWatcher(TBinderView& binderView);
  ~THiddenDocsWatcher();
  THiddenDocsWatcher(const THiddenDocsWatcher&) = delete;
  THiddenDocsWatcher& operator=(const THiddenDocsWatcher&) = delete;
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT HandleNotification(INotification* notification) override;

 private:
  TBinderView& FBinderView;
  bool FRegistered = false;
};

class TBinderView : public TXPExtPanel {
 public:
  // The fields and one empty leaf, which is active.
  explicit TBinderView(gui::TComponent* owner);
  ~TBinderView() override;
  std::string ClassName() const override { return "TBinderView"; }

  // ---- Views ----
  // Into the active group (the first leaf without one), right after its active page; the current
  // view goes onto the stack first. A view placed already is not added again.
  void AddDocumentView(TViewComponent* view, bool makeActive, bool autozoom);
  void RemoveDocumentView(TViewComponent* view);
  // Ignored during an update: the view's group becomes active and its page current.
  void ActivateDocumentView(TViewComponent* view);
  TViewComponent* CurrentDocumentView() const;
  TViewComponent* ActiveView() const { return CurrentDocumentView(); }
  bool IsEmpty() const { return Documents.empty(); }
  TViewComponent* DocumentView(int index) const;
  int DocumentViewCount() const { return static_cast<int>(Documents.size()); }
  // Unless closing, destroying or updating: shows and focuses the current view.
  void Activate();
  // The view moves to the end of the stack.
  void AddToViewStack(TViewComponent* view);
  const std::vector<TViewComponent*>& ViewsStack() const { return FViewsStack; }

  // ---- Updates ----
  void BeginUpdate();
  void EndUpdate(bool reFocus);
  // Runs the work inside an update; the update ends also when the work raises.
  template <class F>
  void Updating(bool reFocus, F&& work) {
    BeginUpdate();
    try {
      work();
    } catch (...) {
      EndUpdate(false);
      throw;
    }
    EndUpdate(reFocus);
  }
  bool IsUpdating() const { return UpdateCount > 0; }

  // ---- Arrangement ----
  void MergeTabs();
  void TileAll();
  void TileAllInSpecificWay(bool horizontally);
  void SplitVertical() { SplitActive(TFractalTabSplitAxis::eHorizontal); }
  void SplitHorizontal() { SplitActive(TFractalTabSplitAxis::eVertical); }
  // Ctrl+Tab (next) and Ctrl+Shift+Tab.
  void ChangeActiveDocument(bool next);

  // ---- Layouts ----
  void RememberOpenDocuments(TFormLayout& formLayout);
  void RestoreOpenDocuments(TFormLayout& formLayout);
  void RestoreOpenDocumentsState(TFormLayout& formLayout);

  // Sets the page caption and the bar item's caption, full name and category from the view.
  void UpdateViewCaption(TViewComponent* view);
  // Every group's bar takes the document-bar preferences (withPreferences), then every item's
  // category is computed again.
  void UpdateDocBars(bool withPreferences);
  // Every group's document bar shows.
  void UpdateHideButtons();
  // Whether the active group's document bar is visible.
  bool DocBarVisible(bool left) const;
  // The category values of a document under the grouping preference.
  static void DocumentCategory(IServerDocument* document, std::string& key, std::string& caption,
                               std::string& fullName, int& glyph);

  // ---- Dragging document-bar buttons ----
  // Whether the button may be dropped on the bar (a bar of this binder view) at the drop index: not
  // onto the gap before or after itself; from another window only when more windows are allowed.
  bool AcceptsDocBarDrop(TXPDocBarControl* target, TXPDocBarButton* source, int dropIndex) const;
  // The button's documents move into the bar's group at the drop index, the last one active.
  void DropDocBarButton(TXPDocBarControl* target, TXPDocBarButton* source, int dropIndex);
  // Dropped on no bar: a new window takes the button's documents; false when refused.
  bool DropDocBarButtonNowhere(TXPDocBarButton* source, TPoint screen);
  TFractalTabNode* FindNodeByDocBar(const TXPDocBarControl* bar) const;
  // The client capability; a test may answer it instead.
  std::function<bool()> MayOpenMoreWindows;
  bool MultipleWindowsAllowed() const;
  // A document leaves this binder view's window for another one, or arrives from another one.
  std::function<void(IServerDocument*)> OnDocumentLeaves;
  std::function<void(IServerDocument*)> OnDocumentArrives;
  // Data from another program dropped on a button of a group's bar.
  std::function<void(gui::IDataObject*)> OnFilesDropped;
  // A new window for the views' documents at the screen point; false when none was made.
  std::function<bool(const std::vector<TViewComponent*>&, TPoint)> OnNewWindowForViews;
  // The groups' bars ask where a dragged button over a control that is no bar lands.
  std::function<void(::TObject* sender, gui::TControl*& target)> OnGetDragTarget;

  // ---- Spacers ----
  void UpdateSpacers(const TDockedFramesExistEvent& onGetDockedFramesExist);
  void SpacerChanged(TBinderSpacerStyle spacer, bool show);
  const std::set<TBinderSpacerStyle>& SpacerStyles() const { return FSpacerStyles; }

  // ---- Searches (depth first, Node1 before Node2) ----
  TFractalTabNode* FindNodeByDocument(const TViewComponent* view) const;
  TFractalTabNode* FindNodeByTabControl(const TBinderViewControl* control) const;
  TFractalTabNode* FindFirstLeaf() const;
  TFractalTabNode* FindFirstLeafWithMoreThanOneDocument() const;
  int LeafCount() const;
  // The leaves in depth-first order.
  std::vector<TFractalTabNode*> Leaves() const;

  void FreeDeadNodes();
  bool Destroying() const;

  TFractalTabNode* ActiveNode() const { return FActiveNode; }
  // Another node first leaves the old group's bar without an active item.
  void SetActiveNode(TFractalTabNode* node);
  TFractalTabNode* TopNode() const { return FTopNode.get(); }
  // Lays the tree out in the client area less the spacers.
  void LayOutTree();
  // The area the tree fills: the client rectangle less 3 pixels on every spacer side.
  TRect TreeRect();

  // ---- The divider drag ----
  // The node whose edge lies within 4 pixels of the point (not the outer border) and whether that
  // edge is a vertical divider (moving along x); nil when none.
  TFractalTabNode* FindNodeByEdge(int x, int y, bool& verticalDivider) const;
  // The split position a divider dragged by `delta` pixels gets, within the limits of its parent.
  static int LimitedSplitPos(const TFractalTabNode& parent, bool verticalDivider, int delta);
  TFractalTabResizer* TabResizer() const { return FTabResizer.get(); }

  // ---- Hidden documents (BinderViewHiddenDocs.cpp) ----
  // The documents of every running server, in module and document order, that are not shown,
  // belong to the design workspace and are not openingDoc.
  static std::vector<ComPtr<IServerDocument>> HiddenDocuments(IServerDocument* openingDoc);
  // Every group's drop-down button follows HiddenDocuments.
  void UpdateHiddenDocsButtons(IServerDocument* openingDoc = nullptr);
  // The drop-down menu's items, rebuilt: "<no hidden documents>", or "Show All Hidden Documents"
  // and "-" when that command is available, then one item per hidden document, or one sub-menu per
  // kind for 11 or more documents of several kinds.
  void FillHiddenDocumentsMenu(gui::TMenuItem* root);

  // The views a document-bar button shows, in its order.
  static std::vector<TViewComponent*> ViewsOf(const TXPDocBarButton* button);

  bool FClosingView = false;
  bool FDontAddViewToStack = false;
  int VisibleWidth = 0, VisibleHeight = 0;
  gui::TNotifyEvent OnTabChanged;
  gui::TNotifyEvent OnDocBarControlDblClick;
  // A middle click on a group's document-bar button.
  std::function<void(TXPDocBarButton* button)> OnButtonMiddleClick;
  // The window shows or hides its background panel (end of updates).
  std::function<void()> OnUpdateBackground;
  // The window's navigation frame follows the current document and page (nil: none).
  std::function<void(IServerDocument*, gui::TWinControl*)> OnSetNavigationFrame;
  gui::TPopupMenu* DropdownMenu = nullptr;
  // The document-tab menu: the bars' button and own menu.
  gui::TPopupMenu* TabPopupMenu = nullptr;
  std::vector<TViewComponent*> Documents;
  std::vector<std::unique_ptr<TFractalTabNode>> DeadNodes;
  int UpdateCount = 0;
  int FSyncingBar = 0;  // while the bars follow the pages

 protected:
  void AlignControls(gui::TControl* control, TRect& rect) override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;

 private:
  friend class TFractalTabNode;
  void SplitActive(TFractalTabSplitAxis axis);
  // Splits the leaf (more than one view) along the axis; with `half` half of its views move to the
  // new second leaf, else its current view.
  void SplitNode(TFractalTabNode* node, TFractalTabSplitAxis axis, bool half);
  void MakeDocBarsVisible() { UpdateHideButtons(); }
  void DocBarChanged(TFractalTabNode* node);
  TViewComponent* CtrlTabTarget(bool next, bool newSequence) const;
  TViewComponent* TreeOrderNeighbour(bool next) const;
  void PageChanged(TFractalTabNode* node);

  std::unique_ptr<TFractalTabNode> FTopNode;
  TFractalTabNode* FActiveNode = nullptr;
  std::vector<TViewComponent*> FViewsStack;
  std::set<TBinderSpacerStyle> FSpacerStyles;
  int FLastControlPressedCount = -1;
  std::unique_ptr<TFractalTabResizer> FTabResizer;
  bool FDestroying = false;
  // Registered with the application object: shown and hidden documents update the buttons.
  std::unique_ptr<THiddenDocsWatcher> FHiddenDocsWatcher;
};
