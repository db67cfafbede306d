// The translation manager: the translations of form texts from "Forms.fdb" and of texts used in
// code from "constants.loc" beside it, answered through ITranslationManager.
//
// The directory of "Forms.fdb" is read on the first form lookup (a missing file: every form lookup
// finds nothing); the file then stays open, shared for reading, while the manager lives. Form
// translations are kept on a stack that follows the nesting of form loading: SetCurrentForm with a
// name pushes that form's translations (an empty entry for a form the directory does not hold, so
// that the matching pop keeps the stack balanced), with an empty name pops. A damaged file fails the
// lookup that reads the damaged part with a status and message naming the file; the manager stays
// usable (a damaged form record still pushes an empty entry).
//
// The constants dictionary is one per process, loaded by the first manager made, when
// "constants.loc" exists in the folder of "Forms.fdb". Main thread only.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "api/FormsDatabase.h"
#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

class TTranslationManager : public TDispatchObject, public ITranslationManager {
  ZEB_CLASS(TTranslationManager, TDispatchObject, ITranslationManager)

 public:
  // Keeps the path of "Forms.fdb" and loads the process's constants dictionary when it is not
  // loaded yet.
  explicit TTranslationManager(std::string fileName);
  ~TTranslationManager() override;

  HRESULT GetTranslatedProperty(const std::string& componentName, const std::string& propertyKey,
                                std::string& value, int32_t& found) override;
  HRESULT SetCurrentForm(const std::string& formName) override;
  HRESULT FormsDatabaseExists(int32_t& exists) override;
  HRESULT IsFormTranslated(const std::string& formName, int32_t& found) override;
  HRESULT GetTranslatedConstant(const std::string& key, const std::string& defaultValue,
                                std::string& value) override;

  const std::string& FileName() const { return FFileName; }
  // How many entries the form stack holds (0 when it was dropped).
  std::size_t FormStackDepth() const { return FTranslatedForms ? FTranslatedForms->size() : 0; }

 private:
  // Reads the directory once; a missing file marks it read and empty.
  void LoadFormsDirectory();
  TFormsDatabaseCursor Cursor();

  std::string FFileName;
  std::unique_ptr<std::ifstream> FFormsDBStream;
  uint64_t FFormsDBSize = 0;
  TFormsDirectory FFormsDirectory;
  bool FFormsLoaded = false;
  // Nil when empty; the stack owns its forms (a nil entry for a form without translations).
  std::unique_ptr<std::vector<std::unique_ptr<TTranslatedForm>>> FTranslatedForms;
};

// The process's constants dictionary was loaded from this file (for tests: forget it, so that the
// next manager loads again).
void ResetTranslationConstants();

// A new manager over the file, one counted reference for the caller.
ComPtr<TTranslationManager> CreateTranslationManager(const std::string& fileName);
