// Recognising manufacturing (CAM) output by its name and its first 2048 bytes: ODB++ files and their
// reports, CAM reports, and Gerber, NC drill and IPC-356 data. The answer is a document sub-kind.
#pragma once

#include <cstddef>
#include <string>

inline constexpr const char* kSubKindUndefined = "UNDEF_DOCSUBKIND";
inline constexpr const char* kSubKindOdbText = "ODB_TEXT";
inline constexpr const char* kSubKindCamText = "CAM_TEXT";
inline constexpr const char* kSubKindCamFabrimo = "CAM_FABRIMO";

class TFileFormatChecker {
 public:
  explicit TFileFormatChecker(const std::string& aFile) : FFileName(aFile) {}
  virtual ~TFileFormatChecker() = default;

  // True, with the sub-kind set, when the file is recognised; false leaves the sub-kind untouched.
  virtual bool CheckFileFormat(std::string& aDocSubKind) = 0;

 protected:
  // Up to `count` bytes from the file's start (native paths directly, others through the virtual
  // file system); empty when it cannot be read.
  std::string ReadFileHeader(std::size_t count) const;

  std::string FFileName;
};

class TCAMFileFormatChecker : public TFileFormatChecker {
 public:
  explicit TCAMFileFormatChecker(const std::string& aFile);

  bool CheckFileFormat(std::string& aDocSubKind) override;

 private:
  bool Holds(const char* marker) const;
  template <std::size_t N>
  bool HoldsAll(const char* const (&markers)[N]) const;
  template <std::size_t N>
  bool HoldsAny(const char* const (&markers)[N]) const;
  // The path contains the folder text, written with "\" or with "/".
  bool PathContains(const std::string& folders) const;
  bool IsEmptyFile() const;

  bool IsOdbFile() const;
  bool IsOdbReport() const;
  bool IsCamReport() const;
  bool IsCamData() const;
  bool IsGerber() const;

  std::string FFileHeader;  // the first 2048 bytes up to the first zero byte, from Windows-1252
  std::string FName;        // the file's name cut before its first "."
};
