// Process strings: "Server:Process" names a command of a server. The server name stands before the
// first ":", the process name after it (later colons belong to the process name). A text without
// ":" is a process name alone; who reads it says which server that means.
#pragma once

#include <string>
#include <string_view>

// The server name of the host's own commands.
inline constexpr std::string_view kClientServerName = "Client";
// The server name the command router gives a process string without a server.
inline constexpr std::string_view kAllServerName = "All";

// Splits a process string; without ":" the server is defaultServer and the whole text is the
// process name.
inline void SplitProcessString(std::string_view processString, std::string& serverName, std::string& processName,
                               std::string_view defaultServer) {
  const size_t colon = processString.find(':');
  serverName = colon == std::string_view::npos ? defaultServer : processString.substr(0, colon);
  processName = colon == std::string_view::npos ? processString : processString.substr(colon + 1);
}
