// The ground of the command-bar tests: the application object with host commands whose state a
// test scripts ("Client:<name>": every launch and every state request is recorded with its
// parameters), launchers and trees made in the test, and a document form with its bar manager.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/commands/BarBuilder.h"
#include "gui/commands/PLBarDynamicItems.h"
#include "gui/commands/PLBarItems.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "client/Client2001.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Param.h"
#include "tests/client/RegistryTestSupport.h"
#include "tests/support/FakeDocumentWindow.h"

namespace cmdbars {

// A document form: a form that is a document window, with its bar manager.
class TDocForm : public gui::TForm, public TFakeDocumentWindow {
 public:
  explicit TDocForm(std::vector<std::string>& log) : gui::TForm(nullptr), TFakeDocumentWindow("Form", log) {
    gui::TForm::SetBounds(0, 0, 800, 600);
    HandleNeeded();
    Manager = new xpbars::TxpBarManager(this);
  }
  xpbars::TxpBarManager* Manager;
};

// What a command answers to a state request.
struct TCommandState {
  bool Enabled = true, Visible = true, Checked = false;
  std::string Caption;
  std::string Extra;  // written into the parameter buffer: the extra state
  bool KeepParameters = false;
};
// The default flags with that extra state.
inline TCommandState WithExtra(std::string extra) {
  TCommandState state;
  state.Extra = std::move(extra);
  return state;
}

class CommandBarsTest : public TRegistryTest {
 protected:
  CommandBarsTest() {
    FClient = std::make_unique<TClient2001>();
    plbars::RegisterPLBarItems();
    Form = new TDocForm(Log);
  }
  ~CommandBarsTest() override {
    delete Form;
    xpbars::ResetBarsModuleForTests();
    FClient.reset();
    TServerResource::DestroyAllInstances();
  }

  // A host command "Client:<name>"; `state` answers its state requests (default: the flags above).
  void Command(const std::string& name, std::function<TCommandState(const std::string&)> state = {}) {
    FClient->ClientCommandLauncher().RegisterCommand(
        name, [this, name](IServerDocumentView*, TTextBuffer& p) { Launched.push_back(name + " " + p.Text()); },
        [this, name, state](IServerDocumentView*, TTextBuffer& p, int32_t& enabled, int32_t& checked,
                            int32_t& visible, TTextBuffer& caption, TTextBuffer&) {
          Asked.push_back(name + " " + p.Text());
          const TCommandState s = state ? state(p.Text()) : TCommandState{};
          enabled = s.Enabled;
          checked = s.Checked;
          visible = s.Visible;
          caption.SetText(s.Caption);
          if (!s.KeepParameters) p.SetText(s.Extra);
        });
  }
  // A registered launcher of "Client:<command>" with the fields set from name/value pairs.
  static TProcessLauncher* Launcher(const std::string& id, const std::string& command,
                                    std::initializer_list<std::pair<const char*, const char*>> fields = {}) {
    auto* launcher = new TProcessLauncher(id, true);
    EXPECT_TRUE(launcher->SetFieldValue("Command", "Client:" + command));
    EXPECT_TRUE(launcher->SetFieldValue("Caption", id));
    for (const auto& [field, value] : fields) EXPECT_TRUE(launcher->SetFieldValue(field, value)) << field;
    return launcher;
  }
  static TPLTree* Tree(const std::string& id) {
    auto* tree = new TPLTree(id, true);
    tree->Caption = id;
    return tree;
  }
  // Appends a link to the launcher ID, a separator ("-"), or a sub-tree.
  static void Add(TPLTree* tree, const std::string& launcherID) {
    if (launcherID == "-") {
      tree->Container.push_back(new TPLTreeSeparator("", true));
      return;
    }
    auto* link = new TPLLink("", true);
    link->ProcessLauncherID = launcherID;
    tree->Container.push_back(link);
  }
  static void Add(TPLTree* tree, TPLTree* sub) { tree->Container.push_back(sub); }

  // The captions of the links' items, "|" before a link that begins a group.
  static std::vector<std::string> Captions(const xpbars::TdxBarItemLinks* links) {
    std::vector<std::string> captions;
    for (int i = 0; i < links->Count(); ++i) {
      const xpbars::TdxBarItemLink* link = links->GetItem(i);
      captions.push_back((link->BeginGroup() ? "|" : "") + (link->Item() ? link->Item()->Caption() : "?"));
    }
    return captions;
  }

  TClient2001& Client() { return *FClient; }
  std::vector<std::string> Log, Launched, Asked;
  TDocForm* Form = nullptr;

 private:
  std::unique_ptr<TClient2001> FClient;
};

}  // namespace cmdbars
