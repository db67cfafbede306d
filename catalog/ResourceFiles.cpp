#include "catalog/ResourceFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unordered_set>

#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ResourceUpdates.h"
#include "base/RT_Text.h"
#include "common/Rt_EDMS.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/CodePages.h"
#include "platform/UnchangedSave.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The temporaries keep the names the savers give them ("ZEB._RCS", "ZEB.$$$"); they are made the
// safe way: never through a link, a stale one of ours removed first.
bool WriteTemporaryFileToDisk(const std::string& path, const std::string& bytes, unsigned mode, std::string& error) {
  return WriteFixedNameFile(path, bytes, mode, error);
}

TTemporaryFileWriter& TemporaryFileWriter() {
  static TTemporaryFileWriter writer;
  return writer;
}

// A value of digits only goes as it is; any other (the empty one too) in single quotes with each
// quote doubled.
std::string FormatValue(const std::string& value) {
  bool digits = !value.empty();
  for (char c : value)
    if (c < '0' || c > '9') digits = false;
  if (digits) return value;
  std::string quoted = "'";
  for (char c : value) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

constexpr std::string_view kSingleCopyPrefixes[] = {"PLClient:FavoritesMenu", "PLClient:FavoritesBar",
                                                    "PLClient:SelectLayoutBar"};

// A second definition of one of the client's single bars, registered under the prefix + a number.
bool IsDuplicateSingleBar(const std::string& id) {
  for (std::string_view prefix : kSingleCopyPrefixes)
    if (id.size() > prefix.size() && id.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

}  // namespace

bool WriteTemporaryFile(const std::string& path, const std::string& bytes, std::string& error, unsigned mode) {
  if (TemporaryFileWriter()) return TemporaryFileWriter()(path, bytes, error);
  return WriteTemporaryFileToDisk(path, bytes, mode, error);
}

TTemporaryFileWriter SetTemporaryFileWriter(TTemporaryFileWriter writer) {
  TTemporaryFileWriter previous = std::move(TemporaryFileWriter());
  TemporaryFileWriter() = std::move(writer);
  return previous;
}

bool SaveThroughTemporary(const std::string& temporary, const std::string& target, const std::string& bytes,
                          std::string* error) {
  // A save in stages whose final file already holds these bytes writes nothing.
  if (SkipUnchangedStagedSave(target, bytes)) return true;
  std::string failure;
  if (!WriteTemporaryFile(temporary, bytes, failure)) {
    std::remove(temporary.c_str());
    if (error) *error = failure;
    return false;
  }
  if (!ReplaceFileWithTemp(temporary, target, &failure)) {
    if (error) *error = failure.empty() ? "could not replace " + target : failure;
    return false;
  }
  return true;
}

std::string ChangeFileExtension(const std::string& path, const std::string& extension) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
  return path.substr(0, dot) + extension;
}

// ---- TRCSFile -------------------------------------------------------------------------------------

TRCSFile::TRCSFile(std::string path) : FPath(std::move(path)) {
  TStringList names;
  TServerResource::GetAllClassNames(names);
  for (int i = 0; i < names.Count(); ++i) FClassNames.push_back(names.Strings(i));
}

bool TRCSFile::IsClassName(const std::string& text) const {
  for (const std::string& name : FClassNames)
    if (AsciiSameText(name, text)) return true;
  return false;
}

void TRCSFile::Parse(bool systemResources, bool errorsToConsole, TFileTokenizer::TMode mode, bool ignoreErrors) {
  FIsSystemResources = systemResources;
  FEndOfText = false;
  {
    // Only the first bytes are looked at; the tokenizer reads the whole file (and reports a file it
    // cannot read).
    std::ifstream in(FPath, std::ios::binary);
    std::string head(sizeof(kByteOrderMark) - 1, '\0');
    if (in && in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == kByteOrderMark)
      mode = TFileTokenizer::TMode::Unicode;
  }
  TFileTokenizer tokenizer(FPath, mode);
  tokenizer.ErrorsToConsole = errorsToConsole;
  tokenizer.IgnoreErrors = ignoreErrors;
  try {
    while (!FEndOfText) {
      const uint8_t token = tokenizer.CheckNextToken({tkString, tkEOF});
      if (token == tkEOF) break;
      if (token != tkString) continue;
      const std::string className = tokenizer.CurrentString();
      TServerResource* resource = CreateEntry(tokenizer, className, 1);
      if (!resource) continue;
      if (IsDuplicateSingleBar(resource->ID())) {
        delete resource;
        continue;
      }
      FResources.push_back(resource);
      resource->Expand(FResources);
    }
  } catch (const EUserCancelled&) {
    // Loading of the file was cancelled; what was read stays.
  }
}

// Reads the ID and the body of an entry whose class name was read; nil when the class is unknown
// (its body is read and dropped).
TServerResource* TRCSFile::CreateEntry(TFileTokenizer& tokenizer, const std::string& className, int depth) {
  std::string id;
  const uint8_t token = tokenizer.GetNextString(id);
  if (token == tkEOF) {
    FEndOfText = true;
    return nullptr;
  }
  TServerResource* resource = TServerResource::CreateServerResource(id, FIsSystemResources, className);
  if (!resource) tokenizer.ShowErrorWithLineInfo("Unknown class type: " + className);
  else
    resource->SourceFile = ExtractFileName(FPath);
  ReadBody(tokenizer, resource, depth);
  return resource;
}

void TRCSFile::ReadBody(TFileTokenizer& tokenizer, TServerResource* resource, int depth) {
  while (!FEndOfText) {
    uint8_t token = tokenizer.CheckNextToken({tkEnd, tkString});
    if (token == tkEnd) return;
    if (token == tkEOF) {
      FEndOfText = true;
      return;
    }
    if (token != tkString) continue;
    const std::string word = tokenizer.CurrentString();
    if (IsClassName(word)) {
      if (depth >= kMaxResourceNesting) {
        tokenizer.ShowErrorWithLineInfo("Entries are nested deeper than " + std::to_string(kMaxResourceNesting) +
                                        " levels");
        SkipEntry(tokenizer);
        continue;
      }
      TServerResource* child = CreateEntry(tokenizer, word, depth + 1);
      if (!child || !resource) {
        delete child;
        continue;
      }
      if (!resource->AddOwnedResource(child)) {
        const std::string childClass = child->GetClassName();
        delete child;
        tokenizer.ShowErrorWithLineInfo("Invalid class type " + childClass + " for " + resource->GetClassName());
      }
      continue;
    }
    token = tokenizer.CheckNextToken({tkEquals});
    if (token == tkEOF) {
      FEndOfText = true;
      return;
    }
    if (token != tkEquals) continue;
    token = tokenizer.CheckNextToken({tkString, tkInteger});
    if (token == tkEOF) {
      FEndOfText = true;
      return;
    }
    if (token != tkString && token != tkInteger) continue;
    const std::string value = tokenizer.CurrentString();
    if (resource && !resource->SetFieldValue(word, value))
      tokenizer.ShowErrorWithLineInfo("Unknown field/ value combination: " + word + "=" + value);
  }
}

// Reads past an entry whose class name was read, nested entries included, without descending into
// them: the token after a class name is the entry's ID and the one after "=" a value, whatever they
// look like.
void TRCSFile::SkipEntry(TFileTokenizer& tokenizer) {
  static const TTokenSet kAnyToken{tkEnd, tkString, tkEquals, tkInteger};
  bool takeAsItIs = true;
  for (int open = 1; open > 0;) {
    const uint8_t token = tokenizer.CheckNextToken(kAnyToken);
    if (token == tkEOF) {
      FEndOfText = true;
      return;
    }
    if (takeAsItIs) {
      takeAsItIs = false;
    } else if (token == tkEnd) {
      --open;
    } else if (token == tkEquals) {
      takeAsItIs = true;
    } else if (token == tkString && IsClassName(tokenizer.CurrentString())) {
      ++open;
      takeAsItIs = true;
    }
  }
}

void TRCSFile::WriteEntry(std::string& text, const TServerResource& resource, int indent,
                          std::vector<const TServerResource*>& ancestors) const {
  const std::string blanks(static_cast<size_t>(indent) * 4, ' ');
  text += blanks + resource.GetClassName() + " " + resource.ID() + " ";
  std::vector<std::string> names, defaults, values;
  resource.GetFieldNames(names);
  resource.GetFieldDefaults(defaults);
  resource.GetFieldValues(values);
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    const std::string defaultText = i < defaults.size() ? defaults[i] : std::string();
    if (values[i] != defaultText) text += names[i] + "=" + FormatValue(values[i]) + " ";
  }
  if (resource.NumOwnedResources() == 0) {
    text += " " + blanks + "End\r\n";
    return;
  }
  text += "\r\n";
  // A resource that owns one of its owners (a fault elsewhere) is not written again inside itself.
  ancestors.push_back(&resource);
  for (int i = 0; i < resource.NumOwnedResources(); ++i)
    if (const TServerResource* owned = resource.GetOwnedResource(i);
        owned && std::find(ancestors.begin(), ancestors.end(), owned) == ancestors.end())
      WriteEntry(text, *owned, indent + 1, ancestors);
  ancestors.pop_back();
  text += blanks + "End\r\n";
}

std::string TRCSFile::FormatText() const {
  std::string text;
  std::vector<const TServerResource*> ancestors;
  for (const TServerResource* resource : FResources)
    if (resource && !resource->IsDynamicResource) WriteEntry(text, *resource, 0, ancestors);
  return text;
}

bool TRCSFile::WriteFile(const std::string& fileName, std::string* error) {
  const std::string target = fileName.empty() ? FPath : fileName;
  const std::string text = FormatText();
  const std::string ansi = Utf8ToAnsi(text);
  const std::string bytes = AnsiToUtf8(ansi) == text ? ansi : kByteOrderMark + text;
  return SaveThroughTemporary(ChangeFileExtension(target, ".$$$"), target, bytes, error);
}

void RegisterServerResourceClasses() {
  // Each binding only sets the class table's factory, so repeating them is harmless.
  RegisterProcessLauncherClasses();
  RegisterCommandTreeClasses();
  RegisterResourceUpdateClasses();
}

namespace {

// Every resource the resource owns, at any depth, each once.
void AddOwnedResources(const TServerResource& resource, std::unordered_set<const TServerResource*>& owned) {
  std::vector<const TServerResource*> pending{&resource};
  while (!pending.empty()) {
    const TServerResource* r = pending.back();
    pending.pop_back();
    for (int i = 0; i < r->NumOwnedResources(); ++i)
      if (const TServerResource* child = r->GetOwnedResource(i); child && owned.insert(child).second)
        pending.push_back(child);
  }
}

}  // namespace

void CollectUserResourcesToSave(std::vector<TServerResource*>& resources) {
  std::vector<TServerResource*> all;
  TServerResource::GetAllResourcesByClass<TServerResource>(all);
  std::vector<TServerResource*> trees, others;
  for (TServerResource* r : all)
    if (auto* tree = dynamic_cast<TPLTree*>(r); tree && !tree->IsSystemResource && tree->TopLevel) trees.push_back(r);
  for (TServerResource* r : all)
    if (!r->IsSystemResource && dynamic_cast<TProcessLauncher*>(r)) others.push_back(r);
  for (TServerResource* r : all)
    if (!r->IsSystemResource && dynamic_cast<TResourceUpdate*>(r)) others.push_back(r);

  // A tree that another saved resource owns (a sub-tree, the node of an insertion) is written inside
  // its owner only. A tree that would then be written nowhere (its owners are not saved, or only
  // own one another) is saved on its own after all.
  std::unordered_set<const TServerResource*> inside;
  for (const TServerResource* r : trees) AddOwnedResources(*r, inside);
  for (const TServerResource* r : others) AddOwnedResources(*r, inside);
  std::vector<bool> saved(trees.size());
  std::unordered_set<const TServerResource*> written;
  for (size_t i = 0; i < trees.size(); ++i)
    if ((saved[i] = !inside.contains(trees[i]))) AddOwnedResources(*trees[i], written);
  for (const TServerResource* r : others) AddOwnedResources(*r, written);
  for (size_t i = 0; i < trees.size(); ++i)
    if (!saved[i] && !written.contains(trees[i])) {
      saved[i] = true;
      written.insert(trees[i]);
      AddOwnedResources(*trees[i], written);
    }
  for (size_t i = 0; i < trees.size(); ++i)
    if (saved[i]) resources.push_back(trees[i]);
  resources.insert(resources.end(), others.begin(), others.end());
}
