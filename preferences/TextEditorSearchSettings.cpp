/*
 * Moves the editor's search settings between the object's fields and the client's options storage.
 * One table pairs each stored name with its field, and loading and saving both walk that table, so
 * the two use the same names in the same order. The type of the member pointer picks the typed
 * read or write for each entry. A static initialiser registers the class, and the freeing function
 * at the end hands over to the general search settings.
 */
#include "preferences/TextEditorSearchSettings.h"

#include <variant>

#include "common/RT_ClientServerInterface.h"
#include "platform/ComBase.h"

namespace {

constexpr const char* kServer = "Client";
constexpr const char* kSection = "SearchSettings";

using TText = std::string TEasySearchSettings::*;
using TBool = bool TEasySearchSettings::*;
using TInt = int32_t TEasySearchSettings::*;

// A new alternative in the variant needs its own branch in both methods: their last branch takes
// whatever is left for an integer, and std::get would throw std::bad_variant_access.
struct TSearchValue {
  const char* Name;
  std::variant<TText, TBool, TInt> Field;
};

// The name is the stored key. When one is renamed, the value stored under the old name is not
// asked for any more, and the field keeps its current value at the next load.
const TSearchValue kValues[] = {
    {"TextToFind", &TEasySearchSettings::TextToFind},
    {"ReplaceWith", &TEasySearchSettings::ReplaceWith},
    {"PromptOnReplace", &TEasySearchSettings::PromptOnReplace},
    {"CaseSensitive", &TEasySearchSettings::CaseSensitive},
    {"WholeWordsOnly", &TEasySearchSettings::WholeWordsOnly},
    {"RegularExpr", &TEasySearchSettings::RegularExpr},
    {"WrapSearch", &TEasySearchSettings::WrapSearch},
    {"ShowNotFound", &TEasySearchSettings::ShowNotFound},
    {"ReplaceAll", &TEasySearchSettings::ReplaceAll},
    {"InReplace", &TEasySearchSettings::InReplace},
    {"FirstSearch", &TEasySearchSettings::FirstSearch},
    {"GotoLineNumber", &TEasySearchSettings::GotoLineNumber},
    {"FileMask", &TEasySearchSettings::FileMask},
    {"IncludeSubDirs", &TEasySearchSettings::IncludeSubDirs},
    {"SearchHiddenText", &TEasySearchSettings::SearchHiddenText},
    {"OpenInEditor", &TEasySearchSettings::OpenInEditor},
    {"Target", &TEasySearchSettings::Target},
    {"Direction", &TEasySearchSettings::Direction},
    {"Scope", &TEasySearchSettings::Scope},
    {"Origin", &TEasySearchSettings::Origin},
};

// The client's options manager; nil without a client.
ComPtr<IOptionsManager> ClientOptionsManager() {
  ComPtr<IClient> client = GetClient();
  if (!client) return {};
  ComPtr<IOptionsManager> manager;
  OleCheck(client->GetOptionsManager(manager.Put()));
  return manager;
}

// Chooses this class for the editor's object before anything can ask for it.
const bool gClassChosen = [] {
  SetEasySearchSettingsClass([] { return std::make_unique<TTextEditorSearchSettings>(); });
  return true;
}();

}  // namespace

void TTextEditorSearchSettings::LoadSettings() {
  ComPtr<IOptionsManager> manager = ClientOptionsManager();
  if (!manager) return;
  ComPtr<IOptionsReader> reader;
  OleCheck(manager->GetOptionsReader(kServer, "", reader.Put()));
  if (!reader) return;
  for (const TSearchValue& v : kValues) {
    if (const TText* f = std::get_if<TText>(&v.Field)) {
      // The answer goes to a local first, so a raising OleCheck leaves the field as it was. In
      // this->**f, *f is the member pointer taken from the table and ->* applies it to this
      // object.
      std::string value;
      OleCheck(reader->ReadString(kSection, v.Name, this->**f, value));
      this->**f = value;
    } else if (const TBool* f = std::get_if<TBool>(&v.Field)) {
      // Booleans travel as 32-bit integers and any non-zero answer counts as true, so 2 would load
      // as true.
      int32_t value = 0;
      OleCheck(reader->ReadBoolean(kSection, v.Name, Bool32(this->**f), value));
      this->**f = value != 0;
    } else {
      const TInt field = std::get<TInt>(v.Field);
      int32_t value = 0;
      OleCheck(reader->ReadInteger(kSection, v.Name, this->*field, value));
      this->*field = value;
    }
  }
}

void TTextEditorSearchSettings::SaveSettings() {
  ComPtr<IOptionsManager> manager = ClientOptionsManager();
  if (!manager) return;
  ComPtr<IOptionsWriter> writer;
  OleCheck(manager->GetOptionsWriter(kServer, writer.Put()));
  if (!writer) return;
  // Nothing here takes back the values written before a failing one, so the storage may then hold
  // a mix of new and old settings.
  for (const TSearchValue& v : kValues) {
    if (const TText* f = std::get_if<TText>(&v.Field))
      OleCheck(writer->WriteString(kSection, v.Name, this->**f));
    else if (const TBool* f = std::get_if<TBool>(&v.Field))
      OleCheck(writer->WriteBoolean(kSection, v.Name, Bool32(this->**f)));
    else
      OleCheck(writer->WriteInteger(kSection, v.Name, this->*std::get<TInt>(v.Field)));
  }
}

void FreeTextEditorSearchSettings() {
  (void)gClassChosen;
  FreeEasySearchSettings();
}
