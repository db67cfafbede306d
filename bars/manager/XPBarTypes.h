// The small types the bar manager's classes share: docking-style sets, paint styles, item
// visibility, user-defined link values, and the typed reference that the items, bars and links
// keep for their owners.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "bars/manager/BarDockingStyle.h"

namespace xpbars {

class TxpBarManager;
class TxpBar;
class TdxBars;
class TdxBarItemLink;
class TdxBarItemLinks;
class TxpBarItem;
class TdxDockControl;
class TdxBarDockControl;
class TCustomdxBarControl;
class TdxBarControl;
class TdxBarItemControl;
class TdxBarPopupMenu;
class TdxBarSubMenuControl;

// The class of an item control (the window part that shows one link): its name and how to make one
// for a link.
struct TdxBarItemControlClassInfo {
  std::string Name;
  std::function<TdxBarItemControl*(TdxBarItemLink* link)> Create;
};
using TdxBarItemControlClass = const TdxBarItemControlClassInfo*;

// A set of docking styles, one bit per style.
using TdxBarDockingStyles = uint8_t;
constexpr TdxBarDockingStyles DockingStyleBit(TxpBarDockingStyle s) { return static_cast<TdxBarDockingStyles>(1u << s); }
constexpr bool HasDockingStyle(TdxBarDockingStyles set, TxpBarDockingStyle s) { return (set & DockingStyleBit(s)) != 0; }
constexpr TdxBarDockingStyles dsAllStyles = 0x1F;
// Left and right docks are vertical: their rows are columns of the screen.
constexpr bool IsVerticalStyle(TxpBarDockingStyle s) { return s == dsLeft || s == dsRight; }

enum class TdxBarBorderStyle { bbsNone, bbsSingle };
enum TdxBarPaintStyle { psStandard, psCaption, psCaptionInMenu, psCaptionGlyph };
enum TdxBarItemVisible { ivNever, ivInCustomizing, ivAlways };
enum TdxBarItemAlign { iaLeft, iaCenter, iaRight, iaClient };
enum TdxBarButtonStyle { bsDefault, bsChecked, bsDropDown };
enum TdxBarEmptyAction { eNoActionOnEmpty, eHideOnEmpty, eDisableOnEmpty };

// The values of a link that the user set in place of the item's.
using TdxBarUserDefines = uint8_t;
constexpr TdxBarUserDefines udCaption = 1, udGlyph = 2, udPaintStyle = 4, udWidth = 8;

// A reference to an object of a known kind: asked for that kind it answers the object, asked for
// any other kind nil. The holder does not own what it points at.
class TTypedRef {
 public:
  TTypedRef() = default;
  template <class T>
  static TTypedRef Of(T* object) {
    TTypedRef ref;
    if (object) {
      ref.FObject = const_cast<void*>(static_cast<const void*>(object));
      ref.FKind = std::type_index(typeid(T));
    }
    return ref;
  }
  // The object when it was stored as exactly a T, else nil.
  template <class T>
  T* As() const {
    return FObject && FKind == std::type_index(typeid(T)) ? static_cast<T*>(FObject) : nullptr;
  }
  bool Empty() const { return FObject == nullptr; }
  void Clear() { *this = TTypedRef(); }
  bool operator==(const TTypedRef& other) const { return FObject == other.FObject && FKind == other.FKind; }

 private:
  void* FObject = nullptr;
  std::type_index FKind = std::type_index(typeid(void));
};

}  // namespace xpbars
