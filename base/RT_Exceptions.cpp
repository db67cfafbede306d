/*
 * Stores the message that Message() and what() hand back; three classes supply a fixed text when
 * constructed without one.
 */
#include "base/RT_Exceptions.h"

#include <utility>

Exception::Exception(std::string message) : FMessage(std::move(message)) {}

Exception::~Exception() = default;

EInvalidPointer::EInvalidPointer() : Exception("Invalid Pointer") {}

EInvalidAccessToObject::EInvalidAccessToObject() : Exception("Object accessed after being destroyed") {}

EAbort::EAbort() : Exception("Operation aborted") {}
