/*
 * Holds one value of many possible kinds and converts it on request. The tag in type_ tells which
 * storage counts: the union for numbers and booleans, s_ for text, intf_ for a counted interface,
 * arr_ for items, ref_ for another variant. Conversions and comparison first follow references
 * with Deref, then branch on the tag; a conversion with no rule raises EVariantError. Copies and
 * moves keep one Release for each AddRef, and Clear performs it for the destructor and for
 * assignment.
 */
#include "platform/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Dispatch.h"

Variant::Variant(IInterface* v) {
  type_ = varUnknown;
  intf_ = v;
  if (intf_) intf_->AddRef();
}

Variant::Variant(IDispatch* v) {
  type_ = varDispatch;
  intf_ = v;
  if (intf_) intf_->AddRef();
}

Variant::Variant(const Variant& o) { CopyFrom(o); }

Variant::Variant(Variant&& o) noexcept
    : type_(o.type_), u_(o.u_), s_(std::move(o.s_)), intf_(o.intf_), arr_(std::move(o.arr_)), ref_(o.ref_) {
  // The source must give up its interface pointer, or both destructors would release the one
  // reference that moved.
  o.type_ = varEmpty;
  o.intf_ = nullptr;
  o.ref_ = nullptr;
}

Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    // The copy is finished before the old value is cleared, so assigning an element of this
    // variant's own array works although clearing destroys that element.
    Variant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
  if (this != &o) {
    Clear();
    type_ = o.type_;
    u_ = o.u_;
    s_ = std::move(o.s_);
    intf_ = o.intf_;
    arr_ = std::move(o.arr_);
    ref_ = o.ref_;
    o.type_ = varEmpty;
    o.intf_ = nullptr;
    o.ref_ = nullptr;
  }
  return *this;
}

Variant::~Variant() { Clear(); }

// Runs only from the copy constructor, on a fresh object, because it overwrites intf_ without
// releasing it. A by-reference variant copies as a reference to the same target.
void Variant::CopyFrom(const Variant& o) {
  type_ = o.type_;
  u_ = o.u_;
  s_ = o.s_;
  intf_ = o.intf_;
  if (intf_) intf_->AddRef();
  // Arrays are values: a copy owns its own items.
  if (o.arr_) arr_ = std::make_shared<std::vector<Variant>>(*o.arr_);
  ref_ = o.ref_;
}

void Variant::Clear() {
  if (intf_) {
    IInterface* p = intf_;
    // Nulled before Release, so code that runs during Release and comes back to this variant finds
    // nothing to release again.
    intf_ = nullptr;
    p->Release();
  }
  s_.clear();
  arr_.reset();
  ref_ = nullptr;
  u_.i = 0;
  type_ = varEmpty;
}

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::Date(double d) {
  Variant v;
  v.type_ = varDate;
  v.u_.d = d;
  return v;
}

Variant Variant::Currency(double d) {
  Variant v;
  v.type_ = varCurrency;
  v.u_.d = d;
  return v;
}

// varError counts as an integer kind, so AsInt and AsString give the code instead of raising.
Variant Variant::Error(int32_t scode) {
  Variant v;
  v.type_ = varError;
  v.u_.i = scode;
  return v;
}

Variant Variant::Array(std::vector<Variant> items) {
  Variant v;
  // The tag becomes 0x2000 | 12 = 0x200C, which is no enumerator, so array tests look at the bit
  // or at arr_ and the switches on the kind match no case.
  v.type_ = static_cast<VarType>(varArray | varVariant);
  v.arr_ = std::make_shared<std::vector<Variant>>(std::move(items));
  return v;
}

// Assigning to the result replaces the reference itself; assigning to its Deref() changes the
// target.
Variant Variant::ByRef(Variant* target) {
  Variant v;
  v.type_ = varByRef;
  v.ref_ = target;
  return v;
}

// Follows a chain of references to its end, so the chain must not loop. A reference with a null
// target is returned itself, and converting it raises.
const Variant& Variant::Deref() const {
  const Variant* v = this;
  while (v->type_ == varByRef && v->ref_) v = v->ref_;
  return *v;
}

Variant& Variant::Deref() {
  Variant* v = this;
  while (v->type_ == varByRef && v->ref_) v = v->ref_;
  return *v;
}

namespace {
[[noreturn]] void CannotConvert(VarType from, const char* to) {
  throw EVariantError(std::string("Could not convert variant of type (") + VarTypeName(from) + ") into type (" +
                      to + ")");
}

// varBoolean is left out because its value lives in u_.b, not in the integer.
bool IsIntegerKind(VarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64: case varError:
      return true;
    default:
      return false;
  }
}

bool IsFloatKind(VarType t) { return t == varSingle || t == varDouble || t == varCurrency || t == varDate; }

// Strict decimal text to number, "." as separator, blanks around allowed.
bool ParseNumber(const std::string& s, double& out) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  size_t e = s.find_last_not_of(" \t");
  std::string t = s.substr(b, e - b + 1);
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  // strtod stops at the first character it cannot use, so the end must be reached: " 12 " gives
  // 12, "12x" fails. It also takes "inf" and "nan", which AsInt64 rejects afterwards.
  return end && *end == 0;
}
}  // namespace

bool Variant::AsBool() const {
  const Variant& v = Deref();
  if (v.type_ == varBoolean) return v.u_.b;
  if (v.type_ == varEmpty) return false;
  if (IsIntegerKind(v.type_)) return v.u_.i != 0;
  if (IsFloatKind(v.type_)) return v.u_.d != 0;
  if (v.type_ == varOleStr) {
    std::string t = v.s_;
    for (auto& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // The words match in any ASCII letter case but without blanks; other text counts by its
    // number, so "TRUE" and " 2 " are true, "0" is false and "yes" raises.
    if (t == "true") return true;
    if (t == "false") return false;
    double d;
    if (ParseNumber(v.s_, d)) return d != 0;
  }
  CannotConvert(v.type_, "Boolean");
}

int64_t Variant::AsInt64() const {
  const Variant& v = Deref();
  if (v.type_ == varEmpty) return 0;
  if (v.type_ == varBoolean) return Bool32(v.u_.b);
  if (IsIntegerKind(v.type_)) return v.u_.i;
  if (IsFloatKind(v.type_)) {
    // 9.2e18 lies just below 2^63 (about 9.223e18), so the cast below stays in range. In the
    // default rounding mode nearbyint sends halves to the even neighbour: 2.5 gives 2, 3.5 gives
    // 4.
    if (!std::isfinite(v.u_.d) || std::fabs(v.u_.d) > 9.2e18) CannotConvert(v.type_, "Int64");
    return static_cast<int64_t>(std::nearbyint(v.u_.d));
  }
  if (v.type_ == varOleStr) {
    double d;
    if (ParseNumber(v.s_, d) && std::isfinite(d) && std::fabs(d) <= 9.2e18) return static_cast<int64_t>(std::nearbyint(d));
  }
  CannotConvert(v.type_, "Int64");
}

int32_t Variant::AsInt() const {
  int64_t x = AsInt64();
  // Signed and unsigned 32-bit values both pass; the upper half keeps its bits, so 4294967295
  // returns as -1.
  if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<uint32_t>::max())
    CannotConvert(Deref().type_, "Integer");
  return static_cast<int32_t>(x);
}

double Variant::AsDouble() const {
  const Variant& v = Deref();
  if (v.type_ == varEmpty) return 0;
  if (v.type_ == varBoolean) return Bool32(v.u_.b);
  // Read as unsigned ahead of the general integer case, which would make a UInt64 of 2^63 or more
  // negative.
  if (v.type_ == varUInt64 || v.type_ == varLongWord) return static_cast<double>(v.u_.u);
  if (IsIntegerKind(v.type_)) return static_cast<double>(v.u_.i);
  if (IsFloatKind(v.type_)) return v.u_.d;
  if (v.type_ == varOleStr) {
    double d;
    if (ParseNumber(v.s_, d)) return d;
  }
  CannotConvert(v.type_, "Double");
}

std::string Variant::AsString() const {
  const Variant& v = Deref();
  switch (v.type_) {
    case varEmpty: return "";
    case varOleStr: return v.s_;
    case varBoolean: return v.u_.b ? "True" : "False";
    case varUInt64: case varLongWord: return std::to_string(v.u_.u);
    default: break;
  }
  if (IsIntegerKind(v.type_)) return std::to_string(v.u_.i);
  if (IsFloatKind(v.type_)) {
    char buf[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3". Dates and
    // currency print as plain numbers too.
    std::snprintf(buf, sizeof buf, "%.15g", v.u_.d);
    return buf;
  }
  CannotConvert(v.type_, "String");
}

ComPtr<IInterface> Variant::AsInterface() const {
  const Variant& v = Deref();
  if (v.type_ == varUnknown || v.type_ == varDispatch) return ComPtr<IInterface>(v.intf_);
  if (v.type_ == varEmpty || v.type_ == varNull) return nullptr;
  CannotConvert(v.type_, "Unknown");
}

ComPtr<IDispatch> Variant::AsDispatch() const {
  const Variant& v = Deref();
  // The downcast holds because the varDispatch tag starts only in the IDispatch constructor and
  // travels with its pointer.
  if (v.type_ == varDispatch) return ComPtr<IDispatch>(static_cast<IDispatch*>(v.intf_));
  if (v.type_ == varUnknown) {
    ComPtr<IDispatch> d;
    if (v.intf_) v.intf_->QueryInterface(IDispatch::IID, d.PutVoid());
    return d;
  }
  if (v.type_ == varEmpty || v.type_ == varNull) return nullptr;
  CannotConvert(v.type_, "Dispatch");
}

const std::vector<Variant>& Variant::AsArray() const {
  const Variant& v = Deref();
  if (!v.arr_) CannotConvert(v.type_, "Array");
  return *v.arr_;
}

// The reference points into the variant that holds the items and dies when that variant is cleared
// or assigned.
std::vector<Variant>& Variant::AsArray() {
  Variant& v = Deref();
  if (!v.arr_) CannotConvert(v.type_, "Array");
  return *v.arr_;
}

bool operator==(const Variant& x, const Variant& y) {
  const Variant& a = x.Deref();
  const Variant& b = y.Deref();
  // Kinds must match before values count: an Integer 1 differs from a Double 1.0 and from an Int64
  // 1.
  if (a.type_ != b.type_) return false;
  if (a.arr_ || b.arr_) return a.arr_ && b.arr_ && *a.arr_ == *b.arr_;
  switch (a.type_) {
    case varEmpty: case varNull: return true;
    case varOleStr: return a.s_ == b.s_;
    case varBoolean: return a.u_.b == b.u_.b;
    case varUnknown: case varDispatch: return a.intf_ == b.intf_;
    default: break;
  }
  if (IsFloatKind(a.type_)) return a.u_.d == b.u_.d;
  return a.u_.i == b.u_.i;
}

const char* VarTypeName(VarType t) {
  if (t & varArray) return "Array";
  switch (t) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "String";
    case varDispatch: return "Dispatch";
    case varError: return "Error";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varUnknown: return "Unknown";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varUInt64: return "UInt64";
    case varByRef: return "ByRef";
    default: return "Unknown";
  }
}
