// Recording popup buttons for the panel frame's tests: a factory that installs itself while it
// lives and makes buttons (plain panels of a set size on the strip) for one view or for a whole
// section tree, each popup holding its views and recording what the frame asks of it in Log.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIPopupButtons.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/ExtCtrls.h"

// The button owns its panel but neither the views nor the log: FViews holds plain pointers and
// FLog refers to the vector passed in, so both must outlive the button.
class TRecordingPopupButton : public IPopupPanelButton {
 public:
  TRecordingPopupButton(gui::TWinControl* parent, std::vector<TViewComponent*> views, gui::TSize size,
                        std::vector<std::string>& log)
      : FViews(std::move(views)), FLog(log) {
    FButton = std::make_unique<gui::TPanel>(nullptr);
    FButton->SetParent(parent);
    FButton->SetBounds(0, 0, size.cx, size.cy);
  }
  gui::TControl* Control() override { return FButton.get(); }
  // True only for a button made for a single view. A section button holding two views answers
  // false here for both, although Contains answers true for both.
  bool ShowsExactly(TViewComponent* view) override { return FViews.size() == 1 && FViews[0] == view; }
  bool Contains(TViewComponent* view) override { return std::find(FViews.begin(), FViews.end(), view) != FViews.end(); }
  std::vector<TViewComponent*> Views() override { return FViews; }
  TViewComponent* PopupCurrentView() override { return FViews.empty() ? nullptr : FViews[0]; }
  bool PopupVisible() override { return Shown; }
  void ShowPopup(bool immediately) override {
    Shown = true;
    Record(immediately ? "ShowAtOnce" : "Show");
  }
  // A hide is logged only when the popup was shown, so two hides in a row leave one entry, while
  // ShowPopup logs every call.
  void HidePopup() override {
    if (Shown) Record("Hide");
    Shown = false;
  }
  void FocusPopup() override { Record("Focus"); }
  void RecalculatePopupSize() override { Record("Recalculate"); }
  void StopAutoShow() override { Record("StopAutoShow"); }
  void ResumeAutoShow() override { Record("ResumeAutoShow"); }
  bool Shown = false;

 private:
  // The entry names the first view, and a plus sign marks further ones: a popup of Files alone
  // logs "Show Files", one of Files and Search logs "Show Files+". Without views the name is
  // empty.
  void Record(const std::string& what) {
    FLog.push_back(what + " " + (FViews.empty() ? std::string() : FViews[0]->ViewName()) +
                   (FViews.size() > 1 ? "+" : ""));
  }
  std::unique_ptr<gui::TPanel> FButton;
  std::vector<TViewComponent*> FViews;
  std::vector<std::string>& FLog;
};

class TRecordingPopupButtonFactory : public IPopupButtonFactory {
 public:
  // The factory replaced here is put back by the destructor, so nested factories must go in
  // reverse order of their making.
  TRecordingPopupButtonFactory() : FPrevious(SetPopupButtonFactory(this)) {}
  ~TRecordingPopupButtonFactory() override { SetPopupButtonFactory(FPrevious); }
  std::unique_ptr<IPopupPanelButton> CreateViewButton(gui::TComponent*, gui::TWinControl* parent, TViewComponent* view,
                                                      TPanelFrameLayout*) override {
    Log.push_back("Create " + view->ViewName());
    return std::make_unique<TRecordingPopupButton>(parent, std::vector<TViewComponent*>{view}, ButtonSize, Log);
  }
  std::unique_ptr<IPopupPanelButton> CreateSectionButton(gui::TComponent*, gui::TWinControl* parent, TSectionNode* tree,
                                                         TPanelFrameLayout*) override {
    std::vector<TViewComponent*> views;
    tree->GetAllCurrentViews(views);
    Log.push_back("CreateSection " + std::to_string(views.size()));
    return std::make_unique<TRecordingPopupButton>(parent, views, ButtonSize, Log);
  }
  gui::TSize ButtonSize{24, 40};
  // Every button made here writes into this vector by reference, so the factory must outlive its
  // buttons.
  std::vector<std::string> Log;

 private:
  IPopupButtonFactory* FPrevious;
};
