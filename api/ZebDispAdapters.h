// The dispatch adapters: one class per plug-in interface the host calls, each turning every
// early-bound operation into one late-bound call with a fixed DispID. All 31 classes are made from
// the table of ZebDispAdapterTable.h; each generated operation is declared `override`, so a row
// that does not match the interface's declaration does not compile.
//
// A generated operation clears its outputs, converts its arguments (interfaces through
// InterfaceToDispatch, so a plug-in gets its own objects back unwrapped), calls Invoke on the
// plug-in object with the null GUID, locale 0 and the arguments last first, and converts the
// answer. Status adapters answer 0, or E_UNEXPECTED with interface and text outputs cleared; the two
// plain adapters (ITextDocument, IInterfaceList) return results and let failures pass as
// exceptions. The few operations the table marks HAND are written in ZebDispAdapters.cpp.
#pragma once

#include <string>
#include <vector>

#include "api/DispAdapterCall.h"
#include "api/DispAdapterRegistration.h"
#include "api/DispAdaptersManager.h"
#include "api/ZebDispAdapterTable.h"
#include "common/InterfaceList.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_CommonInterfaces.h"
#include "common/RT_DragDrop.h"
#include "common/RT_SearchInterfaces.h"
#include "common/RT_TextDocument.h"
#include "common/Rt_EDMS.h"

// ---- The generators ----------------------------------------------------------------------------

#define ZEB_PP_CAT_(a, b) a##b
#define ZEB_PP_CAT(a, b) ZEB_PP_CAT_(a, b)
#define ZEB_PP_COUNT(...) ZEB_PP_COUNT_(__VA_OPT__(__VA_ARGS__, ) 6, 5, 4, 3, 2, 1, 0)
#define ZEB_PP_COUNT_(a1, a2, a3, a4, a5, a6, n, ...) n

// The parameters of the kinds: "adapter_kind::K1::Param a1, ..."
#define ZEB_KP(...) ZEB_PP_CAT(ZEB_KP_, ZEB_PP_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define ZEB_KP_0()
#define ZEB_KP_1(k1) adapter_kind::k1::Param a1
#define ZEB_KP_2(k1, k2) ZEB_KP_1(k1), adapter_kind::k2::Param a2
#define ZEB_KP_3(k1, k2, k3) ZEB_KP_2(k1, k2), adapter_kind::k3::Param a3
#define ZEB_KP_4(k1, k2, k3, k4) ZEB_KP_3(k1, k2, k3), adapter_kind::k4::Param a4
#define ZEB_KP_5(k1, k2, k3, k4, k5) ZEB_KP_4(k1, k2, k3, k4), adapter_kind::k5::Param a5
#define ZEB_KP_6(k1, k2, k3, k4, k5, k6) ZEB_KP_5(k1, k2, k3, k4, k5), adapter_kind::k6::Param a6
// Their names, each after a comma: ", a1, ..."
#define ZEB_KA(...) ZEB_PP_CAT(ZEB_KA_, ZEB_PP_COUNT(__VA_ARGS__))()
#define ZEB_KA_0()
#define ZEB_KA_1() , a1
#define ZEB_KA_2() ZEB_KA_1(), a2
#define ZEB_KA_3() ZEB_KA_2(), a3
#define ZEB_KA_4() ZEB_KA_3(), a4
#define ZEB_KA_5() ZEB_KA_4(), a5
#define ZEB_KA_6() ZEB_KA_5(), a6
// The kinds themselves: "adapter_kind::K1, ..."
#define ZEB_KK(...) ZEB_PP_CAT(ZEB_KK_, ZEB_PP_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define ZEB_KK_0()
#define ZEB_KK_1(k1) adapter_kind::k1
#define ZEB_KK_2(k1, k2) ZEB_KK_1(k1), adapter_kind::k2
#define ZEB_KK_3(k1, k2, k3) ZEB_KK_2(k1, k2), adapter_kind::k3
#define ZEB_KK_4(k1, k2, k3, k4) ZEB_KK_3(k1, k2, k3), adapter_kind::k4
#define ZEB_KK_5(k1, k2, k3, k4, k5) ZEB_KK_4(k1, k2, k3, k4), adapter_kind::k5
#define ZEB_KK_6(k1, k2, k3, k4, k5, k6) ZEB_KK_5(k1, k2, k3, k4, k5), adapter_kind::k6

// Status convention: the result is the last out-parameter.
#define ZEB_Status_OP(Name, Id, ...)                                                               \
  HRESULT Name(ZEB_KP(__VA_ARGS__)) override {                                                     \
    return ::adapter_call::TAdapterCall<ZEB_KK(__VA_ARGS__)>::Status(StaticClassDescriptor, #Name, \
                                                                      Dispatch(), Id ZEB_KA(__VA_ARGS__)); \
  }
#define ZEB_Status_OPR(Name, Id, Result, ...) ZEB_Status_OP(Name, Id, __VA_ARGS__ __VA_OPT__(, ) Result)

// Plain convention: the result is returned.
#define ZEB_Plain_OP(Name, Id, ...)                                                                   \
  void Name(ZEB_KP(__VA_ARGS__)) override {                                                           \
    ::adapter_call::TAdapterCall<ZEB_KK(__VA_ARGS__)>::Run(Dispatch(), Id ZEB_KA(__VA_ARGS__));       \
  }
#define ZEB_Plain_OPR(Name, Id, Result, ...)                                                          \
  adapter_kind::Result::Value Name(ZEB_KP(__VA_ARGS__)) override {                                    \
    return ::adapter_call::TReturningCall<ZEB_KK(Result __VA_OPT__(, ) __VA_ARGS__)>::Run(            \
        Dispatch(), Id ZEB_KA(__VA_ARGS__));                                                          \
  }

// Hand-written operations are only declared here.
#define ZEB_HAND_OP(Name, Id, Return, Params) Return Name Params override;

// An inherited operation is served by the parent adapter's method.
#define ZEB_FORWARD_OP(Name, Id, ...) \
  HRESULT Name(ZEB_KP(__VA_ARGS__)) override { return ZebAdapterParent::Name(ZEB_PP_DROP_COMMA(ZEB_KA(__VA_ARGS__))); }
#define ZEB_FORWARD_OPR(Name, Id, Result, ...) ZEB_FORWARD_OP(Name, Id, __VA_ARGS__ __VA_OPT__(, ) Result)
#define ZEB_FORWARD_HAND(Name, Id, Return, Params) static_assert(false, "inherited operations are generated");
#define ZEB_PP_DROP_COMMA(...) ZEB_PP_DROP_COMMA_(__VA_ARGS__)
#define ZEB_PP_DROP_COMMA_(empty, ...) __VA_ARGS__

#define ZEB_DECLARE_DISP_ADAPTER(Class, Intf, Parent, Convention, Ops, Inherited)           \
  class Class : public Parent, public Intf {                                                \
    ZEB_CLASS(Class, Parent, Intf)                                                          \
                                                                                            \
   public:                                                                                  \
    using Parent::Parent;                                                                   \
    using ZebAdapterParent = Parent;                                                        \
    Ops(ZEB_##Convention##_OP, ZEB_##Convention##_OPR, ZEB_HAND_OP)                         \
    Inherited(ZEB_FORWARD_OP, ZEB_FORWARD_OPR, ZEB_FORWARD_HAND)                            \
  };


// ---- The adapter classes -----------------------------------------------------------------------

ZEB_DISP_ADAPTER_TABLE(ZEB_DECLARE_DISP_ADAPTER)

// ---- The table as data -------------------------------------------------------------------------

struct TDispAdapterInfo {
  const char* ClassName;
  const char* InterfaceName;
  GUID Iid;
  const char* ParentName;
  const TAdapterClass* Class;
  // The service name: the interface's name without its leading "I".
  std::string ServiceName() const { return InterfaceName + 1; }
};

// One operation of an adapter's own interface, as the table lists it (ZEB_NO_DISPID when it sends
// nothing).
struct TDispAdapterOperation {
  const char* ClassName;
  const char* Operation;
  DISPID DispId;
};

// The 31 adapters in registration order, and their own operations in table order.
const std::vector<TDispAdapterInfo>& DispAdapterClasses();
const std::vector<TDispAdapterOperation>& DispAdapterOperations();
