// The command line: start modes, "-R" commands, command addresses, the after-login queue and the
// reader of a handed-over text, with the recording test server.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/CommandLine.h"
#include "tests/client/CommandLineTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// No arguments mean Normal, and arguments without a recognised "-S" word mean EmptyWorkspace.
// Otherwise the last recognised word decides, wherever it stands among the files.
TEST(StartupMode, ArgumentsAndSwitches) {
  const struct {
    Strings Arguments;
    TStartupMode Mode;
  } cases[] = {
      {{}, TStartupMode::Normal},
      {{"b.txt"}, TStartupMode::EmptyWorkspace},
      {{"-SNoDocuments"}, TStartupMode::NoDocuments},
      {{"-snormal"}, TStartupMode::EmptyWorkspace},  // the "-S" is case-sensitive
      {{"-SNormal", "b.txt"}, TStartupMode::Normal},
      {{"-SNORMAL", "-SemptyWORKSPACE"}, TStartupMode::EmptyWorkspace},  // the last one wins
      {{"-SNoDocuments", "-SBogus"}, TStartupMode::NoDocuments},          // other words are ignored
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetStartupModeOf(c.Arguments), c.Mode) << ::testing::PrintToString(c.Arguments);
    // The quick reading of the mode and the full parse must agree on each row.
    EXPECT_EQ(ParseCommandLine(c.Arguments).StartupMode, c.Mode) << ::testing::PrintToString(c.Arguments);
  }
}

TEST(ParseCommandLine, WhatALineSets) {
  using CommandList = std::vector<TCommandInfo>;
  const struct {
    Strings Arguments;
    // An argument of whatever form counts as one, so a line holding nothing but an address or a
    // settings folder also gives EmptyWorkspace.
    TStartupMode Mode;
    // Independent of the mode: "-SHUTDOWNAFTERSTART" with "-SNormal" gives Normal and still sets
    // this flag.
    bool ShutdownAfterStart;
    CommandList Commands;
    // Near misses such as "-snormal", "-R" and "Zeb:/x" land here unchanged. "-SBogus" does not,
    // because its "-S" already makes it a start switch, although one without effect.
    Strings Files;
    // The first argument that holds the name uses up the search even if it yields nothing. In the
    // last row that is "-RRec:C(IniPath=/x)", where the name does not come first, so the path
    // stays empty and "/later" is not looked at.
    std::string IniPath;
  } cases[] = {
      {{}, TStartupMode::Normal, false, {}, {}, ""},
      {{"b.txt", "c d.sch"}, TStartupMode::EmptyWorkspace, false, {}, {"b.txt", "c d.sch"}, ""},
      {{"-SNoDocuments", "b.txt", "-SNormal"}, TStartupMode::Normal, false, {}, {"b.txt"}, ""},
      {{"-SNormal", "-SBogus", "-snormal"}, TStartupMode::Normal, false, {}, {"-snormal"}, ""},
      // ShutdownAfterStart in any case, with one leading switch character at most.
      {{"ShutdownAfterStart"}, TStartupMode::EmptyWorkspace, true, {}, {}, ""},
      {{"/shutdownafterstart"}, TStartupMode::EmptyWorkspace, true, {}, {}, ""},
      {{"-SHUTDOWNAFTERSTART", "-SNormal"}, TStartupMode::Normal, true, {}, {}, ""},
      {{"--ShutdownAfterStart", "ShutdownAfterStart.txt"},
       TStartupMode::EmptyWorkspace, false, {}, {"--ShutdownAfterStart", "ShutdownAfterStart.txt"}, ""},
      // "-R" commands in order; "-R" alone is no command, nor is one that holds "INIPATH=".
      {{"-RRec:A(X=1)", "x.txt", "-rrec:B", "-R", "-RRec:C(IniPath=/x)"},
       TStartupMode::EmptyWorkspace, false, {{"Rec:A", "X=1"}, {"rec:B", ""}}, {"x.txt", "-R"}, ""},
      // Addresses are neither files nor commands.
      {{"ZEB://Rec:Do_URL?P=1", "zebprocess://Rec:Go_URL", "Zeb:/x"},
       TStartupMode::EmptyWorkspace, false, {}, {"Zeb:/x"}, ""},
      // The settings folder: the first argument holding "INIPATH=" (any case), read as parameters.
      {{"board.BrdDoc", "inipath=/x/y/"}, TStartupMode::EmptyWorkspace, false, {}, {"board.BrdDoc"}, "/x/y/"},
      {{"IniPath=/x/y", "INIPATH=/later"}, TStartupMode::EmptyWorkspace, false, {}, {}, "/x/y"},
      {{"-INIPATH=/x/y"}, TStartupMode::EmptyWorkspace, false, {}, {}, ""},  // something before the name
      {{"INIPATH=", "INIPATH=/later"}, TStartupMode::EmptyWorkspace, false, {}, {}, ""},  // only the first
      {{"-RRec:C(IniPath=/x)", "INIPATH=/later"}, TStartupMode::EmptyWorkspace, false, {}, {}, ""},
  };
  for (const auto& c : cases) {
    const TCommandLine line = ParseCommandLine(c.Arguments);
    const std::string given = ::testing::PrintToString(c.Arguments);
    // The parse keeps an entry for each argument, including those that end up in neither the
    // commands nor the files.
    EXPECT_EQ(line.Arguments.size(), c.Arguments.size()) << given;
    EXPECT_EQ(line.StartupMode, c.Mode) << given;
    EXPECT_EQ(line.ShutdownAfterStart, c.ShutdownAfterStart) << given;
    EXPECT_EQ(line.Commands(), c.Commands) << given;
    EXPECT_EQ(line.Files(), c.Files) << given;
    EXPECT_EQ(line.IniPath, c.IniPath) << given;
  }
}

TEST(ParseCommandLine, EachArgumentKeepsItsForm) {
  const TCommandLine line = ParseCommandLine(
      {"a.txt", "-SNormal", "-RRec:A(X=1)", "ZEB://Rec:Do_URL", "ZebProcess://Rec:Go", "INIPATH=/x", "-ShutdownAfterStart"});
  // The third member is filled for the Command form alone. The order is that of the command line.
  const std::vector<TCommandLineArgument> expected = {
      {"a.txt", TArgumentForm::File, {}},
      {"-SNormal", TArgumentForm::StartupSwitch, {}},
      {"-RRec:A(X=1)", TArgumentForm::Command, {"Rec:A", "X=1"}},
      {"ZEB://Rec:Do_URL", TArgumentForm::CommandAddress, {}},
      {"ZebProcess://Rec:Go", TArgumentForm::ZebProcessAddress, {}},
      {"INIPATH=/x", TArgumentForm::IniPath, {}},
      {"-ShutdownAfterStart", TArgumentForm::ShutdownAfterStart, {}},
  };
  EXPECT_EQ(line.Arguments, expected);
  // One argument read alone must equal the same argument read as part of a line, because a text
  // handed over by a later start takes this path.
  EXPECT_EQ(ParseCommandLineArgument("-RRec:A(X=1)"), expected[2]) << "a handed-over text reads the same";
}

TEST(ParseCommandLine, Switches) {
  const TCommandLine line = ParseCommandLine({"file.sch", "-ShutdownAfterStart", "/Quiet", "--double"});
  EXPECT_TRUE(HasCommandLineSwitch(line, "shutdownafterstart"));
  EXPECT_TRUE(HasCommandLineSwitch(line, "QUIET"));
  // The comparison covers the whole argument and needs no switch character, so a file name matches
  // as well.
  EXPECT_TRUE(HasCommandLineSwitch(line, "file.sch"));
  EXPECT_TRUE(HasCommandLineSwitch(line, "-double"));  // only one leading switch character goes
  EXPECT_FALSE(HasCommandLineSwitch(line, "double"));
  EXPECT_FALSE(HasCommandLineSwitch(ParseCommandLine({}), "Quiet"));
}

// "-R" counts in either case and needs text after it. A command that mentions the settings folder
// is not treated as a command at all.
TEST(CommandArguments, RecognisedAndSplit) {
  const struct {
    std::string Argument;
    bool IsCommand;
    TCommandInfo Split;
  } cases[] = {
      {"-RRec:A(X=1)", true, {"Rec:A", "X=1"}},
      {"-rrec:B", true, {"rec:B", ""}},
      {"-RRec:C(X=(1)", true, {"Rec:C", "X=(1"}},  // split at the first "(", one ")" dropped at the end
      {"-RRec:D(X=1", true, {"Rec:D", "X=1"}},     // no closing ")": everything after "("
      {"-RRec:E(X=1))", true, {"Rec:E", "X=1)"}},
      {"-R", false, {}},
      {"-RRec:F(IniPath=/x)", false, {}},
      {"/RRec:G", false, {}},
      {"-SNormal", false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsCommandArgument(c.Argument), c.IsCommand) << c.Argument;
    if (c.IsCommand) {
      // The split expects the text behind "-R". For "Rec:E(X=1))" it cuts at the first "(",
      // leaving "X=1))", and drops one ")" to give "X=1)".
      EXPECT_EQ(SplitCommandArgumentText(c.Argument.substr(2)), c.Split) << c.Argument;
    }
  }
}

TEST(CommandArguments, WhyAnArgumentIsPassedOver) {
  const struct {
    std::string Argument;
    // Empty means that the argument is not passed over by this check. A leading "-" selects the
    // switch wording; "/Quiet" gets the file wording.
    std::string Reason;
  } cases[] = {
      {"/no/such/file", kNoSuchFile},
      {"b.txt", kNoSuchFile},
      {"/Quiet", kNoSuchFile},  // a path here
      {"", kNoSuchFile},
      {"\xff\xfe.txt", kNoSuchFile},
      {"-x", kNotASwitch},
      {"--help", kNotASwitch},
      {"--ShutdownAfterStart", kNotASwitch},  // one leading switch character only
      {"-R", kNotASwitch},
      {"-SFast", kNotASwitch},
      {"-Snormal", ""},  // the mode word in any case
      {"-ShutdownAfterStart", ""},
      {"-RRec:A", ""},
      {"INIPATH=/x", ""},
      {"ZEB://Rec:Do", ""},  // the addresses are told apart where they are run
      {"ZebProcess://Rec:Do", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PassedOverReason(ParseCommandLineArgument(c.Argument)), c.Reason) << c.Argument;
}

TEST(CommandArguments, ZebProcessAddressesFromOutside) {
  EXPECT_TRUE(IsRunnableZebProcessAddress("ZebProcess://Rec:Go_URL"));
  // The name must end in "_URL", in any case. The ending is looked for before the "?", so a value
  // in the parameters cannot supply it.
  EXPECT_TRUE(IsRunnableZebProcessAddress("zebprocess://Rec:Go_url?Target=a_URL"));
  EXPECT_FALSE(IsRunnableZebProcessAddress("ZebProcess://Rec:Do"));
  EXPECT_FALSE(IsRunnableZebProcessAddress("ZebProcess://Rec:Do?X=_URL")) << "only the text before \"?\" counts";
  // The other address scheme is refused here even with a proper ending.
  EXPECT_FALSE(IsRunnableZebProcessAddress("Zeb://Rec:Go_URL"));
}

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
class CommandLine : public TCommandLineTest {};

TEST_F(CommandLine, FilesOpenFirstThenCommandsInOrder) {
  const std::string file = MakeFile("b.txt");
  // The file stands last on the line and must still be opened first. The bare "-R" and the missing
  // file leave no trace in the record.
  StartHost({"-RRec:A(X=1)", "-Rrec:B", "-R", "-SNormal", "INIPATH=/nowhere", "missing.txt", file}).RunCommandLine();
  // "-Rrec:B" reaches the same server as "Rec:A", so the server part of a command is matched
  // without regard to case.
  EXPECT_EQ(Recorded(), (Strings{OpenObjectOf(file), "A(X=1)", "B()"}));
  EXPECT_TRUE(IsOpen(file));
}

// Whatever exists goes to the product's open command, which says why it cannot open a folder; the
// rest is passed over with one line each, and no box.
TEST_F(CommandLine, PassedOverArgumentsAreNamedOnStandardError) {
  // The weak form resolves the ".." although the folder is created only in the next step. The
  // expected text needs the resolved path.
  const std::string folder = std::filesystem::weakly_canonical(SystemFolder() + "../docs/folder").string();
  std::filesystem::create_directories(folder);
  ::testing::internal::CaptureStderr();
  StartHost({"/no/such/file", "-x", "--help", "-SFast", "-SNormal", "INIPATH=/nowhere", "ZEB://Rec:Do",
             "ZebProcess://Rec:Do", "-RRec:A", folder})
      .RunCommandLine();
  // The lines follow the order of the arguments. "-SNormal", the settings folder, the command and
  // the existing folder are made use of and so get no line.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zeb: passed over \"/no/such/file\": no such file\n"
            "zeb: passed over \"-x\": not a switch of this program\n"
            "zeb: passed over \"--help\": not a switch of this program\n"
            "zeb: passed over \"-SFast\": not a switch of this program\n"
            "zeb: passed over \"ZEB://Rec:Do\": not a command that may run from outside the program\n"
            "zeb: passed over \"ZebProcess://Rec:Do\": not a command that may run from outside the program\n");
  // The folder is treated like a file: it goes before the command although it comes after it on
  // the line.
  EXPECT_EQ(Recorded(), (Strings{OpenObjectOf(folder), "A()"}));
}

// A missing file handed over is passed over there, named, and the later start has nothing left to
// do; a file named with bytes that are not UTF-8 is opened under those bytes.
TEST_F(CommandLine, AHandedOverMissingFileIsPassedOverAndNamed) {
  const std::string odd = MakeFile("\xff\xfe.txt");
  const std::string missing = SystemFolder() + "../docs/missing.txt";
  ::testing::internal::CaptureStderr();
  // The answer 1 means that the text has been dealt with here, which includes a file that was only
  // named as missing.
  EXPECT_EQ(Host().HandleHandedOverText(missing), 1);
  EXPECT_EQ(Host().HandleHandedOverText(odd), 1);
  EXPECT_EQ(Host().HandleHandedOverText("-x"), 0) << "left to the later start, which names it itself";
  // One line alone: "-x" is not reported on this side, or the user would read about it twice.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zeb: passed over \"" + missing + "\": no such file\n");
  EXPECT_EQ(Recorded(), Strings{OpenObjectOf(odd)});
  EXPECT_TRUE(IsOpen(odd));
}

TEST_F(CommandLine, OnlyAddressesOfUrlCommandsRun) {
  StartHost({"ZEB://Rec:Do_URL?P=a/b", "ZEB://Rec:Do", "ZebProcess://Rec:Do", "ZebProcess://Rec:Go_URL?Q=1"})
      .RunCommandLine();
  // The slash inside the value is dropped on the way to the server: "P=a/b" arrives as "P=ab".
  EXPECT_EQ(Recorded(), Strings{"Do_URL(P=ab)"});
  // This kind of address is passed on whole, parameters included, and does not appear among the
  // server's commands.
  EXPECT_EQ(Host().Navigation.Navigated, Strings{"ZebProcess://Rec:Go_URL?Q=1"});
}

TEST_F(CommandLine, AnAnswerAddToQueueWaitsForTheSignIn) {
  StartHost({"-RRec:Queue(Y=2)"}).RunCommandLine();
  // Copies the commands out of their pointers, so that the comparisons below are by content.
  auto queued = [&] {
    std::vector<TCommandInfo> commands;
    for (const auto& command : Host().CommandsAfterLoggedIn()) commands.push_back(*command);
    return commands;
  };
  EXPECT_EQ(queued(), (std::vector<TCommandInfo>{{"Rec:Queue", "Y=2"}}));
  // A queue name that is not known adds nothing, while the known one is accepted in any case. New
  // commands go to the end.
  Host().QueueCommand("Elsewhere", "Rec:Other", "");
  Host().QueueCommand("afterloggedin", "Rec:Later", "Z=3");
  EXPECT_EQ(queued(), (std::vector<TCommandInfo>{{"Rec:Queue", "Y=2"}, {"Rec:Later", "Z=3"}}));
}

TEST_F(CommandLine, ExternalCommandsGetRoomForTheirAnswer) {
  std::vector<int32_t> capacities;
  // The probe records only how large a buffer it was given, which is what an answer written back
  // has to fit into.
  Host().ClientCommandLauncher().RegisterCommand(
      "Probe", [&](IServerDocumentView*, TTextBuffer& p) { capacities.push_back(p.Capacity()); }, {});
  EXPECT_EQ(Host().RunExternalCommand("Client:Probe", "X=1"), S_OK);
  EXPECT_EQ(Host().RunExternalCommand("Client:Probe", std::string(5000, 'x')), S_OK);
  // The three characters of "X=1" get 4096. The 5000 characters get 5256, which is their length
  // plus 256, so a long text also leaves room to spare.
  EXPECT_EQ(capacities, (std::vector<int32_t>{4096, 5256}));
}

TEST_F(CommandLine, OpeningAFileEscapesItsPathAndFindsTheDocument) {
  // Both "|" and "=" have a meaning in a command's parameter text, so the path cannot be sent as
  // it stands.
  const std::string file = MakeFile("a|b=c.txt");
  ComPtr<IServerDocument> document;
  ASSERT_EQ(Host().OpenObjectFile(file, document.Put()), S_OK);
  ASSERT_NE(document, nullptr);
  std::string name;
  document->GetFileName(name);
  // The document carries the real path, so the escapes are undone before the file is opened.
  EXPECT_EQ(name, file);
  EXPECT_EQ(Recorded(), Strings{OpenObjectOf(file)});
  // Worked example: "|" becomes "[]" and "=" becomes "{}", so "a|b=c.txt" travels as
  // "a[]b{}c.txt".
  EXPECT_NE(OpenObjectOf(file).find("a[]b{}c.txt"), std::string::npos);

  // A missing file or a folder sends nothing; a file the server refuses gives no document.
  Traces.clear();
  // The variable held the first document until now, so null afterwards shows that nothing old is
  // left in it. The result is S_OK in all these cases, which makes the pointer the only sign of
  // success.
  EXPECT_EQ(Host().OpenObjectFile(file + ".missing", document.Put()), S_OK);
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(Host().OpenObjectFile(SystemFolder(), document.Put()), S_OK);
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(Recorded(), Strings{});
  const std::string refused = MakeFile("c.Refused");
  EXPECT_EQ(Host().OpenObjectFile(refused, document.Put()), S_OK);
  EXPECT_EQ(document, nullptr);
  // Unlike the missing file, this one was sent to the server; the refusal happened there.
  EXPECT_EQ(Recorded(), Strings{OpenObjectOf(refused)});
}

TEST_F(CommandLine, AHandedOverTextIsHandledLikeOneArgument) {
  const std::string file = MakeFile("h.txt");
  const std::string refused = MakeFile("h.Refused");
  const struct {
    std::string Text;
    // 1 when the text was dealt with here, 0 when the sender has to see to it itself.
    int32_t Answer;
    bool AnsweredFirst;  // the sender is released before the command runs
    Strings Recorded;
  } cases[] = {
      {"ZEB://Rec:Do_URL?P=a/b", 1, true, {"Do_URL(P=ab)"}},
      {"-rRec:A(X=1)", 1, true, {"A(X=1)"}},
      {"ZEB://Rec:Do", 0, false, {}},
      {"ZebProcess://Rec:Do", 0, false, {}},
      {"ZebProcess://Rec:Go_URL", 1, false, {}},
      {file, 1, false, {OpenObjectOf(file)}},
      {refused, 0, false, {OpenObjectOf(refused)}},
      {"-RRec:A(INIPATH=x)", 0, false, {}},  // taken for a file name, and there is none
      {"-R", 0, false, {}},
      {"", 0, false, {}},
  };
  for (const auto& c : cases) {
    // Emptied for each row, because the check below looks at the very first entry.
    Traces.clear();
    // Writes the early answer into the same list as the commands, which makes their order visible.
    // Recorded() leaves this entry out, as the expected lists show.
    const int32_t answer = Host().HandleHandedOverText(c.Text, [&](int32_t early) {
      Traces.push_back("Replied=" + std::to_string(early));
    });
    EXPECT_EQ(answer, c.Answer) << c.Text;
    EXPECT_EQ(Recorded(), c.Recorded) << c.Text;
    // Commands are answered before they run. A file is answered only after the attempt to open it,
    // since the outcome decides between 1 and 0.
    EXPECT_EQ(!Traces.empty() && Traces.front() == "Replied=1", c.AnsweredFirst) << c.Text;
  }
  // Of the two such addresses in the table only the one ending in "_URL" was followed.
  EXPECT_EQ(Host().Navigation.Navigated, Strings{"ZebProcess://Rec:Go_URL"});
}

}  // namespace
