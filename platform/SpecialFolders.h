// The user's and the installation's standard folders, mapped onto the XDG base and user folders.
//
// Each function answers an absolute path without a trailing "/", or an empty text when the folder
// has no meaning here. Nothing is created, except by ForceUserFolder and GetUserTempFolder. The
// answers are worked out on every call from the environment (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, TMPDIR and the user's "user-dirs.dirs"), so
// tests point them at temporary folders by setting those variables.
#pragma once

#include <string>

// The user's home folder: $HOME when it is an absolute path, else the home folder of the user's
// account; empty when neither is known.
std::string GetHomeFolder();

// Roaming application data: $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string SpecialFolder_ApplicationData();
// Local application data: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string SpecialFolder_LocalApplicationData();
// The user's cache folder: $XDG_CACHE_HOME when absolute, else ~/.cache.
std::string SpecialFolder_UserCache();

// The user's folders that the program writes in.
enum class TUserFolderKind { Configuration, Data, Cache };

// The folder `relative` (names joined by "/", none of them "." or "..") below the user's folder of
// that kind (SpecialFolder_ApplicationData, SpecialFolder_LocalApplicationData,
// SpecialFolder_UserCache), answered in `folder` without a trailing "/"; missing folders are made
// with mode 0700. Every folder below the user's folder down to that one, found or made, must be a
// folder owned by the process's user that neither its group nor other users may write to; the
// first that is not is refused before anything is made in it: false, with a message naming it, as
// when a folder cannot be made or the user's folder is unknown. The user's folder itself may be
// shared (like the system's temporary folder); it is made when missing, not checked.
bool ForceUserFolder(TUserFolderKind kind, const std::string& relative, std::string& folder, std::string& error);

// The XDG user folders as "user-dirs.dirs" in the configuration folder names them
// (XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR, XDG_TEMPLATES_DIR); else ~/Desktop, ~/Documents, ~/Templates.
std::string SpecialFolder_Desktop();
std::string SpecialFolder_MyDocuments();
std::string SpecialFolder_CommonDocumnetTemplates();

// The folders shared by all users of the installation: "AllUsers/ApplicationData",
// "AllUsers/Documents" and "AllUsers/Templates" in the installation folder.
std::string SpecialFolder_AllUserApplicationData();
std::string SpecialFolder_AllUserDocuments();
std::string SpecialFolder_TemplatesForAllUsers();

// There is no Windows folder: always empty.
std::string SpecialFolder_Windows();

// The system's temporary folder: $TMPDIR when absolute, else "/tmp".
std::string GetSystemTempFolder();

// The user's own folder for temporary files and, without $XDG_RUNTIME_DIR, for the runtime folder
// of named objects: "zeb-" + user id in the system's temporary folder, made with mode 0700 when
// missing. Anyone may make that name first, so when it is refused (a link, no folder, another
// user's, open to others) or cannot be made, the same name in a folder the user owns takes its
// place: in $XDG_RUNTIME_DIR when it is set (absolute), else in the cache folder (made with its
// parents when missing). Every start of the user makes the same choice. Answers the path without
// a trailing "/"; false with a message naming both folders and why each was refused.
bool GetUserTempFolder(std::string& folder, std::string& error);

// The installation folder: the folder that holds the installation's "System" folder (and so the
// machine registry hive and the all-users folders). Until it is set it is the folder of the running
// program. The locations module sets it once it knows the installation's layout; tests set it to a
// temporary folder. An empty text goes back to the default. Answers the path with a trailing "/".
void SetInstallationFolder(const std::string& folder);
std::string GetInstallationFolder();
