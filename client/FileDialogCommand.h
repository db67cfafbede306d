// The host's open and save file dialog for servers: "Client:RunCommonDialog" with "Dialog" =
// "FileOpenSave" (or "DDBBrowser"). The parameter string describes the dialog ("Mode", "Path",
// "Prompt", "DocumentType", "SelectedType", "FileType1", "FileType2", ...); the buffer is emptied
// and gets the answer: "Result=True" with "Path", "DocumentType" and "SelectedType" after OK,
// else only "Result=False". Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TTextBuffer;

// One file type the dialog offers.
struct TFileType {
  // From "kind:description" or a bare description (kind "All"); the description is cut to 255
  // characters, both parts trimmed.
  static TFileType Parse(const std::string& value);
  std::string Description;
  std::string EditorKind;
  // The text between the description's first "(" and its first ")" (trimmed) when both are there
  // with "(" first; else empty.
  std::string ExtFilter;
};

struct TFileDialogSettings {
  int32_t Mode = 0;
  std::string Path;
  std::string Prompt;
  std::string DocumentType;
  std::string SelectedType;
  std::vector<TFileType> FileTypes;
  std::vector<std::string> Files;
  bool CanClose = true;

  // Reads the parameters; a "Mode" that is not a number raises Exception naming it. Without
  // "FileType1" the one type is "All files(*.*)" of kind "All".
  static TFileDialogSettings FromParameters(const std::string& parameters);
  // "description|filter|" for each listed type; the save dialog lists only DocumentType's types.
  std::string Filter(bool onlyDocumentType) const;
  // Position (from 1) among all types of the last type whose description is SelectedType; 0 when
  // none.
  int SelectedTypeIndex() const;
};

// The command's work: settings read, buffer emptied, the dialog by mode, the answer written.
void RunFileDialogCommand(TTextBuffer& parameters);
