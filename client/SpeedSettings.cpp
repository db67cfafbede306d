// Speed settings: reading "*.SpeedSetting" files and applying a setting.
#include "client/SpeedSettings.h"

#include <algorithm>
#include <cctype>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "catalog/FileTokenizer.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "gui/ClientGUIManager.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/FileSystem.h"
#include "platform/DebugOutput.h"

namespace {

constexpr std::string_view kSpeedSettingExtension = ".SpeedSetting";

// One file's reader; only "End" is reserved, every other name is a word compared ignoring case.
class TSpeedSettingReader : public TFileTokenizer {
 public:
  // The reader writes through this reference, so a value that was read is in the caller's setting
  // at once and stays there if reading stops later.
  TSpeedSettingReader(const std::string& fileName, const std::string& bytes, TClientSpeedSetting& setting)
      : TFileTokenizer(fileName, bytes, TMode::Normal), FSetting(setting) {}

  // Takes one name per round and hands over to the method that reads what belongs to it. A word
  // matching none of the four names is passed over alone, without reading a value for it.
  void Read() {
    for (;;) {
      const uint8_t code = CheckNextToken({tkEnd, tkString});
      if (code == tkEnd) return;
      if (!IsWord(code)) continue;
      const std::string name = CurrentString();
      if (SameText(name, "UpdateBar")) {
        ReadBarUpdate();
      } else if (SameText(name, "Caption")) {
        ReadValue(FSetting.FCaption);
      } else if (SameText(name, "Name")) {
        ReadValue(FSetting.FName);
      } else if (SameText(name, "Script")) {
        ReadScript();
      }
    }
  }

 private:
  // A word is a plain string token; a quoted text or a symbol where a name is expected is reported.
  bool IsWord(uint8_t code) {
    // Words and quoted texts both arrive as tkString, so the first raw character tells them apart:
    // SCH_Main passes by its "S", while 'SCH_Main' starts with the quote and is reported. The
    // unsigned value is needed because std::isalpha must not be given a negative char.
    if (code != tkString) return false;
    const std::string raw = CurrentRawString();
    const unsigned char first = raw.empty() ? 0 : static_cast<unsigned char>(raw[0]);
    if (first == '_' || first >= 0x80 || std::isalpha(first)) return true;
    ShowUnexpectedTokenError();
    return false;
  }

  // "=" and a word or quoted text; false (reported) when either is missing.
  bool ReadValue(std::string& value) {
    // The value is assigned only after both tokens have matched, so a failed read leaves the
    // caller's text as it was. A number is accepted too and kept as text.
    if (CheckNextToken({tkEquals}) != tkEquals) return false;
    if (const uint8_t code = CheckNextToken({tkString, tkInteger}); code != tkString && code != tkInteger) return false;
    value = CurrentString();
    return true;
  }

  // Fields are gathered in a local record that joins the setting only at "End". An exception on
  // the way, such as the user's cancelling, therefore leaves no half-read block behind.
  void ReadBarUpdate() {
    TSpeedSettingBarUpdate update;
    for (;;) {
      const uint8_t code = CheckNextToken({tkEnd, tkString});
      if (code == tkEnd) break;
      if (!IsWord(code)) continue;
      // Copied before ReadValue moves the tokenizer on to the value, which then becomes the
      // current token.
      const std::string field = CurrentString();
      std::string value;
      // The value is read before the field's name is compared, so an unknown field such as "Colour
      // = Red" is consumed whole and "Red" is not mistaken for the next field.
      if (!ReadValue(value)) continue;
      if (SameText(field, "DocumentKind")) {
        update.DocumentKind = value;
      } else if (SameText(field, "BarName")) {
        update.BarName = value;
      } else if (SameText(field, "Active")) {
        update.Active = SameText(value, "True");
      } else if (SameText(field, "BarType")) {
        update.BarType = SameText(value, "HotkeyTable") ? btHotkeyTable : SameText(value, "Menu") ? btMenu : btToolbar;
      }
    }
    FSetting.FBarUpdates.push_back(std::move(update));
  }

  // The raw text from the end of the word "Script" to the start of the token "EndScript".
  void ReadScript() {
    // Script text may hold any kind of token, so every code except the end of the file is expected
    // here. The set is built once and shared by later scripts.
    static const TTokenSet anyButEOF = [] {
      TTokenSet set;
      for (int code = 0; code < 256; ++code)
        if (code != tkEOF) set.Include(static_cast<uint8_t>(code));
      return set;
    }();
    // Must be taken before the loop, since each token read moves the current position.
    const size_t start = CurrentTokenEnd();
    for (;;) {
      const uint8_t code = CheckNextToken(anyButEOF);
      if (code == tkEOF) return;
      // The raw text is compared, so a quoted 'EndScript' inside the script does not end it.
      if (code == tkString && SameText(CurrentRawString(), "EndScript")) break;
    }
    // The tokens only locate the end; the script itself is cut from the file's text with its
    // spacing. In "Script Run EndScript" the cut starts at 6 and is 11 - 6 = 5 characters long,
    // giving " Run ".
    FSetting.FScript = Text().substr(start, CurrentTokenStart() - start);
  }

  TClientSpeedSetting& FSetting;
};

// The name must be longer than the 13 characters of the extension, which refuses a bare
// ".SpeedSetting" and keeps the unsigned subtraction from wrapping for shorter names.
bool IsSpeedSettingFile(const std::string& name) {
  return name.size() > kSpeedSettingExtension.size() &&
         AsciiSameText(std::string_view(name).substr(name.size() - kSpeedSettingExtension.size()), kSpeedSettingExtension);
}

std::unique_ptr<TClientSpeedSettings>& Collection() {
  static std::unique_ptr<TClientSpeedSettings> collection;
  return collection;
}

}  // namespace

void TClientSpeedSetting::LoadFromFile(const std::string& fileName) {
  // The file's bytes first, so that a file that cannot be read raises instead of reading as empty.
  const std::string bytes = TFileTokenizer::ReadFileBytes(fileName);
  TSpeedSettingReader reader(fileName, bytes, *this);
  try {
    reader.Read();
  } catch (const EUserCancelled&) {
    // The user stopped loading the file: what was read before stays.
  }
}

void TClientSpeedSetting::Apply() const {
  for (const TSpeedSettingBarUpdate& update : FBarUpdates) {
    // May be null for a kind that is not installed, hence the tests before both uses.
    TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(update.DocumentKind);
    if (update.Active && kind) kind->SetBarType(update.BarName, update.BarType);
    if (HasCurrentWorkspaceLayout()) {
      const TWorkspaceLayout& workspace = CurrentWorkspaceLayout();
      for (int i = 0; i < workspace.ToolsLayoutCount(); ++i)
        if (TBarLayout* bar = workspace.GetToolsLayout(i)->GetBarLayoutByName(update.BarName, update.DocumentKind))
          bar->Active = update.Active;
    }
    if (kind) kind->SetIsBarAvailable(update.BarName, update.Active);
  }
  if (!FScript.empty()) {
    if (ComPtr<IProcessLauncher> launcher = GetClient().As<IProcessLauncher>()) {
      const std::string parameters = "Text=" + FScript;
      TTextBuffer buffer(static_cast<int32_t>(parameters.size()) + 256, parameters);
      // A failed status raises here, after the bar changes have been made and before the document
      // windows are updated.
      OleCheck(launcher->SendCommand("ScriptingSystem:RunScriptText", buffer, nullptr));
    }
  }
  // Done last, so that the windows rebuild from the final bar states and from whatever the script
  // changed.
  if (ComPtr<IClientGUIManager> gui = GetGUIManager()) {
    int32_t count = 0;
    OleCheck(gui->GetDocumentFormCount(count));
    for (int32_t i = 0; i < count; ++i) {
      IDocumentWindow* window = nullptr;
      OleCheck(gui->GetDocumentForm(i, window));
      if (window) window->UpdateAllBars();
    }
  }
}

void TClientSpeedSettings::LoadFromFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::string error;
  if (!platform_fs::ListFolder(folder, names, error)) {
    // A system folder that is not there holds no settings; one that cannot be read is told to the
    // debugger output.
    if (DirectoryExists(folder)) OutputDebugString("The speed settings in \"" + folder + "\" cannot be listed: " + error);
    return;
  }
  // Plain byte order, so "B.SpeedSetting" comes before "a.SpeedSetting". This order also decides
  // which of two settings with the same name GetSettingByName finds.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = IncludeTrailingPathDelimiter(folder) + name;
    if (!IsSpeedSettingFile(name) || DirectoryExists(path)) continue;
    auto setting = std::make_unique<TClientSpeedSetting>();
    setting->LoadFromFile(path);
    // Added only once loaded: a file that raises is left out, while those before it stay. The list
    // is not cleared first, so a second call appends.
    FList.push_back(std::move(setting));
  }
}

TClientSpeedSetting* TClientSpeedSettings::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FList[static_cast<size_t>(index)].get();
}

// The collection keeps ownership; the pointer is good only until the collection is freed.
TClientSpeedSetting* TClientSpeedSettings::GetSettingByName(const std::string& name) const {
  for (const auto& setting : FList)
    if (SameText(setting->FName, name)) return setting.get();
  return nullptr;
}

TClientSpeedSettings& GetClientSpeedSettings() {
  if (!Collection()) {
    // Filled in a local and stored only when loading has succeeded. If a file raises, the next
    // call starts again instead of finding a partly filled collection.
    auto collection = std::make_unique<TClientSpeedSettings>();
    collection->LoadFromFolder(SpecialFolder_KorvanSystem());
    Collection() = std::move(collection);
  }
  return *Collection();
}

// References and setting pointers handed out earlier are invalid after this.
void FreeClientSpeedSettings() { Collection().reset(); }
