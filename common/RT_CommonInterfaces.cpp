/*
 * Puts a runtime string list behind an interface that answers with a status. The list operations
 * run inside SafeCall after the out-parameter is preset, so one that throws leaves 0, -1 or an
 * empty text behind.
 */
#include "common/RT_CommonInterfaces.h"

#include "base/RT_Classes.h"
#include "platform/SafeCall.h"

TStringsAdapter::TStringsAdapter(TStringList* strings)
    : FStrings(strings ? strings : new TStringList()), FDestroyStrings(strings == nullptr) {}

TStringsAdapter::~TStringsAdapter() {
  // A list passed in must outlive the adapter.
  if (FDestroyStrings) delete FStrings;
}

HRESULT TStringsAdapter::GetCount(int32_t& count) {
  count = 0;
  return SafeCall([&] { count = FStrings->Count(); });
}

HRESULT TStringsAdapter::GetItem(int32_t index, std::string& text) {
  text.clear();
  return SafeCall([&] { text = FStrings->Strings(index); });
}

HRESULT TStringsAdapter::IndexOf(const std::string& text, int32_t& index) {
  index = -1;
  return SafeCall([&] { index = FStrings->IndexOf(text); });
}

HRESULT TStringsAdapter::Add(const std::string& text, int32_t& index) {
  index = -1;
  return SafeCall([&] { index = FStrings->Add(text); });
}
