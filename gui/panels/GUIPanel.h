// The panel frame: one dockable window of panels inside a document window. It holds the panels of
// one frame layout as a tree of sections (GUIPanelSection.h) built inside ExplorerFramePanel, keeps
// the layout in step with what it shows, hides itself when no panel of its layout is visible for the
// current document and project, offers the panel context menu and the frame menu, and frees the
// section nodes a collapsed split leaves behind once the call chain that collapsed it has returned.
//
// Interim: the frame does not yet stand in a bar of the document window's bar manager; until it
// does, it shows and hides itself where the bar would, counts as docked at its layout's dock site,
// and offers no unpinning (no popup buttons exist yet). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/panels/GUIAbstractPanelFrame.h"
#include "gui/panels/GUIPanelSection.h"
#include "platform/gui/ExtCtrls.h"

class TPanelFrameLayout;
class TXPExtPanel;
struct IServerDocument;

class TPanelFrame;
using TFrameEvent = std::function<void(::TObject* sender, TPanelFrame* frame)>;

class TPanelFrame : public TAbstractPanelFrame, public ISectionTreeOwner {
 public:
  // A unique name, 369 x 364 in clWindow, ExplorerFramePanel over the client area and the hidden
  // UnpinnedPanel.
  explicit TPanelFrame(gui::TComponent* owner);
  ~TPanelFrame() override;
  std::string ClassName() const override { return "TPanelFrame"; }

  // Builds the section tree over ExplorerFramePanel from the layout's top section and shows the
  // frame when the layout has a visible panel.
  void Initialize(TPanelFrameLayout* layout);

  TPanelFrameLayout* FrameLayout() const { return FFrameLayout; }
  TSectionNode* SectionNode() const { return FSectionNode.get(); }
  IServerDocument* CurrentDocument() const { return FCurrentDocument; }
  bool Unpinned() const { return FUnpinned; }
  TFrameEvent OnFrameHidden;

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
  void SectionChanging() override {}
  void FreeNodeLater(std::unique_ptr<TSectionNode> node) override;
  bool TreeUnpinned() override { return FUnpinned; }
  void ShowCloseMenu(TViewComponent* view, gui::TPoint screenPoint) override;
  bool HasBar() override { return true; }
  bool BarDocked() override;
  bool BarMinimised() override { return false; }
  bool CanUnpin() override { return false; }
  void Unpin(TViewComponent*) override {}
  void Pin(TViewComponent*) override {}
  void ToggleFloatingMaximised() override {}
  void ShowMenu(const TPanelMenu& menu, gui::TPoint screenPoint, const gui::TRect* exclude) override;
  int GetDropIndex(gui::TPoint) override { return -1; }
  gui::TPoint GetTabInsertion(int) override { return {}; }

  // Collapsed nodes waiting for WM_FREE_SECTION_NODES.
  int PendingNodeCount() const { return static_cast<int>(FPendingNodes.size()); }

  TXPExtPanel* ExplorerFramePanel = nullptr;
  gui::TPanel* UnpinnedPanel = nullptr;

 protected:
  void WndProc(gui::TMessage& msg) override;

 private:
  bool HasVisiblePanels() const;
  // A key bound to a command goes to the client's shortcut handling.
  bool RouteBoundKey(gui::WORD key);

  TPanelFrameLayout* FFrameLayout = nullptr;
  IServerDocument* FCurrentDocument = nullptr;  // not counted
  int FSizeUpdateCount = 0;
  bool FUnpinned = false;
  std::unique_ptr<TSectionNode> FSectionNode;
  std::vector<std::unique_ptr<TSectionNode>> FPendingNodes;
  bool FDestroying = false;
};
