// The passes that turn the record tables (PortalRecordTables.h) into interfaces, classes and their
// operations. Each field row is X(Kind, Field, "Element", "Type", ...); a pass dispatches on the
// kind's category (scalar, nested record, list) so that every category macro sees the row's own
// arguments. Included only by the portal record headers and sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#define ZP_CAT(a, b) ZP_CAT_I(a, b)
#define ZP_CAT_I(a, b) a##b

#define ZP_CATEGORY_Text SCALAR
#define ZP_CATEGORY_Boolean SCALAR
#define ZP_CATEGORY_Integer SCALAR
#define ZP_CATEGORY_Double SCALAR
#define ZP_CATEGORY_DateTime SCALAR
#define ZP_CATEGORY_Enum SCALAR
#define ZP_CATEGORY_Object NESTED
#define ZP_CATEGORY_List LIST

// pass##_SCALAR / pass##_NESTED / pass##_LIST applied to the row.
#define ZP_DISPATCH(pass, kind) ZP_CAT(pass, ZP_CAT(_, ZP_CAT(ZP_CATEGORY_, kind)))

// Value types of the scalar kinds: stored, taken by setters, delivered by getters. They take the
// row's arguments after the field name ("Element", "Type", ...), so that an enumeration row gives
// its own enumeration type.
#define ZP_TYPE_Text(...) std::string
#define ZP_TYPE_Boolean(...) uint8_t
#define ZP_TYPE_Integer(...) int32_t
#define ZP_TYPE_Double(...) double
#define ZP_TYPE_DateTime(...) TDateTime
#define ZP_TYPE_Enum(E, T, Enumeration) Enumeration
#define ZP_TYPE(kind, ...) ZP_CAT(ZP_TYPE_, kind)(__VA_ARGS__)
#define ZP_IN_Text(...) const std::string&
#define ZP_IN_Boolean(...) uint8_t
#define ZP_IN_Integer(...) int32_t
#define ZP_IN_Double(...) double
#define ZP_IN_DateTime(...) TDateTime
#define ZP_IN_Enum(E, T, Enumeration) Enumeration
#define ZP_IN(kind, ...) ZP_CAT(ZP_IN_, kind)(__VA_ARGS__)

// ---- Enumerations --------------------------------------------------------------------------------
//
// An enumeration table row E(TName, "TypeText", value0, value1, ...) declares a one-byte enumeration
// and its description: the type text written as its xsi:type and the value names joined by "|" in
// ordinal order, as the serialiser's enumeration calls take them. A field of it is stored as the
// enumeration; any ordinal fits (one beyond the list is written as the last name).

namespace portal {

// The value names of an enumeration spelled as "a, b, c", kept as "a|b|c".
template <std::size_t N>
struct TPortalEnumNames {
  char Text[N]{};
  constexpr explicit TPortalEnumNames(const char (&spelled)[N]) {
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (spelled[i] == ' ') continue;
      Text[j++] = spelled[i] == ',' ? '|' : spelled[i];
    }
  }
  constexpr std::string_view View() const { return std::string_view(Text); }
};

// Specialised by ZP_DECLARE_ENUM: TypeText and Names.
template <class Enumeration>
struct TPortalEnumInfo;

}  // namespace portal

#define ZP_DECLARE_ENUM(Enumeration, typeText, ...)                                        \
  enum Enumeration : uint8_t { __VA_ARGS__ };                                              \
  template <>                                                                              \
  struct TPortalEnumInfo<Enumeration> {                                                    \
    static constexpr std::string_view TypeText = typeText;                                 \
    static constexpr TPortalEnumNames<sizeof(#__VA_ARGS__)> Spelled{#__VA_ARGS__};         \
    static constexpr std::string_view Names() { return Spelled.View(); }                   \
  };

// ---- Checks of a field row -----------------------------------------------------------------------

// An enumeration row names its enumeration's type text; a nested record or list row names its
// class's registered name (the class name less its leading T).
#define ZP_CHECK_ROW(kind, F, E, T, ...) ZP_CAT(ZP_CHECK_ROW_, kind)(F, T, __VA_ARGS__)
#define ZP_CHECK_ROW_Text(...)
#define ZP_CHECK_ROW_Boolean(...)
#define ZP_CHECK_ROW_Integer(...)
#define ZP_CHECK_ROW_Double(...)
#define ZP_CHECK_ROW_DateTime(...)
#define ZP_CHECK_ROW_Enum(F, T, Enumeration) \
  static_assert(::portal::TPortalEnumInfo<Enumeration>::TypeText == std::string_view(T), #F ": type text");
#define ZP_CHECK_ROW_Object(F, T, C, I) \
  static_assert(std::string_view(#C).substr(1) == std::string_view(T), #F ": type text");
#define ZP_CHECK_ROW_List(F, T, C, I) \
  static_assert(std::string_view(#C).substr(1) == std::string_view(T), #F ": type text");

// The name text handed to the serialiser: element, blank, xsi:type="type".
#define ZP_NAME_TEXT(element, type) element " xsi:type=\"" type "\""

// ---- Interface declarations, in slot order -------------------------------------------------------

#define ZP_IDECL_SETTER(kind, ...) ZP_DISPATCH(ZP_IDECL_SETTER, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_SETTER_SCALAR(kind, F, ...) virtual HRESULT Set##F(ZP_IN(kind, __VA_ARGS__) value) = 0;
#define ZP_IDECL_SETTER_NESTED(...)
#define ZP_IDECL_SETTER_LIST(...)

#define ZP_IDECL_GETTER(kind, ...) ZP_DISPATCH(ZP_IDECL_GETTER, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_GETTER_SCALAR(kind, F, ...) virtual HRESULT Get##F(ZP_TYPE(kind, __VA_ARGS__) & value) = 0;
#define ZP_IDECL_GETTER_NESTED(...)
#define ZP_IDECL_GETTER_LIST(...)

#define ZP_IDECL_NESTED(kind, ...) ZP_DISPATCH(ZP_IDECL_NESTED, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_NESTED_SCALAR(...)
#define ZP_IDECL_NESTED_NESTED(kind, F, E, T, C, I) virtual HRESULT Get##F(I** value) = 0;
#define ZP_IDECL_NESTED_LIST(...)

#define ZP_IDECL_LCOUNT(kind, ...) ZP_DISPATCH(ZP_IDECL_LCOUNT, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_LCOUNT_SCALAR(...)
#define ZP_IDECL_LCOUNT_NESTED(...)
#define ZP_IDECL_LCOUNT_LIST(kind, F, E, T, C, I) virtual HRESULT Get##F##Count(int32_t & count) = 0;

#define ZP_IDECL_LGET(kind, ...) ZP_DISPATCH(ZP_IDECL_LGET, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_LGET_SCALAR(...)
#define ZP_IDECL_LGET_NESTED(...)
#define ZP_IDECL_LGET_LIST(kind, F, E, T, C, I) virtual HRESULT Get##F(int32_t index, I** item) = 0;

#define ZP_IDECL_LCLEAR(kind, ...) ZP_DISPATCH(ZP_IDECL_LCLEAR, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_LCLEAR_SCALAR(...)
#define ZP_IDECL_LCLEAR_NESTED(...)
#define ZP_IDECL_LCLEAR_LIST(kind, F, E, T, C, I) virtual HRESULT Clear##F() = 0;

// Appends unchecked: any portal object (the item interface is one), nil included.
#define ZP_IDECL_LADD(kind, ...) ZP_DISPATCH(ZP_IDECL_LADD, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_LADD_SCALAR(...)
#define ZP_IDECL_LADD_NESTED(...)
#define ZP_IDECL_LADD_LIST(kind, F, E, T, C, I) virtual HRESULT Add##F(IPortalObject* item) = 0;

#define ZP_IDECL_LDELETE(kind, ...) ZP_DISPATCH(ZP_IDECL_LDELETE, kind)(kind, __VA_ARGS__)
#define ZP_IDECL_LDELETE_SCALAR(...)
#define ZP_IDECL_LDELETE_NESTED(...)
#define ZP_IDECL_LDELETE_LIST(kind, F, E, T, C, I) virtual HRESULT Delete##F(int32_t index) = 0;

// Every own operation of a class's interface, in slot order: scalar setters, scalar getters, nested
// getters, then the list operations grouped by kind.
#define ZP_OWN_OPERATIONS(cls, PASS)      \
  PORTAL_FIELDS_##cls(PASS##_SETTER)     \
  PORTAL_FIELDS_##cls(PASS##_GETTER)     \
  PORTAL_FIELDS_##cls(PASS##_NESTED)     \
  PORTAL_FIELDS_##cls(PASS##_LCOUNT)     \
  PORTAL_FIELDS_##cls(PASS##_LGET)       \
  PORTAL_FIELDS_##cls(PASS##_LCLEAR)     \
  PORTAL_FIELDS_##cls(PASS##_LADD)       \
  PORTAL_FIELDS_##cls(PASS##_LDELETE)

#define ZP_FORWARD_INTERFACE(cls, base, intf, pintf, guid, reg) struct intf;

#define ZP_DECLARE_INTERFACE(cls, base, intf, pintf, guid, reg) \
  struct intf : pintf {                                         \
    static constexpr GUID IID = MakeGUID(guid);                 \
    ZP_OWN_OPERATIONS(cls, ZP_IDECL)                            \
                                                                \
   protected:                                                   \
    ~intf() = default;                                          \
  };

// ---- Operation names, for reporting the layout ---------------------------------------------------

#define ZP_OPNAME_SETTER(kind, ...) ZP_DISPATCH(ZP_OPNAME_SETTER, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_SETTER_SCALAR(kind, F, ...) "Set" #F,
#define ZP_OPNAME_SETTER_NESTED(...)
#define ZP_OPNAME_SETTER_LIST(...)
#define ZP_OPNAME_GETTER(kind, ...) ZP_DISPATCH(ZP_OPNAME_GETTER, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_GETTER_SCALAR(kind, F, ...) "Get" #F,
#define ZP_OPNAME_GETTER_NESTED(...)
#define ZP_OPNAME_GETTER_LIST(...)
#define ZP_OPNAME_NESTED(kind, ...) ZP_DISPATCH(ZP_OPNAME_NESTED, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_NESTED_SCALAR(...)
#define ZP_OPNAME_NESTED_NESTED(kind, F, ...) "Get" #F,
#define ZP_OPNAME_NESTED_LIST(...)
#define ZP_OPNAME_LCOUNT(kind, ...) ZP_DISPATCH(ZP_OPNAME_LCOUNT, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_LCOUNT_SCALAR(...)
#define ZP_OPNAME_LCOUNT_NESTED(...)
#define ZP_OPNAME_LCOUNT_LIST(kind, F, ...) "Get" #F "Count",
#define ZP_OPNAME_LGET(kind, ...) ZP_DISPATCH(ZP_OPNAME_LGET, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_LGET_SCALAR(...)
#define ZP_OPNAME_LGET_NESTED(...)
#define ZP_OPNAME_LGET_LIST(kind, F, ...) "Get" #F,
#define ZP_OPNAME_LCLEAR(kind, ...) ZP_DISPATCH(ZP_OPNAME_LCLEAR, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_LCLEAR_SCALAR(...)
#define ZP_OPNAME_LCLEAR_NESTED(...)
#define ZP_OPNAME_LCLEAR_LIST(kind, F, ...) "Clear" #F,
#define ZP_OPNAME_LADD(kind, ...) ZP_DISPATCH(ZP_OPNAME_LADD, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_LADD_SCALAR(...)
#define ZP_OPNAME_LADD_NESTED(...)
#define ZP_OPNAME_LADD_LIST(kind, F, ...) "Add" #F,
#define ZP_OPNAME_LDELETE(kind, ...) ZP_DISPATCH(ZP_OPNAME_LDELETE, kind)(kind, __VA_ARGS__)
#define ZP_OPNAME_LDELETE_SCALAR(...)
#define ZP_OPNAME_LDELETE_NESTED(...)
#define ZP_OPNAME_LDELETE_LIST(kind, F, ...) "Delete" #F,
