// The ODBC driver manager's functions that the runtime calls, each loading the library at its first
// use (see OnDemandLibrary.h).
#include <sql.h>
#include <sqlext.h>

#include "platform/OnDemandLibrary.h"

#ifndef ZEB_ODBC_LIBRARY
#error "ZEB_ODBC_LIBRARY names the ODBC driver manager's file"
#endif

// Defines ODBC functions under their standard names, so callers can use the usual headers and link
// without the driver manager's library. A call enters a definition here, ZEB_ODBC reaches the
// function of the same name through OdbcLibrary(), and arguments and result pass through
// unchanged. No ODBC state is kept here: handles, cursors and diagnostics belong to the driver
// manager, so ODBC's own order of calls still holds.
ZEB_ON_DEMAND_LIBRARY(OdbcLibrary, ZEB_ODBC_LIBRARY)

#define ZEB_ODBC(name) ZEB_ON_DEMAND(OdbcLibrary(), name)

extern "C" {

// sql.h declares the same C functions, so a parameter list that differs from the header's does not
// compile.
ZEB_FORWARDER SQLRETURN SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle, SQLHANDLE* outputHandle) {
  return ZEB_ODBC(SQLAllocHandle)(handleType, inputHandle, outputHandle);
}
ZEB_FORWARDER SQLRETURN SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle) {
  return ZEB_ODBC(SQLFreeHandle)(handleType, handle);
}
// For an integer attribute the number itself travels in the pointer argument, so value must be
// passed on and not dereferenced here.
ZEB_FORWARDER SQLRETURN SQLSetEnvAttr(SQLHENV environment, SQLINTEGER attribute, SQLPOINTER value,
                                      SQLINTEGER length) {
  return ZEB_ODBC(SQLSetEnvAttr)(environment, attribute, value, length);
}
ZEB_FORWARDER SQLRETURN SQLSetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value,
                                          SQLINTEGER length) {
  return ZEB_ODBC(SQLSetConnectAttr)(connection, attribute, value, length);
}
ZEB_FORWARDER SQLRETURN SQLSetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value,
                                       SQLINTEGER length) {
  return ZEB_ODBC(SQLSetStmtAttr)(statement, attribute, value, length);
}
// inLength may be SQL_NTS for a zero-terminated string. outLength can exceed outMax when the
// completed string was cut.
ZEB_FORWARDER SQLRETURN SQLDriverConnect(SQLHDBC connection, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLength,
                                         SQLCHAR* out, SQLSMALLINT outMax, SQLSMALLINT* outLength,
                                         SQLUSMALLINT completion) {
  return ZEB_ODBC(SQLDriverConnect)(connection, window, in, inLength, out, outMax, outLength, completion);
}
ZEB_FORWARDER SQLRETURN SQLDisconnect(SQLHDBC connection) { return ZEB_ODBC(SQLDisconnect)(connection); }
ZEB_FORWARDER SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completion) {
  return ZEB_ODBC(SQLEndTran)(handleType, handle, completion);
}
// Records count from 1, and the next call on the same handle may discard them, so read them
// straight after the failure.
ZEB_FORWARDER SQLRETURN SQLGetDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                      SQLINTEGER* nativeError, SQLCHAR* message, SQLSMALLINT bufferLength,
                                      SQLSMALLINT* textLength) {
  return ZEB_ODBC(SQLGetDiagRec)(handleType, handle, record, state, nativeError, message, bufferLength, textLength);
}
ZEB_FORWARDER SQLRETURN SQLPrepare(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
  return ZEB_ODBC(SQLPrepare)(statement, text, length);
}
// The driver keeps the value and lengthOrIndicator pointers and reads them at SQLExecute, so both
// must stay valid until then.
ZEB_FORWARDER SQLRETURN SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT direction,
                                         SQLSMALLINT valueType, SQLSMALLINT sqlType, SQLULEN columnSize,
                                         SQLSMALLINT digits, SQLPOINTER value, SQLLEN bufferLength,
                                         SQLLEN* lengthOrIndicator) {
  return ZEB_ODBC(SQLBindParameter)(statement, number, direction, valueType, sqlType, columnSize, digits, value,
                                    bufferLength, lengthOrIndicator);
}
ZEB_FORWARDER SQLRETURN SQLExecute(SQLHSTMT statement) { return ZEB_ODBC(SQLExecute)(statement); }
ZEB_FORWARDER SQLRETURN SQLFetch(SQLHSTMT statement) { return ZEB_ODBC(SQLFetch)(statement); }
ZEB_FORWARDER SQLRETURN SQLFetchScroll(SQLHSTMT statement, SQLSMALLINT orientation, SQLLEN offset) {
  return ZEB_ODBC(SQLFetchScroll)(statement, orientation, offset);
}
// Repeated calls for one character column return successive pieces: a 10-byte SQL_C_CHAR buffer
// takes 9 bytes of text and the terminator each time.
ZEB_FORWARDER SQLRETURN SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT targetType,
                                   SQLPOINTER target, SQLLEN bufferLength, SQLLEN* lengthOrIndicator) {
  return ZEB_ODBC(SQLGetData)(statement, column, targetType, target, bufferLength, lengthOrIndicator);
}
// The option decides what is dropped: SQL_CLOSE ends the cursor but keeps the prepared statement
// for another SQLExecute.
ZEB_FORWARDER SQLRETURN SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option) {
  return ZEB_ODBC(SQLFreeStmt)(statement, option);
}

}  // extern "C"
