// The process's error slot: the first error since the slot was last cleared, kept with its details
// and a value, so that whoever handles the error later can report it once. Seven exports of the
// client API give access to it; plug-ins bind them by name (common/RT_ApiImports.h, whose export
// signatures these are).
//
// Rules:
// - first error wins: both setters change nothing while the slot holds an error;
// - a clear only drops the set mark; the texts, the value and the soft mark stay until the next
//   setter, so ClientAPI_HandleException keeps showing a soft error's message after a clear;
// - the disable-clear count nests and has no floor (a lowering call at 0 makes it negative, which
//   also refuses clearing); only the main thread changes it;
// - the status exports (IsErrorInfoSet, SetSoftErrorInfo, SetDisableClearFlag) catch every error and
//   answer it as a failure status; the others let errors through to their caller.
// One lock guards the texts and marks; the count is atomic.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"

extern "C" {
// set: -1 when the slot holds an error, else 0.
ZEB_EXPORT HRESULT ClientAPI_IsErrorInfoSet(int16_t& set);
// Empties the outputs; then, when the slot holds an error, copies of its message and details and its
// value. The slot is not changed.
ZEB_EXPORT void ClientAPI_GetLastErrorInfo(std::string& message, std::string& details, void*& data);
// On an empty slot: stores the three, a non-soft error.
ZEB_EXPORT void ClientAPI_SetErrorInfo(const std::string& message, const std::string& details, void* data);
// On an empty slot: stores the message with empty details and null data, a soft error.
ZEB_EXPORT HRESULT ClientAPI_SetSoftErrorInfo(const std::string& message);
// Empties the slot unless the disable-clear count (read atomically) differs from 0. Any thread.
ZEB_EXPORT void ClientAPI_ClearErrorInfo();
// On the main thread: a non-zero argument raises the disable-clear count by one, zero lowers it by
// one. On any other thread: nothing.
ZEB_EXPORT HRESULT ClientAPI_SetDisableClearFlag(int16_t disable);
// After a soft error (cleared or not): the slot's message in the error box (default caption, not on
// top), the text ignored. Otherwise the text goes to the application object's error-text operation,
// whose failing status is raised as EOleError; nothing without an application object.
ZEB_EXPORT void ClientAPI_HandleException(const std::string& text);
}
