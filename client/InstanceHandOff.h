// The single-instance hand-off, the later start's side, and the mapping both sides share.
//
// The instance control mapping "BenchPilotInstanceControl" is a per-user named shared-memory block
// of 1024 bytes: the first instance creates it and keeps it for the life of the process; a later
// start writes its one argument there as a zero-terminated UTF-16 text (at most 511 units) for the
// running instance to read. The argument's bytes arrive unchanged whatever they are: each byte of a
// part that is not UTF-8 (a file name in another encoding) travels as the unpaired low surrogate
// U+DC00 + byte. Running instances are found through the per-user instance sockets, in
// name order; the first that answers the query with the ready or the busy code is taken (the
// receiving end is gui/InstanceReceiver.h).
#pragma once

#include <cstddef>
#include <string>

class TClient2001;
class TCommandLine;

inline constexpr char kInstanceControlMappingName[] = "BenchPilotInstanceControl";
inline constexpr std::size_t kInstanceControlMappingSize = 1024;
// The longest text that is handed over, in UTF-16 units (the terminator takes the last two bytes).
inline constexpr std::size_t kMaxHandOverTextLength = kInstanceControlMappingSize / 2 - 1;

// Opens the mapping, creating it when it does not exist yet, and keeps it for the life of the
// process. True only for the call that created it (this process is the first instance); false when
// it existed, was already kept, or cannot be made.
bool CreateInstanceControlMapping();
// Leaves the kept mapping (the last holder's leaving removes it). For tests and a clean end.
void ReleaseInstanceControlMapping();

// Writes the text's bytes into the mapping; false when the mapping cannot be opened or the text does
// not fit (more than kMaxHandOverTextLength UTF-16 units). Nothing is written then.
bool WriteInstanceHandOverText(const std::string& text);
// The text in the mapping up to its first zero unit, with the bytes it was written with; empty when
// the mapping cannot be opened.
std::string ReadInstanceHandOverText();

// The text of the box shown when the running instance is busy.
std::string InstanceBusyMessage(const std::string& productName);

// Whether this process must end because a running instance took over the one argument of its
// command line, or refused it as busy (after telling the user). A file name relative to this
// process's working folder is handed over as the absolute name of the item it names here. False, so
// that this process starts as an instance of its own, for the first instance, for a number of
// arguments other than one, for an argument that does not fit the mapping, when no running instance
// answers, and when the running instance did not handle the argument.
bool HandOverToRunningInstance(const TCommandLine& commandLine);
// Whether another instance answers the query: false when the mapping was created just now, true
// when the hand-off already found one, else the search decides.
bool IsOtherInstanceRunning();

// Opens the receiving end for this application object: a handed-over text is read from the mapping
// and handled by the client (TClient2001::HandleHandedOverText). False with a message when the
// receiving end cannot be opened.
bool StartInstanceHandOffReceiver(TClient2001& client, std::string& error);
// At the end of the process: closes the receiving end (its socket and lock file go) and leaves the
// mapping (the block goes with its last holder).
void EndInstanceHandOff();
