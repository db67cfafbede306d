// The panel frames' demonstration: a document window's stand-in (a form with its bar manager and
// a grey document area) with a frame docked at the left holding a split one above the other (the
// upper section with two tabs and the focused header, the lower one unfocused) and a floating frame
// with one section; the panels are test forms (coloured panels with a label). It prints the colours
// of fixed points of the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then
// "ready", and runs until it is ended. With --once it exits after the checks.
#include <memory>
#include <string>
#include <vector>

#include "gui/commands/GUIPanelControls.h"
#include "gui/commands/GUIPanelHeaderImages.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Winapi.h"
#include "tests/support/FakeLayoutViewQueries.h"
#include "tests/support/NullServerView.h"
#include "tests/xp/demo/DemoSupport.h"
#include "xp/XPExtPanels.h"

using namespace gui;

namespace {

// A server panel with a name and a caption.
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
  // A view showing a test form: a coloured panel with a line of text.
  void Add(TWinControl* owner, const std::string& name, const std::string& caption, TColor color) {
    Panels.push_back(std::make_unique<TDemoPanel>(name, caption));
    auto* view = new TViewComponent(owner);
    // Held hidden by the window until a section takes it.
    view->Hide();
    view->SetParent(owner);
    view->SetExternalForm(Panels.back().get());
    view->SetText(caption);
    auto* form = new TPanel(owner);
    form->SetParent(view);
    form->SetAlign(TAlign::alClient);
    form->SetBevelOuter(TPanelBevel::bvNone);
    form->SetColor(color);
    auto* text = new TLabel(owner);
    text->SetParent(form);
    text->SetBounds(8, 8, 160, 16);
    text->SetCaption("Test form: " + caption);
    Queries.Suit(nullptr, nullptr, name, view);
  }
};

void AddPanels(TPanelFrameSectionLayout& section, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    auto panel = std::make_unique<TPanelLayout>();
    panel->ViewName = name;
    section.InsertLocalPanelLayout(std::move(panel));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);

  // The panels outlive the window that holds their views.
  TDemoViews views;
  TForm window(nullptr);
  window.SetCaption("Document window");
  window.SetBounds(20, 20, 760, 560);
  auto* documents = new TPanel(&window);
  documents->SetParent(&window);
  documents->SetAlign(TAlign::alClient);
  documents->SetBevelOuter(TPanelBevel::bvNone);
  documents->SetColor(static_cast<TColor>(0x808080));
  window.HandleNeeded();
  auto* manager = new xpbars::TxpBarManager(&window);
  views.Add(&window, "Projects", "Projects", static_cast<TColor>(0xF4F4F4));
  views.Add(&window, "Files", "Files", static_cast<TColor>(0xE8F4E8));
  views.Add(&window, "Messages", "Messages", static_cast<TColor>(0xE8E8F8));
  views.Add(&window, "Inspector", "Inspector", static_cast<TColor>(0xF8ECE0));

  // Docked at the left: Projects and Files above, Messages below.
  TPanelFrameLayout docked(nullptr);
  docked.State = ePSDocked;
  docked.DockSite = eDSLeft;
  docked.DockedWidth = 260;
  TPanelFrameSectionLayout& top = *docked.TopSection;
  top.Split(true);
  top.FSplitType = eSTHorizontal;
  top.SplitRatio = 55;
  AddPanels(*top.SubNode1, {"Projects", "Files"});
  AddPanels(*top.SubNode2, {"Messages"});
  // Floating: the inspector.
  TPanelFrameLayout floating(nullptr);
  floating.State = ePSFloating;
  floating.DockSite = eDSNone;
  floating.FloatLeft = 430;
  floating.FloatTop = 200;
  floating.FloatingWidth = 300;
  floating.FloatingHeight = 260;
  AddPanels(*floating.TopSection, {"Inspector"});

  window.Show();
  TPanelFrame* left = TPanelFrame::CreatePanelFrame(&window, manager, &docked);
  TPanelFrame* right = TPanelFrame::CreatePanelFrame(&window, manager, &floating);
  Application->ProcessMessages();
  TPanelFrameSection* upper = left->SectionNode()->Node1()->Frame();
  TPanelFrameSection* lower = left->SectionNode()->Node2()->Frame();
  if (upper->CanFocus()) upper->SetFocus();
  upper->UpdateLook();
  lower->UpdateLook();
  right->UpdateLook();
  Application->ProcessMessages();
  UpdateWindow(window.Handle());

  HDC screen = GetDC(nullptr);
  PrintCheck(screen, "focused-header", upper->pnlHeader->ClientToScreen({upper->pnlHeader->Width() / 2, 2}));
  PrintCheck(screen, "unfocused-header", lower->pnlHeader->ClientToScreen({lower->pnlHeader->Width() / 2, 2}));
  PrintCheck(screen, "upper-form", upper->ScrollBox->ClientToScreen({upper->ScrollBox->Width() - 10, 40}));
  PrintCheck(screen, "lower-form", lower->ScrollBox->ClientToScreen({lower->ScrollBox->Width() - 10, 40}));
  PrintCheck(screen, "docked-border", left->ClientToScreen({-1, 100}));
  TPanelFrameSplitter* splitter = left->SectionNode()->GetSplitter();
  PrintCheck(screen, "splitter",
        splitter->Parent()->ClientToScreen({splitter->Left() + splitter->Width() / 2, splitter->Top() + 1}));
  TPanelFrameSection* inspector = right->GetFirstSection();
  PrintCheck(screen, "floating-header", inspector->pnlHeader->ClientToScreen({inspector->pnlHeader->Width() / 2, 2}));
  PrintCheck(screen, "floating-form", inspector->ScrollBox->ClientToScreen({inspector->ScrollBox->Width() - 10, 40}));
  PrintCheck(screen, "document-area", documents->ClientToScreen({documents->Width() - 10, documents->Height() - 10}));
  ReleaseDC(nullptr, screen);
  const int result = FinishDemo(options);
  xpbars::ResetBarsModuleForTests();
  FreePanelHeaderImageList();
  return result;
}
