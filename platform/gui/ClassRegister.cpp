/*
 * Keeps the registered component classes in one list, in order of registration, and searches it
 * linearly. Registration checks the reference and then the name, so a name stands for at most one
 * class and a lookup has a single answer.
 */
#include "platform/gui/ClassRegister.h"

#include <algorithm>
#include <vector>

namespace gui {
namespace {
std::vector<TComponentClass>& Classes() {
  static std::vector<TComponentClass> classes;
  return classes;
}
}  // namespace

void RegisterClass(TComponentClass cls) {
  if (!cls) return;
  auto& classes = Classes();
  // Tested before the name, or a repeated registration would be reported as a clash with itself.
  if (std::find(classes.begin(), classes.end(), cls) != classes.end()) return;
  if (GetClass(cls->Name)) throw EInvalidOperation("A class named " + cls->Name + " is already registered");
  classes.push_back(cls);
}

void UnRegisterClass(TComponentClass cls) { std::erase(Classes(), cls); }

TComponentClass GetClass(std::string_view name) {
  for (TComponentClass cls : Classes())
    if (cls->Name == name) return cls;
  return nullptr;
}

TComponentClass FindClass(std::string_view name) {
  TComponentClass cls = GetClass(name);
  if (!cls) throw EClassNotFound("Class " + std::string(name) + " not found");
  return cls;
}

}  // namespace gui
