// The ribbon manager as plug-ins reach it while no main ribbon exists: server ribbon managers are
// kept once each, context receivers as often as they come, and both are let go when the manager is
// finalised.
#include <gtest/gtest.h>

#include "bars/RibbonManager.h"
#include "platform/SafeCall.h"

namespace ribbonmanager_tests {

// Counts the references the manager holds; asked for no ribbon state while no main ribbon exists.
class TCountedServerRibbons : public IServerRibbonManager, public IRibbonContextEvents {
 public:
  HRESULT QueryInterface(const GUID&, void** obj) override { return *obj = nullptr, E_NOINTERFACE; }
  int32_t AddRef() override { return ++References; }
  int32_t Release() override { return --References; }
  HRESULT CreateDocFormState(IServerDocFormState** state) override {
    ++StatesAsked;
    *state = nullptr;
    return E_NOTIMPL;
  }
  HRESULT ContextChanged() override { return ++ContextChanges, S_OK; }

  int References = 0, StatesAsked = 0, ContextChanges = 0;
};

class RibbonManager : public ::testing::Test {
 protected:
  ~RibbonManager() override { GetRibbonManagerClient()->FinalizeAll(); }
  static std::string ErrorText() {
    std::string source, text;
    TakeThreadErrorInfo(source, text);
    return text;
  }
  ComPtr<IRibbonManager> Manager = GetRibbonManager();
};

TEST_F(RibbonManager, AServerRibbonManagerRegistersOnceUntilTheManagerIsFinalised) {
  TCountedServerRibbons first, second;
  EXPECT_EQ(Manager->RegisterServerRibbonManager(&first), S_OK);
  EXPECT_LT(Manager->RegisterServerRibbonManager(&first), 0);
  EXPECT_EQ(ErrorText(), "Server ribbon factory already registered");
  EXPECT_EQ(Manager->RegisterServerRibbonManager(&second), S_OK);
  EXPECT_EQ(first.References, 1);
  EXPECT_EQ(first.StatesAsked + second.StatesAsked, 0) << "no main ribbon to build into";
  EXPECT_LT(Manager->RegisterServerRibbonManager(nullptr), 0);

  const int finalized = RibbonFinalizeCount();
  GetRibbonManagerClient()->FinalizeAll();
  EXPECT_EQ(RibbonFinalizeCount(), finalized + 1);
  EXPECT_EQ(first.References, 0);
  EXPECT_EQ(second.References, 0);
  EXPECT_EQ(Manager->RegisterServerRibbonManager(&first), S_OK) << "a finalised manager starts empty";
  // Let go while the double lives.
  GetRibbonManagerClient()->FinalizeAll();
  EXPECT_EQ(first.References, 0);
}

TEST_F(RibbonManager, ContextReceiversAreKeptAsOftenAsTheyComeAndTheTabsAnswerNothingWithoutARibbon) {
  TCountedServerRibbons receiver;
  EXPECT_EQ(Manager->AddContextEventsHandler(&receiver), S_OK);
  EXPECT_EQ(Manager->AddContextEventsHandler(&receiver), S_OK);
  EXPECT_EQ(receiver.References, 2);
  // Without an initialised main ribbon a context change reaches nobody.
  GetRibbonManagerClient()->SetContext(nullptr, "Schematic");
  EXPECT_EQ(receiver.ContextChanges, 0);

  std::string caption = "stale";
  EXPECT_EQ(Manager->GetActiveTabCaption(caption), S_OK);
  EXPECT_EQ(caption, "");
  EXPECT_EQ(Manager->SetActiveTab("Home"), S_OK);

  GetRibbonManagerClient()->FinalizeAll();
  EXPECT_EQ(receiver.References, 0);
}

}  // namespace ribbonmanager_tests
