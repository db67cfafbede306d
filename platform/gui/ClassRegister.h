// The register of component classes by name, for the components that stored settings name and that
// other modules make without knowing their type. A class reference is a small descriptor (its name
// and how to make one with an owner); code compares references, never names, to ask for an exact
// class.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/Classes.h"

namespace gui {

struct TComponentClassInfo {
  std::string Name;
  std::function<TComponent*(TComponent* owner)> Create;
};
// A class reference: the address of the class's one descriptor.
using TComponentClass = const TComponentClassInfo*;

class EClassNotFound : public ::Exception {
 public:
  using ::Exception::Exception;
};

// Adds the class under its name; registering the same reference again does nothing, another class
// of a registered name raises EInvalidOperation "A class named X is already registered".
void RegisterClass(TComponentClass cls);
// Removes the class (nothing when it is not registered).
void UnRegisterClass(TComponentClass cls);
// The registered class of that name (exact case), nil when none.
TComponentClass GetClass(std::string_view name);
// Like GetClass; raises EClassNotFound "Class X not found" when none.
TComponentClass FindClass(std::string_view name);

// The descriptor of a component class T with a constructor taking the owner.
template <class T>
TComponentClassInfo ComponentClassOf(std::string name) {
  return TComponentClassInfo{std::move(name), [](TComponent* owner) -> TComponent* { return new T(owner); }};
}

}  // namespace gui
