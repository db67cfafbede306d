/*
 * Answers translation lookups from two sources: a process-wide dictionary of constants guarded by
 * a mutex, and a forms database that each manager opens when a form lookup first needs it.
 * SetCurrentForm pushes or pops a form, and GetTranslatedProperty reads the top entry alone, so a
 * form has to be pushed before its properties are asked for. The interface methods do their work
 * inside SafeCall, whose HRESULT they return.
 */
#include "api/TranslationManager.h"

#include <filesystem>
#include <iterator>
#include <mutex>

#include "api/LocalisationConstants.h"
#include "platform/SafeCall.h"

namespace {

struct TConstantsDictionary {
  std::mutex Lock;
  bool Loaded = false;
  TLocalisationConstants Values;
};

TConstantsDictionary& Constants() {
  static TConstantsDictionary dictionary;
  return dictionary;
}

void LoadConstantsOnce(const std::filesystem::path& formsFile) {
  TConstantsDictionary& constants = Constants();
  std::lock_guard<std::mutex> lock(constants.Lock);
  if (constants.Loaded) return;
  // Set before the file is tried, so a missing file is not looked for again by later managers
  // until ResetTranslationConstants clears the flag.
  constants.Loaded = true;
  const std::filesystem::path file = formsFile.parent_path() / "constants.loc";
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constants.Values = ParseLocalisationConstants(bytes);
}

bool IsExistingFile(const std::string& fileName) {
  std::error_code error;
  // The overload with an error code makes a failed query answer false instead of throwing.
  return std::filesystem::is_regular_file(fileName, error);
}

}  // namespace

void ResetTranslationConstants() {
  TConstantsDictionary& constants = Constants();
  std::lock_guard<std::mutex> lock(constants.Lock);
  constants.Loaded = false;
  constants.Values.clear();
}

TTranslationManager::TTranslationManager(std::string fileName) : FFileName(std::move(fileName)) {
  LoadConstantsOnce(FFileName);
}

TTranslationManager::~TTranslationManager() = default;

TFormsDatabaseCursor TTranslationManager::Cursor() {
  // The reader borrows this pointer, so a cursor must not outlive the manager's stream.
  std::ifstream* stream = FFormsDBStream.get();
  return TFormsDatabaseCursor(FFileName, FFormsDBSize, [stream](uint64_t offset, void* buffer, std::size_t count) {
    if (!stream) return false;
    // An earlier read past the end leaves the fail bit set, and seekg and read would then do
    // nothing. The count check below turns a short read, such as 3 bytes of 8, into false.
    stream->clear();
    stream->seekg(static_cast<std::streamoff>(offset));
    stream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return stream->gcount() == static_cast<std::streamsize>(count);
  });
}

void TTranslationManager::LoadFormsDirectory() {
  if (FFormsLoaded) return;
  if (!IsExistingFile(FFileName)) {
    FFormsLoaded = true;
    return;
  }
  auto stream = std::make_unique<std::ifstream>(FFileName, std::ios::binary);
  if (!*stream) throw EFormsDatabaseError("The forms database \"" + FFileName + "\" cannot be opened");
  stream->seekg(0, std::ios::end);
  const std::streamoff size = stream->tellg();
  if (size < 0) throw EFormsDatabaseError("The forms database \"" + FFileName + "\" cannot be read");
  FFormsDBStream = std::move(stream);
  FFormsDBSize = static_cast<uint64_t>(size);
  // Cursor takes its stream and size from the fields, so both are stored first. If reading the
  // directory throws, FFormsLoaded stays false and the next lookup opens the file again.
  TFormsDatabaseCursor cursor = Cursor();
  FFormsDirectory = ReadFormsDirectory(cursor);
  FFormsLoaded = true;
}

HRESULT TTranslationManager::GetTranslatedProperty(const std::string& componentName, const std::string& propertyKey,
                                                   std::string& value, int32_t& found) {
  return SafeCall([&] {
    found = 0;
    if (!FTranslatedForms || FTranslatedForms->empty()) return;
    // A null top entry means a form without translations; the search does not go on to the forms
    // below it.
    const TTranslatedForm* form = FTranslatedForms->back().get();
    if (!form) return;
    const TTranslatedComponent* component = form->GetComponent(componentName);
    if (!component) return;
    const TTranslatedProperty* property = component->GetProperty(propertyKey);
    if (!property) return;
    value = property->TranslatedValue;
    found = -1;
  });
}

HRESULT TTranslationManager::SetCurrentForm(const std::string& formName) {
  return SafeCall([&] {
    if (formName.empty()) {
      if (!FTranslatedForms) return;
      // After pushing A and B, one pop makes A current again and the second drops the vector. A
      // pop without a stack does nothing.
      if (!FTranslatedForms->empty()) FTranslatedForms->pop_back();
      if (FTranslatedForms->empty()) FTranslatedForms.reset();
      return;
    }
    if (!FTranslatedForms) FTranslatedForms = std::make_unique<std::vector<std::unique_ptr<TTranslatedForm>>>();
    // The entry is pushed first, so the caller's pop balances even when reading fails below.
    FTranslatedForms->push_back(nullptr);
    LoadFormsDirectory();
    int32_t offset = 0;
    if (!FindFormOffset(FFormsDirectory, formName, offset)) return;
    TFormsDatabaseCursor cursor = Cursor();
    FTranslatedForms->back() = ReadTranslatedForm(cursor, offset);
  });
}

HRESULT TTranslationManager::FormsDatabaseExists(int32_t& exists) {
  return SafeCall([&] { exists = Bool32(IsExistingFile(FFileName)); });
}

HRESULT TTranslationManager::IsFormTranslated(const std::string& formName, int32_t& found) {
  return SafeCall([&] {
    found = 0;
    LoadFormsDirectory();
    int32_t offset = 0;
    found = Bool32(FindFormOffset(FFormsDirectory, formName, offset));
  });
}

HRESULT TTranslationManager::GetTranslatedConstant(const std::string& key, const std::string& defaultValue,
                                                   std::string& value) {
  return SafeCall([&] {
    TConstantsDictionary& constants = Constants();
    // Held until the value is copied, so that ResetTranslationConstants cannot clear the map under
    // the iterator.
    std::lock_guard<std::mutex> lock(constants.Lock);
    auto it = constants.Values.find(key);
    value = it != constants.Values.end() ? it->second : defaultValue;
  });
}

ComPtr<TTranslationManager> CreateTranslationManager(const std::string& fileName) {
  return ComPtr<TTranslationManager>(NewInstance<TTranslationManager>(fileName));
}
