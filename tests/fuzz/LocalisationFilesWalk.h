// Reads one input as a translated-forms file (the directory, then every form it names, every
// lookup made) and as a constants file. The forms reader may refuse an input with its own error;
// anything else escaping is a finding. Shared by the fuzz targets and the ordinary corpus test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "api/FormsDatabase.h"
#include "api/LocalisationConstants.h"

// Answers how many forms were read whole (refused forms are not counted).
inline int WalkFormsDatabase(const uint8_t* data, std::size_t size) {
  TFormsDatabaseCursor cursor("input", size, [data, size](uint64_t offset, void* buffer, std::size_t count) {
    if (offset > size || count > size - offset) return false;
    std::memcpy(buffer, data + offset, count);
    return true;
  });
  TFormsDirectory directory;
  try {
    directory = ReadFormsDirectory(cursor);
  } catch (const EFormsDatabaseError&) {
    return 0;
  }
  int read = 0;
  for (const auto& [name, offset] : directory) {
    try {
      auto form = ReadTranslatedForm(cursor, offset);
      if (const TTranslatedComponent* component = form->GetComponent(name))
        (void)component->GetProperty("Caption.''");
      ++read;
    } catch (const EFormsDatabaseError&) {
    }
  }
  return read;
}

inline std::size_t WalkLocalisationConstants(const uint8_t* data, std::size_t size) {
  return ParseLocalisationConstants(std::string_view(reinterpret_cast<const char*>(data), size)).size();
}
