// Shared pieces of the panel frame and section tests: a client that says whether the desktop
// layout preference set is loaded and hands out a timer service and a GUI manager double; a form
// with a 300 x 404 panel to hold a section tree, views that suit no document, layouts built from
// panel names, and frames made over the fixture's layout.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/commands/GUIPanelHeaderImages.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "common/rt_TimerManager.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"
#include "tests/support/FakeLayoutViewQueries.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullGUIManager.h"
#include "tests/support/RecordingPopupButtons.h"
#include "tests/support/RecordingSectionOwner.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPButton.h"
#include "xp/controls/XPTabSet.h"
#include "xp/edits/XPFormScaling.h"

namespace paneltest {

using namespace gui;

// Keys bound to commands: IsKeyBound and FindKeyBinding answer them; a launch is recorded.
class TKeysGUIManager : public TNullGUIManager {
 public:
  HRESULT IsKeyBound(int32_t key, int32_t, int32_t, int32_t, int32_t& bound) override {
    bound = Bound(key) ? -1 : 0;
    return S_OK;
  }
  HRESULT FindKeyBinding(int32_t key, int32_t, int32_t, int32_t, int32_t& found) override {
    found = Bound(key) ? -1 : 0;
    return S_OK;
  }
  HRESULT LaunchPendingProcessLauncher() override {
    ++Launched;
    return S_OK;
  }
  bool Bound(int32_t key) const { return std::find(Keys.begin(), Keys.end(), key) != Keys.end(); }
  std::vector<int32_t> Keys;
  int Launched = 0;
};

// The client: whether the "DesktopLayout" preference set of "WorkspaceManager" is loaded.
class TSectionTestClient : public TNullClient {
 public:
  HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) override {
    loaded = DesktopLayoutLoaded && group == "WorkspaceManager" && name == "DesktopLayout" ? -1 : 0;
    return S_OK;
  }
  HRESULT GetGUIManager(IGUIManager** manager) override {
    *manager = WithGUIManager ? &Keys : nullptr;
    return S_OK;
  }
  HRESULT GetTimerManager(ITimerManager** manager) override {
    Timers.CopyTo(manager);
    return S_OK;
  }
  bool DesktopLayoutLoaded = false;
  bool WithGUIManager = true;
  TKeysGUIManager Keys;
  ComPtr<ITimerManager> Timers = CreateTimerManager();
};

class PanelSections : public ::testing::Test {
 protected:
  PanelSections() : FScoped(&Client) {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 320, 420);
    Parent = new TXPExtPanel(Form.get());
    Parent->SetParent(Form.get());
    Parent->SetKind(epkSimple);
    Parent->SetBounds(0, 0, 300, 404);
    Owner = std::make_unique<TRecordingSectionOwner>(Form.get());
    Form->Show();
    test::PumpPending();
  }
  ~PanelSections() override {
    Root.reset();
    Owner->FreePending();
    Form.reset();
    if (FBarManager) xpbars::ResetBarsModuleForTests();
    FreePanelHeaderImageList();
  }
  // The form's bar manager, made on first use.
  xpbars::TxpBarManager* BarManager() {
    if (!FBarManager) {
      Form->HandleNeeded();
      FBarManager = new xpbars::TxpBarManager(Form.get());
    }
    return FBarManager;
  }

  // A view of that name with that caption, suiting no document.
  TViewComponent* View(const std::string& name, const std::string& caption = {}, bool suitsNoDocument = true) {
    FServerViews.push_back(std::make_unique<TGuiTestPanel>(name, true, caption.empty() ? name : caption));
    auto* view = new TViewComponent(Form.get());
    view->SetExternalForm(FServerViews.back().get());
    if (suitsNoDocument) Views.Suit(nullptr, nullptr, name, view);
    return view;
  }
  // A leaf holding the named panels.
  static void AddPanels(TPanelFrameSectionLayout& section, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      auto panel = std::make_unique<TPanelLayout>();
      panel->ViewName = name;
      section.InsertLocalPanelLayout(std::move(panel));
    }
  }
  // The top section split in two leaves holding the given panels.
  void MakeSplit(TSplitType type, int ratio, std::initializer_list<const char*> first,
                 std::initializer_list<const char*> second) {
    TPanelFrameSectionLayout& top = *Layout.TopSection;
    top.Split(true);
    top.FSplitType = type;
    top.SplitRatio = ratio;
    AddPanels(*top.SubNode1, first);
    AddPanels(*top.SubNode2, second);
  }
  void Build() { Root = std::make_unique<TSectionNode>(Owner.get(), nullptr, nullptr, Layout.TopSection.get(), Parent); }

  TSectionTestClient Client;
  TFakeLayoutViewQueries Views;
  std::unique_ptr<TForm> Form;
  TXPExtPanel* Parent = nullptr;
  std::unique_ptr<TRecordingSectionOwner> Owner;
  TPanelFrameLayout Layout{nullptr};
  std::unique_ptr<TSectionNode> Root;
  // The server views behind the views; they outlive the form that frees the views.
  std::vector<std::unique_ptr<TGuiTestPanel>> FServerViews;

 private:
  TScopedClient FScoped;
  xpbars::TxpBarManager* FBarManager = nullptr;
};

// A frame over the fixture's layout, inside the form.
inline TPanelFrame* MakeFrame(gui::TForm& form, TPanelFrameLayout& layout) {
  auto* frame = new TPanelFrame(&form);
  frame->SetParent(&form);
  frame->Hide();
  frame->Initialize(&layout);
  return frame;
}

}  // namespace paneltest
