/*
 * Keeps the chosen maker and the single settings object in function-local statics, constructed on
 * first use and so independent of static initialisation order.
 */
#include "preferences/EasySearchSettings.h"

namespace {

TEasySearchSettingsClass& SettingsClass() {
  static TEasySearchSettingsClass makeSettings;
  return makeSettings;
}

std::unique_ptr<TEasySearchSettings>& Settings() {
  static std::unique_ptr<TEasySearchSettings> settings;
  return settings;
}

}  // namespace

void SetEasySearchSettingsClass(TEasySearchSettingsClass makeSettings) { SettingsClass() = std::move(makeSettings); }

TEasySearchSettings& GetEasySearchSettings() {
  std::unique_ptr<TEasySearchSettings>& settings = Settings();
  if (!settings) {
    std::unique_ptr<TEasySearchSettings> made =
        SettingsClass() ? SettingsClass()() : std::make_unique<TEasySearchSettings>();
    made->LoadSettings();
    // Stored only after LoadSettings returned: if that throws, no half-loaded object stays behind
    // and the next call starts afresh.
    settings = std::move(made);
  }
  return *settings;
}

bool EasySearchSettingsExist() { return Settings() != nullptr; }

void FreeEasySearchSettings() {
  std::unique_ptr<TEasySearchSettings> settings = std::move(Settings());
  if (settings) settings->SaveSettings();
}
