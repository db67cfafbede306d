// The first run of this installation for the user, and the copy of the newest earlier
// installation's settings into this one: its resource allocation file and the "Forms" and "Recent
// Documents" subkeys of its client settings key. Registry subkeys travel as registry export files
// whose key lines are rewritten for the new place (ReplaceRegistryKeyInRegFile), which the settings
// archive's reader uses as well.
//
// A = the user's application-data folder of this installation (SpecialFolder_KorvanApplicationData),
// K = the client settings key (SpecialKey_SoftwareKorvanAppZeb). Main thread only.
#pragma once

#include <string>

// Whether this is the user's first run of this installation: false in test mode; otherwise true
// when A holds no regular file directly (folders and hidden dot-files do not count). A true answer
// is kept for the rest of the process, so the answer stays the same after files were written; a
// false answer is worked out again on the next call.
bool IsFirstRun();
// Forgets a kept true answer of IsFirstRun (for tests that start over).
void ForgetFirstRunAnswer();

// Copies the newest earlier installation's settings (nothing when there is none): its "ZEB.RAF"
// replaces A's (atomically; a file that cannot be read or written is reported on standard error
// and the rest goes on), then CopyRegistrySubkey for "Forms" and "Recent Documents" with the
// backup files A + "/OptionsBackup_Forms.Reg" and A + "/OptionsBackup_RecentDocuments.Reg".
void MigratePreviousVersionSettings();

// Copies HKEY_CURRENT_USER\<sourceKey>\<subkey> with everything below it to
// HKEY_CURRENT_USER\<K>\<subkey> through an export into `backupFile`, the rewrite of its key lines
// and an import; the backup file is deleted before and after. Nothing happens when the source
// subkey does not exist. A failing export or import leaves the registry as it was.
void CopyRegistrySubkey(const std::string& sourceKey, const std::string& subkey, const std::string& backupFile);

// Rewrites a registry export file (UTF-16LE with its byte-order mark): every line that begins with
// "[" + oldPath (compared without regard to case) begins with "[" + newPath instead; other lines
// stay as they are. The file is written anew with the mark and CR LF after every line, atomically.
// Equal paths leave the file untouched. Raises Exception naming the file when it cannot be read or
// written (the old file then stays as it was).
void ReplaceRegistryKeyInRegFile(const std::string& oldPath, const std::string& newPath, const std::string& fileName);
