// The database engine under the design-database provider: an abstract connection and an abstract
// query, the choice of connection by database location, the creation of a new design database file
// from the installation's template, and the password setting of design database files. The ODBC
// implementation is in vfs/VFSODBCEngine.h.
//
// Database locations: "MSSQL", ":", one separator and then server and database ("MSSQL:\Srv\Db")
// name a database on a server; anything else is a database file's path. On this platform a database
// file is an SQLite file reached through the SQLite ODBC driver.
//
// A connection and its queries are used by one thread at a time. Failures are kept as the
// connection's last error (a text naming the database, never the password) and written once to the
// debug output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/RT_DateTime.h"
#include "platform/RT_MemoryStream.h"
#include "platform/odbc/OdbcStatement.h"

// The timestamp record (the ODBC timestamp structure; fraction in nanoseconds).
using TTimeStamp = platform_odbc::TOdbcTimeStamp;
// Calendar fields of a date-time; the fraction is its milliseconds times 1,000,000.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& value);

class TDBEQuery;

class TDBEConnection {
 public:
  TDBEConnection(const std::string& userId, const std::string& password, const std::string& path);
  virtual ~TDBEConnection();
  TDBEConnection(const TDBEConnection&) = delete;
  TDBEConnection& operator=(const TDBEConnection&) = delete;

  const std::string& UserID() const { return FUserId; }
  const std::string& Password() const { return FPassword; }
  const std::string& Path() const { return FPath; }
  // The last Connect completed without error.
  bool Valid() const { return FValid; }

  virtual std::unique_ptr<TDBEQuery> CreateQuery() = 0;
  // Never raise: false when the connection cannot be made or ended.
  virtual bool Connect() = 0;
  virtual bool Disconnect() = 0;

  // The database can only be read (a file its owner may not write).
  virtual bool ReadOnly() const { return false; }
  // One writing operation: the write lock is taken before anything is read, so writers queue; the
  // end commits or rolls back. Raise on failure.
  virtual void StartWriteTransaction() = 0;
  virtual void CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;

  // The last failure's text ("" when none); NoteError keeps a text and writes it to the debug output.
  const std::string& LastError() const { return FLastError; }
  void NoteError(const std::string& text);

  // The connection for a location, connected, or nil (the reason in DBELastConnectionError): a
  // location holding ";", "{" or "}" or longer than the driver takes, a database file that does not
  // exist (no driver call for these) or a failing Connect.
  static std::unique_ptr<TDBEConnection> CreateConnection(const std::string& path);
  // The same without connecting; nil for a location that cannot be given to the driver.
  static std::unique_ptr<TDBEConnection> MakeConnection(const std::string& path);
  // A new design database file at the path, replacing a file there; false for a server location.
  // The template is copied to a temporary file beside the target, its rows' times are set to now
  // there, and it then replaces the target, so any failure leaves the old file as it was.
  static bool CreateNewStorage(const std::string& path);

 protected:
  std::string FUserId;
  std::string FPassword;
  std::string FPath;
  bool FValid = false;

 private:
  std::string FLastError;
};

// Why the last CreateConnection or CreateNewStorage of this thread gave nothing ("" when it worked).
const std::string& DBELastConnectionError();

// Test seam: the wait of a writer for another's write lock, in milliseconds (0: the driver's own
// default, 100000 ms). Process-wide.
void SetDBEBusyTimeout(int milliseconds);
int DBEBusyTimeout();

// The password of design database files: the options value "Password" of server "Client", section
// "DesignDatabase", a protected text (platform/DataProtection.h) opened with the user's key; the
// default when there is none or it does not open.
std::string GetDesignDatabasePassword();
inline constexpr const char* kDefaultDesignDatabasePassword = "Rokbafsendiqo";

class TDBEQuery {
 public:
  explicit TDBEQuery(TDBEConnection& connection) : FConnection(connection) {}
  virtual ~TDBEQuery() = default;
  TDBEQuery(const TDBEQuery&) = delete;
  TDBEQuery& operator=(const TDBEQuery&) = delete;

  TDBEConnection& Connection() const { return FConnection; }
  const std::string& SQL() const { return FSQL; }
  void SetSQL(const std::string& text) { FSQL = text; }
  bool Executed() const { return FExecuted; }

  // Gives the statement the text and prepares it; raises on error.
  virtual void Prepare() = 0;
  // False when running failed (the error kept by the connection), else whether it ran.
  virtual bool Execute() = 0;
  // Runs the statement and lets errors through.
  virtual void UnsafeExecute() = 0;
  // The next row; false at the end. FetchAbsolute: the row of that number (from 1).
  virtual bool Fetch() = 0;
  virtual bool FetchAbsolute(int64_t position) = 0;
  // Getters of the current row (columns from 1); raise on error.
  virtual void GetColInteger(int col, int32_t& value) = 0;
  virtual void GetColString(int col, std::string& value) = 0;
  virtual void GetColWideString(int col, std::string& value) = 0;
  virtual void GetColTimeStamp(int col, TTimeStamp& value) = 0;
  virtual void GetColTimeStamp(int col, TDateTime& value) = 0;
  virtual void GetColDouble(int col, double& value) = 0;
  // Clears the stream and fills it with the column's bytes.
  virtual void GetColMemory(int col, TMemoryStream& value) = 0;
  virtual void GetColText(int col, std::string& value) = 0;
  // Binders (parameters from 1): the value is read each time the statement runs.
  virtual void BindColInteger(int col, int32_t& value) = 0;
  virtual void BindColString(int col, std::string& value) = 0;
  virtual void BindColTimeStamp(int col, TTimeStamp& value) = 0;
  virtual void BindColDouble(int col, double& value) = 0;
  virtual void BindColMemory(int col, TMemoryStream& value) = 0;
  virtual void BindColText(int col, TMemoryStream& value) = 0;

 protected:
  TDBEConnection& FConnection;
  std::string FSQL;
  bool FExecuted = false;
};
