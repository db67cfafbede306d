// The .NET hosting without a runtime: the memory policy on an injected memory status, clock and
// collector, the exports and object creation when the runtime library is missing, and the
// configuration files of .NET servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/DotNetSupport.h"
#include "common/RT_DotNet.h"
#include "platform/SafeCall.h"
#include "tests/support/TestFolders.h"

namespace {

// Drives the timer callback by hand with a made-up load and clock, and records each collection
// together with its tick, so that the intervals can be tested without waiting.
class MemoryPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryPolicy();
    SetMemoryPolicySources(
        [this](TAddressSpaceStatus& status) {
          // Runs inside the status read, which lets a test fire a second tick in the middle of a
          // check.
          if (FDuringCheck) FDuringCheck();
          if (!FReadable) return false;
          status.TotalVirtual = 1000000;
          // Adding 0.5 rounds to the nearest byte. For load 0.65 a computed 349999.99 would
          // otherwise be cut to 349999, giving a load just above 0.65 and turning the
          // strict-threshold case from generation 1 into 2.
          status.AvailableVirtual = static_cast<uint64_t>(1000000 - FLoad * 1000000 + 0.5);
          return true;
        },
        [this] { return FNow; }, [this](int32_t generation) { FCollected.push_back({generation, FNow}); });
  }
  void TearDown() override {
    // The installed functions capture this fixture, so they must be gone before it is destroyed.
    SetMemoryPolicySources(nullptr, nullptr, nullptr);
    ResetMemoryPolicy();
  }
  // One tick at the time given.
  void TickAt(uint32_t now, double load) {
    FNow = now;
    FLoad = load;
    MemoryPressureTimerCallback();
  }

  struct TCollection {
    int32_t Generation;
    uint32_t At;
    // Lets whole vectors of collections be compared, which checks generation, time and number in
    // one step.
    bool operator==(const TCollection&) const = default;
  };
  double FLoad = 0;
  uint32_t FNow = 0;
  bool FReadable = true;
  std::function<void()> FDuringCheck;
  std::vector<TCollection> FCollected;
};

TEST_F(MemoryPolicyTest, ThresholdsAreStrict) {
  // The limits are 0.65, 0.52 and 0.15, and a load must exceed one to count: exactly 0.65 gives
  // generation 1, while 0.66 gives 2.
  struct TCase {
    double Load;
    int32_t Generation;  // -1: nothing
  } cases[] = {{0.65, 1}, {0.52, 0}, {0.15, -1}, {0.66, 2}, {0.53, 1}, {0.16, 0}, {0.0, -1}};
  for (const TCase& c : cases) {
    // Without the reset, the collection of the previous case would hold back the next one at the
    // same tick.
    ResetMemoryPolicy();
    FCollected.clear();
    // At tick 40000 every interval has passed since the initial last collection at 0.
    TickAt(40000, c.Load);
    if (c.Generation < 0) {
      EXPECT_TRUE(FCollected.empty()) << c.Load;
    } else {
      ASSERT_EQ(FCollected.size(), 1u) << c.Load;
      EXPECT_EQ(FCollected[0].Generation, c.Generation) << c.Load;
    }
  }
}

TEST_F(MemoryPolicyTest, SteadyHighLoadCollectsAtOnceThenEveryEightSeconds) {
  // The first tick collects although only 1000 ms have passed since the reset. After that 8999 is
  // 7999 ms later and too early, while 9000 completes the 8000 ms.
  TickAt(1000, 0.7);
  TickAt(2000, 0.7);
  TickAt(8999, 0.7);
  TickAt(9000, 0.7);
  TickAt(16999, 0.7);
  TickAt(17000, 0.7);
  EXPECT_EQ(FCollected, (std::vector<TCollection>{{2, 1000}, {2, 9000}, {2, 17000}}));
}

TEST_F(MemoryPolicyTest, LowerGenerationsWaitTheirIntervalsAfterALargerCollection) {
  TickAt(1000, 0.7);
  // Load 0.3 asks for generation 0, which waits 30000 ms counted from the generation 2 collection
  // at 1000: 30999 is one short, 31000 is enough.
  TickAt(30999, 0.3);
  TickAt(31000, 0.3);
  EXPECT_EQ(FCollected, (std::vector<TCollection>{{2, 1000}, {0, 31000}}));

  ResetMemoryPolicy();
  FCollected.clear();
  TickAt(1000, 0.7);
  // Load 0.6 asks for generation 1, whose wait is 15000 ms, so it falls due at 16000.
  TickAt(15999, 0.6);
  TickAt(16000, 0.6);
  EXPECT_EQ(FCollected, (std::vector<TCollection>{{2, 1000}, {1, 16000}}));
}

TEST_F(MemoryPolicyTest, TheClockWrappingAroundCountsAsTimePassed) {
  // Unsigned subtraction gives 0x1000 - 0xFFFFF000 = 0x2000 = 8192, beyond the 8000 ms interval;
  // comparing the raw tick values would see time running backwards.
  TickAt(0xFFFFF000u, 0.7);
  TickAt(0x00001000u, 0.7);  // 8192 ms later across the wrap
  EXPECT_EQ(FCollected.size(), 2u);
}

TEST_F(MemoryPolicyTest, TickDuringACheckAndUnreadableStatusDoNothing) {
  int nested = 0;
  FDuringCheck = [&] {
    // The counter also ends the recursion: if the nested tick did read the status, nested would
    // reach 2 instead of calling on without end.
    if (nested++ == 0) MemoryPressureTimerCallback();  // the timer fires again while checking
  };
  TickAt(1000, 0.7);
  EXPECT_EQ(nested, 1) << "the nested tick did not read the status";
  EXPECT_EQ(FCollected.size(), 1u);
  FDuringCheck = nullptr;

  FReadable = false;
  // The interval has long passed and the load is high, so only the unreadable status can hold the
  // collection back.
  TickAt(50000, 0.7);
  EXPECT_EQ(FCollected.size(), 1u);
}

TEST(DotNetHostTest, WithoutTheRuntimeLibraryEveryPathFailsAndTriesAgain) {
  // The test needs a process in which no runtime host has been started yet.
  ASSERT_FALSE(DotNetHostStarted());
  // Forcing a collection without a host succeeds and must not start one.
  EXPECT_EQ(ForceGarbageCollect(), S_OK);
  EXPECT_FALSE(DotNetHostStarted());
  SetDotNetRuntimeLibrary("libzeb-missing-runtime.so.0");
  // The second round shows that a failed load leaves nothing behind: each path fails in the same
  // way again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ComPtr<ICorRuntimeHost> host;
    EXPECT_EQ(GetDotNetHost("v4.0.30319", host.Put()), E_UNEXPECTED);
    EXPECT_EQ(host.Get(), nullptr);
    // A junk pointer shows that the failing export sets its output to null.
    IServerModule* module = reinterpret_cast<IServerModule*>(1);
    EXPECT_EQ(LoadDotNetPlugin("/nowhere/Plugin.dll", "CSharpPlugin.PluginFactory", "InvokePluginFactory", &module),
              E_UNEXPECTED);
    EXPECT_EQ(module, nullptr);
    Variant object;
    try {
      CreateDotNetPluginObject("/nowhere/Plugin.dll", "CSharpPlugin.PluginFactory", object);
      ADD_FAILURE() << "no error";
    } catch (const EDotNotInitializationException& error) {
      EXPECT_STREQ(error.what(), "Cannot initialize .Net Host\r\nUnable to load library : libzeb-missing-runtime.so.0");
    }
    EXPECT_FALSE(DotNetRuntimeLoaded());
    EXPECT_FALSE(DotNetHostStarted());
  }
}

// ---- Configuration files -------------------------------------------------------------------------

class DotNetSettingsTest : public ::testing::Test {
 protected:
  std::string Assembly() const { return FFolder / "Plugin.dll"; }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // settings are read. Each call replaces the earlier file.
  void Config(const std::string& text) { std::ofstream(Assembly() + ".config") << text; }
  static std::string Setting(const std::string& value) {
    return "<configuration><appSettings><add key=\"RequiresOwnDomain\" value=\"" + value +
           "\"/></appSettings></configuration>";
  }
  TTestFolder FFolder;
};

TEST_F(DotNetSettingsTest, RequiresOwnDomainReadsBooleansAndTheLastMatchingChild) {
  // A missing file gives null, whereas a readable one without the key gives settings with the
  // value false.
  EXPECT_EQ(TDotNetServerSettings::GetServerSettings(Assembly()), nullptr);
  // Any number but 0 counts as true. An unreadable value changes nothing: alone it leaves false,
  // and after "true" it leaves true. An entry without a value does not end the search, so a later
  // "false" still wins.
  struct TCase {
    std::string Text;
    bool OwnDomain;
  } cases[] = {
      {Setting("false"), false},
      {Setting("true"), true},
      {Setting("TRUE"), true},
      {Setting("0"), false},
      {Setting("7"), true},
      {Setting("perhaps"), false},
      {"<configuration><appSettings><add key=\"RequiresOwnDomain\" value=\"true\"/>"
       "<add key=\"Other\" value=\"false\"/><add key=\"RequiresOwnDomain\"/>"
       "<add key=\"RequiresOwnDomain\" value=\"false\"/></appSettings></configuration>",
       false},
      {"<configuration><appSettings><add key=\"RequiresOwnDomain\" value=\"true\"/>"
       "<add key=\"RequiresOwnDomain\" value=\"nonsense\"/></appSettings></configuration>",
       true},
      {"<configuration/>", false},
  };
  for (const TCase& c : cases) {
    Config(c.Text);
    // The path stays the same while the content changes, so this also requires the file to be read
    // anew on each call.
    const auto settings = TDotNetServerSettings::GetServerSettings(Assembly());
    ASSERT_NE(settings, nullptr) << c.Text;
    EXPECT_EQ(settings->RequiresOwnDomain, c.OwnDomain) << c.Text;
  }
  Config("<configuration><appSettings>");  // not well-formed
  EXPECT_EQ(TDotNetServerSettings::GetServerSettings(Assembly()), nullptr);
}

}  // namespace
