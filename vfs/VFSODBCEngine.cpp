/*
 * Runs database connections and queries over ODBC. A concrete connection's Connect fills in
 * driver, login and attributes, and ConnectPrepared then opens the shared handle FHdbc.
 * TOEMsAccessConnection opens an SQLite file, TOEMsSQLConnection a database on SQL Server, and
 * each has its own way of running write transactions. CreateQuery makes a TOEQuery on that handle,
 * used in the order prepare, bind, execute, fetch. Connecting, disconnecting and Execute turn
 * exceptions into a noted error and a false result, while the transaction methods and
 * UnsafeExecute let them through.
 */
#include "vfs/VFSODBCEngine.h"

#include <cstdio>

#include "platform/FileSystem.h"

namespace {

constexpr size_t kMaxDatabaseName = 511;

// The path as the path part of a "file:" address: everything but unreserved characters and "/"
// percent-encoded.
std::string PercentEncoded(const std::string& path) {
  std::string out;
  // The bytes must be unsigned: a negative char would be widened to eight hex digits and overrun
  // the four places of hex. "/a b?.db" becomes "/a%20b%3F.db"; a bare "?" would end the path and
  // start the options.
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The file exists and its owner may not write it (also for root, who could).
bool OwnerMayNotWrite(const std::string& path) {
  platform_fs::TEntryInfo info;
  // 0200 is the owner's write bit. A missing file gives false and so counts as writable here.
  return platform_fs::GetEntryInfo(path, info, true) && (info.Permissions & 0200) == 0;
}

}  // namespace

// ---- TOEConnection ------------------------------------------------------------------------------

TOEConnection::TOEConnection(const std::string& userId, const std::string& password, const std::string& path)
    : TDBEConnection(userId, password, path), FHdbc(std::make_unique<platform_odbc::TOdbcConnection>()) {}

TOEConnection::~TOEConnection() = default;

// The query keeps using this connection, also to note errors, so the connection must outlive it.
std::unique_ptr<TDBEQuery> TOEConnection::CreateQuery() { return std::make_unique<TOEQuery>(*this); }

bool TOEConnection::Disconnect() {
  try {
    FHdbc->Disconnect();
  } catch (const std::exception& e) {
    NoteError(e.what());
  }
  // The answer is the state of the handle, so an error during disconnecting still gives true if
  // the connection is gone.
  return !FHdbc->Connected();
}

bool TOEConnection::ConnectPrepared() {
  FValid = false;
  try {
    FHdbc->Connect();
    FValid = true;
  } catch (const std::exception& e) {
    NoteError(e.what());
  }
  return FHdbc->Connected();
}

// ---- TOEMsAccessConnection ----------------------------------------------------------------------

bool TOEMsAccessConnection::Connect() {
  // These statements belong to the previous connection. They are dropped here and in Disconnect
  // before the handle changes, and Run prepares them anew when needed.
  FBegin.reset();
  FCommit.reset();
  FRollback.reset();
  FPragma.reset();
  platform_odbc::TOdbcConnection& c = *FHdbc;
  FReadOnly = OwnerMayNotWrite(FPath);
  auto prepare = [&](const std::string& databaseName) {
    // prepare can run twice in one Connect, so leftovers of the first attempt are cleared.
    c.ClearAttributes();
    c.SetDriverName("SQLite3");
    c.SetUserName(FUserId);
    c.SetPassword(FPassword);
    c.SetDatabaseName(FPath);
    c.SetReadOnlyAccess(FReadOnly);
    c.AddAttribute("Database", databaseName);
    // Keeps the driver from creating an empty database when the file is missing.
    c.AddAttribute("NoCreat", "1");
    if (const int timeout = DBEBusyTimeout()) c.AddAttribute("Timeout", std::to_string(timeout));
  };
  if (FReadOnly) {
    // The driver ignores the access mode, so SQLite itself is told to open the file read-only.
    const std::string address = "file:" + PercentEncoded(FPath) + "?mode=ro";
    // "file:" and "?mode=ro" take 13 characters, which leaves 498 for the encoded path, where an
    // escaped byte counts as three. A longer address is not tried.
    if (address.size() <= kMaxDatabaseName) {
      prepare(address);
      if (ConnectPrepared()) return true;
    }
  }
  // Used for writable files, and for read-only ones whose address was too long or did not connect.
  prepare(FPath);
  if (!ConnectPrepared()) return false;
  if (FReadOnly) {
    try {
      // With the plain path SQLite was not told about read-only access, so this makes it refuse
      // changes on the connection. If that fails, the connection is given up, as it might
      // otherwise write.
      Run(FPragma, "PRAGMA query_only=1");
    } catch (const std::exception& e) {
      NoteError(e.what());
      FValid = false;
      Disconnect();
      return false;
    }
  }
  return true;
}

bool TOEMsAccessConnection::Disconnect() {
  FBegin.reset();
  FCommit.reset();
  FRollback.reset();
  FPragma.reset();
  return TOEConnection::Disconnect();
}

void TOEMsAccessConnection::Run(std::unique_ptr<platform_odbc::TOdbcStatement>& statement, const char* text) {
  if (!statement) {
    // Prepared once and reused. The statement is stored only after Prepare has succeeded, so an
    // exception leaves the pointer empty and the next call starts afresh.
    auto made = std::make_unique<platform_odbc::TOdbcStatement>(*FHdbc);
    made->SetSQL(text);
    made->Prepare();
    statement = std::move(made);
  }
  statement->Execute();
  statement->CloseCursor();
}

// The write lock is taken at the start, before anything is read, so writers queue on it.
void TOEMsAccessConnection::StartWriteTransaction() { Run(FBegin, "BEGIN IMMEDIATE"); }
// SQLite reports an error if no transaction is open, so this and the rollback need a preceding
// StartWriteTransaction.
void TOEMsAccessConnection::CommitTransaction() { Run(FCommit, "COMMIT"); }
void TOEMsAccessConnection::RollbackTransaction() { Run(FRollback, "ROLLBACK"); }

// ---- TOEMsSQLConnection -------------------------------------------------------------------------

bool TOEMsSQLConnection::Connect() {
  platform_odbc::TOdbcConnection& c = *FHdbc;
  std::string server = FPath, database;
  // The last separator divides server from database: "HOST\INST\sales" gives the server
  // "HOST\INST" and the database "sales". Without a separator the whole path is the database and
  // the server stays empty.
  const size_t slash = FPath.find_last_of("\\/");
  if (slash != std::string::npos) {
    server = FPath.substr(0, slash);
    database = FPath.substr(slash + 1);
  } else {
    server.clear();
    database = FPath;
  }
  while (!server.empty() && (server.back() == '\\' || server.back() == '/')) server.pop_back();
  c.ClearAttributes();
  c.SetDriverName("SQL Server");
  c.SetUserName(FUserId);
  c.SetPassword(FPassword);
  c.SetDatabaseName(FPath);
  c.AddAttribute("SERVER", server);
  c.AddAttribute("DATABASE", database);
  return ConnectPrepared();
}

void TOEMsSQLConnection::StartWriteTransaction() { FHdbc->SetAutoCommit(false); }

void TOEMsSQLConnection::CommitTransaction() {
  // If this throws, autocommit stays off and the transaction is still to be ended by
  // RollbackTransaction.
  FHdbc->Commit();
  FHdbc->SetAutoCommit(true);
}

void TOEMsSQLConnection::RollbackTransaction() {
  // Has to come before autocommit is switched on, because ODBC commits an open transaction at that
  // switch.
  FHdbc->Rollback();
  FHdbc->SetAutoCommit(true);
}

// ---- TOEQuery -----------------------------------------------------------------------------------

TOEQuery::TOEQuery(TOEConnection& connection)
    : TDBEQuery(connection), FStmt(std::make_unique<platform_odbc::TOdbcStatement>(connection.Handle())) {
  // FetchAbsolute jumps to a row by number, which a forward-only cursor cannot do.
  FStmt->SetCursorType(platform_odbc::TOdbcCursorType::KeysetDriven);
}

void TOEQuery::Prepare() {
  FExecuted = false;
  // Stream parameters are forgotten here, so they must be bound again after each Prepare.
  FStreams.clear();
  FStmt->SetSQL(FSQL);
  FStmt->Prepare();
}

// Copies the streams into the bound buffers just before execution. What counts is a stream's
// content at that moment, not at binding, and the stream must still exist then.
void TOEQuery::RefreshStreamBindings() {
  for (auto& binding : FStreams) {
    const uint8_t* data = binding->Stream->Memory();
    const size_t size = static_cast<size_t>(binding->Stream->Size());
    if (binding->AsText)
      binding->Text.assign(reinterpret_cast<const char*>(data), size);
    else
      binding->Bytes.assign(data, data + size);
  }
}

void TOEQuery::UnsafeExecute() {
  FExecuted = false;
  RefreshStreamBindings();
  FStmt->Execute();
  FExecuted = FStmt->Executed();
}

bool TOEQuery::Execute() {
  try {
    UnsafeExecute();
    return FExecuted;
  } catch (const std::exception& e) {
    FConnection.NoteError(e.what());
    return false;
  }
}

bool TOEQuery::Fetch() { return FStmt->FetchNext(); }
bool TOEQuery::FetchAbsolute(int64_t position) { return FStmt->FetchAbsolute(position); }

void TOEQuery::GetColInteger(int col, int32_t& value) { value = FStmt->GetInteger(col); }
void TOEQuery::GetColString(int col, std::string& value) { value = FStmt->GetText(col); }
void TOEQuery::GetColWideString(int col, std::string& value) { value = FStmt->GetText(col); }
void TOEQuery::GetColTimeStamp(int col, TTimeStamp& value) { value = FStmt->GetTimeStamp(col); }
void TOEQuery::GetColTimeStamp(int col, TDateTime& value) { value = TimeStampToDateTime(FStmt->GetTimeStamp(col)); }
void TOEQuery::GetColDouble(int col, double& value) { value = FStmt->GetDouble(col); }
void TOEQuery::GetColMemory(int col, TMemoryStream& value) {
  value.Clear();
  value.SetBytes(FStmt->GetBinary(col));
}
// Takes the column's raw bytes with their length, so zero bytes inside the text are kept.
void TOEQuery::GetColText(int col, std::string& value) {
  const std::vector<uint8_t> bytes = FStmt->GetBinary(col);
  value.assign(bytes.begin(), bytes.end());
}

// The statement gets the address of the variable, so the variable must stay alive for as long as
// the statement may execute.
void TOEQuery::BindColInteger(int col, int32_t& value) { FStmt->BindInteger(col, &value); }
void TOEQuery::BindColString(int col, std::string& value) { FStmt->BindText(col, &value); }
void TOEQuery::BindColTimeStamp(int col, TTimeStamp& value) { FStmt->BindTimeStamp(col, &value); }
void TOEQuery::BindColDouble(int col, double& value) { FStmt->BindDouble(col, &value); }
void TOEQuery::BindColMemory(int col, TMemoryStream& value) {
  // The statement keeps a pointer to the buffer inside the binding. Allocating each binding
  // separately keeps that address fixed when FStreams grows.
  auto binding = std::make_unique<TStreamBinding>();
  binding->Stream = &value;
  FStmt->BindBinary(col, &binding->Bytes);
  FStreams.push_back(std::move(binding));
}
void TOEQuery::BindColText(int col, TMemoryStream& value) {
  auto binding = std::make_unique<TStreamBinding>();
  binding->Stream = &value;
  binding->AsText = true;
  FStmt->BindLongText(col, &binding->Text);
  FStreams.push_back(std::move(binding));
}
