// The preference archive, the older form in which the host's preferences go into a file: a ZIP
// archive (names only) holding, in this order, "OptionsBackup.Reg" (the registry export of every
// server's options, GetPreferencesKeyFullPath), "OptionsBackup.Ini" (section "Preference Key",
// "KeyFullPath" = the exported path) and the client's files "ZarnPCB.dft", "ZarnSCH.dft",
// "ZarnSCH.MMsdft", "ZEB.RAF", "ZEB.RCS" of the user's application-data folder (missing ones are
// left out). TSystemPreferences::SavePreferencesToFile writes it; the settings archive's reader
// still imports it.
//
// The export's copy holds the portal account's "Username" and "Password" (server "KorvanPortal",
// section "Account") as empty texts. Other servers' option values go into the archive as they are.
#pragma once

#include <string>
#include <vector>

// The client's preference files that the archive carries, in archive order.
const std::vector<std::string>& PreferenceArchiveClientFiles();

// Empties the values "Username" and "Password" of the portal account's key in a registry export
// file below the exported key `exportedPath` (rewriting the file; nothing changes when the key is
// not in it). Raises Exception naming the file when it cannot be read or written.
void BlankPortalCredentialsInRegFile(const std::string& fileName, const std::string& exportedPath);
