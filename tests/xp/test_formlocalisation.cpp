#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include "common/RT_AbstractObject.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ServerImplementation.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "xp/hooks/FormLocalisation.h"

namespace form_localisation_tests {

using namespace gui;

// Translations by form, component and key; records the form stack it is driven through.
class TTableTranslations : public TDispatchObject, public ITranslationManager {
  ZEB_CLASS(TTableTranslations, TDispatchObject, ITranslationManager)

 public:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> Entries;
  std::vector<std::string> Stack;
  std::vector<std::string> Pushed;
  std::vector<std::string> Asked;  // component + "|" + key

  HRESULT GetTranslatedProperty(const std::string& component, const std::string& key, std::string& value,
                                int32_t& found) override {
    Asked.push_back(component + "|" + key);
    found = 0;
    if (Stack.empty()) return S_OK;
    auto it = Entries.find({Stack.back(), component, key});
    if (it == Entries.end()) return S_OK;
    value = it->second;
    found = -1;
    return S_OK;
  }
  HRESULT SetCurrentForm(const std::string& form) override {
    if (form.empty()) {
      if (!Stack.empty()) Stack.pop_back();
    } else {
      Stack.push_back(form);
      Pushed.push_back(form);
    }
    return S_OK;
  }
  HRESULT FormsDatabaseExists(int32_t& exists) override {
    exists = -1;
    return S_OK;
  }
  HRESULT IsFormTranslated(const std::string& form, int32_t& found) override {
    found = 0;
    for (const auto& [k, v] : Entries)
      if (std::get<0>(k) == form) found = -1;
    return S_OK;
  }
  HRESULT GetTranslatedConstant(const std::string&, const std::string& defaultValue, std::string& value) override {
    value = defaultValue;
    return S_OK;
  }
};

class TLocalisedTestForm : public TForm {
 public:
  explicit TLocalisedTestForm(TComponent* owner) : TForm(owner) {
    SetCaption("Settings");
    OK = new TButton(this);
    OK->SetName("ButtonOK");
    OK->SetCaption("OK");
    OK->SetParent(this);
    Quote = new TButton(this);
    Quote->SetName("ButtonQuote");
    Quote->SetCaption("It's");
    Quote->SetParent(this);
    Unnamed = new TButton(this);
    Unnamed->SetCaption("Plain");
    Unnamed->SetParent(this);
    Panel = new TPanel(this);
    Panel->SetName("PanelTop");
    Panel->ParentBackground = true;
    Panel->SetParent(this);
  }
  std::string ClassName() const override { return "TSettingsForm"; }
  std::vector<std::string> ClassNameChain() const override { return {"TSettingsForm", "TSettingsBase"}; }
  TButton* OK;
  TButton* Quote;
  TButton* Unnamed;
  TPanel* Panel;
};

bool gLocalizedDialogs = true;
bool LocalizedDialogsAnswer() { return gLocalizedDialogs; }

class FormLocalisation : public ::testing::Test {
 protected:
  FormLocalisation() : Manager(NewInstance<TTableTranslations>()) {
    Manager->Entries = {
        {{"SettingsBase", "ButtonOK", "Caption.'OK'"}, "Gut"},
        {{"SettingsBase", "ButtonQuote", "Caption.'It''s'"}, "Es ist"},
        {{"SettingsBase", "SettingsForm", "Caption.'Settings'"}, "Einstellungen"},
        {{"SettingsBase", "ButtonOK", "Hint.''"}, "Nimmt die Werte an"},
        {{"SettingsBase", "PanelTop", "Hint.''"}, "Oben"},
    };
    SetClientAPIEntry("ClientAPI_GetUseLocalizedDialogs", reinterpret_cast<void*>(&LocalizedDialogsAnswer));
    InstallFormLocalisationWith(Manager.Get());
  }
  ~FormLocalisation() override {
    RemoveFormLocalisation();
    UnbindClientAPI();
    gLocalizedDialogs = true;
  }
  ComPtr<TTableTranslations> Manager;
};

TEST_F(FormLocalisation, WithLocalizedDialogsTheTextsAreTranslated) {
  std::unique_ptr<TLocalisedTestForm> form(CreateComponent<TLocalisedTestForm>(nullptr));
  EXPECT_EQ(Manager->Pushed, std::vector<std::string>{"SettingsBase"});  // the parent class's entries
  EXPECT_TRUE(Manager->Stack.empty());
  EXPECT_EQ(form->Caption(), "Einstellungen");
  EXPECT_EQ(form->OK->Caption(), "Gut");
  EXPECT_EQ(form->Quote->Caption(), "Es ist");  // looked up with the quote doubled
  EXPECT_EQ(form->OK->Hint, "Nimmt die Werte an");
  EXPECT_TRUE(form->OK->ShowHint);
  EXPECT_EQ(form->Unnamed->Caption(), "Plain");
  EXPECT_EQ(form->Unnamed->Hint, "");
  EXPECT_EQ(form->Panel->Hint, "Oben");
  EXPECT_FALSE(form->Panel->ParentBackground);
  // The unnamed button asked under the current name as its named predecessor left it (cleared),
  // and took no hint step.
  EXPECT_NE(std::find(Manager->Asked.begin(), Manager->Asked.end(), "|Caption.'Plain'"), Manager->Asked.end());
  for (const std::string& asked : Manager->Asked) EXPECT_NE(asked, "|Hint.''");
  // A second run for the same form does nothing.
  RunComponentLoadedHook(*form);
  EXPECT_EQ(Manager->Pushed.size(), 1u);
}

TEST_F(FormLocalisation, WithoutLocalizedDialogsACaptionKeepsItsTextAndTheTranslationBecomesItsHint) {
  gLocalizedDialogs = false;
  Manager->Entries.erase({"SettingsBase", "ButtonOK", "Hint.''"});
  std::unique_ptr<TLocalisedTestForm> form(CreateComponent<TLocalisedTestForm>(nullptr));
  EXPECT_EQ(form->OK->Caption(), "OK");
  EXPECT_EQ(form->OK->Hint, "Gut");
  EXPECT_TRUE(form->OK->ShowHint);
  EXPECT_EQ(form->Quote->Hint, "Es ist");
}

TEST_F(FormLocalisation, AFormShownWithoutTheCreationRoutineIsTranslatedAtItsFirstShowing) {
  TLocalisedTestForm form(nullptr);
  EXPECT_EQ(form.OK->Caption(), "OK");
  form.Show();
  EXPECT_EQ(form.OK->Caption(), "Gut");
  form.Hide();
}

TEST_F(FormLocalisation, AFormBuiltOnAWorkerThreadIsNotTranslated) {
  std::unique_ptr<TServerDataModule> module;
  std::thread([&] { module.reset(TServerDataModule::CreateDataModule<TServerDataModule>(nullptr)); }).join();
  EXPECT_TRUE(Manager->Pushed.empty());
  // On the main thread the same module is form-like: it pushes its own class name.
  std::unique_ptr<TServerDataModule> onMain(TServerDataModule::CreateDataModule<TServerDataModule>(nullptr));
  EXPECT_EQ(Manager->Pushed, std::vector<std::string>{"ServerDataModule"});
}

TEST(FormLocalisationKeys, QuotedValues) {
  EXPECT_EQ(TranslationPropertyKey("Caption", "OK"), "Caption.'OK'");
  EXPECT_EQ(TranslationPropertyKey("Hint", ""), "Hint.''");
  EXPECT_EQ(TranslationPropertyKey("Caption", "'a''b'"), "Caption.'''a''''b'''");
}

}  // namespace form_localisation_tests
