/*
 * Runs parameterised SQL over an ODBC statement handle and reads the rows back column by column.
 * Prepare comes first, because it drops earlier bindings; the binders then note the addresses of
 * the caller's values, and Execute copies those values into buffers owned by FBindings, hands the
 * buffers to the driver and runs the statement. Fetching moves the cursor, and the getters read
 * from the row it stands on. FCursorOpen records that a run may have left a cursor, so Prepare and
 * Execute close it before they go on.
 */
#include "platform/odbc/OdbcStatement.h"

#include <cstring>

#include "platform/odbc/OdbcInternal.h"

namespace platform_odbc {

using namespace internal;

// ApplyBindings passes the address of a long as an SQLLEN pointer, so a platform where the two
// differ in size must not compile.
static_assert(sizeof(long) == sizeof(SQLLEN), "the binding's indicator is an SQLLEN");
// ApplyBindings copies the record's raw bytes for the driver to read as its own structure. This
// compares the sizes alone, so the field order has to be kept by hand.
static_assert(sizeof(TOdbcTimeStamp) == sizeof(SQL_TIMESTAMP_STRUCT), "the timestamp record is ODBC's");

namespace {
SQLULEN CursorValue(TOdbcCursorType type) {
  switch (type) {
    case TOdbcCursorType::Static: return SQL_CURSOR_STATIC;
    case TOdbcCursorType::KeysetDriven: return SQL_CURSOR_KEYSET_DRIVEN;
    case TOdbcCursorType::Dynamic: return SQL_CURSOR_DYNAMIC;
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case TOdbcCursorType::ForwardOnly: break;
  }
  return SQL_CURSOR_FORWARD_ONLY;
}
}  // namespace

TOdbcStatement::TOdbcStatement(TOdbcConnection& connection) : FConnection(connection) {
  if (!connection.Connected())
    throw EOdbcError("Cannot make a statement: the database '" + connection.DatabaseName() + "' is not connected", "",
                     "", connection.DatabaseName());
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  Check(Counted(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &stmt)), SQL_HANDLE_DBC, connection.Handle(),
        "make a statement", connection.DatabaseName(), connection.Password());
  // Stored once the allocation has passed Check. If the constructor throws, the destructor does
  // not run, and there is no handle to free.
  FHstmt = stmt;
}

TOdbcStatement::~TOdbcStatement() {
  if (FHstmt) Counted(SQLFreeHandle(SQL_HANDLE_STMT, FHstmt));
}

void TOdbcStatement::CloseCursor() {
  if (!FCursorOpen) return;
  FCursorOpen = false;
  // SQL_CLOSE discards pending rows but keeps the prepared statement and its parameters, so
  // Execute can run it again. It does nothing when the statement produced no cursor, which makes
  // it fit for updates as well.
  Counted(SQLFreeStmt(FHstmt, SQL_CLOSE));
}

void TOdbcStatement::Prepare() {
  CloseCursor();
  FExecuted = false;
  // A driver that offers another cursor type answers with information ("option value changed").
  Counted(SQLSetStmtAttr(FHstmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(CursorValue(FCursorType)), 0));
  // The driver may still hold addresses inside FBindings from the last run, so it has to let go of
  // them before clear() frees the buffers. Values must therefore be bound after Prepare, not
  // before it.
  Counted(SQLFreeStmt(FHstmt, SQL_RESET_PARAMS));
  FBindings.clear();
  std::string text = FSQL;
  Check(Counted(SQLPrepare(FHstmt, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()))),
        SQL_HANDLE_STMT, FHstmt, "prepare a statement", FConnection.DatabaseName(), FConnection.Password());
}

void TOdbcStatement::Bind(int parameter, TKind kind, const void* value) {
  if (parameter < 1) throw EOdbcError("Parameter numbers begin at 1", "", "", FConnection.DatabaseName());
  // Binding parameter 3 first also creates entries 1 and 2 with a null Value, and ApplyBindings
  // refuses to run until they are bound. Growing may move the entries, which does no harm because
  // every run gives the driver their addresses anew.
  if (FBindings.size() < static_cast<size_t>(parameter)) FBindings.resize(static_cast<size_t>(parameter));
  FBindings[static_cast<size_t>(parameter) - 1].Kind = kind;
  FBindings[static_cast<size_t>(parameter) - 1].Value = value;
}

void TOdbcStatement::BindInteger(int parameter, const int32_t* value) { Bind(parameter, TKind::Integer, value); }
void TOdbcStatement::BindText(int parameter, const std::string* value) { Bind(parameter, TKind::Text, value); }
void TOdbcStatement::BindTimeStamp(int parameter, const TOdbcTimeStamp* value) {
  Bind(parameter, TKind::TimeStamp, value);
}
void TOdbcStatement::BindDouble(int parameter, const double* value) { Bind(parameter, TKind::Double, value); }
void TOdbcStatement::BindBinary(int parameter, const std::vector<uint8_t>* value) {
  Bind(parameter, TKind::Binary, value);
}
void TOdbcStatement::BindLongText(int parameter, const std::string* value) { Bind(parameter, TKind::LongText, value); }

// Takes a fresh copy of each value and binds it again on every run, since assigning to a buffer
// can move it and a text's length can change between runs.
void TOdbcStatement::ApplyBindings() {
  for (size_t i = 0; i < FBindings.size(); ++i) {
    TBinding& b = FBindings[i];
    if (!b.Value)
      throw EOdbcError("Parameter " + std::to_string(i + 1) + " of a statement on the database '" +
                           FConnection.DatabaseName() + "' is not bound",
                       "", "", FConnection.DatabaseName());
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    auto copy = [&](const void* data, size_t size) {
      b.Buffer.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
      if (b.Buffer.empty()) b.Buffer.push_back(0);  // a valid address for an empty value
      // "abc" gives three bytes and an indicator of 3; an empty text gives one filler byte and an
      // indicator of 0. The indicator is never SQL_NULL_DATA, so a bound parameter is never sent
      // as NULL.
      b.Indicator = static_cast<long>(size);
    };
    switch (b.Kind) {
      case TKind::Integer:
        copy(b.Value, sizeof(int32_t));
        cType = SQL_C_SLONG;
        sqlType = SQL_INTEGER;
        break;
      case TKind::Double:
        copy(b.Value, sizeof(double));
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        break;
      case TKind::TimeStamp:
        copy(b.Value, sizeof(TOdbcTimeStamp));
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The length of "yyyy-mm-dd hh:mm:ss.fff": 19 characters up to the seconds, the point and
        // three digits for milliseconds.
        columnSize = 23;
        digits = 3;
        break;
      case TKind::Text:
      case TKind::LongText: {
        const auto* text = static_cast<const std::string*>(b.Value);
        copy(text->data(), text->size());
        sqlType = b.Kind == TKind::Text ? SQL_VARCHAR : SQL_LONGVARCHAR;
        // An empty text still declares a size of 1, because a driver may reject a column size of
        // 0.
        columnSize = text->size() ? text->size() : 1;
        break;
      }
      case TKind::Binary: {
        const auto* bytes = static_cast<const std::vector<uint8_t>*>(b.Value);
        copy(bytes->data(), bytes->size());
        cType = SQL_C_BINARY;
        sqlType = SQL_LONGVARBINARY;
        columnSize = bytes->size() ? bytes->size() : 1;
        break;
      }
    }
    // The driver reads the buffer and the indicator later, during SQLExecute. Both must stay in
    // place until then, so FBindings must not change between this call and the run.
    Check(Counted(SQLBindParameter(FHstmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                                   columnSize, digits, b.Buffer.data(), static_cast<SQLLEN>(b.Buffer.size()),
                                   reinterpret_cast<SQLLEN*>(&b.Indicator))),
          SQL_HANDLE_STMT, FHstmt, "bind a parameter", FConnection.DatabaseName(), FConnection.Password());
  }
}

void TOdbcStatement::Execute() {
  CloseCursor();
  FExecuted = false;
  ApplyBindings();
  SQLRETURN r = Counted(SQLExecute(FHstmt));
  // An update or delete that touches no row may answer SQL_NO_DATA, which Check lets pass, so it
  // counts as a completed run.
  Check(r, SQL_HANDLE_STMT, FHstmt, "run a statement", FConnection.DatabaseName(), FConnection.Password());
  FCursorOpen = true;
  FExecuted = true;
}

bool TOdbcStatement::FetchNext() {
  SQLRETURN r = Counted(SQLFetch(FHstmt));
  // Has to come before Check, which accepts SQL_NO_DATA; otherwise the end of the rows would be
  // reported as a row.
  if (r == SQL_NO_DATA) return false;
  Check(r, SQL_HANDLE_STMT, FHstmt, "fetch a row", FConnection.DatabaseName(), FConnection.Password());
  return true;
}

bool TOdbcStatement::FetchAbsolute(int64_t row) {
  // A forward-only cursor, the default, cannot be positioned this way, so another cursor type must
  // be set before Prepare. ODBC counts negative numbers from the end: -1 asks for the last row.
  SQLRETURN r = Counted(SQLFetchScroll(FHstmt, SQL_FETCH_ABSOLUTE, static_cast<SQLLEN>(row)));
  if (r == SQL_NO_DATA) return false;
  Check(r, SQL_HANDLE_STMT, FHstmt, "fetch a row by number", FConnection.DatabaseName(), FConnection.Password());
  return true;
}

int32_t TOdbcStatement::GetInteger(int column) {
  SQLINTEGER value = 0;
  SQLLEN indicator = 0;
  Check(Counted(SQLGetData(FHstmt, static_cast<SQLUSMALLINT>(column), SQL_C_SLONG, &value, 0, &indicator)),
        SQL_HANDLE_STMT, FHstmt, "read an integer column", FConnection.DatabaseName(), FConnection.Password());
  // NULL is reported through the indicator alone, and the caller cannot tell it from a stored 0.
  return indicator == SQL_NULL_DATA ? 0 : static_cast<int32_t>(value);
}

double TOdbcStatement::GetDouble(int column) {
  double value = 0;
  SQLLEN indicator = 0;
  Check(Counted(SQLGetData(FHstmt, static_cast<SQLUSMALLINT>(column), SQL_C_DOUBLE, &value, 0, &indicator)),
        SQL_HANDLE_STMT, FHstmt, "read a number column", FConnection.DatabaseName(), FConnection.Password());
  return indicator == SQL_NULL_DATA ? 0 : value;
}

TOdbcTimeStamp TOdbcStatement::GetTimeStamp(int column) {
  SQL_TIMESTAMP_STRUCT value{};
  SQLLEN indicator = 0;
  Check(Counted(SQLGetData(FHstmt, static_cast<SQLUSMALLINT>(column), SQL_C_TYPE_TIMESTAMP, &value, sizeof value,
                           &indicator)),
        SQL_HANDLE_STMT, FHstmt, "read a timestamp column", FConnection.DatabaseName(), FConnection.Password());
  // For NULL the record keeps its defaults, so year, month and day are all 0, which is no real
  // date.
  TOdbcTimeStamp result;
  if (indicator != SQL_NULL_DATA) {
    result.year = static_cast<int16_t>(value.year);
    result.month = value.month;
    result.day = value.day;
    result.hour = value.hour;
    result.minute = value.minute;
    result.second = value.second;
    result.fraction = value.fraction;
  }
  return result;
}

namespace {
// Reads a character or binary column piece by piece: every call fills the buffer (less its
// terminator for texts) until the driver answers that nothing is left.
template <typename Out>
void ReadPieces(SQLHSTMT stmt, int column, SQLSMALLINT cType, Out& out, const std::string& database,
                const std::string& secret) {
  char piece[8192];
  const size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN r = Counted(SQLGetData(stmt, static_cast<SQLUSMALLINT>(column), cType, piece, sizeof piece, &indicator));
    if (r == SQL_NO_DATA) return;
    Check(r, SQL_HANDLE_STMT, stmt, "read a column", database, secret);
    if (indicator == SQL_NULL_DATA) return;
    size_t got;
    // The indicator holds what was left before this call, not what was delivered. A text of 10000
    // characters first reports 10000, so 8191 are taken; the second call reports 1809 and ends the
    // loop. SQL_NO_TOTAL is negative and needs its own test; it means the length is unknown and
    // the buffer is full.
    if (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof piece - terminator))
      got = sizeof piece - terminator;
    else
      got = static_cast<size_t>(indicator);
    out.insert(out.end(), piece, piece + got);
    if (r == SQL_SUCCESS) return;  // the last piece
  }
}
}  // namespace

std::string TOdbcStatement::GetText(int column) {
  std::string out;
  ReadPieces(FHstmt, column, SQL_C_CHAR, out, FConnection.DatabaseName(), FConnection.Password());
  return out;
}

std::vector<uint8_t> TOdbcStatement::GetBinary(int column) {
  std::vector<uint8_t> out;
  // Bytes carry no terminator, so a full piece is 8192 long: 10000 bytes arrive as 8192 and then
  // 1808.
  ReadPieces(FHstmt, column, SQL_C_BINARY, out, FConnection.DatabaseName(), FConnection.Password());
  return out;
}

}  // namespace platform_odbc
