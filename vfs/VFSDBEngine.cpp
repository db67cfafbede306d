/*
 * Opens connections to design databases, makes new database files from a template, and supplies
 * the password and time conversions these need. A location starting with "MSSQL:" leads to a
 * server connection, any other is taken as a database file and checked before the driver sees it.
 * The factories report failure by a null pointer or false and leave the reason in a text kept per
 * thread, which the next factory call on that thread clears. The busy timeout, in contrast, is one
 * value for the whole process.
 */
#include "vfs/VFSDBEngine.h"

#include <atomic>
#include <cmath>

#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Locations.h"
#include "platform/AtomicFile.h"
#include "platform/DataProtection.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "vfs/VFSODBCEngine.h"

namespace {

thread_local std::string tLastConnectionError;
std::atomic<int> gBusyTimeout{0};

// The SQLite driver cuts the database name at this many bytes.
constexpr size_t kMaxDatabaseName = 511;

// The part before the first ":" decides, in any case of letters. One character after the colon is
// dropped as well: "mssql:/srv" gives "srv", and "MSSQL:" alone gives an empty rest. A file path
// such as "C:\x.tdb" has "C" there and is no server.
bool IsServerLocation(const std::string& path, std::string* rest) {
  const size_t colon = path.find(':');
  if (colon == std::string::npos || UpperCase(path.substr(0, colon)) != "MSSQL") return false;
  if (rest) *rest = colon + 2 <= path.size() ? path.substr(colon + 2) : std::string();
  return true;
}

// Why a location cannot go to the driver; empty when it can.
std::string LocationProblem(const std::string& path) {
  // In an ODBC connection string ";" ends a value and braces quote one, so a path holding them
  // would be read as further settings.
  if (path.find_first_of(";{}") != std::string::npos)
    return "The design database location '" + path + "' holds \";\", \"{\" or \"}\", which cannot be given to the driver";
  // A name cut by the driver would stand for a different file. 511 bytes still pass, 512 are
  // refused.
  if (path.size() > kMaxDatabaseName)
    return "The design database location '" + path.substr(0, 64) + "...' is longer than " +
           std::to_string(kMaxDatabaseName) + " bytes";
  return {};
}

// Empty when the folder is unknown; the password lookup then does not try to decrypt.
std::string KeyFile() {
  const std::string folder = SpecialFolder_KorvanApplicationData();
  return folder.empty() ? std::string() : folder + "/UserData.key";
}

}  // namespace

// The fraction counts billionths of a second: 250 ms become 250000000. The largest value,
// 999000000, fits the 32-bit field.
TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  int year, month, day, hour, minute, second, ms;
  DecodeDateTime(value, year, month, day, hour, minute, second, ms);
  TTimeStamp t;
  t.year = static_cast<int16_t>(year);
  t.month = static_cast<uint16_t>(month);
  t.day = static_cast<uint16_t>(day);
  t.hour = static_cast<uint16_t>(hour);
  t.minute = static_cast<uint16_t>(minute);
  t.second = static_cast<uint16_t>(second);
  t.fraction = static_cast<uint32_t>(ms) * 1000000u;
  return t;
}

// An all-zero date and an impossible one both give 0, so a caller cannot tell them apart. Parts
// below a millisecond are cut: a fraction of 1999999 gives 1 ms.
TDateTime TimeStampToDateTime(const TTimeStamp& t) {
  TDateTime value = 0;
  if (t.year == 0 && t.month == 0 && t.day == 0) return 0;
  if (!TryEncodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second,
                         static_cast<int>(t.fraction / 1000000u), value))
    return 0;
  return value;
}

// ---- TDBEConnection -----------------------------------------------------------------------------

TDBEConnection::TDBEConnection(const std::string& userId, const std::string& password, const std::string& path)
    : FUserId(userId), FPassword(password), FPath(path) {}

TDBEConnection::~TDBEConnection() = default;

// Keeps the text on the connection; CreateConnection and CreateNewStorage copy it from there
// before the connection is destroyed.
void TDBEConnection::NoteError(const std::string& text) {
  FLastError = text;
  OutputDebugString(text);
}

const std::string& DBELastConnectionError() { return tLastConnectionError; }

// Negative values are stored as 0. The value is atomic because any thread may set or read it.
void SetDBEBusyTimeout(int milliseconds) { gBusyTimeout.store(milliseconds < 0 ? 0 : milliseconds); }
int DBEBusyTimeout() { return gBusyTimeout.load(); }

// Builds the connection object without connecting; the caller must still call Connect. Null means
// that the location was refused.
std::unique_ptr<TDBEConnection> TDBEConnection::MakeConnection(const std::string& path) {
  tLastConnectionError.clear();
  std::string rest;
  if (IsServerLocation(path, &rest)) return std::make_unique<TOEMsSQLConnection>("", "", rest);
  const std::string problem = LocationProblem(path);
  if (!problem.empty()) {
    tLastConnectionError = problem;
    OutputDebugString(problem);
    return nullptr;
  }
  return std::make_unique<TOEMsAccessConnection>("Admin", GetDesignDatabasePassword(), path);
}

// Unlike MakeConnection, returns only a connection that is already open, or null with the reason
// in DBELastConnectionError.
std::unique_ptr<TDBEConnection> TDBEConnection::CreateConnection(const std::string& path) {
  tLastConnectionError.clear();
  if (!IsServerLocation(path, nullptr)) {
    const std::string problem = LocationProblem(path);
    // A malformed location skips the file test, so that MakeConnection reports the real problem
    // instead of a missing file.
    if (problem.empty()) {
      platform_fs::TEntryInfo info;
      // SQLite by default creates a missing database when opening it, so a mistyped path could
      // yield an empty one. Links are followed, and a folder is refused too.
      if (!platform_fs::GetEntryInfo(path, info, true) || info.Kind != platform_fs::TEntryKind::File) {
        tLastConnectionError = "The design database file '" + path + "' does not exist";
        return nullptr;
      }
    }
  }
  std::unique_ptr<TDBEConnection> connection = MakeConnection(path);
  if (!connection) return nullptr;
  if (!connection->Connect()) {
    tLastConnectionError = connection->LastError();
    return nullptr;
  }
  return connection;
}

// Works on a temporary copy of the template, which takes the place of the target path only after
// it has been stamped and closed. A failure on the way therefore leaves an existing file at the
// path as it was.
bool TDBEConnection::CreateNewStorage(const std::string& path) {
  tLastConnectionError.clear();
  auto fail = [](const std::string& text) {
    tLastConnectionError = text;
    OutputDebugString(text);
    return false;
  };
  if (IsServerLocation(path, nullptr)) return fail("No server database is created ('" + path + "')");
  const std::string problem = LocationProblem(path);
  if (!problem.empty()) return fail(problem);
  const std::string templatePath = SpecialFolder_KorvanSystemTemplates() + "Default.tdb";
  std::string bytes, error;
  if (!ReadWholeFile(templatePath, bytes, error)) return fail("The design database template cannot be read: " + error);
  // Runs on the temporary file before it is put in place. Returning false with a reason makes the
  // whole creation fail.
  auto stamp = [&](const std::string& temporary, std::string& reason) {
    TOEMsAccessConnection connection("Admin", GetDesignDatabasePassword(), temporary);
    if (!connection.Connect()) {
      reason = connection.LastError();
      return false;
    }
    std::unique_ptr<TDBEQuery> query = connection.CreateQuery();
    // Read once, so that the three columns of every item get the same time.
    TTimeStamp now = DateTimeToTimeStamp(Now());
    try {
      query->SetSQL("Update Items Set \"Created\"=?, \"Modified\"=?, \"Accessed\"=?");
      query->Prepare();
      // Parameter numbers start at 1, in the order of the question marks.
      for (int i = 1; i <= 3; ++i) query->BindColTimeStamp(i, now);
      query->UnsafeExecute();
    } catch (const std::exception& e) {
      reason = e.what();
      return false;
    }
    // The statement has to be released before its connection closes. On the early returns above,
    // the reverse order of destruction does the same.
    query.reset();
    if (!connection.Disconnect()) {
      reason = connection.LastError();
      return false;
    }
    return true;
  };
  if (!ReplaceFileAtomicallyPrepared(path, bytes, kSharedFileMode, stamp, error))
    return fail("A new design database cannot be made at '" + path + "': " + error);
  return true;
}

// ---- Password setting ---------------------------------------------------------------------------

std::string GetDesignDatabasePassword() {
  try {
    ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
    if (!manager) return kDefaultDesignDatabasePassword;
    ComPtr<IOptionsReader> reader;
    if (Failed(manager->GetOptionsReader("Client", "", reader.Put())) || !reader) return kDefaultDesignDatabasePassword;
    std::string stored;
    if (Failed(reader->ReadString("DesignDatabase", "Password", "", stored)) || stored.empty())
      return kDefaultDesignDatabasePassword;
    std::string password;
    const std::string keyFile = KeyFile();
    // A stored text that is not in protected form is not used as a password, and one that decrypts
    // to nothing counts as failed.
    if (IsProtectedText(stored) && !keyFile.empty() && TryUnprotectUserText(stored, keyFile, password) &&
        !password.empty())
      return password;
    // Reached only when a value is stored but unusable; a password that was never set falls back
    // without a message.
    OutputDebugString("The stored design database password does not open with this user's key; the default is used");
  } catch (const std::exception& e) {
    OutputDebugString(std::string("The design database password cannot be read: ") + e.what());
  }
  return kDefaultDesignDatabasePassword;
}
