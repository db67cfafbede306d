// The process-wide hooks that lead to the GUI manager: bound only while installed (or on request),
// taken over by a later manager and given back as each manager goes.
#include <gtest/gtest.h>

#include "bars/manager/XPBarsModule.h"
#include "gui/GUIManager.h"
#include "gui/GUIManagerHooks.h"
#include "gui/panels/GUIPopupButtons.h"
#include "platform/gui/Forms.h"
#include "tests/support/FakeLayoutViewQueries.h"
#include "tests/support/NullClient.h"
#include "tests/support/ScopedGUIManagerHooks.h"

namespace {

class GUIManagerHooks : public ::testing::Test {
 protected:
  GUIManagerHooks() : FScopedClient(&Client) { gui::Application->Initialize(); }
  // Which hooks lead anywhere now.
  struct THooks {
    TGUIManager* Manager;
    bool FloatingBars, Messages, PopupButtons;
    ILayoutViewQueries* Queries;
  };
  static THooks Now() {
    return {GUIManagerObject(), bool(xpbars::OnFloatingBarsShown), bool(gui::Application->OnMessage),
            PopupButtonFactory() != nullptr, LayoutViewQueries()};
  }

  TFakeLayoutViewQueries Queries;  // the layout model's answers before any manager
  TNullClient Client;

 private:
  TScopedClient FScopedClient;
};

TEST_F(GUIManagerHooks, AManagerMadeWithoutThemTouchesNone) {
  ASSERT_FALSE(GUIManagerHooksInstalled());
  const THooks before = Now();
  ComPtr<IGUIManager> manager = CreateGUIManager();
  const THooks made = Now();
  EXPECT_EQ(made.Manager, before.Manager);
  EXPECT_EQ(made.FloatingBars, before.FloatingBars);
  EXPECT_EQ(made.Messages, before.Messages);
  EXPECT_EQ(made.PopupButtons, before.PopupButtons);
  EXPECT_EQ(made.Queries, &Queries);
  manager = nullptr;
  EXPECT_EQ(LayoutViewQueries(), &Queries);
}

TEST_F(GUIManagerHooks, InstalledTheyLeadToTheManagerUntilItGoes) {
  TScopedGUIManagerHooks installed;
  ComPtr<IGUIManager> manager = CreateGUIManager();
  THooks hooks = Now();
  ASSERT_NE(hooks.Manager, nullptr);
  EXPECT_EQ(static_cast<IGUIManager*>(hooks.Manager), manager.Get());
  EXPECT_TRUE(hooks.FloatingBars && hooks.Messages && hooks.PopupButtons);
  EXPECT_EQ(hooks.Queries, static_cast<ILayoutViewQueries*>(hooks.Manager));
  BindGUIManagerHooks(*hooks.Manager);  // bound already: the queries before it stay remembered
  manager = nullptr;
  hooks = Now();
  EXPECT_EQ(hooks.Manager, nullptr);
  EXPECT_FALSE(hooks.FloatingBars || hooks.Messages || hooks.PopupButtons);
  EXPECT_EQ(hooks.Queries, &Queries);
}

// Two managers, the first going first and then the second (and the other way round): the one left
// keeps its hooks, and the last one's going leaves the queries as they were before both.
TEST_F(GUIManagerHooks, ALaterManagerTakesThemOverAndEachGivesBackOnlyItsOwn) {
  TScopedGUIManagerHooks installed;
  for (const bool firstGoesFirst : {true, false}) {
    ComPtr<IGUIManager> first = CreateGUIManager();
    TGUIManager* firstObject = GUIManagerObject();
    ComPtr<IGUIManager> second = CreateGUIManager();
    TGUIManager* secondObject = GUIManagerObject();
    ASSERT_NE(firstObject, secondObject);
    EXPECT_EQ(LayoutViewQueries(), static_cast<ILayoutViewQueries*>(secondObject));
    (firstGoesFirst ? first : second) = nullptr;
    const THooks between = Now();
    if (firstGoesFirst) {
      EXPECT_EQ(between.Manager, secondObject);
      EXPECT_TRUE(between.FloatingBars && between.Messages && between.PopupButtons);
      EXPECT_EQ(between.Queries, static_cast<ILayoutViewQueries*>(secondObject));
    } else {
      // The first one is no longer the process-wide one: the other hooks stay cleared.
      EXPECT_EQ(between.Manager, nullptr);
      EXPECT_FALSE(between.FloatingBars || between.Messages || between.PopupButtons);
      EXPECT_EQ(between.Queries, static_cast<ILayoutViewQueries*>(firstObject));
    }
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(LayoutViewQueries(), &Queries) << firstGoesFirst;
    EXPECT_EQ(GUIManagerObject(), nullptr);
  }
}

}  // namespace
