// The database engine under the design-database provider: locations, the ODBC layer's statements,
// new databases from the template, the password setting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/DataProtection.h"
#include "platform/DebugOutput.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_AbstractObject.h"
#include "tests/vfs/DdbTestSupport.h"
#include "vfs/VFSODBCEngine.h"

using platform_odbc::EOdbcError;
using platform_odbc::OdbcCallCount;

namespace {

// Runs the connection layer against files in the fixture's directory Dir() and checks both results
// and failure texts. The usual path is NewDatabase, CreateConnection, CreateQuery, SetSQL,
// Prepare, then binding where the SQL has parameters, and Execute or UnsafeExecute, with Fetch
// before the GetCol calls. Failures without a connection object are read from
// DBELastConnectionError(), later ones from the connection's own LastError(). The password test
// binds its own options classes to the client API, and these share gStoredPassword. Global
// settings that a test changes, such as the fault hook, locations, environment and debug capture,
// are put back before its end.
class DDBConnection : public TVFSTest {
 protected:
  std::string NewDatabase(const std::string& name = "Board.ddb") {
    const std::string file = Dir() + name;
    // EXPECT, not ASSERT, because gtest's fatal assertions need a function that returns void.
    // After a failure the path is still returned, so the caller has to check its own connection.
    EXPECT_TRUE(TDBEConnection::CreateNewStorage(file)) << DBELastConnectionError();
    return file;
  }
};

// The text in where goes directly behind the table name, so it must bring its own leading space. A
// result of -1 means that the column was never written.
int32_t CountRows(TDBEConnection& c, const std::string& where = "") {
  auto q = c.CreateQuery();
  q->SetSQL("Select Count(*) From Items" + where);
  q->Prepare();
  q->UnsafeExecute();
  EXPECT_TRUE(q->Fetch());
  int32_t n = -1;
  q->GetColInteger(1, n);
  return n;
}

TEST_F(DDBConnection, LocationsThatCannotReachTheDriverGiveNoConnectionWithoutADriverCall) {
  struct TCase {
    std::string Location;
    std::string ErrorPart;
  };
  // One location for each refusal: a drive-letter path, a ";" that would start a further attribute
  // in a connection string, braces, and a name of 600 characters, which passes the limit of 511
  // whatever Dir() adds.
  const TCase cases[] = {
      {"C:\\Designs\\Board.ddb", "does not exist"},
      {Dir() + "a;Database=/etc/other.db", "\";\""},
      {Dir() + "a{b}.ddb", "\";\", \"{\" or \"}\""},
      {Dir() + std::string(600, 'x'), "longer than 511 bytes"},
  };
  for (const TCase& c : cases) {
    // The count is taken before the attempt and compared after it. An equal count shows that the
    // location was turned down before the ODBC layer was entered, not by an error from the driver.
    const uint64_t calls = OdbcCallCount();
    EXPECT_EQ(nullptr, TDBEConnection::CreateConnection(c.Location)) << c.Location;
    EXPECT_EQ(calls, OdbcCallCount()) << c.Location;
    EXPECT_NE(std::string::npos, DBELastConnectionError().find(c.ErrorPart)) << DBELastConnectionError();
    // Asking for the first 40 characters lets the text shorten the 600-character name. A shorter
    // location, such as the 20 characters of the first case, has to appear whole.
    EXPECT_NE(std::string::npos, DBELastConnectionError().find(c.Location.substr(0, 40))) << DBELastConnectionError();
  }
}

TEST_F(DDBConnection, ServerLocationsGoToTheServerDriverWithEmptyCredentials) {
  // MakeConnection picks the class and fills in the attributes without connecting, so the object
  // can be examined although Connect() fails below. "MSSQL:\Srv\Db" is split into SERVER "Srv" and
  // DATABASE "Db".
  std::unique_ptr<TDBEConnection> c = TDBEConnection::MakeConnection("MSSQL:\\Srv\\Db");
  auto* server = dynamic_cast<TOEMsSQLConnection*>(c.get());
  ASSERT_NE(nullptr, server);
  EXPECT_EQ("", server->UserID());
  EXPECT_EQ("", server->Password());
  EXPECT_FALSE(server->Connect());  // no such driver here
  EXPECT_FALSE(server->Valid());
  EXPECT_EQ("SQL Server", server->DriverName());
  using TAttr = std::pair<std::string, std::string>;
  EXPECT_EQ((std::vector<TAttr>{{"SERVER", "Srv"}, {"DATABASE", "Db"}}), server->Attributes());
  // CreateConnection also connects, and it answers null instead of handing out an object that
  // failed. A server location is no place for a new storage either, so the next call answers
  // false.
  EXPECT_EQ(nullptr, TDBEConnection::CreateConnection("mssql:\\Srv\\Db"));
  EXPECT_FALSE(TDBEConnection::CreateNewStorage("MSSQL:\\Srv\\Db"));
}

TEST_F(DDBConnection, DatabaseFilesGoToTheSQLiteDriverAsAdmin) {
  const std::string file = NewDatabase();
  std::unique_ptr<TDBEConnection> c = TDBEConnection::CreateConnection(file);
  auto* access = dynamic_cast<TOEMsAccessConnection*>(c.get());
  ASSERT_NE(nullptr, access) << DBELastConnectionError();
  EXPECT_TRUE(access->Valid());
  EXPECT_EQ("Admin", access->UserID());
  EXPECT_EQ(kDefaultDesignDatabasePassword, access->Password());
  EXPECT_EQ("SQLite3", access->DriverName());
  using TAttr = std::pair<std::string, std::string>;
  // The vectors are compared in order, so the sequence of the attributes counts too. NoCreat=1
  // keeps the SQLite driver from making an empty database where the file is missing.
  EXPECT_EQ((std::vector<TAttr>{{"Database", file}, {"NoCreat", "1"}}), access->Attributes());
  // A fresh copy of the template holds eight rows in Items. The test of NewStorage relies on the
  // same number.
  EXPECT_EQ(8, CountRows(*c));
  EXPECT_TRUE(c->Disconnect());
}

// The binders keep hold of the caller's variables, not of their values at binding time. One set of
// bindings therefore serves both rounds, and the variables have to stay alive as long as the
// statement may run.
TEST_F(DDBConnection, BindersReadTheCallersValuesEachTimeTheStatementRuns) {
  std::unique_ptr<TDBEConnection> c = TDBEConnection::CreateConnection(NewDatabase());
  ASSERT_TRUE(c);
  auto insert = c->CreateQuery();
  insert->SetSQL("Insert Into Items (\"ParentID\", \"Name\", \"NumberField1\", \"Created\", \"Data\", \"Comments\") "
                 "Values (?, ?, ?, ?, ?, ?)");
  insert->Prepare();
  int32_t parent = 0;
  std::string name;
  double number = 0;
  TTimeStamp when{};
  TMemoryStream data, comments;
  // Binding follows Prepare, and the positions count from 1 in the order of the question marks.
  insert->BindColInteger(1, parent);
  insert->BindColString(2, name);
  insert->BindColDouble(3, number);
  insert->BindColTimeStamp(4, when);
  insert->BindColMemory(5, data);
  insert->BindColText(6, comments);
  std::string bigText(20000, 'c');
  // The text is 20003 characters long, and the different ending makes a cut tail visible, which a
  // run of equal letters would show by its length alone.
  bigText += "end";
  std::vector<uint8_t> bytes(30000);
  // The pattern wraps at 256 and so contains zero bytes, for example at i = 0 and i = 256.
  // Treating the data as a terminated string would cut it short.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  for (int round = 1; round <= 2; ++round) {
    parent = 100 + round;
    name = "Ü-row " + std::to_string(round);
    number = round + 0.25;
    when = DateTimeToTimeStamp(EncodeDateTime(2024, 2, 29, 13, 5, 7, 250 * round));
    data.Clear();
    // The length differs by round, 29999 and then 29998 bytes, so a size remembered from the first
    // run would show in the second row. Clear() beforehand keeps the rounds from mixing.
    data.Write(bytes.data(), static_cast<int64_t>(bytes.size()) - round);
    comments.Clear();
    comments.Write(bigText.data(), static_cast<int64_t>(bigText.size()));
    ASSERT_TRUE(insert->Execute()) << c->LastError();
    EXPECT_TRUE(insert->Executed());
  }
  auto read = c->CreateQuery();
  // The condition leaves out the template's rows. The new ones have the parents 101 and 102, and
  // the order by ParentID lets the loop below match them by round.
  read->SetSQL("Select \"ParentID\", \"Name\", \"NumberField1\", \"Created\", \"Data\", \"Comments\" From Items "
               "Where \"ParentID\">100 Order By \"ParentID\"");
  read->Prepare();
  read->UnsafeExecute();
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(read->Fetch());
    int32_t p = 0;
    std::string n, text;
    double d = 0;
    TDateTime t = 0;
    TMemoryStream m;
    read->GetColInteger(1, p);
    read->GetColString(2, n);
    read->GetColDouble(3, d);
    read->GetColTimeStamp(4, t);
    read->GetColMemory(5, m);
    read->GetColText(6, text);
    EXPECT_EQ(100 + round, p);
    EXPECT_EQ("Ü-row " + std::to_string(round), n);
    EXPECT_DOUBLE_EQ(round + 0.25, d);
    // Dates count in days, so 1e-8 is a little under one millisecond. The 250 ms of round 1 are
    // about 2.9e-6 days, so losing the fraction of a second would fail here.
    EXPECT_NEAR(EncodeDateTime(2024, 2, 29, 13, 5, 7, 250 * round), t, 1e-8);
    // This must be fatal: std::equal below takes its length from m alone and would read past the
    // end of bytes if m were longer.
    ASSERT_EQ(bytes.size() - static_cast<size_t>(round), static_cast<size_t>(m.Size()));
    EXPECT_TRUE(std::equal(m.Memory(), m.Memory() + m.Size(), bytes.begin()));
    EXPECT_EQ(bigText, text);
  }
  EXPECT_FALSE(read->Fetch());
  // Rows count from 1, and the cursor can go back after Fetch has reported the end.
  ASSERT_TRUE(read->FetchAbsolute(1));
  int32_t first = 0;
  read->GetColInteger(1, first);
  EXPECT_EQ(101, first);
}

TEST_F(DDBConnection, ExecuteAnswersFalseWhereUnsafeExecuteRaisesNamingTheFile) {
  const std::string file = NewDatabase();
  std::unique_ptr<TDBEConnection> c = TDBEConnection::CreateConnection(file);
  ASSERT_TRUE(c);
  auto q = c->CreateQuery();
  q->SetSQL("Insert Into Items (\"ID\", \"Name\") Values (1, 'again')");  // the root's identity is taken
  q->Prepare();
  // Execute turns the driver's error into false and leaves the text in the connection's
  // LastError(). UnsafeExecute, on the same statement below, raises it as EOdbcError with the
  // SQLSTATE and the database.
  EXPECT_FALSE(q->Execute());
  EXPECT_FALSE(q->Executed());
  EXPECT_NE(std::string::npos, c->LastError().find(file)) << c->LastError();
  try {
    q->UnsafeExecute();
    ADD_FAILURE() << "no error raised";
  } catch (const EOdbcError& e) {
    EXPECT_FALSE(e.SqlState().empty());
    EXPECT_EQ(file, e.Database());
    EXPECT_NE(std::string::npos, e.Message().find("SQLSTATE")) << e.Message();
  }
  // A query object can take new SQL after a failure. The missing table is already noticed by
  // Prepare, which raises and has no variant here that answers false.
  q->SetSQL("Select * From NoSuchTable");
  EXPECT_THROW(q->Prepare(), EOdbcError);
}

TEST_F(DDBConnection, NewStorageReplacesAnOldDatabaseWithAFreshTemplateCopyStampedNow) {
  const std::string file = NewDatabase();
  {
    // The inner block ends the query and the connection before the file is replaced. The added row
    // makes nine, so the count of eight further down proves that the old content is gone.
    auto c = TDBEConnection::CreateConnection(file);
    auto q = c->CreateQuery();
    q->SetSQL("Insert Into Items (\"ParentID\", \"Name\") Values (1, 'old')");
    q->Prepare();
    ASSERT_TRUE(q->Execute());
  }
  const TDateTime before = Now();
  ASSERT_TRUE(TDBEConnection::CreateNewStorage(file)) << DBELastConnectionError();
  const TDateTime after = Now();
  auto c = TDBEConnection::CreateConnection(file);
  ASSERT_TRUE(c);
  EXPECT_EQ(8, CountRows(*c));
  auto q = c->CreateQuery();
  q->SetSQL("Select \"Created\", \"Modified\", \"Accessed\" From Items");
  q->Prepare();
  q->UnsafeExecute();
  // One second expressed in days. It widens the span from before to after, so a stamp stored with
  // less precision than Now() still passes.
  const double second = 1.0 / 86400;
  while (q->Fetch()) {
    for (int col = 1; col <= 3; ++col) {
      TDateTime t = 0;
      q->GetColTimeStamp(col, t);
      EXPECT_GE(t, before - second);
      EXPECT_LE(t, after + second);
    }
  }
  // No temporary file stays beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) files += entry.is_regular_file();
  EXPECT_EQ(1, files);
}

TEST_F(DDBConnection, AFailingNewStorageLeavesTheOldFileAsItWas) {
  const std::string file = Dir() + "Board.ddb";
  // The old content is deliberately no database, which shows that it is kept byte for byte and
  // that the check does not depend on opening it.
  WriteFile(file, "old bytes");
  // A failure at the replacement.
  SetAtomicReplaceFaultHook([&](const std::string& path) { return path == file ? EIO : 0; });
  // The hook answers EIO for this one path and 0 for others, so the new copy fails at the step
  // that would put it in place. The hook is global and is cleared straight afterwards.
  EXPECT_FALSE(TDBEConnection::CreateNewStorage(file));
  SetAtomicReplaceFaultHook({});
  EXPECT_NE(std::string::npos, DBELastConnectionError().find(file)) << DBELastConnectionError();
  EXPECT_EQ("old bytes", ReadFile(file));
  // No template where the installation keeps it.
  std::filesystem::create_directories(Dir() + "elsewhere");
  // Points the installation at an empty folder, so the template cannot be found. The call without
  // an argument puts the usual locations back before the results are checked.
  ResetLocations(Dir() + "elsewhere");
  EXPECT_FALSE(TDBEConnection::CreateNewStorage(file));
  ResetLocations();
  EXPECT_NE(std::string::npos, DBELastConnectionError().find("Default.tdb")) << DBELastConnectionError();
  EXPECT_EQ("old bytes", ReadFile(file));
  int files = 0;
  // The folder "elsewhere" is no regular file and adds 0, so the expected count stays 1.
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) files += entry.is_regular_file();
  EXPECT_EQ(1, files);
}

TEST_F(DDBConnection, AFileThatIsNoDesignDatabaseIsNotValidAndTheErrorNamesIt) {
  const std::string text = Dir() + "text.ddb";
  WriteFile(text, "this is not a database file, only some text that is long enough to matter");
  // An SQLite file without the table Items.
  const std::string other = NewDatabase("other.ddb");
  {
    // Starts from a valid database and removes its table, so the second file opens as SQLite and
    // fails only on the missing Items.
    auto c = TDBEConnection::CreateConnection(other);
    auto q = c->CreateQuery();
    q->SetSQL("Drop Table Items");
    q->Prepare();
    ASSERT_TRUE(q->Execute()) << c->LastError();
  }
  for (const std::string& file : {text, other}) {
    // OpenDatabase hands out an object even for a bad file, so callers must ask IsValid().
    // Operations on such an object answer false, and the reason stays in LastError().
    ComPtr<TDDBFileSystem> fs = OpenDatabase(file);
    EXPECT_FALSE(fs->IsValid()) << file;
    EXPECT_FALSE(fs->Exists("DB:\\Recycle Bin")) << file;
    EXPECT_NE(std::string::npos, fs->LastError().find(file)) << fs->LastError();
    std::string drive;
    EXPECT_FALSE(VFS_MapVirtualDrive(std::string(VFS_PREFIX_DDBFS) + file, "Bad", drive)) << file;
  }
}

// ---- The password ----------------------------------------------------------------------------------

std::string gStoredPassword;

// Answers with the caller's default for whatever is asked, except for the one password entry while
// gStoredPassword holds text. An empty gStoredPassword thus acts like an entry that was never
// stored.
class TPasswordReader : public TReferencedObject, public IOptionsReader {
  ZEB_CLASS(TPasswordReader, TReferencedObject, IOptionsReader)
 public:
  HRESULT ReadBoolean(const std::string&, const std::string&, int32_t d, int32_t& v) override { v = d; return S_OK; }
  HRESULT ReadFloat(const std::string&, const std::string&, double d, double& v) override { v = d; return S_OK; }
  HRESULT ReadInteger(const std::string&, const std::string&, int32_t d, int32_t& v) override { v = d; return S_OK; }
  HRESULT ReadString(const std::string& section, const std::string& name, const std::string& d,
                     std::string& v) override {
    v = section == "DesignDatabase" && name == "Password" && !gStoredPassword.empty() ? gStoredPassword : d;
    return S_OK;
  }
  HRESULT ReadSectionText(const std::string&, std::string& t) override { t.clear(); return S_OK; }
  HRESULT SectionExists(const std::string&, int32_t& e) override { e = 0; return S_OK; }
  HRESULT ValueExists(const std::string&, const std::string&, int32_t& e) override { e = 0; return S_OK; }
};

// Gives a reader for the server name "Client" and fails for others, so a password lookup under
// another name would end with the default and break the test. Writers are not offered.
class TPasswordOptions : public TReferencedObject, public IOptionsManager {
  ZEB_CLASS(TPasswordOptions, TReferencedObject, IOptionsManager)
 public:
  HRESULT GetOptionsReader(const std::string& server, const std::string&, IOptionsReader** reader) override {
    if (server != "Client") return E_FAIL;
    ComPtr<IOptionsReader>(NewInstance<TPasswordReader>()).CopyTo(reader);
    return S_OK;
  }
  HRESULT GetOptionsWriter(const std::string&, IOptionsWriter**) override { return E_NOTIMPL; }
  HRESULT OptionsExist(const std::string&, const std::string&, int32_t& e) override { e = 0; return S_OK; }
  HRESULT GetOptionsWriter_ForIniFile(const std::string&, IOptionsWriter**) override { return E_NOTIMPL; }
};

// The bound function receives no context, so the managers it makes take their state from
// gStoredPassword. The test can change the password without binding again.
void GetPasswordOptions(IOptionsManager** manager) {
  ComPtr<IOptionsManager>(NewInstance<TPasswordOptions>()).CopyTo(manager);
}

TEST_F(DDBConnection, AStoredProtectedPasswordIsUsedAndNeverShownWhenAConnectionFails) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because the setenv below may invalidate the pointer from getenv. Afterwards
  // oldConfig serves only to tell "not set" from "set to empty".
  const std::string savedConfig = oldConfig ? oldConfig : "";
  ::setenv("XDG_CONFIG_HOME", (Dir() + "config").c_str(), 1);
  // Takes up the changed environment, so the key file for the protected text lies under the
  // fixture's directory and not in the user's own configuration.
  ResetLocations();
  EXPECT_EQ(kDefaultDesignDatabasePassword, GetDesignDatabasePassword());
  BindClientAPI_GetOptionsManager(&GetPasswordOptions);
  const std::string secret = "Qv7-distinct-Pw";
  gStoredPassword = ProtectUserText(secret, SpecialFolder_KorvanApplicationData() + "/UserData.key");
  EXPECT_EQ(secret, GetDesignDatabasePassword());

  std::vector<std::string> lines;
  // The capture refers to the local vector lines, so the previous one must be back before this
  // test returns.
  TDebugOutputCapture previous = SetDebugOutputCapture([&](std::string_view text) { lines.emplace_back(text); });
  const std::string file = Dir() + "text.ddb";
  WriteFile(file, "no database");
  {
    // MakeConnection allows a look at the password before the connection is tried.
    // CreateConnection would give null for a missing file.
    std::unique_ptr<TDBEConnection> c = TDBEConnection::MakeConnection(Dir() + "missing.ddb");
    ASSERT_TRUE(c);
    EXPECT_EQ(secret, c->Password());
    EXPECT_FALSE(c->Connect());
    lines.push_back(c->LastError());
  }
  ComPtr<TDDBFileSystem> fs = OpenDatabase(file);
  EXPECT_FALSE(fs->IsValid());
  lines.push_back(fs->LastError());
  SetDebugOutputCapture(previous);
  // A stored text that does not open leaves the default.
  gStoredPassword = "ZEBDP1:not-a-sealed-box";
  EXPECT_EQ(kDefaultDesignDatabasePassword, GetDesignDatabasePassword());
  // The global settings are undone before the fatal check on lines, so a failure there cannot
  // carry them into later tests.
  gStoredPassword.clear();
  BindClientAPI_GetOptionsManager(nullptr);
  if (oldConfig)
    ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  ResetLocations();

  // Two entries are the LastError() texts pushed above. The third has to come from the debug
  // output, which proves that the capture was working.
  ASSERT_GE(lines.size(), 3u);
  bool namesMissing = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(std::string::npos, line.find(secret)) << line;
    // The whole attribute has to be absent, so a masked value behind "PWD=" would fail as well.
    // The search for "missing.ddb" shows that the texts still name the file.
    EXPECT_EQ(std::string::npos, line.find("PWD=")) << line;
    namesMissing = namesMissing || line.find("missing.ddb") != std::string::npos;
  }
  EXPECT_TRUE(namesMissing);
}

}  // namespace
