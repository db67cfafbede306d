// The ODBC implementation of the database engine (vfs/VFSDBEngine.h) over platform/odbc/: a
// connection owning an ODBC connection, its two kinds (a database file, a database on a server) and
// the query owning an ODBC statement with a keyset-driven cursor (the driver's substitute accepted).
//
// A database file goes to the driver "SQLite3" with the attributes "Database=" (the path) and
// "NoCreat=1"; a file its owner may not write is opened read-only by SQLite itself. A server
// database goes to the driver "SQL Server" with "SERVER=" and "DATABASE=".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/OdbcConnection.h"
#include "platform/odbc/OdbcStatement.h"
#include "vfs/VFSDBEngine.h"

class TOEConnection : public TDBEConnection {
 public:
  TOEConnection(const std::string& userId, const std::string& password, const std::string& path);
  ~TOEConnection() override;

  std::unique_ptr<TDBEQuery> CreateQuery() override;
  // True when the connection is no longer connected.
  bool Disconnect() override;

  platform_odbc::TOdbcConnection& Handle() { return *FHdbc; }
  // The driver and attributes the last Connect gave.
  const std::string& DriverName() const { return FHdbc->DriverName(); }
  const std::vector<std::pair<std::string, std::string>>& Attributes() const { return FHdbc->Attributes(); }

 protected:
  // Connects with what the caller set on Handle(); errors are kept, never raised.
  bool ConnectPrepared();

  std::unique_ptr<platform_odbc::TOdbcConnection> FHdbc;
};

// A database file (the driver for Access files on the platform the program was written for).
class TOEMsAccessConnection : public TOEConnection {
 public:
  using TOEConnection::TOEConnection;
  bool Connect() override;
  bool Disconnect() override;
  bool ReadOnly() const override { return FReadOnly; }
  void StartWriteTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() override;

 private:
  // Runs one of the transaction statements, prepared on its first use.
  void Run(std::unique_ptr<platform_odbc::TOdbcStatement>& statement, const char* text);
  bool FReadOnly = false;
  std::unique_ptr<platform_odbc::TOdbcStatement> FBegin, FCommit, FRollback, FPragma;
};

// A database on a server; `path` is "Server\Database".
class TOEMsSQLConnection : public TOEConnection {
 public:
  using TOEConnection::TOEConnection;
  bool Connect() override;
  void StartWriteTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() override;
};

class TOEQuery : public TDBEQuery {
 public:
  explicit TOEQuery(TOEConnection& connection);

  void Prepare() override;
  bool Execute() override;
  void UnsafeExecute() override;
  bool Fetch() override;
  bool FetchAbsolute(int64_t position) override;
  void GetColInteger(int col, int32_t& value) override;
  void GetColString(int col, std::string& value) override;
  void GetColWideString(int col, std::string& value) override;
  void GetColTimeStamp(int col, TTimeStamp& value) override;
  void GetColTimeStamp(int col, TDateTime& value) override;
  void GetColDouble(int col, double& value) override;
  void GetColMemory(int col, TMemoryStream& value) override;
  void GetColText(int col, std::string& value) override;
  void BindColInteger(int col, int32_t& value) override;
  void BindColString(int col, std::string& value) override;
  void BindColTimeStamp(int col, TTimeStamp& value) override;
  void BindColDouble(int col, double& value) override;
  void BindColMemory(int col, TMemoryStream& value) override;
  void BindColText(int col, TMemoryStream& value) override;

 private:
  // A memory stream bound as binary or long text: its bytes are copied when the statement runs.
  struct TStreamBinding {
    TMemoryStream* Stream = nullptr;
    bool AsText = false;
    std::vector<uint8_t> Bytes;
    std::string Text;
  };
  void RefreshStreamBindings();

  std::unique_ptr<platform_odbc::TOdbcStatement> FStmt;
  std::vector<std::unique_ptr<TStreamBinding>> FStreams;
};
