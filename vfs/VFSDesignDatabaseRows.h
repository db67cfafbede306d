// Private to the design-database provider (vfs/VFSDesignDatabase.h): the constants and helpers
// that its row statements and its operations share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vfs/VFSDBEngine.h"
#include "vfs/VFSInterface.h"

namespace ddb_rows {

inline constexpr int32_t kRootID = 1;
// Contents longer than this are stored compressed.
inline constexpr size_t kCompressAbove = 1024;
// Contents stay within what an item's 32-bit size can tell.
inline constexpr size_t kMaxContent = 0x7FFFFFFF;

inline constexpr uint64_t kRecycleFields = VFS_FIELD_NAME | VFS_FIELD_PARENTID | VFS_FIELD_TEXT(1) |
                                           VFS_FIELD_TEXT(2) | VFS_FIELD_TEXT(3) | VFS_FIELD_TEXT(4);
inline constexpr uint64_t kShortcutFields = VFS_FIELD_NAME | VFS_FIELD_EDITORNAME | VFS_FIELD_PARENTID |
                                            VFS_FIELD_ATTRIBUTES | VFS_FIELD_TEXT(1) | VFS_FIELD_TEXT(2) |
                                            VFS_FIELD_TEXT(3) | VFS_FIELD_TEXT(4) | VFS_FIELD_TEXT(5) |
                                            VFS_FIELD_TEXT(6) | VFS_FIELD_NUMBER(1);
// What SetAttributes may not change on a protected item.
inline constexpr uint64_t kGuardedFields =
    VFS_FIELD_NAME | VFS_FIELD_PARENTID | VFS_FIELD_ATTRIBUTES | VFS_FIELD_EDITORNAME;

// The attributes as read: the folder and system bits set from the kind, the root always a folder.
int32_t WithKindRule(int32_t attributes, const std::string& kind, int32_t id);
// The first `count` names joined with "\".
std::string Joined(const std::vector<std::string>& names, size_t count);
// "\" and the folder names of a path inside the database ("" for an item at the top).
std::string FolderPart(const std::vector<std::string>& names);
// Why the text cannot be an item's name, "" when it can: an empty name, a separator ("\", "/"), a
// ":" (which would read as a drive) or a NUL byte (where the stored name would end).
std::string NameFault(const std::string& name);
// The fault of the first name of a path that cannot be an item's name, "" when every name can.
std::string PathFault(const std::vector<std::string>& names);
// The masked columns (bits 0 to 31) in bit order, quoted, each followed by `suffix`.
std::string ColumnList(uint64_t fields, const char* separator, const char* suffix);
// Reads the masked columns, selected in bit order, into the record.
void ReadColumns(TDBEQuery& query, uint64_t fields, TVFS_FileAttributes& a);

}  // namespace ddb_rows
