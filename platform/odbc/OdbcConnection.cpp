/*
 * Assembles a connection string from the stored parts, opens and closes an ODBC connection with
 * it, and turns failing results into EOdbcError. Connect drops an old connection, builds and vets
 * the string, takes the shared environment, allocates the connection handle if there is none yet
 * and then calls the driver. Driver calls pass through Counted, and results that matter go on to
 * Check, which gathers the handle's diagnostics and blanks the password. FConnected, set after a
 * successful connect and cleared before a disconnect, gates the transaction calls.
 */
#include "platform/odbc/OdbcConnection.h"

#include <atomic>
#include <mutex>

#include "platform/odbc/OdbcInternal.h"

namespace platform_odbc {

namespace {
// Relaxed ordering is enough because this is a bare tally: no other data is published through it.
std::atomic<uint64_t> gCalls{0};

// Replaces every occurrence of the secret.
std::string Scrubbed(std::string text, const std::string& secret) {
  // An empty secret would be found at every position, so the loop below would never run out of
  // matches.
  if (secret.empty()) return text;
  // The search resumes after the three asterisks, so a secret made of asterisks is not found again
  // in its own replacement. With the secret "ab", "xabyab" becomes "x***yab", the search goes on
  // from index 4, and the result is "x***y***".
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
    text.replace(at, secret.size(), "***");
  return text;
}

std::string DatabaseText(const std::string& database) {
  return database.empty() ? std::string("the database") : "the database '" + database + "'";
}
}  // namespace

EOdbcError::EOdbcError(const std::string& message, std::string sqlState, std::string driverMessage,
                       std::string database)
    : Exception(message), FSqlState(std::move(sqlState)), FDriverMessage(std::move(driverMessage)),
      FDatabase(std::move(database)) {}

uint64_t OdbcCallCount() { return gCalls.load(std::memory_order_relaxed); }

namespace internal {

// The argument is the finished call's result, so failed calls count too, as do the diagnostic
// reads in Check.
SQLRETURN Counted(SQLRETURN result) {
  gCalls.fetch_add(1, std::memory_order_relaxed);
  return result;
}

SQLHENV Environment() {
  static std::once_flag once;
  static SQLHENV env = SQL_NULL_HENV;
  static SQLRETURN made = SQL_ERROR;
  // The lambda does not throw, so it runs once even when it fails. The result stays in `made`, and
  // later calls raise the same error without trying again.
  std::call_once(once, [] {
    made = Counted(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
    // ODBC wants the version declared before a connection handle is allocated on the environment.
    if (Succeeded(made))
      made = Counted(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
  });
  if (!Succeeded(made)) throw EOdbcError("The ODBC environment cannot be made", "", "", "");
  return env;
}

void Check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char* what, const std::string& database,
           const std::string& secret) {
  // SQL_NO_DATA is not a failure here; callers for whom it means the end of the rows must test for
  // it themselves.
  if (Succeeded(result) || result == SQL_NO_DATA) return;
  std::string state, message;
  if (handle) {
    // Joins at most eight records with "; " and keeps the first record's SQLSTATE. Messages "a"
    // and "b" under state 08001 end as "a; b (SQLSTATE 08001)".
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
      SQLCHAR sqlState[6] = {0};
      SQLINTEGER native = 0;
      SQLCHAR text[1024] = {0};
      SQLSMALLINT length = 0;
      SQLRETURN r = Counted(SQLGetDiagRec(handleType, handle, record, sqlState, &native, text, sizeof text, &length));
      if (!Succeeded(r)) break;
      if (state.empty()) state = reinterpret_cast<const char*>(sqlState);
      if (!message.empty()) message += "; ";
      message += reinterpret_cast<const char*>(text);
    }
  }
  // Blanked before use, because both the full text and DriverMessage() are made from this string.
  message = Scrubbed(message, secret);
  if (message.empty()) message = "no message from the driver";
  std::string full = std::string("Cannot ") + what + " on " + DatabaseText(database) + ": " + message;
  if (!state.empty()) full += " (SQLSTATE " + state + ")";
  throw EOdbcError(full, state, message, database);
}

}  // namespace internal

using namespace internal;

TOdbcConnection::TOdbcConnection() = default;

TOdbcConnection::~TOdbcConnection() {
  // An exception must not leave a destructor, and the handle still has to be freed after a failed
  // disconnect.
  try {
    Disconnect();
  } catch (...) {
  }
  if (FHdbc) Counted(SQLFreeHandle(SQL_HANDLE_DBC, FHdbc));
}

std::string TOdbcConnection::ConnectionString() const {
  auto refuse = [&](const std::string& part) {
    throw EOdbcError("Cannot connect to " + DatabaseText(FDatabaseName) + ": " + part +
                         " holds \";\", \"{\" or \"}\", which the connection string cannot carry",
                     "", "", FDatabaseName);
  };
  auto bad = [](const std::string& text) { return text.find_first_of(";{}") != std::string::npos; };
  std::string text;
  auto add = [&](const std::string& name, const std::string& value, const std::string& shownAs) {
    // An "=" in a name would move the split between name and value: name "A=B" with value "C"
    // would read as A set to "B=C". In a value it is allowed.
    if (bad(name) || name.find('=') != std::string::npos) refuse("the attribute name \"" + name + "\"");
    // The refusal shows a description of the part and not its value, which keeps the password out
    // of the error.
    if (bad(value)) refuse(shownAs);
    text += name + "=" + value + ";";
  };
  // Driver "X", user "u", no password and an attribute Port of "1" give "DRIVER=X;UID=u;Port=1;".
  if (!FDriverName.empty()) add("DRIVER", FDriverName, "the driver name");
  if (!FUserName.empty()) add("UID", FUserName, "the user name");
  if (!FPassword.empty()) add("PWD", FPassword, "the password");
  for (const auto& [name, value] : FAttributes) add(name, value, "the value of " + name);
  return text;
}

void TOdbcConnection::Connect() {
  Disconnect();
  // Built before the environment and handle are touched, so a refused part ends the connect here,
  // with the old connection already closed.
  const std::string text = ConnectionString();
  SQLHENV env = Environment();
  if (!FHdbc) {
    SQLHDBC dbc = SQL_NULL_HDBC;
    // The new handle does not exist when allocation fails, so the diagnostics are read from its
    // parent, the environment.
    Check(Counted(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)), SQL_HANDLE_ENV, env, "make a connection handle",
          FDatabaseName);
    FHdbc = dbc;
  }
  // The access mode is a wish: a driver that ignores it answers with information only.
  SQLRETURN r = Counted(SQLSetConnectAttr(FHdbc, SQL_ATTR_ACCESS_MODE,
                                          reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(
                                              FReadOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE)),
                                          0));
  (void)r;
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  // The ODBC function takes a non-const pointer, hence a writable copy.
  std::string in = text;
  Check(Counted(SQLDriverConnect(FHdbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                 static_cast<SQLSMALLINT>(in.size()), out, sizeof out, &outLength,
                                 SQL_DRIVER_NOPROMPT)),
        SQL_HANDLE_DBC, FHdbc, "connect", FDatabaseName, FPassword);
  FConnected = true;
}

void TOdbcConnection::Disconnect() {
  if (!FConnected) return;
  // Cleared before the driver call, so Connected() is false even when the disconnect raises an
  // error.
  FConnected = false;
  Check(Counted(SQLDisconnect(FHdbc)), SQL_HANDLE_DBC, FHdbc, "disconnect", FDatabaseName, FPassword);
}

void TOdbcConnection::SetAutoCommit(bool on) {
  // Tested first because the handle is still null before the first connect.
  if (!FConnected) throw EOdbcError("Cannot change autocommit: " + DatabaseText(FDatabaseName) + " is not connected", "", "", FDatabaseName);
  Check(Counted(SQLSetConnectAttr(FHdbc, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(on ? SQL_AUTOCOMMIT_ON
                                                                                        : SQL_AUTOCOMMIT_OFF)),
                                  0)),
        SQL_HANDLE_DBC, FHdbc, "change autocommit", FDatabaseName, FPassword);
}

void TOdbcConnection::Commit() {
  if (!FConnected) throw EOdbcError("Cannot commit: " + DatabaseText(FDatabaseName) + " is not connected", "", "", FDatabaseName);
  // Ends the transaction for the whole connection, including the work of all statements made on
  // it.
  Check(Counted(SQLEndTran(SQL_HANDLE_DBC, FHdbc, SQL_COMMIT)), SQL_HANDLE_DBC, FHdbc, "commit", FDatabaseName,
        FPassword);
}

void TOdbcConnection::Rollback() {
  if (!FConnected) throw EOdbcError("Cannot roll back: " + DatabaseText(FDatabaseName) + " is not connected", "", "", FDatabaseName);
  Check(Counted(SQLEndTran(SQL_HANDLE_DBC, FHdbc, SQL_ROLLBACK)), SQL_HANDLE_DBC, FHdbc, "roll back",
        FDatabaseName, FPassword);
}

}  // namespace platform_odbc
