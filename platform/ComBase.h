// The binary contract between the host and its servers: GUIDs, status codes, IInterface and the
// intrusive reference that holds interface pointers. Every interface is an abstract class in a
// single-inheritance chain with no virtual destructor, so the vtable order is the slot order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

using HRESULT = int32_t;

// Marks a function that a library or the program exports by name: it stays visible when the rest of
// a library is built with hidden visibility.
#define ZEB_EXPORT __attribute__((visibility("default")))

constexpr HRESULT MakeHResult(uint32_t v) { return static_cast<HRESULT>(v); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000Eu);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

// The contract's 32-bit Boolean: -1 for true, 0 for false (any non-zero value read counts as true).
constexpr int32_t Bool32(bool value) { return value ? -1 : 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// A GUID in memory order; its text form is the registry one, "{8-4-4-4-12}" in upper-case hex.
struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  friend constexpr bool operator<(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    return false;
  }
  constexpr bool IsNull() const { return *this == GUID{}; }
};

using IID = GUID;
using CLSID = GUID;

namespace guid_detail {
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, hex in any case).
constexpr bool Parse(std::string_view s, GUID& g) {
  if (s.size() == 38) {
    if (s.front() != '{' || s.back() != '}') return false;
    s = s.substr(1, 36);
  }
  if (s.size() != 36) return false;
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  uint8_t bytes[16] = {};
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '-') { ++i; continue; }
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  if (n != 16) return false;
  g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return true;
}
}  // namespace guid_detail

// Compile-time GUID from its registry text; a malformed literal does not compile.
consteval GUID MakeGUID(const char* text) {
  GUID g;
  if (!guid_detail::Parse(std::string_view(text), g)) throw "malformed GUID literal";
  return g;
}

// "{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}".
std::string GUIDToString(const GUID& g);
// Accepts the registry form in any case, with or without braces.
bool TryStringToGUID(std::string_view text, GUID& out);

struct GUIDHash {
  size_t operator()(const GUID& g) const noexcept {
    uint64_t a = (uint64_t(g.Data1) << 32) | (uint64_t(g.Data2) << 16) | g.Data3;
    uint64_t b = 0;
    for (int i = 0; i < 8; ++i) b = (b << 8) | g.Data4[i];
    return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};

template <>
struct std::hash<GUID> : GUIDHash {};

// Slots 0 to 2 of every interface.
struct IInterface {
  static constexpr GUID IID = MakeGUID("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const GUID& iid, void** obj) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

 protected:
  ~IInterface() = default;
};

using IUnknown = IInterface;

// The one intrusive reference type for interface pointers.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
  ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) : p_(o.Get()) { if (p_) p_->AddRef(); }
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& o) {
    if (o.p_) o.p_->AddRef();
    T* old = std::exchange(p_, o.p_);
    if (old) old->Release();
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    if (this != &o) {
      T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  ComPtr& operator=(T* p) { return *this = ComPtr(p); }
  ComPtr& operator=(std::nullptr_t) { Reset(); return *this; }

  // Takes over a reference the caller already owns (no AddRef).
  static ComPtr Adopt(T* p) { ComPtr r; r.p_ = p; return r; }
  void Attach(T* p) { Reset(); p_ = p; }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() { if (T* old = std::exchange(p_, nullptr)) old->Release(); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Out-parameter use: releases what is held and hands out the slot.
  T** Put() { Reset(); return &p_; }
  void** PutVoid() { Reset(); return reinterpret_cast<void**>(&p_); }

  // Copies the reference into a caller-owned out-parameter (AddRef'ed).
  void CopyTo(T** out) const { *out = p_; if (p_) p_->AddRef(); }

  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> r;
    if (p_) p_->QueryInterface(U::IID, r.PutVoid());
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// QueryInterface with a typed result; answers whether the object implements U.
template <class U>
bool Supports(IInterface* obj, ComPtr<U>& out) {
  out.Reset();
  if (!obj) return false;
  return Succeeded(obj->QueryInterface(U::IID, out.PutVoid())) && out;
}

template <class U>
bool Supports(IInterface* obj) {
  ComPtr<U> tmp;
  return Supports(obj, tmp);
}
