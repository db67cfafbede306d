// The panel frame: one dockable window of panels inside a document window. It holds the panels of
// one frame layout as a tree of sections (GUIPanelSection.h) built inside ExplorerFramePanel, keeps
// the layout in step with what it shows, hides itself when no panel of its layout is visible for the
// current document and project, offers the panel context menu and the frame menu, and frees the
// section nodes a collapsed split leaves behind once the call chain that collapsed it has returned.
//
// Unpinned, the sections give way to a strip of popup buttons (GUIPopupButtons.h); without a
// popup-button factory no unpinning is offered and a frame whose layout says unpinned is shown
// docked, its layout left as it is.
//
// The frame lives in a bar of the document window's bar manager (a "new" bar hosting the frame),
// so that it docks at a window edge or floats in the bar's own window; the bar's docking style,
// size and visibility are written back into the layout. A frame made without a bar (tests of its
// sections) shows and hides itself in its place and counts as docked unless its layout floats.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "gui/panels/GUIAbstractPanelFrame.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIPopupButtons.h"
#include "platform/gui/ExtCtrls.h"

class TPanelFrameLayout;
class TXPExtPanel;
namespace xpbars {
class TxpBarManager;
class TxpDxBar;
class TdxDockControl;
}  // namespace xpbars
struct IServerDocument;

class TPanelFrame;
using TFrameEvent = std::function<void(::TObject* sender, TPanelFrame* frame)>;

using TGetRectEvent = std::function<void(::TObject* sender, gui::TRect& popupRect)>;

class TPanelFrame : public TAbstractPanelFrame, public ISectionTreeOwner, public ITimerHandler {
 public:
  // A unique name, 369 x 364 in clWindow, ExplorerFramePanel over the client area and the hidden
  // UnpinnedPanel.
  explicit TPanelFrame(gui::TComponent* owner);
  ~TPanelFrame() override;
  std::string ClassName() const override { return "TPanelFrame"; }

  // A frame owned by the document window, initialised with the manager and the layout.
  static TPanelFrame* CreatePanelFrame(gui::TComponent* owner, xpbars::TxpBarManager* manager,
                                       TPanelFrameLayout* layout);
  // Inside a size update: the bar (with a manager), the section tree over ExplorerFramePanel from
  // the layout's top section, visibility from the layout, the header buttons.
  void Initialize(xpbars::TxpBarManager* manager, TPanelFrameLayout* layout);
  void Initialize(TPanelFrameLayout* layout) { Initialize(nullptr, layout); }
  // A new bar of the manager hosting the frame, set up from the layout.
  void CreateBar(xpbars::TxpBarManager* manager);
  xpbars::TxpDxBar* Bar() const { return FBar; }
  // Written once: hooks the bar's docking-style, track-size and close events.
  void SetBar(xpbars::TxpDxBar* bar);
  // Follows the dock control the bar sits in now.
  void HookDockControl();
  xpbars::TdxDockControl* DockControl() const { return FDockControl; }
  // The bar's size and place into the layout; nothing while a size update is open, without a bar
  // window, with the bar hidden, while unpinned or without a GUI manager.
  void StoreSizesInLayout();
  void UpdateLayout();
  // The user drags the edge of the dock area.
  void DockControlSizeChanging(int newSize);
  // The non-client border of a docked frame on each side (left, top, right, bottom widths).
  gui::TRect DockedBorder();
  // The rectangle a popup of the strip shows in (the document window's client coordinates).
  gui::TRect GetPopupRect();

  TPanelFrameLayout* FrameLayout() const { return FFrameLayout; }
  TSectionNode* SectionNode() const { return FSectionNode.get(); }
  IServerDocument* CurrentDocument() const { return FCurrentDocument; }
  bool Unpinned() const { return FUnpinned; }
  // Ignored when unchanged or floating. True writes ePSUnpinned, false ePSDocked (the tree back in
  // ExplorerFramePanel); then the frame follows its layout and fires OnFrameHidden.
  void SetUnpinned(bool value);
  IPopupPanelButton* PopupButtons(int index) const;
  int PopupButtonCount() const { return static_cast<int>(FUnpinnedButtons.size()); }
  TFrameEvent OnFrameHidden;
  TGetRectEvent OnGetResizeRect;

  // ---- Layout
  // The frame takes state and sizes from its layout.
  void UpdateFromLayout();
  void StoreStateInLayout();
  void BeginSizeUpdate() { ++FSizeUpdateCount; }
  void EndSizeUpdate() { --FSizeUpdateCount; }
  // The strip's thickness: 28 pixels scaled by the main form's text height.
  static int UnpinnedThickness();

  // ---- Unpinned strip
  void RebuildPopupButtons();
  void RecalculatePopupSize();
  // Screen coordinates; meaningful only while unpinned.
  gui::TPoint GetTabInsertion(int index) override;
  int GetDropIndex(gui::TPoint screenPoint) override;
  void GetResizeRect(gui::TRect& rect);
  void BeginPanelDrag(TSectionNode* source);
  void EndPanelDrag();
  // The delayed close of a popup's last views.
  void PopupClose(IPopupPanelButton* button);
  HRESULT HandleTimerEvent(int32_t timerId) override;
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }

  // ---- Visibility and documents
  void ShowFrame();
  void ShowPanel();
  void CloseFrame() override;
  void UpdateVisibility();
  bool WillBeVisible(IServerDocument* document, IZebProject* project) const;
  void SynchronizeWithLayout();
  void SetCurrentDocument(IServerDocument* value, IServerDocument* activeDocument, TViewComponent* view);
  TViewComponent* CurrentView() override;
  void UpdateLook() override;

  // ---- Panels
  void ShowView(const std::string& viewName);
  void HideView(const std::string& viewName);
  void ClosePage(TViewComponent* view);
  // Closes every panel of the frame.
  void CloseButtonClick();
  void UnpinButtonClick() { Unpin(CurrentView()); }
  // An item of the panel list: a panel shown again leaves the other document windows first.
  void PanelListClick(TPanelLayout* panel);
  void RemoveAllPages();
  bool OwnsSection(const TSectionNode* node) const;
  bool IsTopSection(const TSectionNode* node) const;
  TPanelFrameSection* GetSectionWithView(const std::string& viewName);
  TPanelFrameSection* GetFirstSection();
  bool IsPanelVisible(const std::string& viewName);
  // Adds the header height (and the tab strip's, when it shows) of the section holding the view.
  void GetFullBounds(const std::string& viewName, int& width, int& height);

  // ---- Menus
  TPanelMenu CloseMenu(TViewComponent* view);
  TPanelMenu FrameMenu();
  void ShowFrameMenu(gui::TPoint screenPoint);

  // ---- ISectionTreeOwner
  gui::TComponent* TreeOwnerComponent() override { return this; }
  IServerDocument* TreeCurrentDocument() override { return FCurrentDocument; }
  void SectionChanging() override;
  void FreeNodeLater(std::unique_ptr<TSectionNode> node) override;
  bool TreeUnpinned() override { return FUnpinned; }
  void ShowCloseMenu(TViewComponent* view, gui::TPoint screenPoint) override;
  bool HasBar() override { return true; }
  bool BarDocked() override;
  bool BarMinimised() override;
  bool CanUnpin() override { return PopupButtonFactory() != nullptr; }
  void Unpin(TViewComponent* view) override;
  void Pin(TViewComponent* view) override;
  void ToggleFloatingMaximised() override;
  void ShowMenu(const TPanelMenu& menu, gui::TPoint screenPoint, const gui::TRect* exclude) override;

  // The bar manager going takes the bar with it.
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  // Collapsed nodes waiting for WM_FREE_SECTION_NODES.
  int PendingNodeCount() const { return static_cast<int>(FPendingNodes.size()); }

  TXPExtPanel* ExplorerFramePanel = nullptr;
  gui::TPanel* UnpinnedPanel = nullptr;

 protected:
  void WndProc(gui::TMessage& msg) override;

 private:
  bool HasVisiblePanels() const;
  bool Vertical() const;
  void DeleteButton(int index);
  std::unique_ptr<IPopupPanelButton> NewViewButton(TViewComponent* view);
  void WireButton(IPopupPanelButton& button);
  void PlaceButtons();

  bool BarVisible() const;
  void PaintDockedBorder();
  void SetBarVisible(bool visible);

  xpbars::TxpDxBar* FBar = nullptr;
  xpbars::TxpBarManager* FBarManager = nullptr;
  xpbars::TdxDockControl* FDockControl = nullptr;
  TPanelFrameLayout* FFrameLayout = nullptr;
  IServerDocument* FCurrentDocument = nullptr;  // not counted
  int FSizeUpdateCount = 0;
  bool FUnpinned = false;
  std::vector<std::unique_ptr<IPopupPanelButton>> FUnpinnedButtons;  // in strip order
  int32_t FClosePopupTimerID = 0;
  IPopupPanelButton* FPopupToClose = nullptr;
  bool FUnpinning = false;
  gui::TRect FUnpinningPopupRect;
  TViewComponent* FUnpinView = nullptr;
  std::unique_ptr<TSectionNode> FSectionNode;
  std::vector<std::unique_ptr<TSectionNode>> FPendingNodes;
  bool FDestroying = false;
};
