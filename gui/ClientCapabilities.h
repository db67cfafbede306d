// The client capabilities: switches of section "Capabilities" in "ClientCapabilities.ini" of the
// System folder, read once per run into one value that every user asks.
#pragma once

#include <string>

struct TClientCapabilities {
  // "SupportsMultipleDocForms": whether more than one document window may exist.
  bool SupportsMultipleDocForms = true;
};

// The switches of "ClientCapabilities.ini" in `systemFolder` (with a trailing "/"). A switch is
// true when the file or the key is missing; "True"/"False" and numbers (non-zero is true) count in
// any case; any other value counts as missing. Raises EIniFileException when the file exists but
// cannot be read.
TClientCapabilities ReadClientCapabilities(const std::string& systemFolder);

// The process's capabilities: read from the System folder's file the first time they are asked
// for, then kept for the run. An unreadable file counts as a missing one.
const TClientCapabilities& ClientCapabilities();

// The one switch on its own, by the rules above.
bool ReadSupportsMultipleDocForms(const std::string& systemFolder);
bool SupportsMultipleDocForms();

// For tests: forgets the kept value, so that the next ClientCapabilities() reads the file again.
void ForgetClientCapabilities();
