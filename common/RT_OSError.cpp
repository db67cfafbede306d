/*
 * Moves the message into the base exception and keeps the error number beside it.
 */
#include "common/RT_OSError.h"

#include <utility>

EOSError::EOSError(int errorCode, std::string message) : Exception(std::move(message)), FErrorCode(errorCode) {}
