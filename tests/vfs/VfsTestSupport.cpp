/*
 * Creates and reads back whole virtual items through file records; a failed write shows up as a
 * test assertion, a failed read as a marker string in place of content.
 */
#include "VfsTestSupport.h"

#include <algorithm>

#include "vfs/VFSFileRecords.h"

void TVFSTest::WriteItem(const std::string& path, const std::string& content) {
  VFS_FileRec f{};
  ASSERT_TRUE(VFSAssignFile(f, path));
  VFS_Rewrite(f, "TEXT");
  int32_t done = 0;
  VFSBlockWrite(f, content.data(), static_cast<int32_t>(content.size()), done);
  VFSCloseFile(f);
  ASSERT_EQ(VFS_IOResult(), 0) << path;
}

std::string TVFSTest::ReadItem(const std::string& path) {
  VFS_FileRec f{};
  if (!VFSAssignFile(f, path)) return "<unassigned>";
  f.Mode = VFS_MODE_READ;
  VFS_Reset(f);
  if (VFS_IOResult() != 0) {
    VFSCloseFile(f);
    VFS_IOResult();
    return "<unreadable>";
  }
  // A negative size becomes 0, and the later resize drops whatever the read did not fill.
  std::string content(static_cast<size_t>(std::max(VFS_FileSize(f), 0)), '\0');
  int32_t done = 0;
  VFSBlockRead(f, content.data(), static_cast<int32_t>(content.size()), done);
  content.resize(static_cast<size_t>(done));
  VFSCloseFile(f);
  VFS_IOResult();
  return content;
}
