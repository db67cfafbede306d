/*
 * Wraps the POSIX file calls in functions that answer with a bool or an enum value, several of
 * them also filling an error text through Failure or SystemErrorText. Private helpers carry the
 * shared steps: OpenRegularFile serves the head read, the file flush and the copy; ReadOnInto ends
 * both whole-content readers; RemoveTreeAt recurses for RemoveFolderTree. No state is kept between
 * calls. Descriptors sit in TUniqueFd while they are used, and checks on opened files go through
 * the descriptor, so they concern the object that was opened even if its path is renamed
 * meanwhile.
 */
#include "platform/FileSystem.h"

#include "platform/PosixFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform_fs {

namespace {

// The error number is a parameter, so a caller can save errno before cleanup that might overwrite
// it, as ListFolder does around closedir.
std::string Failure(const std::string& what, const std::string& path, int code) {
  return SystemErrorText(what + " \"" + path + "\"", code);
}

// Link can only come out for a mode taken by lstat; stat reports what the link points to. Pipes,
// sockets and devices come out as Other.
TEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TEntryKind::File;
  if (S_ISDIR(mode)) return TEntryKind::Folder;
  if (S_ISLNK(mode)) return TEntryKind::Link;
  return TEntryKind::Other;
}

// Closes the descriptor and answers whether the close succeeded (a failing write-back shows there).
bool CloseChecked(TUniqueFd& fd) { return ::close(fd.Release()) == 0; }

// Opens a regular file for reading. Not blocking on the way in: a pipe or device is refused
// instead of waiting for a writer. Invalid (with the error) on failure.
TUniqueFd OpenRegularFile(const std::string& path, std::string& error) {
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) {
    error = Failure("Cannot open the file", path, errno);
    return fd;
  }
  struct stat st;
  // The kind is asked of the open descriptor, not of the path, so the answer holds for what will
  // be read. Reset then makes the descriptor invalid, which is what callers test.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "\"" + path + "\" is not a regular file";
    fd.Reset();
  }
  return fd;
}

// One write may take fewer bytes than offered: if 40960 of 65536 go out, the next round offers the
// remaining 24576 from where it stopped. On false, errno still holds the reason for the caller,
// and part of the data may already be written.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Removes the entry `name` of the folder open as parentFd. A folder is emptied first; one on
// another device than parentDevice is left alone when checkDevice is set.
bool RemoveTreeAt(int parentFd, const char* name, bool checkDevice, dev_t parentDevice, bool continueOnError) {
  // Works relative to the parent's descriptor, so renaming a folder higher up cannot redirect the
  // removal. Without AT_SYMLINK_NOFOLLOW a link to a folder would be taken for the folder itself.
  struct stat st;
  if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name, 0) == 0;
  // A differing device number means another file system is mounted here; its content is left
  // untouched and the entry counts as failed.
  if (checkDevice && st.st_dev != parentDevice) return false;

  TUniqueFd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) {
    // Replaced by a link or a file since it was examined: remove that entry only.
    if (errno == ELOOP || errno == ENOTDIR) return ::unlinkat(parentFd, name, 0) == 0;
    return false;
  }
  struct stat opened;
  // The name may have been given to another folder between the examination and the opening. Device
  // and inode together identify a folder, so a mismatch stops before anything inside is removed.
  if (::fstat(fd.Get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return false;
  // Removing entries needs write permission on the folder holding them: 0555 becomes 0755 here.
  // The result is not checked, because a folder that stays unwritable shows up as failed removals
  // below.
  if ((opened.st_mode & S_IWUSR) == 0) ::fchmod(fd.Get(), (opened.st_mode & 07777) | S_IWUSR);

  // The names are read first and removed afterwards, so that removal does not disturb the reading.
  const int ownFd = ::dup(fd.Get());
  // closedir closes the descriptor its stream was given, while fd is still needed as the parent of
  // the children; hence the stream gets a duplicate.
  if (ownFd < 0) return false;
  DIR* dir = ::fdopendir(ownFd);
  if (!dir) {
    ::close(ownFd);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);

  bool ok = true;
  for (const std::string& child : names) {
    // Children are checked against this folder's device, so a mount is noticed at whatever depth
    // it occurs. With continueOnError the loop goes on past a failure, but ok stays false.
    if (!RemoveTreeAt(fd.Get(), child.c_str(), true, opened.st_dev, continueOnError)) {
      ok = false;
      if (!continueOnError) break;
    }
  }
  fd.Reset();
  // Only an empty folder can be removed, so this is tried only when every child went; otherwise
  // the folder stays and the failure travels up to the outermost call.
  if (ok) ok = ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
  return ok;
}

}  // namespace

bool GetEntryInfo(const std::string& path, TEntryInfo& info, bool followLinks) {
  // Resetting first means that each false answer leaves Kind as Missing, not facts of an earlier
  // call.
  info = TEntryInfo();
  if (path.empty()) return false;
  struct stat st;
  const int r = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (r != 0) return false;
  info.Kind = KindOf(st.st_mode);
  info.Device = st.st_dev;
  info.Inode = st.st_ino;
  info.Permissions = st.st_mode & 07777;
  info.Owner = st.st_uid;
  info.Size = static_cast<uint64_t>(st.st_size);
  return true;
}

std::string GetEnvironmentValue(const char* name) {
  // An unset variable gives a null pointer, from which a std::string must not be built. The caller
  // cannot tell unset from set but empty.
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

uint32_t GetEffectiveUserId() { return static_cast<uint32_t>(::geteuid()); }

int GetCurrentProcessId() { return static_cast<int>(::getpid()); }

std::string GetCurrentFolder() {
  std::vector<char> buffer(PATH_MAX);
  // ERANGE says only that the buffer was too short, so it is doubled and the call repeated, for
  // example 4096 to 8192. Other errors, such as a working folder that was removed, give the empty
  // answer.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  std::string folder(buffer.data());
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string ResolvePath(const std::string& path) {
  if (path.empty()) return {};
  // With a null second argument realpath allocates the result itself, which is why it has to be
  // freed here.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool EnsureOwnFolder(const std::string& folder, const TOwnFolderRule& rule, std::string& error) {
  // Creating first and examining afterwards leaves no gap between a check for existence and the
  // creation. EEXIST is no failure yet: whatever is there has to pass the same checks as a new
  // folder.
  const bool created = ::mkdir(folder.c_str(), 0700) == 0;
  if (!created && errno != EEXIST) {
    error = Failure("Cannot create the folder", folder, errno);
    return false;
  }
  if (created) ::chmod(folder.c_str(), 0700);  // the creation mask may have taken bits away
  struct stat st;
  // With lstat a link is seen as a link and fails the folder test below, even when it points to a
  // suitable folder.
  if ((rule.FollowLinks ? ::stat(folder.c_str(), &st) : ::lstat(folder.c_str(), &st)) != 0) {
    error = Failure("Cannot examine the folder", folder, errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "The folder \"" + folder + "\" is refused: it is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    error = "The folder \"" + folder + "\" is refused: it belongs to another user";
    return false;
  }
  // One forbidden bit is enough to refuse: with 077, mode 0750 leaves 050 and is refused, while
  // 0700 leaves 0 and passes. An existing folder's mode is not corrected.
  if ((st.st_mode & rule.ForbiddenBits) != 0) {
    error = "The folder \"" + folder + "\" is refused: " + rule.ForbiddenReason;
    return false;
  }
  return true;
}

bool EnsurePrivateFolder(const std::string& folder, std::string& error) {
  return EnsureOwnFolder(folder, {false, 077, "other users may open it"}, error);
}

bool CreateNewFile(const std::string& path, unsigned mode, std::string& error) {
  // O_EXCL together with O_CREAT makes the existence check and the creation one step, so of two
  // processes creating the same name only one succeeds.
  TUniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.Valid()) {
    error = Failure("Cannot create the file", path, errno);
    return false;
  }
  // The mode asked for, whatever the process's creation mask took away.
  ::fchmod(fd.Get(), mode);
  if (!CloseChecked(fd)) {
    error = Failure("Cannot create the file", path, errno);
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& error) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    error = Failure("Cannot list the folder", folder, errno);
    return false;
  }
  // readdir returns null both at the end and on an error; only errno tells them apart. It is
  // therefore cleared before each call, also after emplace_back, whose allocation could have set
  // it.
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    errno = 0;
  }
  const int readError = errno;
  ::closedir(dir);
  // On this failure names keeps the entries read before the error, so the list must not be taken
  // as complete.
  if (readError != 0) {
    error = Failure("Cannot list the folder", folder, readError);
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path, std::string& error) {
  struct stat st;
  // lstat keeps a link to a folder removable as a link. When nothing is there the test is simply
  // false, and unlink below supplies the reason for the message.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = "\"" + path + "\" is a folder, not a file";
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    error = Failure("Cannot delete the file", path, errno);
    return false;
  }
  return true;
}

bool RemoveFolderTree(const std::string& folder, bool continueOnError) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now, so "///" has become "/" and is refused here like the root
  // itself.
  if (path.empty() || path == "/") return false;

  std::string parent;
  std::string name;
  // Splits into the parent to open and the name to remove in it: "/a/b" gives "/a" and "b", "/a"
  // gives "/" and "a", and "a" gives "." and "a".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    parent = ".";
    name = path;
  } else {
    parent = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  // The system does not remove a folder under the name "." or "..", so the real path is used
  // instead. A resolved path never ends in either, so this calls itself once at most.
  if (name == "." || name == "..") {
    const std::string resolved = ResolvePath(path);
    if (resolved.empty() || resolved == "/") return false;
    return RemoveFolderTree(resolved, continueOnError);
  }
  TUniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parentFd.Valid()) return false;
  // The device check is off for the outermost entry, so the 0 is not looked at. If the path names
  // a file or a link, that entry is simply unlinked.
  return RemoveTreeAt(parentFd.Get(), name.c_str(), false, 0, continueOnError);
}

bool AddOwnerWritePermission(const std::string& path, std::string& error) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    error = Failure("Cannot examine", path, errno);
    return false;
  }
  // chmod follows links, so going on with a link would change its target. An entry that already
  // has the bit is left untouched.
  if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0) return true;
  // The other mode bits are kept: 0444 becomes 0644.
  if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
    error = Failure("Cannot change the permissions of", path, errno);
    return false;
  }
  return true;
}

bool SetPermissions(const std::string& path, uint32_t permissions, std::string& error) {
  // Bits beyond the twelve permission bits are dropped, so a full st_mode may be passed. A link is
  // followed, and its target changes.
  if (::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) != 0) {
    error = Failure("Cannot change the permissions of", path, errno);
    return false;
  }
  return true;
}

namespace {

// Reads on from the descriptor into `bytes` after the `got` bytes it holds, up to `limit` bytes in
// all or the end, growing it with what is read (so that a large limit costs nothing for a small
// file), and cuts it to what was read. Answers 0, or the read's error number with `bytes` emptied.
int ReadOnInto(int fd, std::string& bytes, size_t got, size_t limit) {
  // The size of bytes is the room and got the part filled. Starting empty with a limit of 10000,
  // the room grows 4096, 8192, 10000 as it fills; a limit of 0 reads nothing and succeeds.
  while (got < limit) {
    if (got == bytes.size()) bytes.resize(std::min(limit, std::max<size_t>(2 * got, 4096)));
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, bytes.data() + got, bytes.size() - got); });
    if (n < 0) {
      // Saved before clear, so that the number returned is the one read left.
      const int failed = errno;
      bytes.clear();
      return failed;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return 0;
}

}  // namespace

bool ReadFileHead(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error) {
  bytes.clear();
  TUniqueFd fd = OpenRegularFile(path, error);
  if (!fd.Valid()) return false;
  if (const int failed = ReadOnInto(fd.Get(), bytes, 0, maxBytes)) {
    error = Failure("Cannot read the file", path, failed);
    return false;
  }
  return true;
}

bool ReadAllFileBytes(const std::string& path, std::string& bytes, int& errorNumber, bool& openFailed) {
  bytes.clear();
  errorNumber = 0;
  openFailed = false;
  // Opened without O_NONBLOCK and without a kind check, unlike OpenRegularFile: a pipe is
  // accepted, and the call may wait for its writer.
  TUniqueFd fd(RetryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!fd.Valid()) {
    errorNumber = errno;
    openFailed = true;
    return false;
  }
  // Small files (most are) are read into a block of their own, without asking for their length;
  // a larger one is then sized from its length, with a byte more so that its end needs no growth.
  char first[16384];
  size_t got = 0;
  // A short read is not the end of a file, only a read of 0 is; so the loop goes on until the
  // block is full or the end is met.
  while (got < sizeof first) {
    const ssize_t n = RetryOnEintr([&] { return ::read(fd.Get(), first + got, sizeof first - got); });
    if (n < 0) {
      errorNumber = errno;
      return false;
    }
    if (n == 0) {
      bytes.assign(first, got);
      return true;
    }
    got += static_cast<size_t>(n);
  }
  struct stat st;
  const size_t length = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  // For a file of 40000 bytes the room is max(40001, 32768) = 40001: the rest fills 40000, and the
  // spare byte lets the next read report the end. Where the length is 0 or unknown, the room is
  // 32768 and grows as needed.
  bytes.resize(std::max(length + 1, 2 * got));
  std::memcpy(bytes.data(), first, got);
  errorNumber = ReadOnInto(fd.Get(), bytes, got, std::numeric_limits<size_t>::max());
  return errorNumber == 0;
}

bool SyncFile(const std::string& path, std::string& error) {
  TUniqueFd fd = OpenRegularFile(path, error);
  if (!fd.Valid()) return false;
  // EINVAL means that this kind of file does not support flushing, so it is not reported as lost
  // data.
  if (CountedFsync(fd.Get()) != 0 && errno != EINVAL) {
    error = Failure("Cannot flush the file", path, errno);
    return false;
  }
  return true;
}

bool SyncFolder(const std::string& folder, std::string& error) {
  TUniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) {
    error = Failure("Cannot open the folder", folder, errno);
    return false;
  }
  // Some file systems cannot flush a folder; that is not a failure of the caller's write.
  if (CountedFsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS) {
    error = Failure("Cannot flush the folder", folder, errno);
    return false;
  }
  return true;
}

TRenameResult RenameEntry(const std::string& from, const std::string& to, std::string& error) {
  if (CountedRename(from.c_str(), to.c_str()) == 0) return TRenameResult::Done;
  // Saved at once, because building the message may change errno, and the number is needed again
  // to choose the result.
  const int code = errno;
  error = SystemErrorText("Cannot rename \"" + from + "\" to \"" + to + "\"", code);
  // EXDEV means that the two names lie on different file systems, where no rename can work but a
  // copy still may; hence an answer of its own.
  return code == EXDEV ? TRenameResult::CrossDevice : TRenameResult::Failed;
}

bool CopyFileToNew(const std::string& from, const std::string& to, uint32_t permissions, std::string& error) {
  TUniqueFd in = OpenRegularFile(from, error);
  if (!in.Valid()) return false;
  // Mode 0600 keeps the unfinished copy closed to other users; the requested permissions are set
  // only after the content is written.
  TUniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.Valid()) {
    error = Failure("Cannot create the file", to, errno);
    return false;
  }
  // Defined only after `to` was created here, since it removes that file: an earlier failure, such
  // as a name already taken, must leave the existing entry alone.
  auto fail = [&](const std::string& what, const std::string& path, int code) {
    error = Failure(what, path, code);
    out.Reset();
    ::unlink(to.c_str());
    return false;
  };
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = RetryOnEintr([&] { return ::read(in.Get(), buffer.data(), buffer.size()); });
    if (n < 0) return fail("Cannot read the file", from, errno);
    if (n == 0) break;
    if (!WriteAll(out.Get(), buffer.data(), static_cast<size_t>(n))) return fail("Cannot write the file", to, errno);
  }
  if (::fchmod(out.Get(), static_cast<mode_t>(permissions & 07777)) != 0) return fail("Cannot set the permissions of", to, errno);
  if (CountedFsync(out.Get()) != 0 && errno != EINVAL) return fail("Cannot flush the file", to, errno);
  // Write errors can surface as late as the close, so it is checked too. CloseChecked has given up
  // the descriptor by then, and only the file remains to be removed.
  if (!CloseChecked(out)) {
    error = Failure("Cannot write the file", to, errno);
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

}  // namespace platform_fs
