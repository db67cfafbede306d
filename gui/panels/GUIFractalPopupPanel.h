// The popup of an unpinned frame with two or more sections: it shows the frame's whole section
// tree, lent to it while it lives (the tree goes back to the frame's panel when it goes).
#pragma once

#include <string>
#include <vector>

#include "gui/panels/GUIPopupPanel.h"

class TSectionNode;

class TFractalPopupPanel : public TBasePopupPanel {
 public:
  // 295 x 505 with MainPanel over the whole client area.
  explicit TFractalPopupPanel(gui::TComponent* owner);
  ~TFractalPopupPanel() override;
  std::string ClassName() const override { return "TFractalPopupPanel"; }

  // The tree moves into MainPanel; its caption changes update the button's caption.
  void Setup(TSectionNode* node);

  void UpdateLook() override;
  TViewComponent* CurrentView() override;
  int GetViewCount() override;
  void GetAllViews(std::vector<TViewComponent*>& list) override;
  bool ContainsView(const std::string& viewName) override;
  bool MatchesView(TViewComponent*) override { return false; }
  void ShowPanelWithAnimation() override;
  void HidePanelWithAnimation() override { StartHideAnimation(); }
  void ShowBitmapPanel() override;
  void ShowMainPanel() override;
  void Hide() override;
  void Show() override;
  void HideViews() override {}
  void Drag() override;
  void UpdateLayoutSize() override {}
  void MainPanelResize(::TObject* sender);

  TXPExtPanel* MainPanel = nullptr;
  TSectionNode* SectionNode() const { return FSectionNode; }

 protected:
  void PaintContent(gui::HDC dc, gui::TPoint offset) override;

 private:
  // The sections laid out in MainPanel as it is now.
  void SizeTree();
  TSectionNode* FSectionNode = nullptr;
};
