// OpenLink hands every link, mapped, to the navigation system.
#include "common/RT_OpenLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakeNavigationSystem.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"

namespace {

// Maps "Zeb://Alias" to "Zeb://Target", keeps every navigated address and answers the set status.
class TRecordingNavigation : public TFakeNavigationSystem {
 public:
  HRESULT MapAddress(const std::string& address, std::string& mapped) override {
    mapped = address == "Zeb://Alias" ? "Zeb://Target" : address;
    return S_OK;
  }
  HRESULT Navigate(IInterface*, std::string& address, IExternalForm** form, bool& handled) override {
    Nil(form);
    Navigated.push_back(address);
    handled = Handled;
    return Status;
  }
  std::vector<std::string> Navigated;
  bool Handled = true;
  HRESULT Status = S_OK;
};

class TNavigatingClient : public TNullClient {
 public:
  HRESULT GetNavigationSystem(INavigationSystem** system) override {
    *system = Navigation;
    return S_OK;
  }
  INavigationSystem* Navigation = nullptr;
};

TEST(OpenLink, PassesTheMappedLinkToTheNavigationSystem) {
  TRecordingNavigation navigation;
  TNavigatingClient client;
  client.Navigation = &navigation;
  TScopedClient scoped(&client);

  EXPECT_TRUE(OpenLink("Zeb://Alias"));
  EXPECT_TRUE(OpenLink("/home/ann/boards/main.BrdDoc"));
  navigation.Handled = false;
  EXPECT_FALSE(OpenLink("http://example.com/?a=1"));
  EXPECT_EQ(navigation.Navigated,
            (std::vector<std::string>{"Zeb://Target", "/home/ann/boards/main.BrdDoc", "http://example.com/?a=1"}));

  navigation.Status = E_FAIL;
  EXPECT_THROW(OpenLink("Zeb://Home"), EOleError);
}

TEST(OpenLink, NothingOpensWithoutNavigation) {
  EXPECT_FALSE(OpenLink("Zeb://Home"));  // no application object
  TNavigatingClient client;              // no navigation system
  TScopedClient scoped(&client);
  EXPECT_FALSE(OpenLink("Zeb://Home"));
}

}  // namespace
