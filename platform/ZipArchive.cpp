/*
 * Unpacks and builds ZIP archives through libzip handles that the two TImpl structs own. The
 * reader copies the names, sizes and link flags of the entries into FEntries while it is
 * constructed, and later calls address an entry by its index in that list. ReadEntryTo does the
 * unpacking for ReadEntry and ExtractEntryBeside: it passes pieces to a sink and adds to
 * FGivenOut, from which CheckLimits starts its total. The writer gathers entries in a memory
 * source; Finish closes the archive, reads its bytes back and hands them to the atomic file
 * replacement, after which no entry can be added.
 */
#include "platform/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/AtomicFile.h"

namespace {

std::string ZipErrorText(zip_error_t* error) {
  // A std::string cannot be built from a null pointer, hence the fallback.
  const char* text = zip_error_strerror(error);
  return text ? text : "unknown error";
}

std::string ArchiveErrorText(zip_t* za) { return ZipErrorText(zip_get_error(za)); }

std::string Refused(const std::string& archivePath) { return "The archive \"" + archivePath + "\" is refused: "; }

// Why the entry may not be unpacked ("" when it may).
std::string LimitReason(const TZipEntryInfo& e) {
  const std::string entry = "its entry \"" + e.Name + "\" unpacks to " + std::to_string(e.Size) + " bytes";
  if (e.Size > kZipMaxEntrySize)
    return entry + ", more than the limit of " + std::to_string(kZipMaxEntrySize) + " bytes for one entry";
  // Dividing the unpacked size avoids both an overflowing product and a division by zero. For
  // 2097152 bytes the quotient is 10485, so a packed size of 10484 is refused and 10485 passes.
  if (e.Size > kZipRatioFloor && e.Size / kZipMaxRatio > e.PackedSize)
    return entry + " from " + std::to_string(e.PackedSize) + ", more than the limit of " + std::to_string(kZipMaxRatio) +
           " times its packed size";
  return {};
}

std::string TotalReason() {
  return "its entries unpack to more than the limit of " + std::to_string(kZipMaxTotalSize) + " bytes for one archive";
}

}  // namespace

// ---- Reader ---------------------------------------------------------------------------------------

struct TZipReader::TImpl {
  zip_t* Archive = nullptr;
  std::string Path;
  // FImpl is complete before the body of the reader's constructor runs, so an exception thrown
  // there still closes the archive here.
  ~TImpl() {
    if (Archive) zip_discard(Archive);
  }
};

TZipReader::TZipReader(const std::string& archivePath, bool check) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Path = archivePath;
  int code = 0;
  FImpl->Archive = zip_open(archivePath.c_str(), ZIP_RDONLY | (check ? ZIP_CHECKCONS : 0), &code);
  if (!FImpl->Archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text is copied before zip_error_fini releases what the error holds.
    const std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    throw EZipError("Cannot open the archive \"" + archivePath + "\": " + text);
  }
  const zip_int64_t count = zip_get_num_entries(FImpl->Archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FImpl->Archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name)
      throw EZipError("Cannot read entry " + std::to_string(i) + " of the archive \"" + archivePath +
                      "\": " + ArchiveErrorText(FImpl->Archive));
    TZipEntryInfo e;
    e.Name = st.name;
    e.IsFolder = !e.Name.empty() && e.Name.back() == '/';
    // A size the archive does not state counts as 0, so ReadEntryTo fails at the first byte it
    // unpacks. An unstated packed size of 0 makes LimitReason refuse the entry once it is above
    // the ratio floor.
    e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.PackedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // The upper 16 bits hold a Unix file mode only when the entry was made on Unix. 0xA1FF0000
    // shifts down to 0xA1FF, whose type bits 0xA000 mean a symbolic link. When the attributes
    // cannot be read, IsLink stays false.
    if (zip_file_get_external_attributes(FImpl->Archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX)
      e.IsLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    FEntries.push_back(std::move(e));
  }
}

TZipReader::~TZipReader() = default;

void TZipReader::SetPassword(const std::string& password) {
  zip_set_default_password(FImpl->Archive, password.empty() ? nullptr : password.c_str());
}

void TZipReader::CheckLimits(const std::vector<size_t>& indexes) const {
  // Starts from what was given out already but does not change it, so asking twice costs nothing.
  // An index listed twice is counted twice.
  uint64_t total = FGivenOut;
  for (size_t index : indexes) {
    if (index >= FEntries.size()) continue;  // ReadEntryTo reports it
    const std::string reason = LimitReason(FEntries[index]);
    if (!reason.empty()) throw EZipLimitError(Refused(FImpl->Path) + reason);
    // The sum cannot wrap: one entry adds at most 256 MiB and the total is tested after each. Four
    // entries of 256 MiB reach the 1 GiB limit exactly and pass; one more byte is refused.
    total += FEntries[index].Size;
    if (total > kZipMaxTotalSize) throw EZipLimitError(Refused(FImpl->Path) + TotalReason());
  }
}

void TZipReader::ReadEntryTo(size_t index, const std::function<void(const char*, size_t)>& sink) const {
  const std::string name = index < FEntries.size() ? FEntries[index].Name : std::to_string(index);
  auto fail = [&](const std::string& why) -> EZipError {
    return EZipError("Cannot read the entry \"" + name + "\" of the archive \"" + FImpl->Path + "\": " + why);
  };
  if (index >= FEntries.size()) throw fail("no such entry");
  const TZipEntryInfo& entry = FEntries[index];
  // The stated sizes are checked before a byte is read; the bytes read never pass the stated size.
  CheckLimits({index});
  // Counted before the entry is opened, so a read that fails or is repeated uses up the reader's
  // total as well.
  FGivenOut += entry.Size;
  zip_file_t* file = zip_fopen_index(FImpl->Archive, index, 0);
  if (!file) throw fail(ArchiveErrorText(FImpl->Archive));
  uint64_t read = 0;
  try {
    std::vector<char> buffer(65536);
    for (;;) {
      const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
      if (n < 0) throw fail(ZipErrorText(zip_file_get_error(file)));
      if (n == 0) break;
      read += static_cast<uint64_t>(n);
      // Tested before the sink is called, so no byte beyond the stated size is handed on.
      if (read > entry.Size) throw fail("size does not match");
      sink(buffer.data(), static_cast<size_t>(n));
    }
  } catch (...) {
    // Covers failures of the sink too. The result of closing is ignored, because the exception
    // under way is the one to report.
    zip_fclose(file);
    throw;
  }
  // Stands outside the try block: the handle is gone even when closing fails, and the handler
  // above would close it a second time.
  if (zip_fclose(file) != 0) throw fail("damaged entry");
  // A short entry shows only here, after the sink has had its pieces, so a caller must discard
  // what it took when this throws.
  if (read != entry.Size) throw fail("size does not match");
}

std::string TZipReader::ReadEntry(size_t index) const {
  std::string bytes;
  // Memory use stays within the limit for one entry, since the stated size is checked before the
  // first piece arrives.
  ReadEntryTo(index, [&](const char* piece, size_t size) { bytes.append(piece, size); });
  return bytes;
}

std::string TZipReader::ExtractEntryBeside(size_t index, const std::string& path, unsigned mode) const {
  std::string temporary = path + ".tmp.XXXXXX";
  // mkostemp writes the chosen name over the X characters, so `temporary` holds the real path from
  // here on. When it fails there is no file to remove, and the error is thrown outside the try
  // block.
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  auto failure = [&](int code) {
    return EZipWriteError("Cannot write the file \"" + path + "\": " + std::strerror(code));
  };
  if (fd < 0) throw failure(errno);
  try {
    // mkostemp creates the file for its owner alone; fchmod sets the wanted mode without the
    // process's umask taking part.
    if (::fchmod(fd, mode) != 0) throw failure(errno);
    ReadEntryTo(index, [&](const char* piece, size_t size) {
      while (size > 0) {
        const ssize_t n = ::write(fd, piece, size);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the piece: of 65536 bytes, 40000 written leaves 25536 for
        // the next round. A result of 0 is turned into EIO, as the loop would otherwise spin.
        if (n <= 0) throw failure(n < 0 ? errno : EIO);
        piece += n;
        size -= static_cast<size_t>(n);
      }
    });
    // The data must be on disk before the caller renames the file, or a crash could leave the
    // final name on incomplete contents.
    if (::fsync(fd) != 0) throw failure(errno);
    const int closed = ::close(fd);
    // Cleared before the result is tested, so the handler does not close a descriptor number that
    // may belong to another file by then.
    fd = -1;
    if (closed != 0) throw failure(errno);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  return temporary;
}

// ---- Writer ---------------------------------------------------------------------------------------

struct TZipWriter::TImpl {
  zip_source_t* Buffer = nullptr;
  zip_t* Archive = nullptr;
  size_t Count = 0;
  ~TImpl() {
    // Set only while the writer is unfinished. Buffer is a separate reference, taken with
    // zip_source_keep, and is given back on its own.
    if (Archive) zip_discard(Archive);
    if (Buffer) zip_source_free(Buffer);
  }
};

TZipWriter::TZipWriter() : FImpl(std::make_unique<TImpl>()) {
  zip_error_t error;
  zip_error_init(&error);
  FImpl->Buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (FImpl->Buffer) {
    zip_source_keep(FImpl->Buffer);  // kept past zip_close, to read the archive's bytes out of it
    FImpl->Archive = zip_open_from_source(FImpl->Buffer, ZIP_TRUNCATE, &error);
  }
  if (!FImpl->Archive) {
    const std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    throw EZipError("Cannot start a new archive: " + text);
  }
  zip_error_fini(&error);
}

TZipWriter::~TZipWriter() = default;

size_t TZipWriter::Count() const { return FImpl->Count; }

void TZipWriter::Add(const std::string& entryName, std::string bytes, int level, const std::string& password) {
  if (!FImpl->Archive) throw EZipError("The archive was finished already");
  // An empty entry has no buffer: the library does not take one of length 0 into its keeping.
  void* data = nullptr;
  if (!bytes.empty()) {
    // The library reads the bytes when the archive is closed, long after this call, and releases
    // them with free; hence a malloc copy and not the string's own buffer.
    data = std::malloc(bytes.size());
    if (!data) throw EZipError("Out of memory for the entry \"" + entryName + "\"");
    std::memcpy(data, bytes.data(), bytes.size());
  }
  zip_source_t* source = zip_source_buffer(FImpl->Archive, data, bytes.size(), data ? 1 : 0);
  if (!source) {
    // No source was made, so the copy still belongs to this method.
    std::free(data);
    throw EZipError("Cannot add the entry \"" + entryName + "\": " + ArchiveErrorText(FImpl->Archive));
  }
  const zip_int64_t index = zip_file_add(FImpl->Archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The archive takes over the source only when the entry is added, for example not when the
    // name exists already. Freeing the source frees the copied bytes with it.
    zip_source_free(source);
    throw EZipError("Cannot add the entry \"" + entryName + "\": " + ArchiveErrorText(FImpl->Archive));
  }
  const zip_uint64_t i = static_cast<zip_uint64_t>(index);
  // Levels of 0 and below store the bytes, and levels above 9 are cut to 9, so 12 deflates at 9.
  const bool stored = level <= 0;
  if (zip_set_file_compression(FImpl->Archive, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                               stored ? 0 : static_cast<zip_uint32_t>(level > 9 ? 9 : level)) != 0 ||
      (!password.empty() && zip_file_set_encryption(FImpl->Archive, i, ZIP_EM_AES_256, password.c_str()) != 0))
    throw EZipError("Cannot set up the entry \"" + entryName + "\": " + ArchiveErrorText(FImpl->Archive));
  ++FImpl->Count;
}

void TZipWriter::AddLink(const std::string& entryName, const std::string& target) {
  // The link's target path is the content of the entry, stored uncompressed.
  Add(entryName, target, 0);
  const zip_int64_t index = zip_name_locate(FImpl->Archive, entryName.c_str(), ZIP_FL_ENC_UTF_8);
  // The mirror of the reader's test: S_IFLNK | 0777 is 0xA1FF, which shifted gives 0xA1FF0000.
  if (index < 0 || zip_file_set_external_attributes(FImpl->Archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                    static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16) != 0)
    throw EZipError("Cannot set up the link entry \"" + entryName + "\": " + ArchiveErrorText(FImpl->Archive));
}

void TZipWriter::Finish(const std::string& archivePath) {
  if (!FImpl->Archive) throw EZipError("The archive was finished already");
  // After a failed close the handle remains valid, so the error text can be taken from it and the
  // destructor still discards it.
  if (zip_close(FImpl->Archive) != 0) {
    const std::string text = ArchiveErrorText(FImpl->Archive);
    throw EZipError("Cannot write the archive \"" + archivePath + "\": " + text);
  }
  // A successful close has freed the handle. Null keeps the destructor from discarding it and
  // makes a later Add or Finish raise.
  FImpl->Archive = nullptr;
  std::string bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(FImpl->Buffer, &st) != 0 || zip_source_open(FImpl->Buffer) != 0)
    throw EZipError("Cannot write the archive \"" + archivePath + "\": " + ZipErrorText(zip_source_error(FImpl->Buffer)));
  bytes.resize(static_cast<size_t>(st.size));
  const zip_int64_t n = bytes.empty() ? 0 : zip_source_read(FImpl->Buffer, bytes.data(), bytes.size());
  zip_source_close(FImpl->Buffer);
  // The library writes nothing for an archive without entries: an empty archive is its end record.
  if (bytes.empty() && FImpl->Count == 0) bytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  if (n < 0 || static_cast<size_t>(n) != bytes.size())
    throw EZipError("Cannot write the archive \"" + archivePath + "\": the archive's bytes could not be read back");
  std::string error;
  // The target path is first touched here, so the failures above leave an existing file alone.
  if (!ReplaceFileAtomically(archivePath, bytes, kSharedFileMode, error))
    throw EZipError("Cannot write the archive: " + error);
}
