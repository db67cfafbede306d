// Small helpers shared by the host-owned test objects of this folder.
#pragma once

#include <initializer_list>

#include "platform/ComBase.h"

// Clears an interface out-parameter; E_POINTER for a nil one.
template <class T>
HRESULT Nil(T** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_OK;
}

// QueryInterface of an object that answers the given interfaces with one and the same pointer.
inline HRESULT AnswerInterface(IInterface* self, const GUID& iid, void** obj, std::initializer_list<GUID> answered) {
  if (!obj) return E_POINTER;
  for (const GUID& id : answered) {
    if (id == iid) {
      *obj = self;
      return S_OK;
    }
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}
