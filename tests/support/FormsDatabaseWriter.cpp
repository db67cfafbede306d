/*
 * Serialises forms into one byte string and writes such bytes to disk. The form records are built
 * first, because the directory in front of them stores their absolute offsets, which depend on the
 * record sizes. Directory and records follow the order of the input, so index i means the same
 * form in both.
 */
#include "tests/support/FormsDatabaseWriter.h"

#include <fstream>

#include "base/RT_Text.h"

void AppendFormsDatabaseInt32(std::string& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Lowest byte first: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void AppendFormsDatabaseString(std::string& out, const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  // The length counts UTF-16 code units, not bytes: 254 units take 1 + 508 bytes, 255 units take 5
  // + 510.
  if (units.size() < 255) {
    out += static_cast<char>(units.size());
  } else {
    out += static_cast<char>(255);
    AppendFormsDatabaseInt32(out, static_cast<int32_t>(units.size()));
  }
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
}

std::string BuildFormsDatabase(const std::vector<TFormsDatabaseForm>& forms) {
  std::vector<std::string> records;
  for (const TFormsDatabaseForm& form : forms) {
    std::string record;
    AppendFormsDatabaseInt32(record, static_cast<int32_t>(form.Components.size()));
    for (const TFormsDatabaseComponent& component : form.Components) {
      AppendFormsDatabaseString(record, component.Name);
      AppendFormsDatabaseInt32(record, static_cast<int32_t>(component.Properties.size()));
      for (const auto& [key, value] : component.Properties) {
        AppendFormsDatabaseString(record, key);
        AppendFormsDatabaseString(record, value);
      }
    }
    records.push_back(std::move(record));
  }
  // The first record starts after the count and the directory. A single form named "Ab" gives 4 +
  // 5 + 4 = 13.
  std::size_t size = 4;
  for (const TFormsDatabaseForm& form : forms) {
    std::string name;
    AppendFormsDatabaseString(name, form.Name);
    size += name.size() + 4;
  }
  std::string out;
  AppendFormsDatabaseInt32(out, static_cast<int32_t>(forms.size()));
  std::size_t offset = size;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    AppendFormsDatabaseString(out, forms[i].Name);
    AppendFormsDatabaseInt32(out, static_cast<int32_t>(offset));
    offset += records[i].size();
  }
  for (const std::string& record : records) out += record;
  return out;
}

void WriteBytesToFile(const std::string& fileName, const std::string& bytes) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
