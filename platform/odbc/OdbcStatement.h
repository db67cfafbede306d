// An ODBC statement on a connection of platform/odbc/OdbcConnection.h: cursor type, statement text,
// prepare, execute, fetching, parameter binders and column getters.
//
// Binders keep a pointer to the caller's value and read it each time the statement runs, so one
// prepared statement runs again with new values without binding anew; the value must outlive the
// statement's runs. Columns and parameters are numbered from 1. Every failing call raises
// EOdbcError naming the database, the SQLSTATE and the driver's message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/OdbcConnection.h"

namespace platform_odbc {

// The ODBC timestamp structure; fraction in nanoseconds.
struct TOdbcTimeStamp {
  int16_t year = 0;
  uint16_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint32_t fraction = 0;
};

enum class TOdbcCursorType { ForwardOnly, Static, KeysetDriven, Dynamic };

class TOdbcStatement {
 public:
  // A statement handle on the connection, which must be connected and outlive the statement.
  explicit TOdbcStatement(TOdbcConnection& connection);
  ~TOdbcStatement();
  TOdbcStatement(const TOdbcStatement&) = delete;
  TOdbcStatement& operator=(const TOdbcStatement&) = delete;

  TOdbcConnection& Connection() const { return FConnection; }

  // Asked for before the next prepare; a driver that substitutes another type is accepted.
  void SetCursorType(TOdbcCursorType type) { FCursorType = type; }
  TOdbcCursorType CursorType() const { return FCursorType; }
  void SetSQL(const std::string& text) { FSQL = text; }
  const std::string& SQL() const { return FSQL; }

  // Prepares the statement text (closing an open cursor first).
  void Prepare();
  // Runs the prepared statement with the bound values as they are now. Executed() tells whether the
  // last run completed.
  void Execute();
  bool Executed() const { return FExecuted; }
  // The next row; false after the last.
  bool FetchNext();
  // The row of that number (from 1); false when there is none.
  bool FetchAbsolute(int64_t row);
  // Closes the cursor of the last run, if any.
  void CloseCursor();

  // Binders: the value is read when the statement runs.
  void BindInteger(int parameter, const int32_t* value);
  void BindText(int parameter, const std::string* value);
  void BindTimeStamp(int parameter, const TOdbcTimeStamp* value);
  void BindDouble(int parameter, const double* value);
  void BindBinary(int parameter, const std::vector<uint8_t>* value);
  void BindLongText(int parameter, const std::string* value);

  // Getters of the current row; a NULL column gives 0, an empty text or no bytes.
  int32_t GetInteger(int column);
  double GetDouble(int column);
  TOdbcTimeStamp GetTimeStamp(int column);
  // The column as text, read in pieces whatever its length.
  std::string GetText(int column);
  // The column's bytes, read in pieces whatever their length.
  std::vector<uint8_t> GetBinary(int column);

 private:
  enum class TKind { Integer, Text, TimeStamp, Double, Binary, LongText };
  struct TBinding {
    TKind Kind = TKind::Integer;
    const void* Value = nullptr;
    std::vector<uint8_t> Buffer;  // the value as it was when the statement ran
    long Indicator = 0;
  };
  void Bind(int parameter, TKind kind, const void* value);
  void ApplyBindings();

  TOdbcConnection& FConnection;
  void* FHstmt = nullptr;
  TOdbcCursorType FCursorType = TOdbcCursorType::ForwardOnly;
  std::string FSQL;
  bool FExecuted = false;
  bool FCursorOpen = false;
  std::vector<TBinding> FBindings;  // index = parameter - 1
};

}  // namespace platform_odbc
