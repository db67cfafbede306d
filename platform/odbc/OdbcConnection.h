// The ODBC layer: one ODBC 3 environment per process (made on first use), connections and their
// errors. A connection is given a driver name, a user, a password and an ordered list of attributes
// from which the layer assembles the connection string; it connects, disconnects, switches
// autocommit, commits and rolls back. Statements are in platform/odbc/OdbcStatement.h.
//
// Values go into the connection string as they are: the layer refuses a value that holds ";", "{"
// or "}" (a driver that knows no braces would read it as further attributes) before any driver call.
// Errors name the database (the name set with SetDatabaseName), the SQLSTATE and the driver's
// message; they never hold the password or the connection string.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/RT_Exceptions.h"

namespace platform_odbc {

// A failing ODBC call, or a request the layer refuses before calling the driver (SQLSTATE empty).
class EOdbcError : public Exception {
 public:
  EOdbcError(const std::string& message, std::string sqlState, std::string driverMessage, std::string database);
  const std::string& SqlState() const { return FSqlState; }
  const std::string& DriverMessage() const { return FDriverMessage; }
  const std::string& Database() const { return FDatabase; }

 private:
  std::string FSqlState;
  std::string FDriverMessage;
  std::string FDatabase;
};

// How many ODBC functions this process has called through the layer (for tests); never reset.
uint64_t OdbcCallCount();

class TOdbcConnection {
 public:
  TOdbcConnection();
  // Disconnects and frees the handle.
  ~TOdbcConnection();
  TOdbcConnection(const TOdbcConnection&) = delete;
  TOdbcConnection& operator=(const TOdbcConnection&) = delete;

  // What the connection string is made of: "DRIVER=", "UID=" and "PWD=" (each only when not empty),
  // then the attributes in the order they were added.
  void SetDriverName(const std::string& name) { FDriverName = name; }
  const std::string& DriverName() const { return FDriverName; }
  void SetUserName(const std::string& name) { FUserName = name; }
  const std::string& UserName() const { return FUserName; }
  void SetPassword(const std::string& password) { FPassword = password; }
  const std::string& Password() const { return FPassword; }
  void ClearAttributes() { FAttributes.clear(); }
  void AddAttribute(const std::string& name, const std::string& value) { FAttributes.emplace_back(name, value); }
  const std::vector<std::pair<std::string, std::string>>& Attributes() const { return FAttributes; }
  // The name errors give for the database (a file's path, a server's database).
  void SetDatabaseName(const std::string& name) { FDatabaseName = name; }
  const std::string& DatabaseName() const { return FDatabaseName; }
  // The access mode asked for at the next connect.
  void SetReadOnlyAccess(bool readOnly) { FReadOnly = readOnly; }
  bool ReadOnlyAccess() const { return FReadOnly; }

  // Raises EOdbcError when a part holds ";", "{" or "}" (naming the part, never the password's
  // value), else gives the connection string.
  std::string ConnectionString() const;
  // Connects (disconnecting first when connected). Raises EOdbcError; the connection stays
  // disconnected then.
  void Connect();
  // Nothing when not connected.
  void Disconnect();
  bool Connected() const { return FConnected; }

  // Raise EOdbcError when not connected or when the driver fails.
  void SetAutoCommit(bool on);
  void Commit();
  void Rollback();

  // The driver manager's connection handle (SQLHDBC), nil before the first connect.
  void* Handle() const { return FHdbc; }

 private:
  std::string FDriverName, FUserName, FPassword, FDatabaseName;
  std::vector<std::pair<std::string, std::string>> FAttributes;
  bool FReadOnly = false;
  bool FConnected = false;
  void* FHdbc = nullptr;
};

}  // namespace platform_odbc
