// A recording owner of a panel section tree: it owns the tree's windows through a component,
// answers the bar and unpin questions a test sets, keeps collapsed nodes until FreePending and
// writes every call into Log ("CloseFrame", "SectionChanging", "Unpin <view>", "Menu <n items>").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIViewComponent.h"

class TRecordingSectionOwner : public ISectionTreeOwner {
 public:
  explicit TRecordingSectionOwner(gui::TComponent* owner) : Owner(owner) {}

  gui::TComponent* TreeOwnerComponent() override { return Owner; }
  IServerDocument* TreeCurrentDocument() override { return Document; }
  void SectionChanging() override { Log.push_back("SectionChanging"); }
  void CloseFrame() override { Log.push_back("CloseFrame"); }
  void FreeNodeLater(std::unique_ptr<TSectionNode> node) override { Pending.push_back(std::move(node)); }
  bool TreeUnpinned() override { return Unpinned; }
  void ShowCloseMenu(TViewComponent* view, gui::TPoint) override { Log.push_back("CloseMenu " + view->ViewName()); }
  bool HasBar() override { return Bar; }
  bool BarDocked() override { return Docked; }
  bool BarMinimised() override { return false; }
  bool CanUnpin() override { return Unpinnable; }
  void Unpin(TViewComponent* view) override { Log.push_back("Unpin " + (view ? view->ViewName() : std::string())); }
  void Pin(TViewComponent* view) override { Log.push_back("Pin " + (view ? view->ViewName() : std::string())); }
  void ToggleFloatingMaximised() override { Log.push_back("ToggleMaximised"); }
  void ShowMenu(const TPanelMenu& menu, gui::TPoint, const gui::TRect*) override {
    LastMenu = menu;
    Log.push_back("Menu " + std::to_string(menu.Items.size()));
  }
  int GetDropIndex(gui::TPoint) override { return DropIndex; }
  gui::TPoint GetTabInsertion(int) override { return TabInsertion; }
  void FreePending() { Pending.clear(); }

  gui::TComponent* Owner;
  IServerDocument* Document = nullptr;
  bool Unpinned = false;
  bool Bar = true;
  bool Docked = true;
  bool Unpinnable = true;
  int DropIndex = -1;
  gui::TPoint TabInsertion;  // screen point answered for every index
  TPanelMenu LastMenu;
  std::vector<std::unique_ptr<TSectionNode>> Pending;
  std::vector<std::string> Log;
};
