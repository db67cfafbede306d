// The editor through which a new favourite, snippet or folder is named and placed before the model
// creates it: the add dialog for links, the edit dialog for a new folder. The model proposes a
// name, a comment and a target folder; the editor lets the user change them and answers whether
// they were confirmed. The model then checks and applies them itself.
//
// One editor is installed for the process (the dialogs install theirs; tests install a scripted
// one). Without an editor every proposal counts as cancelled: nothing is created.
#pragma once

#include <string>

class TDocumentDataFolder;

enum class TDocumentDataProposalKind { Favorite, Snippet, Folder };

struct TDocumentDataProposal {
  TDocumentDataProposalKind Kind = TDocumentDataProposalKind::Favorite;
  // The item's name without extension (a snippet's caption).
  std::string Name;
  // Unused for folders.
  std::string Comment;
  // The folder the item goes into; the editor may choose another one of the manager's collections.
  TDocumentDataFolder* Folder = nullptr;
};

class IDocumentDataItemEditor {
 public:
  // Shows the proposal to the user; true when it was confirmed (with the proposal as changed).
  virtual bool EditProposal(TDocumentDataProposal& proposal) = 0;

 protected:
  ~IDocumentDataItemEditor() = default;
};

// Installs the editor (nil removes it); the caller keeps it alive while it is installed.
void SetDocumentDataItemEditor(IDocumentDataItemEditor* editor);
IDocumentDataItemEditor* GetDocumentDataItemEditor();
// Hands the proposal to the installed editor; false without one.
bool EditDocumentDataProposal(TDocumentDataProposal& proposal);
