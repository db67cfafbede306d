/*
 * Builds the adapters that .NET plug-ins receive and hands out the one factory that makes them.
 * Each method does its construction inside SafeCallInterface, so an exception reaches the plug-in
 * as a status.
 */
#include "common/RT_DotNetHelperFactory.h"

#include <mutex>

#include "platform/SafeCall.h"

HRESULT TDotNetHelperFactory::CreateInterfaceList(IInterfaceListAdapter** adapter) {
  return AsUnexpected(SafeCallInterface(adapter, [] {
    ComPtr<IInterfaceList> list = NewInstance<TInterfaceList>();
    return ComPtr<IInterfaceListAdapter>(NewInstance<TInterfaceListAdapter>(list.Get()));
  }));
}

HRESULT TDotNetHelperFactory::CreateInterfaceListAdapter(IInterfaceList* list, IInterfaceListAdapter** adapter) {
  return AsUnexpected(SafeCallInterface(
      adapter, [&] { return ComPtr<IInterfaceListAdapter>(NewInstance<TInterfaceListAdapter>(list)); }));
}

HRESULT TDotNetHelperFactory::CreateScreenAdapter(IScreenAdapter** adapter) {
  return AsUnexpected(
      SafeCallInterface(adapter, [] { return ComPtr<IScreenAdapter>(NewInstance<TScreenAdapter>()); }));
}

extern "C" ZEB_EXPORT IDotNetHelperFactory* GetDotNetHelperFactory() {
  // Made once; lives as long as the process (the runtime's finalisation releases it).
  static ComPtr<IDotNetHelperFactory> factory = ComPtr<IDotNetHelperFactory>(NewInstance<TDotNetHelperFactory>());
  // The copy takes a reference of its own, which Detach passes to the caller; the static keeps
  // another, so a caller's balanced release does not end the factory.
  ComPtr<IDotNetHelperFactory> answer = factory;
  return answer.Detach();
}
