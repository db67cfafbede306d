// Panel sections: inside a panel frame the panels stand in a tree of two-way splits. Every inner
// node (TSectionNode) splits its window in two halves with a splitter between them; every leaf is a
// section (TPanelFrameSection), a captioned stack of pages with a tab strip, one page per panel view.
// The node tree mirrors the frame layout's split tree as far as the layout has panels visible for
// the current document and project: a split whose one side has nothing to show is not displayed.
//
// The tree reaches its owner (a panel frame, or the popup that shows the tree of an unpinned frame)
// only through ISectionTreeOwner. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/layout/PanelSectionLayout.h"
#include "gui/panels/GUIPanelMenus.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Frames.h"
#include "platform/gui/ImgList.h"

class TXPExtPanel;
class TXPPanel;
class TXPButtonEx;
class TXpNiceTabSet;
class TSectionNode;
class TPanelFrameSection;
class TPanelFrameSplitter;
class TViewComponent;
struct IServerDocument;

// Where a dragged panel lands relative to a section: at one side (splitting it) or as tabs.
enum TDropType { eDTLeft, eDTRight, eDTTop, eDTBottom, eDTAddTabs };
// skHorizontal sizes an eSTHorizontal split (halves one above the other).
enum TSplitterKind { skHorizontal, skVertical };
using TSplitterMovedEvent = std::function<void(::TObject* sender, int newPosition)>;

// The first of the private messages of the tree: a section runs its look again after the default
// handling of this one.
constexpr gui::UINT WM_SECTION_UPDATELOOK = gui::WM_USER + 12;
// Posted to the frame when a split collapsed: free the nodes it holds pending (names no object).
constexpr gui::UINT WM_FREE_SECTION_NODES = gui::WM_USER + 16;
// Posted by a section to itself from its header's close button (names no object).
constexpr gui::UINT WM_SECTION_CLOSE_TREE = gui::WM_USER + 17;
// Sent to the hosted form's window when its section is activated with the mouse (both parameters 0).
constexpr gui::UINT WM_PANEL_SECTION_ACTIVATED = gui::WM_USER + 2007;

// What the tree asks of its owner.
class ISectionTreeOwner {
 public:
  // The component that owns every window of the tree.
  virtual gui::TComponent* TreeOwnerComponent() = 0;
  virtual IServerDocument* TreeCurrentDocument() = 0;
  // After a split collapsed.
  virtual void SectionChanging() = 0;
  // The root's last section closed.
  virtual void CloseFrame() = 0;
  // Takes a collapsed node, to free it once the call chain that collapsed it has returned.
  virtual void FreeNodeLater(std::unique_ptr<TSectionNode> node) = 0;
  virtual bool TreeUnpinned() = 0;
  virtual void ShowCloseMenu(TViewComponent* view, gui::TPoint screenPoint) = 0;
  // The tree stands in a frame with a bar (a panel frame); false for a popup.
  virtual bool HasBar() = 0;
  virtual bool BarDocked() = 0;
  virtual bool BarMinimised() = 0;
  // Unpinning is offered (a popup-button maker is installed).
  virtual bool CanUnpin() = 0;
  virtual void Unpin(TViewComponent* view) = 0;
  virtual void Pin(TViewComponent* view) = 0;
  // Maximises or restores the floating window of the bar.
  virtual void ToggleFloatingMaximised() = 0;
  // The popup menu shows through the owner's bar manager.
  virtual void ShowMenu(const TPanelMenu& menu, gui::TPoint screenPoint, const gui::TRect* exclude) = 0;
  // The drop index of an unpinned strip and the tab insertion point (screen coordinates).
  virtual int GetDropIndex(gui::TPoint screenPoint) = 0;
  virtual gui::TPoint GetTabInsertion(int index) = 0;

 protected:
  ~ISectionTreeOwner() = default;
};

// The start of a panel drag, installed by the panel dragging module: the node dragged, whether
// only the active tab moves, the owner of the tree.
using TPanelDragStarter = std::function<void(TSectionNode* dragged, bool activeTabOnly, ISectionTreeOwner* owner)>;
// Installs the starter (empty: none; presses then start nothing) and answers the previous one.
TPanelDragStarter SetPanelDragStarter(TPanelDragStarter starter);
const TPanelDragStarter& PanelDragStarter();

// The panel layout is locked while the workspace manager's "DesktopLayout" preference set is loaded.
bool PanelLayoutLocked();
// The design-data permission to change the panel layout.
bool PanelLayoutChangeAllowed();
// A key (with the current Ctrl, Shift and Alt state) bound to a command goes to the client's
// shortcut handling; true when it went there.
bool RouteBoundKeyToClient(gui::WORD key);
// The kind of the document; "DefaultEditor" without one.
std::string DocumentKindOf(IServerDocument* document);

class TPanelFrameSplitter : public gui::TGraphicControl {
 public:
  // AutoSnap on, 3 wide, cursor crHSplit, minimum size 30, pattern line, old size -1.
  explicit TPanelFrameSplitter(gui::TComponent* owner);
  ~TPanelFrameSplitter() override;
  std::string ClassName() const override { return "TPanelFrameSplitter"; }

  TSplitterKind Kind() const { return FSplitterKind; }
  // crVSplit for skHorizontal, crHSplit for skVertical.
  void SetKind(TSplitterKind kind);
  gui::TControl* Panel() const { return FPanel1; }
  void SetPanel(gui::TControl* panel) { FPanel1 = panel; }
  bool Sizing() const { return FControl != nullptr; }
  int MinSize() const { return FMinSize; }
  TSplitterMovedEvent OnMoved;

 protected:
  void Paint() override {}
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseUp(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void WndProc(gui::TMessage& msg) override;

 private:
  bool Vertical() const { return FSplitterKind == skVertical; }
  void CalcSplitSize(int x, int y, int& newSize, int& split);
  void UpdateSize(int x, int y);
  void DrawLine();
  void StopSizing();
  void FocusKeyDown(::TObject* sender, gui::WORD& key, gui::TShiftState shift);

  gui::TWinControl* FActiveControl = nullptr;
  bool FAutoSnap = true;
  gui::HBRUSH FBrush = nullptr;
  gui::TControl* FControl = nullptr;
  gui::TPoint FDownPos;
  gui::HDC FLineDC = nullptr;
  bool FLineVisible = false;
  int FMinSize = 30;
  int FMaxSize = 0;
  int FNewSize = 0;
  gui::TKeyEvent FOldKeyDown;
  int FOldSize = -1;
  gui::HBRUSH FPrevBrush = nullptr;
  int FSplit = 0;
  gui::TControl* FPanel1 = nullptr;
  TSplitterKind FSplitterKind = skVertical;
};

class TSectionNode {
 public:
  TSectionNode(ISectionTreeOwner* owner, IServerDocument* document, TSectionNode* parentNode,
               TPanelFrameSectionLayout* layout, TXPExtPanel* parentPanel);
  ~TSectionNode();
  TSectionNode(const TSectionNode&) = delete;
  TSectionNode& operator=(const TSectionNode&) = delete;

  // A leaf for one display node, a split for two, empty for none.
  void Initialize(IServerDocument* document);
  void Clear();
  void SizeSections();
  void SplitterMoved(::TObject* sender, int newPosition);

  bool ShowView(const std::string& viewName);
  void HideView(const std::string& viewName);
  bool IsPanelVisible(const std::string& viewName);
  void SetCurrentDocument(IServerDocument* document, IServerDocument* activeDocument, TViewComponent* view);
  bool SynchronizeWithLayout();
  void UpdateLook();
  void UpdateButtonsVisibility();
  void RemoveAllPages();
  void CreateHandles();
  void PaintToDC(gui::HDC dc, gui::TWinControl* parentControl);
  TViewComponent* CurrentView();
  void GetAllCurrentViews(std::vector<TViewComponent*>& list);
  void PinPanels(TViewComponent* activeView);
  void BeginPanelDrag(TSectionNode* source);
  void EndPanelDrag();
  bool OwnsSection(const TSectionNode* node) const;
  TPanelFrameSection* GetSectionWithView(const std::string& viewName);
  TPanelFrameSection* GetFirstSection();
  int GetSectionCount() const;
  void SetParentPanel(TXPExtPanel* parentPanel);
  // A child's section closed: the split collapses; at the root the owner closes the frame.
  void SectionClosing(TSectionNode* child);
  // Splits a leaf for a panel dropped at one of its sides; eDTAddTabs changes nothing.
  void SplitSection(TDropType dropType, std::unique_ptr<TPanelFrameSectionLayout> newLayout, int splitRatio,
                    TPanelFrameSection*& newFrame, TPanelFrameSection*& oldFrame);
  TSectionNode* Root();
  // The node's sections give up their pages and its windows leave their parent (before the node
  // is freed later).
  void DetachWindows();

  TPanelFrameSectionLayout* GetLayout() const { return FLayout; }
  TPanelFrameSectionLayout* UsedLayout() const { return FUsedLayout; }
  ISectionTreeOwner* GetParentFrame() const { return FParentFrame; }
  TSectionNode* ParentNode() const { return FParentNode; }
  int TotalWidth() const;
  int TotalHeight() const;
  TXPExtPanel* ParentPanel() const { return FParentPanel; }
  TPanelFrameSection* Frame() const { return FFrame; }
  TSectionNode* Node1() const { return FNode1.get(); }
  TSectionNode* Node2() const { return FNode2.get(); }
  TXPExtPanel* Half1() const { return Panel1; }
  TXPExtPanel* Half2() const { return Panel2; }
  TPanelFrameSplitter* GetSplitter() const { return Splitter; }
  bool IsLeaf() const { return FFrame != nullptr; }
  bool IsSplit() const { return FNode1 != nullptr; }
  gui::TNotifyEvent OnCaptionChanged;
  // Fires OnCaptionChanged of this node and every ancestor.
  void CaptionChanged();

 private:
  void CreateSplit(TPanelFrameSectionLayout* first, TPanelFrameSectionLayout* second, IServerDocument* document);
  void FreeSplitWindows();
  void Resize();

  TXPExtPanel* FParentPanel;
  TPanelFrameSectionLayout* FLayout;
  TPanelFrameSectionLayout* FUsedLayout = nullptr;
  TSectionNode* FParentNode;
  ISectionTreeOwner* FParentFrame;
  TPanelFrameSection* FFrame = nullptr;
  TXPExtPanel* Panel1 = nullptr;
  TXPExtPanel* Panel2 = nullptr;
  TPanelFrameSplitter* Splitter = nullptr;
  std::unique_ptr<TSectionNode> FNode1;
  std::unique_ptr<TSectionNode> FNode2;
};

class TPanelFrameSection : public gui::TFrame {
 public:
  TPanelFrameSection(gui::TComponent* owner, ISectionTreeOwner* treeOwner, TSectionNode* parentNode);
  ~TPanelFrameSection() override;
  std::string ClassName() const override { return "TPanelFrameSection"; }

  void Initialize(TPanelFrameSectionLayout* layout, IServerDocument* document);
  bool ShowView(const std::string& viewName);
  void HideView(const std::string& viewName);
  void SetCurrentDocument(IServerDocument* value, IServerDocument* activeDocument, TViewComponent* view);
  bool SynchronizeWithLayout();
  void RemoveAllPages();
  void GetDropType(gui::TPoint screenPoint, TDropType& dropType, int& dropIndex);
  gui::TPoint GetTabInsertion(int index);
  TViewComponent* CurrentView();
  TViewComponent* GetPages(int index) const;
  int PageCount() const { return static_cast<int>(FPages.size()); }
  const std::string& CurrentPageName() const { return FCurrentPageName; }
  void SetCurrentPageName(const std::string& value);
  int CurrentPageIndex() const;
  void SetCurrentPageIndex(int value);
  TPanelFrameSectionLayout* FrameSectionLayout() const { return FFrameSectionLayout; }
  IServerDocument* CurrentDocument() const { return FCurrentDocument; }
  const std::string& ActiveDocumentKind() const { return FActiveDocumentKind; }
  void UpdateLook();
  void UpdateButtonsVisibility();
  bool IsFocused();
  ISectionTreeOwner* GetParent() const { return FParentFrame; }
  TSectionNode* GetSectionNode() const { return FParentNode; }
  void CreateHandles();
  void PaintToDC(gui::HDC dc, gui::TWinControl* parentControl);
  // The section lies at the top right of its tree.
  bool IsCornerSection() const;
  // The panel list of this section's layout node.
  TPanelMenu PanelListMenu();
  // Shows or hides the tab strip for a drop (one page is enough while a drag runs).
  void ShowTabsForDrop(bool show);
  // The header buttons' image list (nil: none yet).
  void SetHeaderImages(gui::TCustomImageList* images);
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  void BeginPageUpdate() { ++FPageUpdateCount; }
  void EndPageUpdate();

  // Handlers.
  void TabsMouseDown(::TObject* sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  void PageTabsChange(::TObject* sender);
  void PaneListButtonMouseDown(::TObject* sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  void CloseButtonClick(::TObject* sender);
  void UnpinButtonClick(::TObject* sender);
  void PinButtonClick(::TObject* sender);
  void PanelListClick(TPanelLayout* panel);

  TXPExtPanel* pnlHeader = nullptr;
  TXPPanel* pnlCaption = nullptr;
  TXPButtonEx* CloseButton = nullptr;
  TXPButtonEx* UnpinButton = nullptr;
  TXPButtonEx* PinButton = nullptr;
  TXPButtonEx* PaneListButton = nullptr;
  TXpNiceTabSet* PageTabs = nullptr;
  TXPExtPanel* ScrollBox = nullptr;

 protected:
  void WndProc(gui::TMessage& msg) override;

 private:
  void AddPage(TViewComponent* view, int position = -1);
  void RemovePage(int index);
  int IndexOfPage(const std::string& name) const;
  void RebuildTabs();
  void SynchronizePages(const std::string& preferred, const std::string& fallback);
  void ArrangeButtons();
  void PageCaptionChanged(::TObject* sender);
  void CloseTree();
  void Activated();
  void ApplyLook(TColor begin, TColor end, TColor caption);

  static constexpr int kButtonWidth = 16;
  static constexpr int kButtonHeight = 18;
  std::vector<TViewComponent*> FPages;  // in tab order
  std::string FCurrentPageName;
  TPanelFrameSectionLayout* FFrameSectionLayout = nullptr;
  IServerDocument* FCurrentDocument = nullptr;  // not counted
  std::string FActiveDocumentKind = "DefaultEditor";
  int FPageUpdateCount = 0;
  int FPageUpdateTabIndex = -1;
  bool FScrolled = false;
  TSectionNode* FParentNode;
  ISectionTreeOwner* FParentFrame;
  bool FDestroying = false;
  bool FTabsForDrop = false;
};

// The panel list menu: one check item per visible view of the layout node (for the document and
// the current project) with a panel layout there, ticked for the current page; a click hands the
// panel layout to onClick.
TPanelMenu BuildPanelList(TPanelFrameSectionLayout* layout, const std::string& currentPage, IServerDocument* document,
                          const std::function<void(TPanelLayout*)>& onClick);
// Opens the panel list downwards at the bottom-left corner of the pane-list button.
void ShowPanelList(gui::TControl* sender, TPanelFrameSectionLayout* layout, ISectionTreeOwner* owner,
                   const std::string& currentPage, IServerDocument* document,
                   const std::function<void(TPanelLayout*)>& onClick);
// The current project: the focused project of the design workspace; nil without one.
struct IZebProject;
IZebProject* PanelCurrentProject();
