// The keyword text format of resource files: the servers' ".RCS" files (system resources) and the
// user's "ZEB.RCS" (the user's own launchers and trees and the user's updates).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalog/FileTokenizer.h"
#include "catalog/ServerResources.h"

// Writes the whole temporary file under its fixed name and flushes it to the disk; false with a text
// naming the file and the reason. A stale file of the user's at that name is replaced; a link, a
// folder or another user's file there is refused (never written through). A new file gets `mode`
// (0600 for private data such as caches). The resource writers save through it.
using TTemporaryFileWriter = std::function<bool(const std::string& path, const std::string& bytes, std::string& error)>;
bool WriteTemporaryFile(const std::string& path, const std::string& bytes, std::string& error, unsigned mode = 0644);
// Replaces the writer (an empty function restores the file system's) and answers the previous one;
// tests use it to make writes fail.
TTemporaryFileWriter SetTemporaryFileWriter(TTemporaryFileWriter writer);

// Writes bytes to the temporary file, then moves it over the target (ReplaceFileWithTemp). False
// with a text in error when the temporary cannot be written (it is then removed and the target
// untouched) or cannot take the target's place (the target keeps its bytes). When the target is the
// temporary of a TStagedSave (platform/UnchangedSave.h) whose final file already holds the bytes,
// nothing is written and the answer is true.
bool SaveThroughTemporary(const std::string& temporary, const std::string& target, const std::string& bytes,
                          std::string* error);

// The path with its extension (the part after the last "." of the file name) replaced.
std::string ChangeFileExtension(const std::string& path, const std::string& extension);

// Entries nested deeper than this are a reading error; the entry that goes too deep is skipped.
inline constexpr int kMaxResourceNesting = 256;

class TRCSFile {
 public:
  explicit TRCSFile(std::string path);

  // Reads the file's entries into Resources (each also expanded there), every resource with the
  // given system flag. A file that starts with a byte-order mark is read in the tokenizer's Unicode
  // mode whatever mode is given. Problems are line-level errors of the tokenizer; a cancel stops
  // quietly, keeping what was read; the end of the text inside an entry is reported once and ends
  // the reading. An entry nested deeper than kMaxResourceNesting is such an error, and is skipped
  // with everything inside it when the reading goes on.
  void Parse(bool systemResources, bool errorsToConsole, TFileTokenizer::TMode mode, bool ignoreErrors);

  // Writes every resource of Resources that is not dynamic to fileName (Path when empty) through a
  // ".$$$" temporary beside it. Windows-1252 when every text fits, else UTF-8 with a byte-order mark.
  // False with a text in error when the temporary cannot be written (it is then removed and the
  // target untouched) or cannot take the target's place (the target keeps its bytes).
  bool WriteFile(const std::string& fileName = {}, std::string* error = nullptr);

  // The text WriteFile writes, in UTF-8.
  std::string FormatText() const;

  const std::string& Path() const { return FPath; }
  // The resources read or to be written, in order; not owned.
  std::vector<TServerResource*>& Resources() { return FResources; }

 private:
  // depth: the entry's nesting, 1 for an entry of the file itself.
  void ReadBody(TFileTokenizer& tokenizer, TServerResource* resource, int depth);
  TServerResource* CreateEntry(TFileTokenizer& tokenizer, const std::string& className, int depth);
  void SkipEntry(TFileTokenizer& tokenizer);
  bool IsClassName(const std::string& text) const;
  void WriteEntry(std::string& text, const TServerResource& resource, int indent,
                  std::vector<const TServerResource*>& ancestors) const;

  std::string FPath;
  std::vector<TServerResource*> FResources;
  bool FIsSystemResources = false;
  bool FEndOfText = false;
  std::vector<std::string> FClassNames;
};

// Binds every resource class of the class table ("PL", "PLRepeat", the tree classes and the
// updates). Idempotent.
void RegisterServerResourceClasses();

// The user resources to save, in this order: every user tree that is top-level, every user launcher,
// every user update, each group in registration order. A tree that another saved resource owns is
// left out: it is written inside its owner.
void CollectUserResourcesToSave(std::vector<TServerResource*>& resources);
