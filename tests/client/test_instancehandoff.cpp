// The single-instance hand-off with both ends real: the running instance is a forked process with
// its own application object (the recording server implements the product) and its receiving end;
// this process is the later start. The recording server appends what it runs to a file both see.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "client/InstanceHandOff.h"
#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "gui/InstanceReceiver.h"
#include "platform/InstanceListener.h"
#include "platform/Registry.h"
#include "tests/client/CommandLineTestSupport.h"
#include "tests/client/CopyDataText.h"
#include "tests/platform/ProcessTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Pumps this thread's messages until the parent says stop.
void PumpUntilTold(TForkedChild& self) {
  while (!self.Hear(20)) DispatchPendingMessages();
}

class HandOff : public TCommandLineTest {
 protected:
  HandOff() : FRecordFile(SystemFolder() + "../record.txt"), FRecorderEnv("ZEB_RECORDER_FILE", FRecordFile) {
    ReleaseInstanceControlMapping();
  }
  ~HandOff() override { ReleaseInstanceControlMapping(); }

  // The running instance, ready once this returns; it stops when told (StopRunningInstance). It
  // works in the given folder when one is given.
  std::unique_ptr<TForkedChild> StartRunningInstance(const std::string& workingFolder = {}) {
    auto child = std::make_unique<TForkedChild>([this, workingFolder](TForkedChild& self) {
      if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) return 12;
      if (!CreateInstanceControlMapping()) return 10;  // it is the first instance
      std::string error;
      if (!StartInstanceHandOffReceiver(Host(), error)) return 11;
      self.Tell();
      PumpUntilTold(self);
      StopInstanceReceiver();
      return 0;
    });
    EXPECT_EQ(child->Listen(), 'x') << "the running instance did not start";
    return child;
  }
  // A peer that answers the query busy and notes the other messages it gets.
  std::unique_ptr<TForkedChild> StartBusyPeer() {
    auto child = std::make_unique<TForkedChild>([this](TForkedChild& self) {
      if (!CreateInstanceControlMapping()) return 10;
      TInstanceListener listener;
      std::string error;
      const bool started = listener.Start(
          [this](TInstanceRequest& request) -> int64_t {
            if (request.Msg == InstanceQueryMessage) return kInstanceBusy;
            WriteTestFile(FRecordFile, ReadTestFile(FRecordFile) + "Message " + std::to_string(request.Msg) + "\n");
            return 0;
          },
          error);
      if (!started) return 11;
      self.Tell();
      PumpUntilTold(self);
      return 0;
    });
    EXPECT_EQ(child->Listen(), 'x') << "the busy peer did not start";
    return child;
  }
  static int Stop(TForkedChild& child) {
    child.Say();
    return child.Join();
  }
  // What the running instance ran, in order.
  Strings RecordedThere() const {
    Strings lines;
    std::istringstream in(ReadTestFile(FRecordFile));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  TInstanceAddress RunningInstance() {
    const std::vector<TInstanceAddress> instances = ListOtherInstances();
    EXPECT_EQ(instances.size(), 1u);
    return instances.empty() ? TInstanceAddress{} : instances.front();
  }

  TPrivateRuntimeDir Runtime;

 private:
  std::string FRecordFile;
  TScopedEnv FRecorderEnv;
};

TEST_F(HandOff, OneArgumentGoesToTheRunningInstance) {
  const std::string file = MakeFile("h.txt");
  const std::string refused = MakeFile("h.Refused");
  const std::string fits = "-RRec:L(" + std::string(502, 'x') + ")";       // 511 characters
  const std::string tooLong = "-RRec:L(" + std::string(503, 'y') + ")";    // 512 characters
  const std::string odd = MakeFile("\xff\xfe.txt");                          // not UTF-8
  const std::string missing = SystemFolder() + "../docs/missing.txt";
  ASSERT_EQ(fits.size(), kMaxHandOverTextLength);
  const struct {
    Strings Arguments;
    bool Exits;  // the later start ends: the running instance took the argument
    Strings Ran;
  } cases[] = {
      {{file}, true, {OpenObjectOf(file)}},
      {{odd}, true, {OpenObjectOf(odd)}},
      {{missing}, true, {}},  // passed over there, and named on its standard error
      {{"-RRec:A(X=1)"}, true, {"A(X=1)"}},
      {{"ZEB://Rec:Do_URL?P=a/b"}, true, {"Do_URL(P=ab)"}},
      {{fits}, true, {"L(" + std::string(502, 'x') + ")"}},
      {{refused}, false, {OpenObjectOf(refused)}},  // not opened there: a new instance starts
      {{"ZebProcess://Rec:Do"}, false, {}},
      {{"ZEB://Rec:Do"}, false, {}},
      {{tooLong}, false, {}},
      {{file, "-RRec:A"}, false, {}},
      {{}, false, {}},
  };
  std::unique_ptr<TForkedChild> running = StartRunningInstance();
  EXPECT_TRUE(IsOtherInstanceRunning());
  Strings expected;
  for (const auto& c : cases) {
    EXPECT_EQ(HandOverToRunningInstance(ParseCommandLine(c.Arguments)), c.Exits) << ::testing::PrintToString(c.Arguments);
    expected.insert(expected.end(), c.Ran.begin(), c.Ran.end());
  }
  EXPECT_EQ(Stop(*running), 0);
  EXPECT_EQ(RecordedThere(), expected);
}

// A name typed relative to the later start's working folder names that start's file; the running
// instance works in a folder of its own.
TEST_F(HandOff, ARelativeFileNameIsHandedOverAsTheFileItNamesHere) {
  const std::string file = MakeFile("rel.txt");
  const std::filesystem::path here = std::filesystem::current_path();
  std::unique_ptr<TForkedChild> running = StartRunningInstance(std::filesystem::temp_directory_path().string());
  std::filesystem::current_path(std::filesystem::path(file).parent_path());
  const bool exits = HandOverToRunningInstance(ParseCommandLine({"rel.txt"}));
  std::filesystem::current_path(here);
  EXPECT_TRUE(exits);
  EXPECT_EQ(Stop(*running), 0);
  EXPECT_EQ(RecordedThere(), Strings{OpenObjectOf(file)});
}

// The mapping holds UTF-16: bytes that are not UTF-8 cross as unpaired surrogates and come back as
// they were; the limit counts those units.
TEST_F(HandOff, TheMappingCarriesAnyBytesUnchanged) {
  ASSERT_TRUE(CreateInstanceControlMapping());
  for (const std::string& bytes : {std::string("\xff\xfe.txt"), std::string("a\xed\xa0\x80z"),  // a surrogate in UTF-8
                                  std::string("\xef\xbf\xbd \xc3\xa9 \xf0\x9f\x98\x80"),      // real text
                                  std::string("end \xc3"), std::string(kMaxHandOverTextLength, '\x80')}) {
    ASSERT_TRUE(WriteInstanceHandOverText(bytes)) << ::testing::PrintToString(bytes);
    EXPECT_EQ(ReadInstanceHandOverText(), bytes) << ::testing::PrintToString(bytes);
  }
  EXPECT_FALSE(WriteInstanceHandOverText(std::string(kMaxHandOverTextLength + 1, '\x80')));
}

TEST_F(HandOff, WithoutARunningInstanceThisIsTheFirst) {
  const TCommandLine line = ParseCommandLine({MakeFile("h.txt")});
  EXPECT_FALSE(IsOtherInstanceRunning()) << "the mapping is made now";
  EXPECT_FALSE(HandOverToRunningInstance(line)) << "no instance answers";
  EXPECT_FALSE(IsOtherInstanceRunning());
}

TEST_F(HandOff, ABusyInstanceIsReportedAndTheLaterStartEnds) {
  std::unique_ptr<TForkedChild> busy = StartBusyPeer();
  const std::string output = SystemFolder() + "../stdout.txt";
  const std::string file = MakeFile("h.txt");
  EXPECT_EXIT(
      {
        if (!std::freopen(output.c_str(), "w", stdout)) std::_Exit(100);
        ApplyInstallationFolder();
        if (!TRegistry(HKEY_LOCAL_MACHINE).CreateKey("Software\\Korvan\\TestMode")) std::_Exit(101);
        HandOverToRunningInstance(ParseCommandLine({file}));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadTestFile(output), "ShowDialogWithCaption withInformation There is another instance of Recording Product "
                                  "running, but it is busy at the moment.\r\nCannot proceed with the request. Please "
                                  "try again later.\n");
  EXPECT_EQ(Stop(*busy), 0);
  EXPECT_EQ(RecordedThere(), Strings{}) << "nothing was handed over";
}

TEST_F(HandOff, TheReceivingEndAnswersAndRunsCopyData) {
  std::unique_ptr<TForkedChild> running = StartRunningInstance();
  const TInstanceAddress to = RunningInstance();
  auto message = [&](uint32_t msg) {
    int64_t answer = -7;
    std::string error;
    EXPECT_TRUE(SendInstanceMessage(to, msg, 0, 0, answer, error, 5000)) << error;
    return answer;
  };
  EXPECT_EQ(message(InstanceQueryMessage), kInstanceReady);
  EXPECT_EQ(message(InstanceProtocolMessage), 1);
  EXPECT_EQ(message(InstanceBringToFrontMessage), 1);
  EXPECT_EQ(message(0x83EC), 0);
  WriteInstanceHandOverText("nothing here");
  EXPECT_EQ(message(InstanceHandOverMessage), 0);

  const std::pair<uint64_t, std::string> copies[] = {
      {2, Utf16Bytes("Rec:Two|Z=9|W=1")},
      {1, Utf16Bytes("Rec:One")},
      {3, Utf16Bytes("Rec:Three")},                                       // not a command
      {2, Utf16Bytes("Rec:Odd|A=1") + "A"},                               // the odd byte is no unit
      {2, Utf16Bytes("Rec:Cut") + std::string(2, '\0') + Utf16Bytes("junk")},  // ends at the zero
  };
  for (const auto& [identifier, bytes] : copies) {
    int64_t answer = -7;
    std::string error;
    EXPECT_TRUE(SendCopyData(to, identifier, bytes, answer, error, 5000)) << error;
    EXPECT_EQ(answer, 0);
  }
  EXPECT_EQ(Stop(*running), 0);
  EXPECT_EQ(RecordedThere(), (Strings{"Two(Z=9|W=1)", "One()", "Odd(A=1)", "Cut()"}));
}

TEST_F(HandOff, AnotherUserGetsNoAnswerAndNothingRuns) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the later start as another user";
  const std::string file = MakeFile("h.txt");
  std::unique_ptr<TForkedChild> running = StartRunningInstance();
  const TInstanceAddress to = RunningInstance();
  // Let the other user reach the socket at all: the receiving end's own check must stop it.
  ::chmod(Runtime.Path().c_str(), 0711);
  ::chmod((Runtime.Path() + "/zeb").c_str(), 0711);
  ::chmod(to.SocketPath.c_str(), 0666);
  TForkedChild stranger([&](TForkedChild&) {
    if (!BecomeNobody()) return 100;
    int64_t answer = 0;
    std::string error;
    if (SendInstanceMessage(to, InstanceQueryMessage, 0, 0, answer, error, 2000)) return 1;
    if (SendCopyData(to, 2, Utf16Bytes("Rec:Stranger"), answer, error, 2000)) return 2;
    if (HandOverToRunningInstance(ParseCommandLine({file}))) return 3;
    return 0;
  });
  EXPECT_EQ(stranger.Join(), 0);
  EXPECT_EQ(Stop(*running), 0);
  EXPECT_EQ(RecordedThere(), Strings{});
}

}  // namespace
