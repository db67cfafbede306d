// Shared set-up of the design-database tests: the SQLite ODBC driver registered for this test
// process alone (an odbcinst.ini in a temporary folder named by ODBCSYSINI, ODBCINSTINI and ODBCINI,
// inherited by child processes; the machine's ODBC files are never read), a fixture with a fresh
// design database made from the template and mapped as the drive "DB", and the child-process roles
// of the tests with several writers.
#pragma once

#include <string>
#include <vector>

#include "tests/vfs/VfsTestSupport.h"
#include "vfs/VFSDesignDatabase.h"

class TDDBTest : public TVFSTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The database file of the test, made from the template.
  const std::string& DatabaseFile() const { return FDatabase; }
  std::string ConnectionString() const { return std::string(VFS_PREFIX_DDBFS) + FDatabase; }
  // The provider object behind the drive "DB".
  TDDBFileSystem& Provider();

  // Creates a document (with its folders) through the VFS routines and writes its content.
  void PutDocument(const std::string& path, const std::string& content);

 private:
  std::string FDatabase;
  std::string FDatabaseFolder;  // the database's own folder when it is not the scratch folder
};

// A fresh provider object on a database file; fails the test when it is not valid.
ComPtr<TDDBFileSystem> OpenDatabase(const std::string& file);
// Content through a memory-stream adapter.
bool LoadContent(IVirtualFileSystem& fs, const std::string& path, const std::string& content);
bool SaveContent(IVirtualFileSystem& fs, const std::string& path, std::string& content);

// Starts this test program once per role (its name, then its texts: "writer" file tag count rewrites,
// "lockedwriter" file tag), all at once, waits for every child and answers the highest exit code
// (-1 when one could not be started or did not end), their output in `output`. The busy wait set
// with SetDBEBusyTimeout goes to the children too.
int RunChildRoles(const std::vector<std::vector<std::string>>& roles, std::string& output);
