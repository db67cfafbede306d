// The warning shown before a documentation PDF opens without its page.
#include <gtest/gtest.h>

#include <string>

#include "common/RT_PDFViewer.h"
#include "tests/common/LocationsTestSupport.h"
#include "xp/forms/AcrobatReaderWarning.h"

namespace pagewarning_test {

using PageWarning = TInstallationTest;

// The warning form on the screen, nil when none is.
TAcrobatReaderWarning* ShownWarning() {
  for (int i = 0; i < gui::Screen->FormCount(); ++i)
    if (auto* form = dynamic_cast<TAcrobatReaderWarning*>(gui::Screen->Forms(i))) return form;
  return nullptr;
}

TEST_F(PageWarning, CheckingTheBoxAndOkSwitchesTheWarningOff) {
  ASSERT_TRUE(IsPDFPageWarningEnabled());
  std::string label;
  bool seen = false;
  gui::PostCall([&] {
    TAcrobatReaderWarning* form = ShownWarning();
    ASSERT_TRUE(form);
    seen = true;
    label = form->Label1->Caption();
    EXPECT_EQ(form->Caption(), "Warning");
    EXPECT_EQ(form->ClientWidth(), 402);
    form->SetBounds(form->Left(), form->Top(), 200, 60);
    EXPECT_EQ(form->Width(), 380) << "never narrower";
    EXPECT_EQ(form->Height(), 125) << "never lower";
    form->CheckBox1->SetChecked(true);
    form->ButtonOK->Click();
  });
  TAcrobatReaderWarning::Run();
  EXPECT_TRUE(seen);
  EXPECT_EQ(label.find("%s"), std::string::npos);
  EXPECT_FALSE(IsPDFPageWarningEnabled());
  TAcrobatReaderWarning::Run();  // returns at once: no form, no loop
  EXPECT_FALSE(ShownWarning());
}

TEST_F(PageWarning, OkAloneKeepsTheWarning) {
  gui::PostCall([] {
    if (TAcrobatReaderWarning* form = ShownWarning()) form->ButtonOK->Click();
  });
  TAcrobatReaderWarning::Run();
  EXPECT_TRUE(IsPDFPageWarningEnabled());
}

}  // namespace pagewarning_test
