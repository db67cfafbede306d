// The HTTP client against the loopback server: statuses, blocks and progress events, cancelling,
// transport failures and their texts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/RT_HTTP_Factory.h"
#include "common/WinInet_HTTP.h"
#include "tests/support/LoopbackHttpServer.h"

using namespace http;

namespace {

struct THttpTestEvent {
  char Kind;  // 'b' begin, 'w' work, 'e' end
  TWorkMode Mode;
  // For a begin event the expected length, for a work event the bytes moved so far in total; the
  // fixture stores 0 for an end event.
  int64_t Count;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy set in the environment would take the requests away from the loopback server. The
    // upper-case HTTP_PROXY needs no entry, as libcurl ignores it.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    Client = THttpFactory::CreateHttp({});
    // The three handlers append to one list, so the tests can check the order and number of events
    // as well as their values.
    Client->FOnBegin = [this](TAbstractHttp*, TWorkMode m, int64_t n) { Events.push_back({'b', m, n}); };
    Client->FOnWork = [this](TAbstractHttp*, TWorkMode m, int64_t n) { Events.push_back({'w', m, n}); };
    Client->FOnEnd = [this](TAbstractHttp*, TWorkMode m) { Events.push_back({'e', m, 0}); };
  }
  // Keeps the order of arrival, so comparing the whole list also catches missing, extra or swapped
  // events.
  std::vector<int64_t> WorkCounts(TWorkMode mode) const {
    std::vector<int64_t> counts;
    for (const THttpTestEvent& e : Events)
      if (e.Kind == 'w' && e.Mode == mode) counts.push_back(e.Count);
    return counts;
  }
  int CountOf(char kind, TWorkMode mode) const {
    int n = 0;
    for (const THttpTestEvent& e : Events) n += e.Kind == kind && e.Mode == mode;
    return n;
  }
  static std::string HeaderOf(const TLoopbackHttpServer::TRequest& r, const std::string& name) {
    for (const std::string& line : r.HeaderLines)
      if (line.size() > name.size() && strncasecmp(line.c_str(), (name + ":").c_str(), name.size() + 1) == 0)
        return line.substr(name.size() + 2);
    return "<none>";
  }

  // Declared before Client and so destroyed after it: the server is still there when the client
  // goes.
  TLoopbackHttpServer Server;
  std::unique_ptr<TAbstractHttp> Client;
  std::vector<THttpTestEvent> Events;
};

TEST_F(HttpClientTest, NotFoundRaisesBeforeTheBodyIsRead) {
  Server.Answer(404, "Not Found", "the error page");
  TMemoryStream answer;
  try {
    Client->Get(Server.Url("/missing"), &answer);
    FAIL() << "no exception";
  } catch (const EException& e) {
    EXPECT_EQ(e.Message(), "404 Not Found");
  }
  EXPECT_EQ(answer.Size(), 0);
  EXPECT_EQ(Client->FResponseCode, 404);
  // The end event fires on a failure too, here without a begin event before it, so a handler can't
  // rely on the two coming in pairs.
  EXPECT_EQ(CountOf('e', wmRead), 1);
  EXPECT_EQ(CountOf('b', wmRead), 0);
}

TEST_F(HttpClientTest, SuccessOnANewClientNamesTheStatus) {
  Server.Answer(200, "OK", "hello");
  TMemoryStream answer;
  Client->Get(Server.Url("/page?x=1"), &answer);
  // For 200 the text is the whole status line; the 204 case in the next test expects just the code
  // and the reason.
  EXPECT_EQ(Client->FResponseText, "HTTP/1.1 200 OK");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.Memory()), answer.Size()), "hello");
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0].Method, "GET");
  EXPECT_EQ(Server.Requests()[0].Target, "/page?x=1");
  EXPECT_EQ(HeaderOf(Server.Requests()[0], "User-Agent"), "Korvan Http Library");
  EXPECT_EQ(Client->FResponse.FRawHeaders.Strings(0), "HTTP/1.1 200 OK");
}

TEST_F(HttpClientTest, FailureStatusesRaiseAndOthersPass) {
  struct Case {
    int Status;
    const char* Reason;
    bool Raises;
    const char* Text;
  };
  // The 302 is not followed but raised like an error, and with an empty reason its text keeps the
  // blank after the code. 204 shows that a status other than 200 can still pass.
  const Case cases[] = {
      {302, "", true, "302 "},   {500, "Server Error", true, "500 Server Error"},
      {506, "Variant", true, "506 Variant"}, {599, "Odd", true, "599 Odd"},
      {204, "No Content", false, "204 No Content"},
  };
  for (const Case& c : cases) {
    Server.Answer(c.Status, c.Reason, "x");
    // A new client for each case, so that no status or text is left over from the one before.
    auto client = THttpFactory::CreateHttp({});
    TMemoryStream answer;
    bool raised = false;
    try {
      client->Get(Server.Url("/"), &answer);
    } catch (const EException& e) {
      raised = true;
      EXPECT_EQ(e.Message(), c.Text) << c.Status;
    }
    EXPECT_EQ(raised, c.Raises) << c.Status;
    if (!c.Raises) {
      EXPECT_EQ(client->FResponseText, c.Text);
    }
  }
}

TEST_F(HttpClientTest, HeadSendsAGetAndReadsNoBody) {
  // Long enough for two read events, at 163840 and 327680 bytes, had the body been read; their
  // absence below shows that it was not.
  Server.Answer(200, "OK", std::string(400000, 'h'));
  Client->Head(Server.Url("/head"));
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0].Method, "GET");
  EXPECT_TRUE(WorkCounts(wmRead).empty());
  EXPECT_EQ(CountOf('b', wmRead), 1);
  EXPECT_EQ(Events.front().Count, 400000);  // begin gives the announced length
}

TEST_F(HttpClientTest, BodyOfOneEventStepFiresOneWriteEvent) {
  Server.Answer(200, "OK", "done");
  TMemoryStream body, answer;
  // 163840 bytes is exactly one event step, so a count that is off by one block would give no
  // event or a second one. The different first and last bytes show whether an end of the body was
  // lost.
  std::string bytes(163840, 'b');
  bytes[0] = 'a';
  bytes.back() = 'z';
  body.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  Client->FRequest.FContentType = "application/octet-stream";
  Client->Post(Server.Url("/upload"), &body, &answer);
  EXPECT_EQ(WorkCounts(wmWrite), std::vector<int64_t>{163840});
  ASSERT_EQ(Server.Requests().size(), 1u);
  // Post is expected to send the stream from its first byte, although the test does not rewind it
  // after writing.
  EXPECT_EQ(Server.Requests()[0].Body, bytes);
  EXPECT_EQ(HeaderOf(Server.Requests()[0], "Content-Type"), "application/octet-stream");
}

TEST_F(HttpClientTest, EmptyPostAnnouncesLengthZeroWithoutWorkEvents) {
  Server.Answer(200, "OK", "done");
  TMemoryStream body, answer;
  Client->Post(Server.Url("/upload"), &body, &answer);
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(HeaderOf(Server.Requests()[0], "Content-Length"), "0");
  // Begin and end still fire for an empty body; only the work events need bytes to report.
  EXPECT_EQ(CountOf('b', wmWrite), 1);
  EXPECT_EQ(CountOf('e', wmWrite), 1);
  EXPECT_TRUE(WorkCounts(wmWrite).empty());
}

TEST_F(HttpClientTest, LargeAnswerFiresReadEventsAtEachStep) {
  std::string bytes(400000, 'r');
  bytes[399999] = 'E';
  Server.Answer(200, "OK", bytes);
  TMemoryStream answer;
  Client->Get(Server.Url("/big"), &answer);
  // Events come at multiples of 163840. The third would be at 491520, beyond the end, so the last
  // 72320 bytes arrive without an event of their own.
  EXPECT_EQ(WorkCounts(wmRead), (std::vector<int64_t>{163840, 327680}));
  ASSERT_EQ(answer.Size(), 400000);
  EXPECT_EQ(answer.Memory()[399999], 'E');
}

TEST_F(HttpClientTest, CancelFromAWorkEventStopsBeforeTheNextBlock) {
  Server.Answer(200, "OK", std::string(400000, 'c'));
  // Replaces the recording handler of the fixture and cancels at the first event, which comes
  // after 163840 bytes.
  Client->FOnWork = [](TAbstractHttp* sender, TWorkMode, int64_t) { sender->DoCancel(); };
  TMemoryStream answer;
  Client->Get(Server.Url("/big"), &answer);
  // Cancelling is no error: Get returns normally and the stream keeps what had arrived by then.
  EXPECT_EQ(answer.Size(), 163840);
}

TEST_F(HttpClientTest, AnswersLongerThanTheLimitAreRefusedWithoutBeingHeld) {
  constexpr int64_t kLimit = 1 << 20;
  struct Case {
    const char* What;
    int64_t Limit;
    int64_t Announced;  // -1: no length, the body ends with the connection
    // Bytes the server really sends. In the first case that is 4 MiB of an announced 4 GiB, so the
    // refusal there has to come from the announced length.
    size_t Sent;
    bool Refused;
  };
  // With kLimit at 1048576, an answer of that size passes and one of 1048577 is refused, whether
  // the length is announced or only found by counting.
  const Case cases[] = {
      {"4 GiB announced", kHttpDefaultMaxAnswerSize, int64_t{4} << 30, 4u << 20, true},
      {"endless without a length", kLimit, -1, 64u << 20, true},
      {"one byte over without a length", kLimit, -1, kLimit + 1, true},
      {"one byte over announced", kLimit, kLimit + 1, kLimit + 1, true},
      {"exactly the limit without a length", kLimit, -1, kLimit, false},
      {"exactly the limit announced", kLimit, kLimit, kLimit, false},
  };
  for (const Case& c : cases) {
    Server.AnswerLong(200, "OK", c.Announced, c.Sent);
    // One client serves all the cases, so a refused answer must not disturb the request after it.
    Client->FMaxAnswerSize = c.Limit;
    TMemoryStream answer;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    try {
      Client->Get(Server.Url("/long"), &answer);
    } catch (const EException& e) {
      error = e.Message();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.Refused) {
      EXPECT_NE(error.find("longer than the limit of " + std::to_string(c.Limit) + " bytes"), std::string::npos)
          << c.What << ": " << error;
      // Even when bytes up to the limit were received before the refusal, none of them reach the
      // caller's stream.
      EXPECT_EQ(answer.Size(), 0) << c.What;
      // Stopped at the limit: the rest of an endless body is never waited for.
      EXPECT_LT(took, std::chrono::seconds(10)) << c.What;
    } else {
      EXPECT_EQ(error, "") << c.What;
      EXPECT_EQ(answer.Size(), static_cast<int64_t>(c.Sent)) << c.What;
    }
  }
  // The announced length is refused before the body: no begin event for it, and the client serves
  // the next request.
  Events.clear();
  Server.AnswerLong(200, "OK", int64_t{4} << 30, 1u << 20);
  Client->FMaxAnswerSize = kHttpDefaultMaxAnswerSize;
  TMemoryStream answer;
  EXPECT_THROW(Client->Get(Server.Url("/long"), &answer), EException);
  EXPECT_EQ(CountOf('b', wmRead), 0);
  // The list was cleared above, so this is the end event of the refused request alone.
  EXPECT_EQ(CountOf('e', wmRead), 1);
  Server.Answer(200, "OK", "short");
  Client->Get(Server.Url("/short"), &answer);
  // The same stream was used for the refused request, so "short" on its own also shows that
  // nothing was written to it before.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.Memory()), answer.Size()), "short");
}

TEST_F(HttpClientTest, TheStatusComesOnlyFromTheStatusLine) {
  struct Case {
    std::vector<std::string> Lines;
    const char* Header;  // libcurl passes on only header lines with a ":"
  };
  // Each line begins like a status line but is a header of a 404 answer. A parser that took it for
  // the status could read 200 from the last two and hand out the error page as a good answer.
  const Case cases[] = {
      {{"HTTP/x: 200"}, "HTTP/x: 200"},
      {{"HTTP/1.1: 200 OK"}, "HTTP/1.1: 200 OK"},
      {{"HTTP/1.0 200: OK"}, "HTTP/1.0 200: OK"},
  };
  for (const Case& c : cases) {
    Server.Answer(404, "Not Found", "the error page");
    Server.AnswerHeaderLines(c.Lines);
    auto client = THttpFactory::CreateHttp({});
    TMemoryStream answer;
    try {
      client->Get(Server.Url("/missing"), &answer);
      ADD_FAILURE() << c.Header << ": no exception";
    } catch (const EException& e) {
      EXPECT_EQ(e.Message(), "404 Not Found") << c.Header;
    }
    EXPECT_EQ(client->FResponseCode, 404) << c.Header;
    EXPECT_EQ(answer.Size(), 0) << c.Header;
  }
  // Such a line is an ordinary header of a successful answer.
  Server.Answer(200, "OK", "fine");
  // The opposite case: a header naming 500 must not turn a good answer into a failure.
  Server.AnswerHeaderLines({"HTTP/x: 500"});
  TMemoryStream answer;
  Client->Get(Server.Url("/"), &answer);
  EXPECT_EQ(Client->FResponseCode, 200);
  EXPECT_EQ(Client->FResponse.FRawHeaders.Strings(0), "HTTP/1.1 200 OK");
  EXPECT_EQ(Client->FResponse.FRawHeaders.Strings(1), "HTTP/x: 500");
}

TEST_F(HttpClientTest, HeadersGoInTheirOrderOnlyWithValues) {
  Server.Answer(200, "OK");
  Client->FRequest.FAccept = "text/plain";
  Client->FRequest.FUserAgent = "Tester";
  Client->FRequest.FBasicAuthentication = true;
  Client->FRequest.FCustomHeaders.AddValue("X-One", "1");
  Client->FRequest.FCustomHeaders.AddValue("X-Two", "2");
  // Differs from X-One only in case, so it replaces that entry: the value becomes 3 and the name
  // takes the new spelling, but the place before X-Two stays.
  Client->FRequest.FCustomHeaders.AddValue("x-one", "3");
  // A null stream is allowed when the caller has no use for the body.
  Client->Get(Server.Url("/"), nullptr);
  ASSERT_EQ(Server.Requests().size(), 1u);
  // Kept in a local so that r refers to an element that lives to the end of the test.
  const auto requests = Server.Requests();
  const auto& r = requests[0];
  EXPECT_EQ(HeaderOf(r, "Authorization"), "Basic Og==");
  EXPECT_EQ(HeaderOf(r, "User-Agent"), "Tester");
  // This header was given no value, so it is left out rather than sent empty.
  EXPECT_EQ(HeaderOf(r, "Pragma"), "<none>");
  std::vector<std::string> custom;
  for (const std::string& line : r.HeaderLines)
    if (line.rfind("X-", 0) == 0 || line.rfind("x-", 0) == 0) custom.push_back(line);
  EXPECT_EQ(custom, (std::vector<std::string>{"x-one: 3", "X-Two: 2"}));
}

TEST_F(HttpClientTest, TransportFailuresRaiseTheirClasses) {
  EXPECT_THROW(Client->Get("gopher://127.0.0.1/x", nullptr), EUnknownProtocol);
  // The top-level name "invalid" is reserved and never resolves, so the lookup fails on any
  // network.
  EXPECT_THROW(Client->Get("http://no-such-host.invalid/", nullptr), ESocketHandleError);
  // The handler for EUnknownProtocol stands first, so that such an exception can't pass as the
  // general error accepted after it.
  try {
    Client->Get("not an address", nullptr);
    FAIL() << "no exception";
  } catch (const EUnknownProtocol&) {
    FAIL() << "a malformed address is no scheme error";
  } catch (const EException& e) {
    EXPECT_FALSE(e.Message().empty());
  }
}

TEST_F(HttpClientTest, ClientRefusesAnUnverifiableCertificate) {
  int toChild[2], fromChild[2];
  // Both pipes close on exec. The copies that dup2 makes don't, so the child program keeps just
  // its standard input and output; had it also inherited the write end of toChild, it could never
  // see the end of its input.
  ASSERT_EQ(pipe2(toChild, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
  const std::string script = std::string(ZEB_SOURCE_DIR_FOR_HTTP_TESTS) + "/tests/support/https_loopback.py";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
    // Reached only when python3 can't be started. _exit leaves without running the test program's
    // exit handlers a second time in the child.
    _exit(127);
  }
  // The parent gives up the child's ends. With fromChild[1] still open here, the read below would
  // wait forever if the child died without writing.
  close(toChild[0]);
  close(fromChild[1]);
  char line[32] = {};
  ssize_t got = 0;
  // Reads one byte at a time up to the newline, the end of the pipe or 31 bytes. The zero-filled
  // last byte always ends the text, and atoi stops at the newline, so "45123\n" gives 45123.
  while (got < static_cast<ssize_t>(sizeof line) - 1) {
    const ssize_t n = read(fromChild[0], line + got, 1);
    if (n <= 0 || line[got] == '\n') break;
    ++got;
  }
  const int port = std::atoi(line);
  // An empty line gives 0, which covers a child that failed to start.
  ASSERT_GT(port, 0) << "the HTTPS server did not start";
  TMemoryStream answer;
  bool raised = false;
  try {
    Client->Get("https://127.0.0.1:" + std::to_string(port) + "/", &answer);
  } catch (const EException& e) {
    raised = true;
    EXPECT_FALSE(e.Message().empty());
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(answer.Size(), 0);
  // Gives the child the end of its input before waitpid, which returns only once the child has
  // ended.
  close(toChild[1]);
  close(fromChild[0]);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_F(HttpClientTest, DisconnectClosesTheHandles) {
  Server.Answer(200, "OK");
  int disconnected = 0;
  Client->FOnDisconnected = [&](TAbstractHttp*) { ++disconnected; };
  Client->Get(Server.Url("/"), nullptr);
  // The abstract class is not enough here: the queries for the handles belong to TWinInet.
  auto* inet = dynamic_cast<TWinInet*>(Client.get());
  ASSERT_NE(inet, nullptr);
  // The request handle outlives Get, so Disconnect has something to close.
  EXPECT_TRUE(inet->HasRequestHandle());
  Client->Disconnect();
  EXPECT_FALSE(inet->HasNetHandle() || inet->HasSessionHandle() || inet->HasRequestHandle());
  // One event for the whole disconnect, not one for each handle.
  EXPECT_EQ(disconnected, 1);
}

TEST(HttpErrorTexts, TextsComeFromTheSystemTheTableOrTheNumber) {
  struct Case {
    uint32_t Code;
    std::string SystemText;
    std::string Expected;
  };
  // Text from the system comes first, with blanks and line ends trimmed; then the table; then the
  // bare number. Text of 200 characters passes whole, while 250 are cut to 198 plus three dots.
  const Case cases[] = {
      {12002, "", "The request has timed out."},
      {12007, "", "The server name could not be resolved."},
      {12157, "", "A secure channel could not be established."},
      {12029, "  Failed to connect  \n", "Failed to connect"},
      {12999, "", "Error 12999"},
      {12000, "", "Error 12000"},
      {12004, std::string(250, 'x'), std::string(198, 'x') + "..."},
      {12004, std::string(200, 'y'), std::string(200, 'y')},
  };
  for (const Case& c : cases) EXPECT_EQ(InternetErrorText(c.Code, c.SystemText), c.Expected) << c.Code;
  // The code alone picks the class here, and these are the two classes that the transport failure
  // test expects from real requests.
  EXPECT_THROW(RaiseInternetError(12006, ""), EUnknownProtocol);
  EXPECT_THROW(RaiseInternetError(12007, ""), ESocketHandleError);
}

}  // namespace
