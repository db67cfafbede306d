// The access part of a file-open mode, shared by the file stream and the classic file routines.
#pragma once

inline constexpr int fmOpenRead = 0;
inline constexpr int fmOpenWrite = 1;
inline constexpr int fmOpenReadWrite = 2;
