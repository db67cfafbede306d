// "constants.loc": the translations of texts used in code, one "key=value" a line (the first "="
// splits). Lines whose key or value is empty are ignored; a later line with the same key replaces
// an earlier one; keys match exactly, with their case. The encoding comes from a byte-order mark
// (UTF-8, UTF-16 little- or big-endian); without one the bytes are Windows-1252, the program's
// ANSI code page.
#pragma once

#include <map>
#include <string>
#include <string_view>

using TLocalisationConstants = std::map<std::string, std::string>;

// The dictionary of the file's bytes. Never fails: undecodable bytes become U+FFFD.
TLocalisationConstants ParseLocalisationConstants(std::string_view bytes);
