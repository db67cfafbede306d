// The late-bound value: what crosses IDispatch calls between the host and script or .NET servers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/ComBase.h"

struct IDispatch;

// Kind codes follow the usual variant numbering, so stored and exchanged kinds keep their meaning.
enum VarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varDispatch = 9,
  varError = 10,
  varBoolean = 11,
  varVariant = 12,
  varUnknown = 13,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varUInt64 = 21,
  varArray = 0x2000,
  varByRef = 0x4000,
};

class Variant {
 public:
  Variant() = default;
  Variant(const Variant& o);
  Variant(Variant&& o) noexcept;
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;
  ~Variant();

  Variant(bool v) { type_ = varBoolean; u_.b = v; }
  Variant(int32_t v) { type_ = varInteger; u_.i = v; }
  Variant(int16_t v) { type_ = varSmallint; u_.i = v; }
  Variant(uint8_t v) { type_ = varByte; u_.u = v; }
  Variant(uint16_t v) { type_ = varWord; u_.u = v; }
  Variant(uint32_t v) { type_ = varLongWord; u_.u = v; }
  Variant(int64_t v) { type_ = varInt64; u_.i = v; }
  Variant(uint64_t v) { type_ = varUInt64; u_.u = v; }
  Variant(double v) { type_ = varDouble; u_.d = v; }
  Variant(const char* v) : Variant(std::string(v ? v : "")) {}
  Variant(std::string v) { type_ = varOleStr; s_ = std::move(v); }
  Variant(IInterface* v);  // AddRef'ed; kind varUnknown
  Variant(IDispatch* v);   // AddRef'ed; kind varDispatch

  static Variant Null();
  static Variant Date(double v);
  static Variant Currency(double v);
  static Variant Error(int32_t scode);
  static Variant Array(std::vector<Variant> items);
  // A reference to a value the caller keeps alive; reads and writes go through to it.
  static Variant ByRef(Variant* target);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return (type_ & varArray) != 0; }
  bool IsByRef() const { return type_ == varByRef; }
  void Clear();

  // The value a by-reference variant points to, or this one.
  const Variant& Deref() const;
  Variant& Deref();

  // Conversions; each raises EVariantError when the value cannot convert.
  bool AsBool() const;
  int32_t AsInt() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  std::string AsString() const;
  ComPtr<IInterface> AsInterface() const;
  ComPtr<IDispatch> AsDispatch() const;
  const std::vector<Variant>& AsArray() const;
  std::vector<Variant>& AsArray();

  // The raw numeric storage for the integer kinds, the double for the floating kinds.
  int64_t RawInt() const { return u_.i; }
  double RawDouble() const { return u_.d; }

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  void CopyFrom(const Variant& o);
  VarType type_ = varEmpty;
  union {
    int64_t i;
    uint64_t u;
    double d;
    bool b;
  } u_{0};
  std::string s_;
  IInterface* intf_ = nullptr;
  std::shared_ptr<std::vector<Variant>> arr_;
  Variant* ref_ = nullptr;
};

// A variant that cannot convert to the kind asked for.
class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

// The VarType's name as shown in messages ("Integer", "String", ...).
const char* VarTypeName(VarType t);
