/*
 * Seals text with a user's key held in a file and opens it again. Protecting loads the key, or
 * makes it and reads it back, then packs nonce and box into one buffer that becomes base64 behind
 * the prefix. Opening runs that path backwards but never makes a key, and it checks the form of
 * the text before it touches the key file. The key is read afresh on every call that needs it, so
 * the file is the only key state that calls and processes share.
 */
#include "platform/DataProtection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/PosixFd.h"

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

[[noreturn]] void Refuse(const std::string& keyFile, const std::string& reason) {
  throw EDataProtectionError("The data protection key file \"" + keyFile + "\" cannot be used: " + reason);
}

// sodium_init answers 1 when the library is already initialised, so only a negative value is a
// failure. The static keeps the result: after a failure each later call raises again.
void InitialiseSodium() {
  static const int status = ::sodium_init();
  if (status < 0) throw EDataProtectionError("The cryptography library cannot be initialised");
}

// A key held in memory that is wiped when it goes.
struct TKey {
  unsigned char Bytes[kKeySize];
  TKey() { ::sodium_memzero(Bytes, sizeof Bytes); }
  ~TKey() { ::sodium_memzero(Bytes, sizeof Bytes); }
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
};

class TFd {
 public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() { if (FFd >= 0) ::close(FFd); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Reads and checks the key file. False when there is none.
bool ReadKeyFile(const std::string& keyFile, TKey& key) {
  // O_NOFOLLOW turns a link in the last path component into ELOOP, and O_NONBLOCK keeps a FIFO of
  // that name from hanging the open. The checks below use the descriptor, not the path, so they
  // hold for the very file that is read.
  int fd = ::open(keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT) return false;
    if (error == ELOOP) Refuse(keyFile, "it is a symbolic link");
    Refuse(keyFile, std::strerror(error));
  }
  TFd file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) Refuse(keyFile, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) Refuse(keyFile, "it is not a regular file");
  if (info.st_uid != ::geteuid()) Refuse(keyFile, "it belongs to another user");
  // Mode 0640 leaves 040 here and is refused; 0600 leaves 0 and passes.
  if ((info.st_mode & 077) != 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    Refuse(keyFile, std::string("its group or other users have access to it (mode ") + mode + ")");
  }
  if (info.st_size != static_cast<off_t>(kKeySize)) Refuse(keyFile, "it does not hold one key of 32 bytes");
  size_t done = 0;
  while (done < kKeySize) {
    ssize_t n = ::read(fd, key.Bytes + done, kKeySize - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Refuse(keyFile, std::strerror(errno));
    if (n == 0) Refuse(keyFile, "it does not hold one key of 32 bytes");
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes a new key file: written whole into a temporary file of mode 0600 in the same folder, then
// linked to its name, which fails rather than replace a key file that appeared meanwhile. False when
// another process made the key file first.
bool CreateKeyFile(const std::string& keyFile) {
  const std::string folder = FolderOf(keyFile);
  std::string error;
  if (!ForcePrivateFolders(folder, error)) Refuse(keyFile, error);

  TKey key;
  ::randombytes_buf(key.Bytes, sizeof key.Bytes);
  // A hard link cannot cross file systems, hence the same folder.
  std::string temporary = folder + "/.zeb-key-XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) Refuse(keyFile, std::string("no temporary file can be made beside it: ") + std::strerror(errno));
  bool written;
  {
    // The bytes are synced before link gives them their final name, so another process never finds
    // a partly written key under keyFile.
    TFd file(fd);
    written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, key.Bytes, sizeof key.Bytes) && CountedFsync(fd) == 0;
  }
  int linkError = 0;
  if (written && ::link(temporary.c_str(), keyFile.c_str()) != 0) linkError = errno;
  int writeError = written ? 0 : errno;
  ::unlink(temporary.c_str());
  if (!written) Refuse(keyFile, std::string("it cannot be written: ") + std::strerror(writeError));
  if (linkError == EEXIST) return false;
  if (linkError != 0) Refuse(keyFile, std::string("it cannot be created: ") + std::strerror(linkError));

  // Syncing the folder makes the new name itself durable. This is best effort: the key is already
  // in place, so a failure here is not reported.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    CountedFsync(dir);
    ::close(dir);
  }
  return true;
}

void GetOrCreateKey(const std::string& keyFile, TKey& key) {
  if (ReadKeyFile(keyFile, key)) return;
  CreateKeyFile(keyFile);  // another process may have been first: either way one key file exists now
  // Reading back, rather than keeping the generated bytes, makes processes that raced use the one
  // key that won, and puts a new file through the same checks.
  if (!ReadKeyFile(keyFile, key)) Refuse(keyFile, "it vanished right after it was made");
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  // The macro's length counts the closing NUL, which the resize cuts off: the 46 bytes sealed from
  // a six-byte secret give 64 characters in a buffer of 65.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  ::sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
  text.resize(std::strlen(text.c_str()));
  return text;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>& bytes) {
  // An upper bound, cut to the real length at the end: 64 characters reserve 51 bytes.
  bytes.assign(text.size() / 4 * 3 + 3, 0);
  size_t length = 0;
  const char* end = nullptr;
  if (::sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  // Given an end pointer, the decoder stops at a foreign character without failing, so leftover
  // text has to be refused here.
  if (end != text.data() + text.size()) return false;
  bytes.resize(length);
  return true;
}

}  // namespace

bool IsProtectedText(const std::string& text) { return text.rfind(kProtectedTextPrefix, 0) == 0; }

std::string ProtectUserText(const std::string& plainText, const std::string& keyFilePath) {
  InitialiseSodium();
  TKey key;
  GetOrCreateKey(keyFilePath, key);

  // The nonce takes 24 bytes, the authentication tag 16 and the ciphertext as many as the secret,
  // so an empty secret still gives 40.
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plainText.size());
  unsigned char* nonce = sealed.data();
  ::randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  ::crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plainText.data()), plainText.size(), nonce,
                          key.Bytes);
  return kProtectedTextPrefix + ToBase64(sealed);
}

bool TryUnprotectUserText(const std::string& protectedText, const std::string& keyFilePath, std::string& plainText) {
  plainText.clear();
  if (!IsProtectedText(protectedText)) return false;
  InitialiseSodium();
  std::vector<unsigned char> sealed;
  if (!FromBase64(protectedText.substr(std::strlen(kProtectedTextPrefix)), sealed)) return false;
  // A shorter buffer would make the subtractions below wrap around. Exactly 40 bytes is valid and
  // opens to an empty text.
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;

  TKey key;
  if (!ReadKeyFile(keyFilePath, key)) return false;
  const size_t boxSize = sealed.size() - crypto_secretbox_NONCEBYTES;
  std::string plain(boxSize - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified here; plainText is assigned only after that succeeds, so a caller never
  // gets unverified bytes.
  if (::crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   sealed.data() + crypto_secretbox_NONCEBYTES, boxSize, sealed.data(),
                                   key.Bytes) != 0)
    return false;
  plainText = std::move(plain);
  return true;
}
