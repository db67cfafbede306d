// The panel drag's demonstration: a document window's stand-in (a form with its bar manager and a
// grey document area, known to the GUI manager through a window double that finds the sections
// under the pointer) with a frame docked at the left holding two sections one above the other, and
// a floating frame whose panel is being dragged: the drag is held over the lower docked section, on
// its bottom arrow, so the four arrows stand around that section and the translucent preview covers
// the part the panel would take. It prints the colours of fixed points of the screen as the layer
// composed them ("check <name> <x> <y> <RRGGBB>"), then "ready", and runs until it is ended. With
// --once it exits after the checks.
#include <memory>
#include <string>
#include <vector>

#include "gui/commands/GUIPanelHeaderImages.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "gui/GUIManager.h"
#include "gui/GUIManagerHooks.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIPanelDragger.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Winapi.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeLayoutViewQueries.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerView.h"
#include "tests/xp/demo/DemoSupport.h"
#include "xp/XPExtPanels.h"

using namespace gui;

namespace {

class TDemoClient : public TNullClient {
 public:
  ComPtr<IGUIManager> Manager;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetGUIManager(IGUIManager** manager) override {
    Manager.CopyTo(manager);
    return S_OK;
  }
  HRESULT GetProductName(std::string& name) override { return name = "Zeb", S_OK; }
};

class TDemoPanel : public TNullServerView {
 public:
  TDemoPanel(std::string name, std::string caption) : Name(std::move(name)), Caption(std::move(caption)) {}
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = -1, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name = Name, S_OK; }
  HRESULT GetCaption(std::string& caption) override { return caption = Caption, S_OK; }
  std::string Name, Caption;
};

struct TDemoViews {
  std::vector<std::unique_ptr<TDemoPanel>> Panels;
  TFakeLayoutViewQueries Queries;
  void Add(TWinControl* owner, const std::string& name, TColor color) {
    Panels.push_back(std::make_unique<TDemoPanel>(name, name));
    auto* view = new TViewComponent(owner);
    view->Hide();
    view->SetParent(owner);
    view->SetExternalForm(Panels.back().get());
    view->SetText(name);
    auto* form = new TPanel(owner);
    form->SetParent(view);
    form->SetAlign(TAlign::alClient);
    form->SetBevelOuter(TPanelBevel::bvNone);
    form->SetColor(color);
    auto* text = new TLabel(owner);
    text->SetParent(form);
    text->SetBounds(8, 8, 160, 16);
    text->SetCaption("Test form: " + name);
    Queries.Suit(nullptr, nullptr, name, view);
  }
};

void AddPanel(TPanelFrameSectionLayout& section, const char* name, int floatWidth, int floatHeight) {
  auto panel = std::make_unique<TPanelLayout>();
  panel->ViewName = name;
  panel->FloatingWidth = floatWidth;
  panel->FloatingHeight = floatHeight;
  section.InsertLocalPanelLayout(std::move(panel));
}

TPoint CentreOf(TControl* control) { return control->ClientToScreen({control->Width() / 2, control->Height() / 2}); }

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  TDemoClient client;
  TScopedClient scoped(&client);
  SetCurrentWorkspaceLayout(std::make_unique<TWorkspaceLayout>());
  // The manager takes the process-wide hooks, as in the program.
  InstallGUIManagerHooks();
  client.Manager = CreateGUIManager();
  ComPtr<IClientGUIManager> manager = client.Manager.As<IClientGUIManager>();
  TGUIManager* object = GUIManagerObject();
  TDemoViews views;
  {
    TFakeWindowFactory factory(object);
    TToolsLayout tools;
    IDocumentWindow* created = nullptr;
    manager->CreateDocumentFormForLayout(&tools, 0, created);
    auto* stand = static_cast<TFakeDocumentWindow*>(created);

    TForm window(nullptr);
    window.SetCaption("Document window");
    window.SetBounds(20, 20, 760, 560);
    auto* documents = new TPanel(&window);
    documents->SetParent(&window);
    documents->SetAlign(TAlign::alClient);
    documents->SetBevelOuter(TPanelBevel::bvNone);
    documents->SetColor(static_cast<TColor>(0x808080));
    window.HandleNeeded();
    auto* bars = new xpbars::TxpBarManager(&window);
    views.Add(&window, "Projects", static_cast<TColor>(0xF4F4F4));
    views.Add(&window, "Messages", static_cast<TColor>(0xE8E8F8));
    views.Add(&window, "Inspector", static_cast<TColor>(0xF8ECE0));

    TPanelFrameLayout docked(nullptr);
    docked.State = ePSDocked;
    docked.DockSite = eDSLeft;
    docked.DockedWidth = 280;
    TPanelFrameSectionLayout& top = *docked.TopSection;
    top.Split(true);
    top.FSplitType = eSTHorizontal;
    top.SplitRatio = 45;
    AddPanel(*top.SubNode1, "Projects", 400, 400);
    AddPanel(*top.SubNode2, "Messages", 400, 400);
    TPanelFrameLayout floating(nullptr);
    floating.State = ePSFloating;
    floating.DockSite = eDSNone;
    floating.FloatLeft = 470;
    floating.FloatTop = 140;
    floating.FloatingWidth = 260;
    floating.FloatingHeight = 240;
    AddPanel(*floating.TopSection, "Inspector", 200, 150);

    window.Show();
    TPanelFrame* left = TPanelFrame::CreatePanelFrame(&window, bars, &docked);
    TPanelFrame* right = TPanelFrame::CreatePanelFrame(&window, bars, &floating);
    Application->ProcessMessages();
    UpdateWindow(window.Handle());

    stand->FormHandle = window.Handle();
    stand->CanDropAt = [](int32_t) { return true; };
    stand->SectionUnder = [](TControl* control) -> TPanelFrameSection* {
      for (TControl* c = control; c; c = c->Parent())
        if (auto* section = dynamic_cast<TPanelFrameSection*>(c)) return section;
      return nullptr;
    };
    manager->SetCurrentDocumentForm(stand);

    // The inspector's header is pressed and the pointer goes to the lower docked section, then onto
    // its bottom arrow.
    TPanelFrameSection* inspector = right->GetFirstSection();
    TPanelFrameSection* lower = left->SectionNode()->Node2()->Frame();
    TPanelDragger drag(right->SectionNode(), false);
    drag.BeginDrag(inspector->pnlHeader->ClientToScreen({40, 6}));
    drag.UpdateAt(CentreOf(lower), false);
    const TRect bottom = drag.ZoneDropWindows[3]->BoundsRect();
    drag.UpdateAt({bottom.Left + 16, bottom.Top + 16}, false);
    Application->ProcessMessages();
    UpdateWindow(window.Handle());

    HDC screen = GetDC(nullptr);
    // The preview itself is not compared: without a compositor the window system blends it over a
    // grab of the screen, which may still hold the preview it replaced.
    const TRect leftArrow = drag.ZoneDropWindows[0]->BoundsRect();
    PrintCheck(screen, "left-arrow", {leftArrow.Left + 4, leftArrow.Top + 16});
    PrintCheck(screen, "above-the-preview", lower->ClientToScreen({lower->Width() - 10, 30}));
    PrintCheck(screen, "document-area", documents->ClientToScreen({documents->Width() - 10, documents->Height() - 10}));
    ReleaseDC(nullptr, screen);
    FinishDemo(options);
    drag.EndDrag(true);
    manager->RemoveDocumentForm(stand);
  }
  xpbars::ResetBarsModuleForTests();
  FreePanelHeaderImageList();
  manager = nullptr;
  client.Manager = nullptr;
  return 0;
}
