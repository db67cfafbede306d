// Starting and stopping real test servers, notifications and the document operations.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/client/RoutingTestSupport.h"
#include "tests/support/FakeDocumentWindow.h"

namespace {

using Strings = std::vector<std::string>;

class ServerStart : public TRoutingTest {
 protected:
  static bool Has(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The lines in this order, each after the one before.
  static bool InOrder(const Strings& lines, const Strings& wanted) {
    auto at = lines.begin();
    for (const std::string& line : wanted) {
      at = std::find(at, lines.end(), line);
      if (at == lines.end()) return false;
      // Steps past the line just found, so a line wanted twice must be there twice. Other lines
      // may lie between the wanted ones.
      ++at;
    }
    return true;
  }
};

TEST_F(ServerStart, AStartIsLoggedShownAndAnnounced) {
  TServerRecord* record = InstallServer("Echo");
  Client().CreateGUIManagerObject();
  TScopedCurrentWindow window;  // the status bar the start writes to
  // Known text is put in first, so that the check after the start can tell a restored status bar
  // from a cleared one.
  SetStatusBarText(1, "before");
  Strings notified;
  TTestHandler handler(notified, "H");
  // The client is given a plain pointer to an object on the stack, so the handler has to be
  // unregistered before the test ends.
  Client().RegisterNotificationHandler(&handler);
  ASSERT_TRUE(Start("Echo"));
  // The texts are compared exactly, including the two blanks before "started".
  EXPECT_EQ(StartupLogMessages(), (Strings{"Starting server Echo", "Server Echo  started"}));
  EXPECT_EQ(StartupScreenMessages(), Strings{"Starting Echo server ..."});
  EXPECT_EQ(GetStatusBarText(1), "before") << "the status bar is put back";
  EXPECT_TRUE(record->ResourcesLoaded);
  EXPECT_NE(record->HandleToDLL, 0u);
  // A line is made of the handler's name, the notification's ID and its code.
  EXPECT_EQ(notified, Strings{"H:korvan.zeb.module:0"});
  // The module reported its own name with the notification.
  EXPECT_EQ(Traces, Strings{"Notified=Echo"});

  // A running server: true at once, nothing logged.
  ClearStartupLogs();
  EXPECT_TRUE(Start("ECHO"));
  // The opening line appears even so, with the name as the caller wrote it; no second "started"
  // line follows, as nothing was loaded again.
  EXPECT_EQ(StartupLogMessages(), Strings{"Starting server ECHO"});
  Client().UnregisterNotificationHandler(&handler);
}

TEST_F(ServerStart, TheServersThatUpdateTheUserInterfaceStartToo) {
  InstallServer("Base");
  // The extra install text ties Ext to Base, so that starting Base alone brings up both.
  InstallServer("Ext", "TestServerEcho", "  Server = Base\n");
  ASSERT_TRUE(Start("Base"));
  EXPECT_NE(Running("Ext"), nullptr);
  // The start of Ext is nested in that of Base: Base is reported as started only after Ext is up.
  EXPECT_TRUE(InOrder(StartupLogMessages(),
                      {"Starting server Base", "Starting server Ext", "Server Ext  started", "Server Base  started"}));
}

TEST_F(ServerStart, ServersThatUpdateEachOtherAndCannotStartEnd) {
  TServerRecord* a = InstallServer("A", "TestServerNoFactory");
  TServerRecord* b = InstallServer("B", "TestServerNoFactory");
  // The two lists form a circle, so a start that simply followed them would go round without end.
  a->UpdatingUIServers = {"B"};
  b->UpdatingUIServers = {"A"};
  EXPECT_FALSE(Start("A"));
  EXPECT_EQ(Client().RunningServerCount(), 0);
  // B is tried once and not again from within its own attempt. Both iterators come from separate
  // calls, which works only because StartupLogMessages() answers the same list each time.
  EXPECT_EQ(std::count(StartupLogMessages().begin(), StartupLogMessages().end(), "Starting server B"), 1);
}

TEST_F(ServerStart, AModuleReportingAnotherNameRunsUnderThatName) {
  InstallServer("Other", "TestServerOtherName");
  ASSERT_TRUE(Start("Other"));
  EXPECT_EQ(Client().RunningServerCount(), 1);
  // Running servers are known by the name the module reports, so the installed name finds nothing.
  EXPECT_EQ(Running("Other"), nullptr);
  EXPECT_NE(Running("OtherRenamed"), nullptr);
  // Its commands go to the host's own launcher (and each start makes one more module).
  Strings ran;
  Client().ClientCommandLauncher().RegisterCommand(
      "Probe", [&](IServerDocumentView*, TTextBuffer& p) { ran.push_back(p.Text()); }, {});
  // "Other" does not count as running, so the command starts the module again, which makes the
  // count 2 below.
  Send("Other:Probe", "P=1");
  EXPECT_EQ(ran, Strings{"P=1"});
  EXPECT_EQ(Client().RunningServerCount(), 2);
}

TEST_F(ServerStart, AFactoryThatStartsItsOwnServerGetsFalse) {
  InstallServer("Self", "TestServerSelfStart");
  // Sending the command starts the server, and its factory asks for the same start while the first
  // is under way. The inner request is refused, so it neither recurses nor makes a second server.
  EXPECT_EQ(Send("Self:FactoryStart"), "Started=False");
  EXPECT_EQ(Client().RunningServerCount(), 1);
}

TEST_F(ServerStart, APluginFactoryServerRunsThroughItsDispatchObject) {
  InstallServer("Plugin", "TestServerPlugin");
  EXPECT_EQ(Send("Plugin:Answer", "A=1"), "Server=Plugin|Received=A=1");
}

TEST_F(ServerStart, ALibraryWithNeitherFactoryDoesNotStartAndIsUnloaded) {
  TServerRecord* record = InstallServer("Neither", "TestServerNoFactory");
  EXPECT_FALSE(Start("Neither"));
  EXPECT_EQ(record->HandleToDLL, 0u);
  EXPECT_FALSE(LibraryLoaded("Neither"));
  // The library was loaded before its lack of a factory could be noticed, so the failed start has
  // to unload it again and logs that like a shutdown.
  EXPECT_TRUE(InOrder(ShutdownLogMessages(), {"Removing Server DLL: Neither", "Module successfully unloaded: Neither"}));
  EXPECT_TRUE(InOrder(StartupLogMessages(), {"Starting server Neither", "Server Neither not started"}));
  EXPECT_FALSE(InOrder(StartupLogMessages(), {"Server Neither  started"})) << "no start is claimed that did not happen";
}

TEST_F(ServerStart, ServersThatCannotBeCreatedHereSayWhy) {
  // This install text names a COM class and no library, so the start fails for a different reason
  // than a missing file.
  WriteSystemFile("Com.INS", "NewInsFile 1.0\nServer EditorName = Com EditorCOMServer = 'Com.Server' End\n");
  ASSERT_NE(ClientRegistry().InstallServer("Com"), nullptr);
  InstallServer("Missing");
  // Removed only after installing, so the record is valid and the failure happens at loading.
  std::filesystem::remove(LibraryPath("Missing"));
  EXPECT_FALSE(Start("Com"));
  EXPECT_FALSE(Start("Missing"));
  EXPECT_FALSE(Start("NotInstalled"));
  const Strings& log = StartupLogMessages();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [](const std::string& line) { return line.find("COM class Com.Server") != std::string::npos; }));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    // rfind with position 0 tests only the beginning of the line; what follows the server's name
    // is left open.
    return line.rfind("Cannot load the library of server Missing", 0) == 0;
  }));
}

TEST_F(ServerStart, StoppingProbesTheReferences) {
  TServerRecord* record = InstallServer("Extra", "TestServerExtraReference");
  ASSERT_TRUE(Start("Extra"));
  // Starts as true, so the false below has to be written by the call. A refused stop still answers
  // S_OK; only the flag tells the outcome.
  bool stopped = true;
  EXPECT_EQ(Client().StopServer("Extra", true, stopped), S_OK);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(ShutdownLogMessages(), Strings{"FAILED To Shutdown Server DLL: Extra"});
  // A refused stop changes nothing: the server still runs and can take the command that follows.
  EXPECT_NE(Running("Extra"), nullptr);

  // Makes the module give up its extra reference, after which the same stop succeeds.
  Send("Extra:ReleaseExtra");
  ClearStartupLogs();
  // The name is matched in any case, but the log repeats it as the caller wrote it, hence "extra"
  // in the lines below.
  EXPECT_EQ(Client().StopServer("extra", true, stopped), S_OK);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(ShutdownLogMessages(), (Strings{"Should succeed to shutdown DLL: extra", "Removing Server DLL: extra",
                                            "Module successfully unloaded: extra"}));
  EXPECT_EQ(Running("Extra"), nullptr);
  EXPECT_EQ(record->HandleToDLL, 0u);
  EXPECT_FALSE(LibraryLoaded("Extra"));
  // Not running: false.
  EXPECT_EQ(Client().StopServer("Extra", true, stopped), S_OK);
  EXPECT_FALSE(stopped);
}

TEST_F(ServerStart, StoppingWithoutUnloadingKeepsTheLibrary) {
  TServerRecord* record = InstallServer("Echo");
  ASSERT_TRUE(Start("Echo"));
  bool stopped = false;
  // With false as the second argument the server ends, but the library and its handle stay for the
  // next start.
  EXPECT_EQ(Client().StopServer("Echo", false, stopped), S_OK);
  EXPECT_TRUE(stopped);
  EXPECT_NE(record->HandleToDLL, 0u);
  EXPECT_TRUE(LibraryLoaded("Echo"));
  // Started again from the kept library.
  ASSERT_TRUE(Start("Echo"));
}

TEST_F(ServerStart, DestroyingTheClientStopsAndUnloadsEveryServer) {
  InstallServer("First");
  InstallServer("Second");
  ASSERT_TRUE(Start("First"));
  ASSERT_TRUE(Start("Second"));
  Strings notified;
  TTestHandler handler(notified, "H");
  Client().RegisterNotificationHandler(&handler);
  ClearStartupLogs();
  // The handler is still registered at this point, which accounts for the last line of the
  // expected log.
  DestroyClient();
  // Shutdown runs in two rounds, both from the last started to the first: every server is probed
  // before any library is unloaded.
  EXPECT_EQ(ShutdownLogMessages(),
            (Strings{"Should succeed to shutdown DLL: Second", "Should succeed to shutdown DLL: First",
                     "Unload Server: Second", "Removing Server DLL: Second", "Module successfully unloaded: Second",
                     "Unload Server: First", "Removing Server DLL: First", "Module successfully unloaded: First",
                     "Uncleared Notification Handlers: 1"}));
  EXPECT_FALSE(LibraryLoaded("First"));
  EXPECT_FALSE(LibraryLoaded("Second"));
  EXPECT_FALSE(GetClient());
}

TEST_F(ServerStart, ABroadcastGoesToServersInStartOrderThenHandlersLastToFirst) {
  InstallServer("First");
  InstallServer("Second");
  ASSERT_TRUE(Start("First"));
  ASSERT_TRUE(Start("Second"));
  Strings calls;
  // The top bit of the code is set, which makes it a failing HRESULT.
  constexpr HRESULT kRefused = MakeHResult(0x80040201);
  TTestHandler h1(calls, "H1"), h2(calls, "H2", kRefused), h3(calls, "H3");
  for (TTestHandler* h : {&h1, &h2, &h3}) Client().RegisterNotificationHandler(h);
  Traces.clear();
  ComPtr<TSystemNotification> notification(NewInstance<TSystemNotification>(22));
  // H3 was registered last and is called first; H2 then fails, which ends the round before H1 and
  // becomes the result of the broadcast. The servers came before the handlers, so they have all
  // been told by then.
  EXPECT_EQ(Client().BroadcastNotification(notification->AsNotification()), kRefused);
  EXPECT_EQ(Traces, (Strings{"Notified=First", "Notified=Second"}));
  EXPECT_EQ(calls, (Strings{"H3:korvan.zeb.system:22", "H2:korvan.zeb.system:22"})) << "H1 is not reached";

  // One module only.
  Traces.clear();
  calls.clear();
  // Sending to one module passes over the other servers and all handlers, so `calls` stays empty.
  EXPECT_EQ(Client().SendNotification(Running("Second"), notification->AsNotification()), S_OK);
  EXPECT_EQ(Traces, Strings{"Notified=Second"});
  EXPECT_TRUE(calls.empty());
  for (TTestHandler* h : {&h1, &h2, &h3}) Client().UnregisterNotificationHandler(h);
}

class Documents : public ServerStart {
 protected:
  Documents() {
    // Only installs the server; it does not run until a test opens a document of kind TESTDOC.
    InstallServer("Editor", "TestServerEcho", "", "EditorWindowKind Name = TESTDOC End\n");
    Client().RegisterNotificationHandler(&FHandler);
  }
  ~Documents() override {
    // The client may be gone by the time a test ends, and then there is nothing to unregister
    // from.
    if (GetClient()) Client().UnregisterNotificationHandler(&FHandler);
  }
  static std::string FileName(IServerDocument* document) {
    std::string name;
    EXPECT_EQ(document->GetFileName(name), S_OK);
    return name;
  }

  // Has to be declared before FHandler, whose initializer takes this list: members are constructed
  // in the order of declaration.
  Strings Notified;

 private:
  TTestHandler FHandler{Notified, "H"};
};

TEST_F(Documents, AKindNoServerEditsOpensNothing) {
  ComPtr<IServerDocument> document;
  // An unknown kind is not an error: the call answers S_OK and leaves the document null, so
  // callers must check the pointer.
  EXPECT_EQ(Client().OpenDocument("NOSUCHDOC", "/d/a.x", true, document.Put()), S_OK);
  EXPECT_FALSE(document);
  EXPECT_EQ(Client().RunningServerCount(), 0);
  EXPECT_TRUE(Notified.empty());
}

TEST_F(Documents, OpeningStartsTheEditorAndReuseFindsTheOpenFile) {
  ComPtr<IServerDocument> document;
  ASSERT_EQ(Client().OpenDocument("TESTDOC", "/designs/a.tst", true, document.Put()), S_OK);
  ASSERT_TRUE(document);
  EXPECT_NE(Running("Editor"), nullptr);
  // The editor's own start is announced before the document it was started for.
  EXPECT_EQ(Notified, (Strings{"H:korvan.zeb.module:0", "H:korvan.zeb.document:0"}));
  EXPECT_TRUE(std::find(StartupScreenMessages().begin(), StartupScreenMessages().end(), "Loading Document a.tst") !=
              StartupScreenMessages().end());

  Notified.clear();
  ComPtr<IServerDocument> again;
  // The path is matched without regard to case, so the open document comes back and nothing is
  // loaded again.
  ASSERT_EQ(Client().OpenAndShowDocument("TESTDOC", "/DESIGNS/A.TST", again.Put()), S_OK);
  EXPECT_EQ(again.Get(), document.Get());
  EXPECT_TRUE(Notified.empty()) << "no new notification";
  int32_t open = 0;
  EXPECT_EQ(Client().IsDocumentOpen("/Designs/a.TST", open), S_OK);
  EXPECT_EQ(open, -1);

  // Without reuse a second document of the same file is made.
  ComPtr<IServerDocument> second;
  // The fourth argument switches reuse off, so the same path gives another object.
  ASSERT_EQ(Client().OpenDocumentEx("TESTDOC", "/designs/a.tst", "", false, second.Put()), S_OK);
  EXPECT_NE(second.Get(), document.Get());
}

TEST_F(Documents, AFurtherNameRenamesOnlyWhenItDiffers) {
  ComPtr<IServerDocument> document;
  ASSERT_EQ(Client().OpenDocumentEx("TESTDOC", "/d/b.tst", "/d/b.tst", false, document.Put()), S_OK);
  EXPECT_EQ(FileName(document.Get()), "/d/b.tst");
  EXPECT_TRUE(std::none_of(Traces.begin(), Traces.end(), [](const std::string& t) {
    return t.rfind("Released=", 0) == 0 || t.rfind("Renamed=", 0) == 0;
  })) << "an equal further name changes nothing";
  Traces.clear();
  ComPtr<IServerDocument> renamed;
  ASSERT_EQ(Client().OpenDocumentEx("TESTDOC", "/d/c.tst", "/d/Copy of c.tst", false, renamed.Put()), S_OK);
  EXPECT_EQ(FileName(renamed.Get()), "/d/Copy of c.tst");
  // Notifications sent to the module land in the same list and would hide the order of the two
  // steps compared below.
  std::erase_if(Traces, [](const std::string& t) { return t.rfind("Notified=", 0) == 0; });
  // The document is opened under its first name, lets go of that file, and only then takes the
  // further name.
  EXPECT_EQ(Traces, (Strings{"Released=/d/c.tst", "Renamed=/d/Copy of c.tst"}));
}

TEST_F(Documents, ShowHideAndClose) {
  ComPtr<IServerDocument> document;
  ASSERT_EQ(Client().OpenDocument("TESTDOC", "/d/e.tst", false, document.Put()), S_OK);
  Notified.clear();
  EXPECT_EQ(Client().ShowDocument(document.Get()), S_OK);
  // With the document marked as shown, the announcement that follows must not add a second code 1
  // to the list.
  document->SetIsShown(true);
  EXPECT_EQ(Client().AnnounceDocumentShown(document.Get()), S_OK) << "already shown: no notification";
  ComPtr<IServerDocument> shown;
  EXPECT_EQ(Client().GetFirstShownDocumentOfKind("testdoc", shown.Put()), S_OK);
  EXPECT_EQ(shown.Get(), document.Get());
  EXPECT_EQ(Client().HideDocument(document.Get()), S_OK);
  // `shown` still holds the document from the lookup before, so an empty pointer afterwards means
  // that the call overwrote it.
  EXPECT_EQ(Client().GetFirstShownDocumentOfKind("TESTDOC", shown.Put()), S_OK);
  EXPECT_FALSE(shown);
  EXPECT_EQ(Client().CloseDocument(document.Get()), S_OK);
  bool beingClosed = false;
  // The ComPtr still holds the document after closing, so it can be asked, although the client no
  // longer finds it by path.
  document->GetBeingClosed(beingClosed);
  EXPECT_TRUE(beingClosed);
  // Closing tells the servers first that the document is being closed (8).
  EXPECT_EQ(Notified, (Strings{"H:korvan.zeb.document:1", "H:korvan.zeb.document:12", "H:korvan.zeb.document:8",
                               "H:korvan.zeb.document:2", "H:korvan.zeb.document:19"}));
  ComPtr<IServerDocument> found;
  EXPECT_EQ(Client().FindOpenDocument("/d/e.tst", found.Put()), S_OK);
  EXPECT_FALSE(found) << "the module destroyed it";
}

TEST_F(Documents, TheLoadedDocumentsListCollectsUntilItIsFlushed) {
  ComPtr<IServerDocument> before, first, second, after;
  ASSERT_EQ(Client().OpenDocument("TESTDOC", "/d/0.tst", false, before.Put()), S_OK);
  // Starts a new collection, so /d/0.tst, opened before, is not announced by the flush below.
  Client().ClearLoadedDocuments();
  ASSERT_EQ(Client().OpenDocument("TESTDOC", "/d/1.tst", false, first.Put()), S_OK);
  ASSERT_EQ(Client().OpenDocument("TESTDOC", "/d/2.tst", false, second.Put()), S_OK);
  Notified.clear();
  // With true, each collected document gets one notification of code 1: two documents, two lines.
  EXPECT_EQ(Client().FlushLoadedDocuments(true), S_OK);
  EXPECT_EQ(Notified, (Strings{"H:korvan.zeb.document:1", "H:korvan.zeb.document:1"}));
  ASSERT_EQ(Client().OpenDocument("TESTDOC", "/d/3.tst", false, after.Put()), S_OK);
  Notified.clear();
  EXPECT_EQ(Client().FlushLoadedDocuments(false), S_OK);
  EXPECT_TRUE(Notified.empty()) << "documents opened after the flush are collected no more";
}

}  // namespace
