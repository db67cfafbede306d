// The desktop's list of recently used files: "recently-used.xbel" in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), in the desktop-bookmark format that file managers and
// file dialogs read. Adding an entry keeps every other entry of the file and replaces the file
// atomically; a file that cannot be read as that format is left as it is.
#pragma once

#include <cstdint>
#include <string>

// The list's file.
std::string RecentlyUsedFilePath();

// Adds or refreshes the entry of `uri` ("file:///..." or any other address) for the application
// `appName` (its count raised by one, its times set to now). `mimeType` is stored with a new
// entry. False with a text naming the file and the reason when the list cannot be read or written.
bool AddRecentlyUsedEntry(const std::string& uri, const std::string& mimeType, const std::string& appName,
                          std::string& error);

// "file://" + the absolute path, percent-encoded except for letters, digits, "/", "-", ".", "_"
// and "~". A relative path is taken from the current folder.
std::string FilePathToUri(const std::string& path);
