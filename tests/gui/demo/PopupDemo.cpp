// The popup panels' demonstration: a document window's stand-in (a form with its bar manager and a
// grey document area) with an unpinned frame at the left: its strip holds one button per panel
// (the text reading top to bottom) and the popup of one of them is out over the document area,
// with its header, pin and close buttons and the panel's test form. It prints the colours of fixed
// points of the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then "ready",
// and runs until it is ended. With --once it exits after the checks.
#include <memory>
#include <string>
#include <vector>

#include "gui/commands/GUIPanelControls.h"
#include "gui/commands/GUIPanelHeaderImages.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarsModule.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIPopupClass.h"
#include "gui/panels/GUIPopupPanel.h"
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
  InstallPopupButtons();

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

  // Docked at the left with three panels in one section, then unpinned from its Files panel.
  TPanelFrameLayout left(nullptr);
  left.State = ePSDocked;
  left.DockSite = eDSLeft;
  left.DockedWidth = 260;
  AddPanels(*left.TopSection, {"Projects", "Files", "Messages"});
  left.GetPanelLayoutByName("Files")->FloatingWidth = 280;

  window.Show();
  TPanelFrame* frame = TPanelFrame::CreatePanelFrame(&window, manager, &left);
  Application->ProcessMessages();
  frame->GetFirstSection()->SetCurrentPageName("Files");
  frame->Unpin(frame->GetFirstSection()->CurrentView());
  Application->ProcessMessages();
  UpdateWindow(window.Handle());

  auto* out = dynamic_cast<TPopupPanelButton*>(frame->PopupButtons(1)->Control());
  auto* popup = out ? dynamic_cast<TPopupPanel*>(out->PopupPanel()) : nullptr;
  if (!popup || !out->PoppedUp()) {
    std::printf("the popup of Files is not out\n");
    return 1;
  }
  HDC screen = GetDC(nullptr);
  PrintCheck(screen, "popup-header", popup->pnlHeader->ClientToScreen({popup->pnlHeader->Width() / 2, 2}));
  PrintCheck(screen, "popup-form", popup->ScrollBox->ClientToScreen({popup->ScrollBox->Width() - 10, 60}));
  PrintCheck(screen, "popup-resizer", popup->Resizer->ClientToScreen({1, popup->Resizer->Height() / 2}));
  PrintCheck(screen, "strip-button", out->ClientToScreen({out->Width() / 2, 3}));
  PrintCheck(screen, "document-area", documents->ClientToScreen({documents->Width() - 10, documents->Height() - 10}));
  ReleaseDC(nullptr, screen);
  const int result = FinishDemo(options);
  RemovePopupButtons();
  xpbars::ResetBarsModuleForTests();
  FreePanelHeaderImageList();
  return result;
}
