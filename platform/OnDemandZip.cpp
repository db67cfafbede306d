// The ZIP library's functions that the runtime calls, each loading the library at its first use
// (see OnDemandLibrary.h).
#define ZIP_EXTERN  // declared without the header's export mark: the forwarders are not exported
#include <zip.h>

#include "platform/OnDemandLibrary.h"

#ifndef ZEB_ZIP_LIBRARY
#error "ZEB_ZIP_LIBRARY names the ZIP library's file"
#endif

// Shared by all the forwarders below. Archives, sources and files made through one forwarder can
// be handed to another, because every pointer is looked up in this same library.
ZEB_ON_DEMAND_LIBRARY(ZipLibrary, ZEB_ZIP_LIBRARY)

#define ZEB_ZIP(name) ZEB_ON_DEMAND(ZipLibrary(), name)

extern "C" {

// On failure the result is null and the code goes to `error`, since there is no archive to ask for
// it.
ZEB_FORWARDER zip_t* zip_open(const char* path, int flags, int* error) { return ZEB_ZIP(zip_open)(path, flags, error); }
// On success the archive takes over the source; on failure the source still belongs to the caller,
// who must free it.
ZEB_FORWARDER zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error) {
  return ZEB_ZIP(zip_open_from_source)(source, flags, error);
}
// This is where changes are written. When it fails, the archive stays open and must still be given
// to zip_discard, or it leaks.
ZEB_FORWARDER int zip_close(zip_t* archive) { return ZEB_ZIP(zip_close)(archive); }
// Frees the archive without writing its changes; it cannot fail, so it also serves as the way out
// after a failed zip_close.
ZEB_FORWARDER void zip_discard(zip_t* archive) { ZEB_ZIP(zip_discard)(archive); }
// The error belongs to the archive: read it before the archive is closed or discarded, and do not
// free it.
ZEB_FORWARDER zip_error_t* zip_get_error(zip_t* archive) { return ZEB_ZIP(zip_get_error)(archive); }
ZEB_FORWARDER zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) {
  return ZEB_ZIP(zip_get_num_entries)(archive, flags);
}
// Answers -1 when the name is not found, while 0 is a valid index. Test the sign before passing
// the result to functions that take an unsigned index, where -1 would turn into a huge number.
ZEB_FORWARDER zip_int64_t zip_name_locate(zip_t* archive, const char* name, zip_flags_t flags) {
  return ZEB_ZIP(zip_name_locate)(archive, name, flags);
}
ZEB_FORWARDER int zip_set_default_password(zip_t* archive, const char* password) {
  return ZEB_ZIP(zip_set_default_password)(archive, password);
}

// An error object of the caller's own must be initialised here or by zip_error_init_with_code
// before use, and released with zip_error_fini.
ZEB_FORWARDER void zip_error_init(zip_error_t* error) { ZEB_ZIP(zip_error_init)(error); }
ZEB_FORWARDER void zip_error_init_with_code(zip_error_t* error, int code) {
  ZEB_ZIP(zip_error_init_with_code)(error, code);
}
ZEB_FORWARDER void zip_error_fini(zip_error_t* error) { ZEB_ZIP(zip_error_fini)(error); }
// The text is owned by the error object and is gone after zip_error_fini, so copy it first if it
// is needed longer.
ZEB_FORWARDER const char* zip_error_strerror(zip_error_t* error) { return ZEB_ZIP(zip_error_strerror)(error); }

// Answers the new entry's index, or -1. As with zip_open_from_source, the source changes hands
// only on success; after a failure the caller frees it.
ZEB_FORWARDER zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags) {
  return ZEB_ZIP(zip_file_add)(archive, name, source, flags);
}
ZEB_FORWARDER zip_error_t* zip_file_get_error(zip_file_t* file) { return ZEB_ZIP(zip_file_get_error)(file); }
ZEB_FORWARDER int zip_file_get_external_attributes(zip_t* archive, zip_uint64_t index, zip_flags_t flags,
                                                   zip_uint8_t* system, zip_uint32_t* attributes) {
  return ZEB_ZIP(zip_file_get_external_attributes)(archive, index, flags, system, attributes);
}
ZEB_FORWARDER int zip_file_set_external_attributes(zip_t* archive, zip_uint64_t index, zip_flags_t flags,
                                                   zip_uint8_t system, zip_uint32_t attributes) {
  return ZEB_ZIP(zip_file_set_external_attributes)(archive, index, flags, system, attributes);
}
ZEB_FORWARDER int zip_file_set_encryption(zip_t* archive, zip_uint64_t index, zip_uint16_t method,
                                          const char* password) {
  return ZEB_ZIP(zip_file_set_encryption)(archive, index, method, password);
}
ZEB_FORWARDER int zip_set_file_compression(zip_t* archive, zip_uint64_t index, zip_int32_t method,
                                           zip_uint32_t level) {
  return ZEB_ZIP(zip_set_file_compression)(archive, index, method, level);
}
// The file opened here is released with zip_fclose and has its own error, read through
// zip_file_get_error.
ZEB_FORWARDER zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  return ZEB_ZIP(zip_fopen_index)(archive, index, flags);
}
// Answers the number of bytes read, 0 at the end and -1 on failure, so a read loop must tell the
// last two apart.
ZEB_FORWARDER zip_int64_t zip_fread(zip_file_t* file, void* buffer, zip_uint64_t count) {
  return ZEB_ZIP(zip_fread)(file, buffer, count);
}
ZEB_FORWARDER int zip_fclose(zip_file_t* file) { return ZEB_ZIP(zip_fclose)(file); }
ZEB_FORWARDER void zip_stat_init(zip_stat_t* stat) { ZEB_ZIP(zip_stat_init)(stat); }
ZEB_FORWARDER int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
  return ZEB_ZIP(zip_stat_index)(archive, index, flags, stat);
}

// The data is not copied: it must stay valid until the source is done with it, which for an added
// entry means until the archive is closed. A nonzero `freeData` lets the library release it with
// free(), so it must then come from malloc.
ZEB_FORWARDER zip_source_t* zip_source_buffer(zip_t* archive, const void* data, zip_uint64_t length, int freeData) {
  return ZEB_ZIP(zip_source_buffer)(archive, data, length, freeData);
}
// Needs no archive, so failures go to `error`; the buffer rules are those of zip_source_buffer.
ZEB_FORWARDER zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t length, int freeData,
                                                     zip_error_t* error) {
  return ZEB_ZIP(zip_source_buffer_create)(data, length, freeData, error);
}
ZEB_FORWARDER int zip_source_open(zip_source_t* source) { return ZEB_ZIP(zip_source_open)(source); }
ZEB_FORWARDER zip_int64_t zip_source_read(zip_source_t* source, void* buffer, zip_uint64_t count) {
  return ZEB_ZIP(zip_source_read)(source, buffer, count);
}
ZEB_FORWARDER int zip_source_stat(zip_source_t* source, zip_stat_t* stat) {
  return ZEB_ZIP(zip_source_stat)(source, stat);
}
ZEB_FORWARDER int zip_source_close(zip_source_t* source) { return ZEB_ZIP(zip_source_close)(source); }
ZEB_FORWARDER zip_error_t* zip_source_error(zip_source_t* source) { return ZEB_ZIP(zip_source_error)(source); }
// Adds a reference, so that a source handed to an archive can still be read after the archive is
// closed; each keep needs its own zip_source_free.
ZEB_FORWARDER void zip_source_keep(zip_source_t* source) { ZEB_ZIP(zip_source_keep)(source); }
ZEB_FORWARDER void zip_source_free(zip_source_t* source) { ZEB_ZIP(zip_source_free)(source); }

}  // extern "C"
