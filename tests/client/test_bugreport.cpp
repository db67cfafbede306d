// Bug reports: the multipart body of an upload, the contents file, the report's files and their
// upload to a loopback endpoint, the retry question, the address rule and the test-mode path.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <sys/wait.h>
#include <unistd.h>

#include "api/ApiErrorInfo.h"
#include "base/RT_Text.h"
#include "client/BugReportSender.h"
#include "client/ExceptionHandler.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/ZipArchive.h"
#include "preferences/SystemPreferences.h"
#include "tests/client/RoutingTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;

// Sends bug reports to an HTTP server in the test process and compares what arrives with what the
// report was built from. The fixture points the product descriptor at that server, and its hooks
// stand in for the user, the screen and the retry question. A report goes out as contents,
// preferences and packed picture in that order, one request each, so tests tell the files apart by
// request index. Other tests cover the masking of secrets, the text of error addresses and the
// test mode, which ends its process and therefore runs in a forked child.
std::string BugReportFileText(const std::string& path) {
  std::string bytes, error;
  ReadWholeFile(path, bytes, error);
  return bytes;
}

// A part's file name as the body names it ("filename=\"...\"").
std::string UploadedFileName(const std::string& body) {
  // The searched text is 10 characters long, so the name starts at + 10. For a body starting with
  // filename="report.txt" the closing quote is at 20, and 20 - 10 - 0 gives the 10 characters of
  // the name.
  const size_t at = body.find("filename=\"");
  if (at == std::string::npos) return {};
  return body.substr(at + 10, body.find('"', at + 10) - at - 10);
}

// Takes the bytes of the body's file part. The search for the blank line starts at Content-Type
// because the FileName field before it has a blank line of its own. The end is searched from the
// back, where the closing boundary stands, so line breaks and dashes inside the file do no harm.
std::string UploadedFileBytes(const std::string& body) {
  const size_t type = body.find("Content-Type:");
  const size_t start = body.find("\r\n\r\n", type) + 4;
  const size_t end = body.rfind("\r\n--");
  return body.substr(start, end - start);
}

// Finds a header by its name in any letter case and returns its value, or an empty text if it is
// absent. The value starts after the colon and one space: at 14 for "Content-Type", which has 12
// letters.
std::string RequestHeader(const TLoopbackHttpServer::TRequest& r, const std::string& name) {
  for (const std::string& line : r.HeaderLines)
    if (AsciiSameText(std::string_view(line).substr(0, name.size() + 1), name + ":")) return line.substr(name.size() + 2);
  return {};
}

// The application object of a report: its command log and the preferences it writes.
class TBugReportClient : public IInternalClient {
 public:
  HRESULT Quit(int32_t) override { return S_OK; }
  HRESULT OpenAndShowDocumentFile(const std::string&, IServerDocument** d) override { return Nil(d); }
  HRESULT OpenObjectFile(const std::string&, IServerDocument** d) override { return Nil(d); }
  HRESULT SaveUserResources(bool) override { return S_OK; }
  HRESULT SkipResourceAllocationSave() override { return S_OK; }
  // Writes a fixed text in place of real preferences, so that a test can recognise the uploaded
  // file by its bytes.
  HRESULT SavePreferencesToFile(const std::string& path) override {
    std::string error;
    return ReplaceFileAtomically(path, "preferences", kPrivateFileMode, error) ? S_OK : E_FAIL;
  }
  const std::deque<std::string>& GetCommandsLog() override { return Log; }
  TDocumentPreviewManager* GetDocumentPreviewManagerObject() override { return nullptr; }
  TDocumentPreviewHint* GetDocumentPreviewHintObject() override { return nullptr; }
  HRESULT ReportChangedFiles(const std::vector<std::string>&, const std::vector<std::string>&,
                             const std::vector<std::string>&) override {
    return S_OK;
  }
  HRESULT CheckFilesChangedOutside() override { return S_OK; }
  HRESULT RunExternalCommand(const std::string&, const std::string&) override { return S_OK; }
  // The line holds a password on purpose: a report has to carry the command but show Password=* in
  // it.
  std::deque<std::string> Log{"10:00:00.000 Client:Open (File=a.txt|Password=secret)"};
};

class BugReportTest : public TRoutingTest {
 protected:
  // The proxy variables are removed so that requests to the loopback address reach the test's
  // server directly. The default answer needs some text, because an empty one counts as a failed
  // upload.
  BugReportTest() {
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy"}) ::unsetenv(name);
    Server.Answer(200, "OK", "Received");
    SetEndpoint(Server.Url(""));
  }
  // Replaces the whole descriptor and then drops the one already read; without the reset a later
  // upload could still use the previous address.
  void SetEndpoint(const std::string& value) {
    WriteSystemFile("Product.Workfield", "[Workfield]\nProductName=Test Product\n[URLs]\nBugReports=" + value + "\n");
    ResetProductInfo();
  }
  // The report folder's files of reports.
  static std::vector<std::string> ReportFiles() {
    // A report's files start with a GUID in braces and contain an underscore, as in
    // {...}_Contents.txt. Files the tests write themselves, such as report.txt or received.zip,
    // are left out, so an empty list means that the report cleaned up after itself.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(BugReportFolder()))
      if (entry.path().filename().string().find("_") != std::string::npos &&
          entry.path().filename().string().front() == '{')
        files.push_back(entry.path().filename().string());
    return files;
  }
  // Plays a user who fills in the form and sets the two switches as given. The retry question is
  // recorded and answered No, so a failing upload ends instead of repeating. That hook refers to
  // the fixture, so the hooks must not outlive it.
  TBugReportHooks Hooks(bool settings, bool screenshot) {
    TBugReportHooks hooks;
    hooks.AskUser = [=](const std::string&, TBugReportAnswers& answers) {
      answers.Comments = "It broke";
      answers.Name = "Ann";
      answers.Email = "ann@example.invalid";
      answers.IncludeSettings = settings;
      answers.IncludeScreenshot = screenshot;
      return true;
    };
    hooks.SaveDesktopPicture = [](const std::string& path, std::string& error) {
      return ReplaceFileAtomically(path, "BM-picture", kPrivateFileMode, error);
    };
    hooks.Retry = [this](const std::string& question) {
      Questions.push_back(question);
      return false;
    };
    return hooks;
  }

  TLoopbackHttpServer Server;
  std::vector<std::string> Questions;
};

TEST_F(BugReportTest, UploadBodyAndHeadersAreExact) {
  const std::string file = BugReportFolder() + "report.txt";
  std::string error;
  // The last two bytes are a control character and one that is not valid UTF-8; both have to
  // arrive unchanged, though the part is declared as text/plain.
  ASSERT_TRUE(ReplaceFileAtomically(file, std::string("line\r\n\x01\xff", 8), kPrivateFileMode, error));
  EXPECT_TRUE(SendBugReportFile(file, nullptr, nullptr, nullptr));
  ASSERT_EQ(Server.Requests().size(), 1u);
  // A local copy keeps the request alive for the reference taken from it below.
  const std::vector<TLoopbackHttpServer::TRequest> requests = Server.Requests();
  const TLoopbackHttpServer::TRequest& r = requests[0];
  EXPECT_EQ(r.Method, "POST");
  EXPECT_EQ(r.Target, "/Issues/_UploadAttachment.asp");
  EXPECT_EQ(RequestHeader(r, "User-Agent"), "Korvan Designer");
  const std::string type = RequestHeader(r, "Content-Type");
  std::smatch m;
  // The boundary's digits are not known in advance, so it is captured here and used to build the
  // expected body. In the body two more dashes precede it, which makes 29 before the digits.
  ASSERT_TRUE(std::regex_match(type, m, std::regex("multipart/form-data; boundary=(-{27}[0-9]{15})"))) << type;
  const std::string b = m[1];
  // Both names carry the file's name only, never the local folder.
  const std::string expected = "--" + b + "\r\nContent-Disposition: form-data; name=\"FileName\"\r\n\r\nreport.txt\r\n--" + b +
                               "\r\nContent-Disposition: form-data; name=\"N/A\"; filename=\"report.txt" +
                               "\"\r\nContent-Type: text/plain\r\n\r\n" + std::string("line\r\n\x01\xff", 8) + "\r\n--" + b +
                               "--\r\n";
  EXPECT_EQ(r.Body, expected);
}

TEST(BugReportMedia, TypesByExtension) {
  // Letter case does not matter, as .ZIP and .Bmp show. In "/t.d/noext" the only dot belongs to
  // the folder and must not be taken for the start of an extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/t/a.ZIP", "application/zip"}, {"/t/a.xyz", "Unknown"},   {"/t/a.html", "text/html"},
      {"/t/a.Bmp", "image/bmp"},       {"/t.d/noext", "Unknown"},  {"/t/a.xls", "application/excel"},
  };
  for (const auto& [file, type] : cases) EXPECT_EQ(BugReportMediaType(file), type) << file;
}

TEST_F(BugReportTest, ContentsFileLinesInOrder) {
  const std::string file = BugReportFolder() + "contents.txt";
  // The literal is split before "e" because a hexadecimal escape takes every hex digit that
  // follows, so \x9f and the letter would become one escape.
  WriteReportContents(file, "Boom\r\n\r\nat Stra\xc3\x9f" "e", "my comment", "frame 1\r\nframe 2\r\n", "ann@example.invalid",
                      "Ann");
  // The message loses its line breaks, which joins "Boom" and "at", and its two-byte UTF-8 letter
  // is written as the single byte DF. The stack text comes last, without its final line break.
  const std::string expected = std::string("Boomat Stra\xdf") + "e\r\n--- User Report ---\r\nmy comment\r\n" +
                               std::string(19, '-') + "\r\nVersion " + GetFullBuild() +
                               "\r\nproduct name      : " + GetProductName() +
                               "\r\nuser full name    : Ann\r\nuser email        : ann@example.invalid\r\nframe 1\r\nframe 2";
  EXPECT_EQ(BugReportFileText(file), expected);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BugReportTest, SwitchesOffSendOnlyTheContents) {
  TBugReportClient client;
  ASSERT_TRUE(SendBugReport("Boom", "frame 1", &client, false, Hooks(false, false)));
  ASSERT_EQ(Server.Requests().size(), 1u);
  const std::string name = fs::path(UploadedFileName(Server.Requests()[0].Body)).filename();
  // The 36 characters are a GUID's 32 hex digits and 4 hyphens.
  EXPECT_TRUE(std::regex_match(name, std::regex("\\{[0-9A-F-]{36}\\}_Contents\\.txt"))) << name;
  const std::string contents = UploadedFileBytes(Server.Requests()[0].Body);
  // One search covers the end of the stack text, the blank line, the heading and the masked
  // command, so their order and spacing are checked together.
  EXPECT_NE(contents.find("frame 1\r\n\r\nLast commands:\r\n10:00:00.000 Client:Open (File=a.txt|Password=*)"),
            std::string::npos)
      << contents;
  EXPECT_EQ(contents.find("secret"), std::string::npos);
  EXPECT_TRUE(ReportFiles().empty());
}

TEST_F(BugReportTest, SwitchesOnSendPreferencesAndThePackedPicture) {
  TBugReportClient client;
  ASSERT_TRUE(SendBugReport("Boom", "frame 1", &client, false, Hooks(true, true)));
  ASSERT_EQ(Server.Requests().size(), 3u);
  std::vector<std::string> names;
  for (const auto& r : Server.Requests()) names.push_back(fs::path(UploadedFileName(r.Body)).filename());
  EXPECT_NE(names[0].find("_Contents.txt"), std::string::npos);
  EXPECT_NE(names[1].find("_Preferences.zebprf"), std::string::npos);
  EXPECT_NE(names[2].find("_DesktopScreenshot.zip"), std::string::npos);
  EXPECT_EQ(UploadedFileBytes(Server.Requests()[1].Body), "preferences");
  // The archive holds the bitmap under its bare name.
  const std::string zip = BugReportFolder() + "received.zip";
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(zip, UploadedFileBytes(Server.Requests()[2].Body), kPrivateFileMode, error));
  TZipReader reader(zip);
  ASSERT_EQ(reader.Entries().size(), 1u);
  // The last 4 characters, ".zip", give way to ".bmp"; the entry otherwise has the archive's own
  // name and no folder.
  EXPECT_EQ(reader.Entries()[0].Name, names[2].substr(0, names[2].size() - 4) + ".bmp");
  EXPECT_EQ(reader.ReadEntry(0), "BM-picture");
  fs::remove(zip);
  EXPECT_TRUE(ReportFiles().empty());
}

TEST_F(BugReportTest, WithoutApplicationObjectNoCommandsAndNoPreferences) {
  // The settings switch is on, but only the application object can save preferences, so the
  // contents file is the single upload.
  ASSERT_TRUE(SendBugReport("Boom", "frame 1", nullptr, false, Hooks(true, false)));
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(UploadedFileBytes(Server.Requests()[0].Body).find("Last commands:"), std::string::npos);
}

TEST_F(BugReportTest, FailingPreferencesAreNamedInTheReport) {
  // Failing to save the preferences does not stop the report. The note about it stands in the
  // contents file, which goes out first, so saving has to be tried before that file is finished.
  struct TFailingClient : TBugReportClient {
    HRESULT SavePreferencesToFile(const std::string&) override { return E_FAIL; }
  } client;
  ASSERT_TRUE(SendBugReport("Boom", "frame 1", &client, false, Hooks(true, false)));
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_NE(UploadedFileBytes(Server.Requests()[0].Body).find("The preferences could not be included"), std::string::npos);
}

TEST_F(BugReportTest, ASecondFailureAnsweredNoStopsTheList) {
  TBugReportClient client;
  TBugReportHooks hooks = Hooks(true, true);
  // The label is set before its file is sent, which lets the test switch the server to failure
  // between two uploads: the first gets 200, the second 500. With the question answered No the
  // third is never sent, which leaves two requests.
  hooks.SetProgressLabel = [this](const std::string& label) {
    if (label == "Sending file 2 from 3") Server.Answer(500, "Server Error", "no");
  };
  EXPECT_FALSE(SendBugReport("Boom", "frame", &client, false, hooks));
  EXPECT_EQ(Server.Requests().size(), 2u);
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], "Error encountered during sending bug report: \r\n500 Server Error.\r\n\r\nWould you like to try again?");
  // The report's files are removed after a failed upload too, including the one that was never
  // sent.
  EXPECT_TRUE(ReportFiles().empty());
}

TEST_F(BugReportTest, AnEmptyAnswerFailsWithoutAQuestion) {
  Server.Answer(200, "OK", "");
  const std::string file = BugReportFolder() + "empty-answer.txt";
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(file, "x", kPrivateFileMode, error));
  // The callback would agree to a retry, but it must not be reached: status 200 with an empty body
  // fails at once.
  EXPECT_FALSE(SendBugReportFile(file, [this](const std::string& q) { Questions.push_back(q); return true; }, nullptr, nullptr));
  EXPECT_TRUE(Questions.empty());
}

TEST_F(BugReportTest, AnAnswerOverOneMebibyteIsRefused) {
  const std::string file = BugReportFolder() + "long-answer.txt";
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(file, "x", kPrivateFileMode, error));
  // The limit is 1 << 20 = 1048576 bytes. One byte more is refused and leads to the retry
  // question, while an answer of exactly the limit, sent further down, is accepted.
  Server.AnswerLong(200, "OK", -1, (1u << 20) + 1);
  EXPECT_FALSE(SendBugReportFile(file, [this](const std::string& q) { Questions.push_back(q); return false; }, nullptr, nullptr));
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_NE(Questions[0].find("limit of 1048576 bytes"), std::string::npos) << Questions[0];
  Questions.clear();
  Server.AnswerLong(200, "OK", -1, 1u << 20);
  EXPECT_TRUE(SendBugReportFile(file, [this](const std::string& q) { Questions.push_back(q); return false; }, nullptr, nullptr));
  EXPECT_TRUE(Questions.empty());
}

TEST_F(BugReportTest, OnlySecureOrLoopbackEndpointsAreUsed) {
  const std::string file = BugReportFolder() + "endpoint.txt";
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(file, "x", kPrivateFileMode, error));
  // In turn: plain http to a host that is not loopback, a scheme other than http on loopback, and
  // no address at all. The question quotes the refused address, or the name of the setting when
  // there is none to quote.
  for (const std::string value : {"http://example.invalid", "ftp://127.0.0.1", ""}) {
    SetEndpoint(value);
    Questions.clear();
    EXPECT_FALSE(SendBugReportFile(file, [this](const std::string& q) { Questions.push_back(q); return false; }, nullptr, nullptr));
    ASSERT_EQ(Questions.size(), 1u) << value;
    EXPECT_NE(Questions[0].find(value.empty() ? "BugReports" : value), std::string::npos) << Questions[0];
  }
  EXPECT_TRUE(Server.Requests().empty());
}

TEST(BugReportTexts, TidyAndMasked) {
  // Trailing line breaks are cut and a period is added unless one is there. A text with nothing
  // left stays empty rather than becoming a lone period.
  EXPECT_EQ(MakeTidy("Failed\r\n"), "Failed.");
  EXPECT_EQ(MakeTidy("Done."), "Done.");
  EXPECT_EQ(MakeTidy(""), "");
  EXPECT_EQ(MakeTidy("\r\n"), "");
  EXPECT_EQ(MaskSecretParameters("Run (User=a|ApiToken=t1|password=p)\r\nA=1"), "Run (User=a|ApiToken=*|password=*)\r\nA=1");
}

// Every spelling the parameter reader takes for a name, and the texts around parameters that a
// report carries (log lines, error messages, connection strings, addresses).
TEST(BugReportTexts, SecretsAreMaskedInEverySpellingTheReaderAccepts) {
  // The name and any space before the equals sign stay, while everything after the sign becomes
  // one asterisk, so "Password = a" gives "Password =*". A value ends at a bar, a closing
  // parenthesis or a line break, but not at a semicolon or ampersand: "PWD=b;Database=x" gives
  // "PWD=*", hiding more rather than less. "Passwords are kept", "Pw" and "Tok" are not secret
  // names and keep their values.
  const std::pair<const char*, const char*> cases[] = {
      {"Password = a", "Password =*"},
      {" password\t=a|Next=1", " password\t=*|Next=1"},
      {"PWD=b", "PWD=*"},
      {"SessionID=c", "SessionID=*"},
      {"SESSIONID =c", "SESSIONID =*"},
      {"token=d", "token=*"},
      {"ClientSecret=e", "ClientSecret=*"},
      {"10:00:00.000 Vault:Login (User=ann|PWD = b)", "10:00:00.000 Vault:Login (User=ann|PWD =*)"},
      {"Login of ann failed (User=ann PWD=b)", "Login of ann failed (User=ann PWD=*)"},
      {"Driver=SQLite;UID=ann;PWD=b;Database=x", "Driver=SQLite;UID=ann;PWD=*"},
      {"https://host/api?user=ann&token=d&x=1", "https://host/api?user=ann&token=*"},
      {"Cannot open: SessionID=c\r\nnext line", "Cannot open: SessionID=*\r\nnext line"},
      {"Width=10|Passwords are kept=no", "Width=10|Passwords are kept=no"},
      {"Pw=short|Tok=x|User=ann", "Pw=short|Tok=x|User=ann"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(MaskSecretParameters(text), masked) << text;
}

// A report whose command log and error texts hold secrets in the reader's spellings: the upload
// carries none of them, and its file-name field names no folder.
TEST_F(BugReportTest, NoSecretOfAnyTextOfTheReportIsUploaded) {
  TBugReportClient client;
  // Four different secrets are spread over the log, the message, the stack text and the user's
  // comment. Each text holds at least one, so leaving any of them unmasked fails the test, and the
  // failure names the secret.
  client.Log = {"10:00:00.000 Vault:Login (User=ann|Password = pw-alpha|PWD=pw-bravo)",
                "10:00:01.000 Portal:Resume (SessionID=pw-charlie|token=pw-delta)"};
  TBugReportHooks hooks = Hooks(false, false);
  hooks.AskUser = [](const std::string&, TBugReportAnswers& answers) {
    answers.Comments = "It failed after PWD = pw-bravo";
    answers.Name = "Ann";
    return true;
  };
  ASSERT_TRUE(SendBugReport("Cannot sign in: Password = pw-alpha|SessionID=pw-charlie",
                            "Login (PWD=pw-bravo|token=pw-delta)\r\nframe 1", &client, false, hooks));
  ASSERT_EQ(Server.Requests().size(), 1u);
  const std::string body = Server.Requests()[0].Body;
  for (const char* secret : {"pw-alpha", "pw-bravo", "pw-charlie", "pw-delta"})
    EXPECT_EQ(body.find(secret), std::string::npos) << secret << " was uploaded:\n" << body;
  // Shows that the message did reach the upload in masked form; otherwise the searches above would
  // also pass for a report that had left it out.
  EXPECT_NE(body.find("Cannot sign in: Password =*"), std::string::npos) << body;
  const std::string field = "name=\"FileName\"\r\n\r\n";
  const size_t at = body.find(field);
  ASSERT_NE(at, std::string::npos);
  // The field's value runs from the blank line after its name to the next line break. It must
  // match the name pattern as a whole, so a folder in front of it would fail.
  const std::string named = body.substr(at + field.size(), body.find("\r\n", at + field.size()) - at - field.size());
  EXPECT_TRUE(std::regex_match(named, std::regex("\\{[0-9A-F-]{36}\\}_Contents\\.txt"))) << named;
  EXPECT_EQ(UploadedFileName(body), named);
}

TEST(ErrorAddress, ModuleLineOnlyWhenItsNameIsMissing) {
  // A function's own address is certain to lie inside a loaded module, so there is a module name
  // and base address to report.
  const void* address = reinterpret_cast<const void*>(&FormatErrorAddress);
  const std::string text = FormatErrorAddress("Access violation", address);
  char hex[24];
  // Sixteen upper-case digits with leading zeros; with the terminator they need 17 of the 24
  // characters.
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
  EXPECT_EQ(text.rfind(std::string("Access violation at ") + hex + ".\r", 0), 0u) << text;
  EXPECT_NE(text.find(", Base Address: "), std::string::npos);
  // The module's name stands between the first carriage return and the first comma.
  const std::string module = text.substr(text.find('\r') + 1, text.find(',') - text.find('\r') - 1);
  // The message now names the module itself, in capitals. The module line must be left out all the
  // same, so the name has to be looked for without regard to letter case.
  const std::string named = FormatErrorAddress("Fault in " + UpperCase(module), address);
  EXPECT_EQ(named.find("Base Address"), std::string::npos) << named;
}

TEST_F(BugReportTest, TestModeSendsOnlyTheContentsAndEndsWithOne) {
  WriteSystemFile("Product.Workfield",
                  "[Workfield]\nProductName=Test Product\n[URLs]\nBugReports=" + Server.Url("") + "\n");
  ResetProductInfo();
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  // Handling an exception in test mode ends the process, so it runs in a child, whose standard
  // output goes through the pipe to the parent.
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(output[1], 1);
    ASSERT_TRUE(TRegistry(HKEY_LOCAL_MACHINE).CreateKey("Software\\Korvan\\TestMode"));
    // Both switches are turned on to show that test mode ignores them: the parent expects a single
    // upload.
    GetSystemPreferences().BugReportIncludesSettings = true;
    GetSystemPreferences().BugReportIncludesScreenshot = true;
    Client();
    ClientAPI_SetErrorInfo("Fault", "frame one\r\nframe two", nullptr);
    ClientAPI_HandleException("Something failed");
    // Reached only if the handler returns. The 99 then differs from the expected status 1, and
    // _exit keeps the child from running the parent's cleanup and remaining tests.
    _exit(99);
  }
  // The parent has to close its own writing end, or the read loop below would never see the end of
  // the output and would hang.
  close(output[1]);
  std::string printed;
  char buffer[4096];
  // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and a
  // parent already in waitpid would never do so. The loop ends at end of file or on an error.
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<size_t>(n));
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit status means something only for a process that ended by itself, not for one stopped
  // by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // On standard output each line break becomes one space, so the blank line before "Last
  // commands:" shows as two.
  EXPECT_NE(printed.find("frame one frame two  Last commands: "), std::string::npos) << printed;
  ASSERT_EQ(Server.Requests().size(), 1u);
  const std::string contents = UploadedFileBytes(Server.Requests()[0].Body);
  // Nobody is asked in test mode; the comment and the user's name are fixed texts.
  EXPECT_NE(contents.find("\r\n--- User Report ---\r\nAuto generated message\r\n"), std::string::npos) << contents;
  EXPECT_NE(contents.find("user full name    : TestFarm\r\n"), std::string::npos);
  EXPECT_NE(contents.find("Something failed"), std::string::npos);
}

}  // namespace
