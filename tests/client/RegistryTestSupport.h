// An installation in a temporary folder for the server-registry tests: the user's folders and the
// program folder point into it, so the System folder is the test's own; the process-wide registry,
// the icon library and the product descriptor start empty; dialogs go to a scripted presenter and
// message boxes are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "xp/forms/ClientMessageDialog.h"
#include "client/ClientRegistry.h"
#include "catalog/FileTokenizer.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "common/Rt_Locations.h"
#include "catalog/GUIIconLibrary.h"
#include "platform/MessageBox.h"
#include "tests/support/TestFolders.h"

// Answers the dialogs with scripted results (No once the script is used up) and keeps them.
class TScriptedDialogs : public IClientMessageDialogPresenter {
 public:
  TMessageDialogMetrics MeasureDialog(const std::string&) override { return {}; }
  int ShowModal(const TClientMessageForm& form) override {
    Shown.push_back(form.Message);
    if (Answers.empty()) return MessageDialogButtonInfo(TMessageDialogButton::No).ModalResult;
    const int answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }
  std::vector<int> Answers;
  std::vector<std::string> Shown;  // the messages
};

class TRegistryTest : public ::testing::Test {
 protected:
  TRegistryTest() {
    std::filesystem::create_directories(FRoot / "inst/System");
    ResetLocations(FRoot / "inst/");
    ResetAll();
    SetClientMessageDialogPresenter(&Dialogs);
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& request) {
      Boxes.push_back(request.Message);
      return mrOk;
    });
  }
  ~TRegistryTest() override {
    ResetAll();
    SetClientMessageDialogPresenter(nullptr);
    SetMessageBoxBackEnd({});
    TFileTokenizer::SetFileReader({});
    ResetLocations();
  }

  static void ResetAll() {
    ResetInstalledServers();
    ResetProductInfo();
    IconLibrary().Clear();
  }

  std::string SystemFolder() const { return FRoot / "inst/System/"; }
  // Writes a file into the System folder and answers its path.
  std::string WriteSystemFile(const std::string& name, const std::string& text) const {
    const std::string path = SystemFolder() + name;
    WriteTestFile(path, text);
    return path;
  }
  // A stand-in library file for the library name an installation file gives ("Foo.dll").
  void WriteLibrary(const std::string& declaredName) const {
    const std::string stem = declaredName.substr(0, declaredName.rfind('.'));
    WriteSystemFile(stem + ".so", "");
  }
  // A new-format installation file of a server with a library, and the library.
  std::string WriteServer(const std::string& name, const std::string& serverLines, const std::string& blocks = {}) {
    WriteLibrary(name + ".dll");
    return WriteSystemFile(name + ".INS", "NewInsFile 1.0\n"
                                          "Server\n"
                                          "  EditorName = '" + name + "'\n"
                                          "  EditorExePath = '" + name + ".dll'\n" +
                                              serverLines + "End\n" + blocks);
  }

  TScriptedDialogs Dialogs;
  std::vector<std::string> Boxes;

 private:
  TTestUserFolders FRoot;
};
