// The one late-bound call behind every generated adapter operation (ZebDispAdapters.h), built from
// the kinds of its arguments and its result as the adapter table names them.
//
// A kind says how one early-bound parameter travels: its C++ type (Param) and its role.
//   in:     Int, Handle, Bool, Text, Float, Iface, Notif, Object, Unknown: the value goes in as a
//           new variant;
//   var:    VarInt, VarText, VarBool, VarObject: the current value goes in by reference, the value
//           the plug-in leaves there comes back into the parameter;
//   result: RInt, RHandle, RBool, RText, RFloat, RHard, RQuery, RQueryId, RAsIs: the call's answer,
//           converted into the out-parameter (plain adapters return it instead).
// Integers travel as varInteger, Booleans as varBoolean (true reads as -1), texts as varOleStr,
// floating-point numbers as varDouble, objects as varDispatch. A handle is pointer-sized: it travels
// as varInteger when it fits in 32 bits and as varInt64 otherwise, so that nothing is cut off.
// Answers are taken with the variant's standard conversions; one that fails is the call's failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>

#include "api/DispAdaptersManager.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "platform/Variant.h"

namespace adapter_kind {

enum class TRole { In, Var, Result };

namespace detail {
template <class T>
int64_t HandleValue(T value) {
  if constexpr (std::is_pointer_v<T>)
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(value));
  else
    return static_cast<int64_t>(value);
}
template <class T>
T HandleFrom(int64_t value) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(static_cast<uintptr_t>(value));
  else
    return static_cast<T>(value);
}
inline Variant HandleVariant(int64_t value) {
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) return Variant(static_cast<int32_t>(value));
  return Variant(value);
}
}  // namespace detail

// The common part of every kind: what it does before the call (step 1 of the adapters: clear the
// outputs), with the answer, and after a failure (interface and text outputs are left cleared).
template <class P, TRole R>
struct TKind {
  using Param = P;
  static constexpr TRole Role = R;
  static void Prepare(Param) noexcept {}
  static void OnFailure(Param) noexcept {}
};

// An argument that goes in by value; Make turns it into its variant.
template <class P, class Derived>
struct TInKind : TKind<P, TRole::In> {
  struct Slot {
    static constexpr bool IsArgument = true;
    explicit Slot(P value) : FValue(Derived::Make(value)) {}
    Variant Arg() { return FValue; }
    void After(const Variant&) {}
    Variant FValue;
  };
};

template <class T = int32_t>
struct Int : TInKind<T, Int<T>> {
  static Variant Make(T value) { return Variant(static_cast<int32_t>(value)); }
};
template <class T>
struct Handle : TInKind<T, Handle<T>> {
  static Variant Make(T value) { return detail::HandleVariant(detail::HandleValue(value)); }
};
// Any non-zero value counts as true.
template <class T = bool>
struct Bool : TInKind<T, Bool<T>> {
  static Variant Make(T value) { return Variant(value != 0); }
};
struct Text : TInKind<const std::string&, Text> {
  static Variant Make(const std::string& value) { return Variant(value); }
};
template <class T = TDateTime>
struct Float : TInKind<T, Float<T>> {
  static Variant Make(T value) { return Variant(static_cast<double>(value)); }
};
// An interface argument, as InterfaceToDispatch hands it over.
template <class I>
struct Iface : TInKind<I*, Iface<I>> {
  static Variant Make(I* value) { return Variant(InterfaceToDispatch(value).Get()); }
};
struct Notif : TInKind<INotification*, Notif> {
  static Variant Make(INotification* value) { return Variant(NotificationToDispatch(value).Get()); }
};
// A late-bound object, as it is.
struct Object : TInKind<IDispatch*, Object> {
  static Variant Make(IDispatch* value) { return Variant(value); }
};
// An object that travels as varUnknown.
struct Unknown : TInKind<IInterface*, Unknown> {
  static Variant Make(IInterface* value) { return Variant(value); }
};

// A by-reference argument: FStorage holds the value while the call runs.
template <class P, class Derived>
struct TVarKind : TKind<P, TRole::Var> {
  struct Slot {
    static constexpr bool IsArgument = true;
    explicit Slot(P value) : FTarget(value), FStorage(Derived::Make(value)) {}
    Variant Arg() { return Variant::ByRef(&FStorage); }
    void After(const Variant&) { Derived::Take(FStorage, FTarget); }
    P FTarget;
    Variant FStorage;
  };
};

template <class T = int32_t>
struct VarInt : TVarKind<T&, VarInt<T>> {
  static Variant Make(T& value) { return Variant(static_cast<int32_t>(value)); }
  static void Take(const Variant& v, T& target) { target = static_cast<T>(v.AsInt()); }
};
struct VarText : TVarKind<std::string&, VarText> {
  static Variant Make(std::string& value) { return Variant(value); }
  static void Take(const Variant& v, std::string& target) { target = v.AsString(); }
  static void OnFailure(std::string& target) noexcept { target.clear(); }
};
// A flag by reference; a 32-bit Boolean (int32_t) comes back as -1 or 0.
template <class T = bool>
struct VarBool : TVarKind<T&, VarBool<T>> {
  static Variant Make(T& value) { return Variant(value != 0); }
  static void Take(const Variant& v, T& target) {
    if constexpr (std::is_same_v<T, bool>)
      target = v.AsBool();
    else
      target = v.AsBool() ? T(-1) : T(0);
  }
};
// A late-bound object by reference (nil when the parameter is).
struct VarObject : TVarKind<ComPtr<IDispatch>&, VarObject> {
  static Variant Make(ComPtr<IDispatch>& value) { return Variant(value.Get()); }
  static void Take(const Variant& v, ComPtr<IDispatch>& target) { target = v.AsDispatch(); }
};

// The call's answer. Value is what a plain adapter returns; Param the status adapters' out-parameter.
template <class V, class P, class Derived>
struct TResultKind : TKind<P, TRole::Result> {
  using Value = V;
  struct Slot {
    static constexpr bool IsArgument = false;
    explicit Slot(P target) : FTarget(target) {}
    Variant Arg() { return Variant(); }
    void After(const Variant& result) { Derived::Take(result, FTarget); }
    P FTarget;
  };
};

template <class T = int32_t>
struct RInt : TResultKind<T, T&, RInt<T>> {
  static void Take(const Variant& v, T& target) { target = static_cast<T>(v.AsInt()); }
};
template <class T>
struct RHandle : TResultKind<T, T&, RHandle<T>> {
  static void Take(const Variant& v, T& target) { target = detail::HandleFrom<T>(v.AsInt64()); }
};
// A 32-bit Boolean result (int32_t) reads -1 for true and 0 for false.
template <class T = bool>
struct RBool : TResultKind<T, T&, RBool<T>> {
  static void Take(const Variant& v, T& target) {
    if constexpr (std::is_same_v<T, bool>)
      target = v.AsBool();
    else
      target = v.AsBool() ? T(-1) : T(0);
  }
};
struct RText : TResultKind<std::string, std::string&, RText> {
  static void Prepare(std::string& target) noexcept { target.clear(); }
  static void OnFailure(std::string& target) noexcept { target.clear(); }
  static void Take(const Variant& v, std::string& target) { target = v.AsString(); }
};
template <class T = TDateTime>
struct RFloat : TResultKind<T, T&, RFloat<T>> {
  static void Take(const Variant& v, T& target) { target = static_cast<T>(v.AsDouble()); }
};

// An interface out-parameter: nil before the call and after a failure.
template <class I, class Derived>
struct TInterfaceResult : TResultKind<ComPtr<I>, I**, Derived> {
  static void Prepare(I** target) noexcept {
    if (target) *target = nullptr;
  }
  static void OnFailure(I** target) noexcept { Prepare(target); }
  static void Take(const Variant& v, I** target) {
    if (!target) throw Exception("A nil out-parameter was passed");
    *target = Derived::Convert(v.AsDispatch().Get()).Detach();
  }
};
// Through the late-binding library and a checked cast.
template <class I>
struct RHard : TInterfaceResult<I, RHard<I>> {
  static ComPtr<I> Convert(IDispatch* object) { return HardInterface<I>(object); }
};
// The object's own answer; nil when it does not implement the interface.
template <class I>
struct RQuery : TInterfaceResult<I, RQuery<I>> {
  static ComPtr<I> Convert(IDispatch* object) { return QueryInterfaceOf<I>(object); }
};
// The same for an interface known only by its identifier.
template <const GUID& Iid>
struct RQueryId : TInterfaceResult<IInterface, RQueryId<Iid>> {
  static ComPtr<IInterface> Convert(IDispatch* object) { return QueryInterfaceOf(Iid, object); }
};
// The returned object itself (plain adapters).
struct RAsIs : TResultKind<ComPtr<IInterface>, ComPtr<IInterface>&, RAsIs> {
  static void Take(const Variant& v, ComPtr<IInterface>& target) {
    ComPtr<IDispatch> object = v.AsDispatch();
    target = object ? ComPtr<IInterface>(static_cast<IInterface*>(object.Get())) : nullptr;
  }
};

}  // namespace adapter_kind

namespace adapter_call {

// Keeps the failure text of an adapter operation as the thread's error information: the adapter,
// the operation and the DispID, not the plug-in's own text.
void SetAdapterFailureText(const TClassDescriptor& adapter, const char* operation, DISPID dispId) noexcept;

// A status operation of an adapter in the interface frame (platform/SafeCall.h): S_OK when the body
// runs through, E_UNEXPECTED with the adapter's failure text when it raises.
template <class Body>
HRESULT AdapterSafeCall(const TClassDescriptor& adapter, const char* operation, DISPID dispId, Body&& body) noexcept {
  return SafeCall(std::forward<Body>(body), [&](HRESULT) noexcept {
    SetAdapterFailureText(adapter, operation, dispId);
    return E_UNEXPECTED;
  });
}

// One adapter operation whose parameters have the kinds K, in early-bound order.
template <class... K>
struct TAdapterCall {
  static constexpr uint32_t ArgCount = ((K::Role != adapter_kind::TRole::Result ? 1u : 0u) + ... + 0u);
  static constexpr bool WantsResult = ((K::Role == adapter_kind::TRole::Result) || ... || false);

  // Converts the arguments, makes the call, converts the answer; failures raise.
  static void Run(IDispatch* object, DISPID dispId, typename K::Param... params) {
    std::tuple<typename K::Slot...> slots{typename K::Slot(params)...};
    Variant args[ArgCount ? ArgCount : 1];
    std::apply(
        [&](auto&... slot) {
          [[maybe_unused]] uint32_t next = ArgCount;  // the first argument goes last
          (
              [&] {
                if constexpr (std::remove_reference_t<decltype(slot)>::IsArgument) args[--next] = slot.Arg();
              }(),
              ...);
        },
        slots);
    Variant result;
    InvokeAdapterCall(object, dispId, args, ArgCount, WantsResult ? &result : nullptr);
    std::apply([&](auto&... slot) { (slot.After(result), ...); }, slots);
  }

  // The status convention: outputs cleared first; S_OK, or E_UNEXPECTED with interface and text
  // outputs cleared and a text naming the adapter and operation (the plug-in's own text is not
  // passed on).
  static HRESULT Status(const TClassDescriptor& adapter, const char* operation, IDispatch* object, DISPID dispId,
                        typename K::Param... params) noexcept {
    (K::Prepare(params), ...);
    const HRESULT status = AdapterSafeCall(adapter, operation, dispId, [&] { Run(object, dispId, params...); });
    if (Failed(status)) (K::OnFailure(params), ...);
    return status;
  }
};

// The plain convention with a result of kind R: the answer is returned; failures raise.
template <class R, class... K>
struct TReturningCall {
  static typename R::Value Run(IDispatch* object, DISPID dispId, typename K::Param... params) {
    typename R::Value value{};
    TAdapterCall<K..., R>::Run(object, dispId, params..., value);
    return value;
  }
};

}  // namespace adapter_call
