// The product descriptor: the one INI file with the extension ".Workfield" in the installation's
// System folder, naming the product's server, name and version values.
#pragma once

#include <memory>
#include <string>

class TIniFile;

class TProductInfo {
 public:
  // Reads the descriptor whole; raises EIniFileException when it cannot be read.
  explicit TProductInfo(const std::string& descriptorFile);
  ~TProductInfo();

  // The value of a name in a section (both without regard to case); empty when missing.
  std::string GetValue(const std::string& section, const std::string& name) const;
  // The value "HRIDVersion" of the section "Workfield".
  std::string HRIDVersion() const { return GetValue("Workfield", "HRIDVersion"); }

 private:
  std::unique_ptr<TIniFile> FIniFile;
};

// The process-wide descriptor, made on first use; nil when the System folder holds none (the search
// runs again at the next call). Raises Exception "More then one .Workfield files found" when there
// are several.
TProductInfo* GetProductInfo();
