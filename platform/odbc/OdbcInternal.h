// Private to the ODBC layer: the process's environment, the call counter and the turning of a
// failing ODBC result into EOdbcError.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "platform/odbc/OdbcConnection.h"

namespace platform_odbc::internal {

// The process's ODBC 3 environment, made on the first call.
SQLHENV Environment();
// Counts one ODBC call and gives its result back.
SQLRETURN Counted(SQLRETURN result);
inline bool Succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }
// Raises EOdbcError for a failing result, with the handle's diagnostics; `what` names the step,
// `database` the database, `secret` a text the message must not show (the password).
void Check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char* what, const std::string& database,
           const std::string& secret = {});

}  // namespace platform_odbc::internal
