// The two kinds of links of the favourites and snippets model: a favourite (TDocumentView) is a
// ".View" file holding an address; a snippet (TSnippetDocumentFile) is a ".Snippet" descriptor
// beside a data file of the design's own format, under the same name.
//
// ".View": INI file, section "InternetShortcut", keys "URL" (the stored address), "Comment" (the
// comment on one line: "~" as "~~", CR LF as "~1", "|" as "~2"; a lone CR or LF is written as a
// line break too) and "DateTime" (decimal days since 30 December 1899, "." as decimal separator, up
// to 15 significant digits). ".Snippet": "Extension" (the data file's, with its dot), "Comment" and
// "DateTime", in this order. Both are written through the atomic replace: a failed write keeps the
// old file and raises EDocumentDataError naming the file.
//
// Reading: a missing "URL", "Extension" or "Comment" keeps the link's current value; "DateTime" is
// tried as a date and time in the user's locale form, else as the decimal number; missing or
// neither, it is now.
#pragma once

#include <string>

#include "vfs/docdata/DocumentDataItems.h"

class TDocumentView : public TDocumentDataLink {
 public:
  // The address goes through SetDataAddress, so a project's views collection stores its relative
  // form.
  TDocumentView(TDocumentDataFolder* parent, std::string itemName, std::string comment, const std::string& dataAddress);

  std::string GetFileName() const override;  // ItemName + ".View"
  // In a project's views collection the path part of the address is made relative to the project's
  // folder; elsewhere the address is stored as given.
  void SetDataAddress(const std::string& address) override;
  // The stored address; in a project's views collection with its path resolved again.
  std::string GetDataAddress() const override;
  void WriteFile() override;
  void ReadFile() override;

  // The address as stored (what "URL" holds).
  const std::string& StoredDataAddress() const { return FDataAddress; }

 private:
  std::string FDataAddress;
};

class TSnippetDocumentFile : public TDocumentDataLink {
 public:
  // The extension is that of the data address (its protocol and path as the navigation system
  // splits it).
  TSnippetDocumentFile(TDocumentDataFolder* parent, std::string caption, std::string comment, const std::string& dataAddress);

  std::string GetFileName() const override;  // ItemName + ".Snippet"
  const std::string& DataAddressExtension() const { return FDataAddressExtension; }
  // The descriptor's full path with the data file's extension in place of ".Snippet".
  std::string GetDataAddress() const override;
  void WriteFile() override;
  void ReadFile() override;
  // The descriptor and its companions as for every link, then the data file to the new name.
  void RenameOnDisk(const std::string& oldFullPath) override;
  // Deletes the data file first (DeleteDataFile); the link only when that answered true.
  bool DeleteItem() override;
  // 11. When the application object holds the data file open, asks "Confirm delete snippet" (OK
  // closes that document, Cancel answers false); then deletes the data file. A data file that is
  // missing already counts as deleted.
  virtual bool DeleteDataFile();

 private:
  std::string FDataAddressExtension;
};

// The date and time of a link file's "DateTime" text; now when it is neither a locale date and time
// nor a decimal number of a valid date.
TDateTime ReadLinkDateTime(const std::string& text);
// A date and time written in the user's locale form (short date, then optionally a blank and the
// time); false when the text is not one.
bool TryLocaleTextToDateTime(const std::string& text, TDateTime& value);
// Whether the file can become a link: an existing file (not a folder) that can be read and holds
// text; false with the reason when not.
bool CheckLinkFileReadable(const std::string& path, std::string& reason);

// The split of an address as the navigation system makes it (the application object's, else one
// made for the call).
void SplitDataAddress(const std::string& address, std::string& protocol, std::string& path, std::string& parameters);
