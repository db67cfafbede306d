/*
 * Carries out the adapter operations that need their own code, turns the adapter table into lists
 * that can be read at run time, and registers the adapters. The status operations work on local
 * copies inside AdapterSafeCall and write to the caller's variables only after the late-bound call
 * has returned. The text document operations call without that wrapper, so their failures leave as
 * exceptions. RegisterLateBoundAdapters is the entry point for setup: it hands over the callbacks,
 * then has RegisterDispAdapters walk the class list built from the table.
 */
#include "api/ZebDispAdapters.h"

#include <initializer_list>
#include <mutex>

#include "common/DispWrappers.h"
#include "common/RT_ClientImplementation.h"
#include "common/ZebRecordWrappers.h"

using namespace adapter_kind;
using adapter_call::AdapterSafeCall;
using adapter_call::TAdapterCall;
using adapter_call::TReturningCall;

// ---- Hand-written operations -------------------------------------------------------------------

// The by-reference objects come back converted hard to IExternalForm.
HRESULT TNavigationProvider_Adapter::NavigateTo(const std::string& protocol, const std::string& path,
                                                const std::string& parameters, IInterface* context,
                                                IExternalForm** form, IExternalForm** secondForm, bool& handled) {
  // Both pointers are checked before either is written, so a null one leaves the other output
  // untouched.
  if (!form || !secondForm) return E_POINTER;
  *form = nullptr;
  *secondForm = nullptr;
  return AdapterSafeCall(StaticClassDescriptor, "NavigateTo", 67, [&] {
    ComPtr<IDispatch> first, second;
    bool answer = false;
    // The kinds pair off in order with the arguments after the DispID: seven kinds for the seven
    // values from protocol to answer. Changing one list means changing the other at the same
    // position.
    TAdapterCall<Text, Text, Text, Iface<IInterface>, VarObject, VarObject, RBool<>>::Run(
        Dispatch(), 67, protocol, path, parameters, context, first, second, answer);
    // Both results are converted and held by smart pointers before an output is set. If the second
    // conversion throws, the first form is released and the caller still sees two nulls.
    ComPtr<IExternalForm> firstForm = HardInterface<IExternalForm>(first.Get());
    ComPtr<IExternalForm> otherForm = HardInterface<IExternalForm>(second.Get());
    handled = answer;
    *form = firstForm.Detach();
    *secondForm = otherForm.Detach();
  });
}

// No late-bound call: the host's own client.
HRESULT TServerModule_Adapter::GetClient(IClient** client) {
  // Detach passes the reference on to the caller, who has to release it.
  if (!client) return E_POINTER;
  *client = ::GetClient().Detach();
  return S_OK;
}

// The parameters go by reference; what the plug-in leaves comes back into the buffer, cut to its
// capacity. A buffer without capacity stands for none: an empty text goes, nothing comes back.
HRESULT TCommandLauncher_Adapter::LaunchCommand(const std::string& commandId, TTextBuffer& parameters,
                                                IServerDocumentView* context) {
  return AdapterSafeCall(StaticClassDescriptor, "LaunchCommand", 135, [&] {
    const bool hasBuffer = parameters.Capacity() > 0;
    std::string text = hasBuffer ? parameters.Text() : std::string();
    TAdapterCall<Text, VarText, Iface<IServerDocumentView>>::Run(Dispatch(), 135, commandId, text, context);
    // Reached only when the call did not throw, so after a failure the buffer keeps its earlier
    // text.
    if (hasBuffer) parameters.SetText(text);
  });
}

// The three buffers and the three flags go by reference; the texts come back into the buffers that
// have a capacity, the flags as -1 or 0.
HRESULT TCommandLauncher_Adapter::GetCommandState(const std::string& commandId, TTextBuffer& parameters,
                                                  IServerDocumentView* context, int32_t& enabled, int32_t& checked,
                                                  int32_t& visible, TTextBuffer& caption, TTextBuffer& imageFile) {
  return AdapterSafeCall(StaticClassDescriptor, "GetCommandState", 136, [&] {
    auto current = [](const TTextBuffer& buffer) { return buffer.Capacity() > 0 ? buffer.Text() : std::string(); };
    std::string parameterText = current(parameters), captionText = current(caption), imageText = current(imageFile);
    // The flags travel as copies because the call may change them before it fails; the caller's
    // values are replaced together at the end.
    int32_t isEnabled = enabled, isChecked = checked, isVisible = visible;
    TAdapterCall<Text, VarText, Iface<IServerDocumentView>, VarBool<int32_t>, VarBool<int32_t>, VarBool<int32_t>,
                 VarText, VarText>::Run(Dispatch(), 136, commandId, parameterText, context, isEnabled, isChecked,
                                        isVisible, captionText, imageText);
    auto copyBack = [](TTextBuffer& buffer, const std::string& text) {
      if (buffer.Capacity() > 0) buffer.SetText(text);
    };
    copyBack(parameters, parameterText);
    copyBack(caption, captionText);
    copyBack(imageFile, imageText);
    enabled = isEnabled;
    checked = isChecked;
    visible = isVisible;
  });
}

// The rectangle travels as a new rectangle object.
HRESULT TPreviewImage_Adapter::DrawLargeImageProportional(HANDLE dc, const TRect& rect) {
  return AdapterSafeCall(StaticClassDescriptor, "DrawLargeImageProportional", 321, [&] {
    // The named pointer keeps the rectangle object alive during the call, which is only lent the
    // raw pointer.
    const ComPtr<IDispatch> carrier = TDispRect(rect);
    TAdapterCall<Handle<HANDLE>, Object>::Run(Dispatch(), 321, dc, carrier.Get());
  });
}

// The text goes by reference straight from the caller's string, without a local copy in between.
void TTextDocument_Adapter::GetLine(int32_t index, std::string& text) {
  TAdapterCall<Int<>, VarText>::Run(Dispatch(), 990, index, text);
}

void TTextDocument_Adapter::SaveToStream(TStream*) {
  throw Exception("ITextDocument Adapter does not support SaveToStream");
}

void TTextDocument_Adapter::LoadFromStream(TStream*) {
  throw Exception("ITextDocument Adapter does not support LoadFromStream");
}

std::string TTextDocument_Adapter::GetText() { throw Exception("ITextDocument Adapter does not support GetText"); }

// The plug-in reads the set through a transport set that owns a copy of it.
std::string TTextDocument_Adapter::GetTextAtCursorEx(const TTextCharSet& excluded) {
  // The parameter is const, so a local copy supplies the modifiable data pointer that is passed
  // on.
  TTextCharSet copy = excluded;
  const ComPtr<IInterface> set = CreateTransportSet(copy.data(), static_cast<int32_t>(copy.size()), true);
  return TReturningCall<RText, Unknown>::Run(Dispatch(), 1013, set.Get());
}

// ---- The table as data -------------------------------------------------------------------------

namespace {

struct TOperationRow {
  const char* Operation;
  DISPID DispId;
};

// The trailing comma lets the expanded table stand directly inside a braced initializer.
#define ZEB_ADAPTER_INFO(Class, Intf, Parent, Convention, Ops, Inherited) \
  TDispAdapterInfo{#Class, #Intf, Intf::IID, #Parent, &AdapterClassOf<Class>},

// The three row macros accept the table's three row shapes and keep only name and DispID: a row
// (GetLine, 990, ...) becomes TOperationRow{"GetLine", 990}.
#define ZEB_OP_ROW(Name, Id, ...) TOperationRow{#Name, Id},
#define ZEB_OPR_ROW(Name, Id, Result, ...) TOperationRow{#Name, Id},
#define ZEB_HAND_ROW(Name, Id, Return, Params) TOperationRow{#Name, Id},
// Expands to a call of whatever is named Add where the table is used, so that name must be in
// scope there. Inherited operations are left out.
#define ZEB_ADAPTER_OPERATIONS(Class, Intf, Parent, Convention, Ops, Inherited) \
  Add(#Class, {Ops(ZEB_OP_ROW, ZEB_OPR_ROW, ZEB_HAND_ROW)});

}  // namespace

const std::vector<TDispAdapterInfo>& DispAdapterClasses() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<TDispAdapterInfo> classes{ZEB_DISP_ADAPTER_TABLE(ZEB_ADAPTER_INFO)};
  return classes;
}

const std::vector<TDispAdapterOperation>& DispAdapterOperations() {
  static const std::vector<TDispAdapterOperation> operations = [] {
    std::vector<TDispAdapterOperation> list;
    // The rows last only for the call, but the pointers copied from them refer to string literals
    // and stay valid.
    auto Add = [&list](const char* className, std::initializer_list<TOperationRow> rows) {
      for (const TOperationRow& row : rows) list.push_back(TDispAdapterOperation{className, row.Operation, row.DispId});
    };
    ZEB_DISP_ADAPTER_TABLE(ZEB_ADAPTER_OPERATIONS)
    return list;
  }();
  return operations;
}

// ---- Registration ------------------------------------------------------------------------------

void RegisterDispAdapters() {
  const std::vector<TDispAdapterInfo>& classes = DispAdapterClasses();
  // Two passes: every interface has its service name, such as "TextDocument" for ITextDocument,
  // before the first adapter class is registered.
  for (const TDispAdapterInfo& info : classes) RegisterServiceName(info.Iid, info.ServiceName());
  for (const TDispAdapterInfo& info : classes) RegisterAdapterClass(info.Iid, *info.Class);
}

void RegisterLateBoundAdapters() {
  // Held through all steps, so a second thread waits and then finds the work done. The mutex is
  // not recursive: no step may call this function again.
  static std::mutex lock;
  static bool factoryHanded = false, adaptersRegistered = false, done = false;
  std::lock_guard<std::mutex> guard(lock);
  if (done) return;
  // Each step counts once it succeeded, so that a call after a failure goes on where it stopped.
  if (!factoryHanded) {
    SDKRegisterHardInterfaceAdaptersFactory(&GetAdapterCallback, &RemoveAdapterCallback, &ResolveServiceNameCallback);
    factoryHanded = true;
  }
  if (!adaptersRegistered) {
    RegisterDispAdapters();
    adaptersRegistered = true;
  }
  // This step has no flag of its own; if it throws, done stays false and the next call repeats it
  // while skipping the two steps above.
  RegisterRecordWrapperMembers();
  SetDispAdapterCacheClearer(&ClearDispAdapterCache);
  done = true;
}
