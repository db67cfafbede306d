#include "client/InstanceHandOff.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "client/Client2001.h"
#include "client/CommandLine.h"
#include "catalog/ProductInfo.h"
#include "base/RT_Text.h"
#include "common/Rt_RuntimeUtils.h"
#include "gui/InstanceReceiver.h"
#include "platform/InstanceMessages.h"
#include "platform/NamedObjects.h"
#include "platform/DebugOutput.h"

namespace {

// The query and the protocol message are answered at once by a running instance; one that does not
// answer within this time is taken for none. The hand-over, which may open a document first, has the
// same bound: a running instance that does not answer it in time leaves this start to go on alone.
constexpr int kInstanceAnswerTimeoutMs = 5000;

std::unique_ptr<TSharedMemory>& KeptMapping() {
  static std::unique_ptr<TSharedMemory> mapping;
  return mapping;
}

// Set once the search of the hand-off found a running instance.
bool& InstanceFound() {
  static bool found = false;
  return found;
}

struct TRunningInstance {
  TInstanceAddress Address;
  int64_t Answer = 0;
};

// The first instance, in socket name order, that answers the query with the ready or busy code.
std::optional<TRunningInstance> FindRunningInstance() {
  std::vector<TInstanceAddress> instances = ListOtherInstances();
  std::sort(instances.begin(), instances.end(),
            [](const TInstanceAddress& a, const TInstanceAddress& b) { return a.SocketPath < b.SocketPath; });
  for (const TInstanceAddress& instance : instances) {
    int64_t answer = 0;
    std::string error;
    // An address that does not answer is left by an instance that has ended: the next one is asked.
    if (!SendInstanceMessage(instance, InstanceQueryMessage, 0, 0, answer, error, kInstanceAnswerTimeoutMs)) continue;
    if (answer == kInstanceReady || answer == kInstanceBusy) {
      InstanceFound() = true;
      return TRunningInstance{instance, answer};
    }
  }
  return std::nullopt;
}

bool Send(const TInstanceAddress& to, uint32_t msg, int64_t& answer, int timeoutMs) {
  std::string error;
  if (SendInstanceMessage(to, msg, 0, 0, answer, error, timeoutMs)) return true;
  OutputDebugString("The running instance at \"" + to.SocketPath + "\" did not answer: " + error);
  return false;
}

void BringToFront(const TInstanceAddress& to) {
  int64_t answer = 0;
  Send(to, InstanceBringToFrontMessage, answer, kInstanceAnswerTimeoutMs);
}

std::string ProductNameForMessage() {
  try {
    const TProductInfo* info = GetProductInfo();
    return info ? info->ProductName() : std::string();
  } catch (...) {
    // A broken descriptor leaves the name out; the message still goes out.
    return {};
  }
}

// The text handed over for the argument. The running instance works in a folder of its own, so a
// file name relative to this start's working folder goes over as the absolute name of the item it
// names here; everything else goes over as given.
std::string HandOverTextOf(const TCommandLineArgument& argument) {
  namespace fs = std::filesystem;
  const fs::path path(argument.Text);
  std::error_code ec;
  if (argument.Form != TArgumentForm::File || path.empty() || path.is_absolute() || !fs::exists(path, ec))
    return argument.Text;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return argument.Text;
  // "." steps go; ".." steps stay, since one after a link leads elsewhere than its text says.
  if (std::find(path.begin(), path.end(), fs::path("..")) == path.end()) absolute = absolute.lexically_normal();
  return absolute.string();
}

}  // namespace

bool CreateInstanceControlMapping() {
  if (KeptMapping()) return false;
  auto mapping = std::make_unique<TSharedMemory>();
  if (!mapping->Create(kInstanceControlMappingName, kInstanceControlMappingSize)) return false;
  const bool created = !mapping->AlreadyExisted();
  KeptMapping() = std::move(mapping);
  return created;
}

void ReleaseInstanceControlMapping() {
  KeptMapping().reset();
  InstanceFound() = false;
}

bool WriteInstanceHandOverText(const std::string& text) {
  std::u16string units = Utf8ToUtf16(text);
  if (units.size() > kMaxHandOverTextLength) return false;
  TSharedMemory mapping;
  if (!mapping.Open(kInstanceControlMappingName)) return false;
  const size_t bytes = (units.size() + 1) * sizeof(char16_t);
  if (mapping.Size() < bytes) return false;
  units.push_back(u'\0');
  std::memcpy(mapping.Data(), units.data(), bytes);
  return true;
}

std::string ReadInstanceHandOverText() {
  TSharedMemory mapping;
  if (!mapping.Open(kInstanceControlMappingName)) return {};
  const size_t count = std::min(mapping.Size(), kInstanceControlMappingSize) / sizeof(char16_t);
  std::u16string units(count, u'\0');
  std::memcpy(units.data(), mapping.Data(), count * sizeof(char16_t));
  if (const size_t zero = units.find(u'\0'); zero != std::u16string::npos) units.resize(zero);
  return Utf16ToUtf8(units);
}

std::string InstanceBusyMessage(const std::string& productName) {
  return "There is another instance of " + productName + " running, but it is busy at the moment.\r\n" +
         "Cannot proceed with the request. Please try again later.";
}

bool HandOverToRunningInstance(const TCommandLine& commandLine) {
  if (CreateInstanceControlMapping()) return false;
  if (commandLine.Arguments.size() != 1) return false;
  const std::string argument = HandOverTextOf(commandLine.Arguments[0]);
  // An argument that does not fit the mapping is not handed over in part.
  if (Utf8ToUtf16(argument).size() > kMaxHandOverTextLength) return false;

  const std::optional<TRunningInstance> running = FindRunningInstance();
  if (!running) return false;
  if (running->Answer == kInstanceBusy) {
    ShowInformationBox(InstanceBusyMessage(ProductNameForMessage()));
    BringToFront(running->Address);
    return true;
  }
  if (!WriteInstanceHandOverText(argument)) return false;
  BringToFront(running->Address);
  int64_t protocol = 0;
  if (!Send(running->Address, InstanceProtocolMessage, protocol, kInstanceAnswerTimeoutMs)) return false;
  int64_t handled = 0;
  const bool answered = Send(running->Address, InstanceHandOverMessage, handled, kInstanceAnswerTimeoutMs);
  if (protocol == 0) return true;
  return answered && handled == 1;
}

bool IsOtherInstanceRunning() {
  if (CreateInstanceControlMapping()) return false;
  if (InstanceFound()) return true;
  return FindRunningInstance().has_value();
}

bool StartInstanceHandOffReceiver(TClient2001& client, std::string& error) {
  return StartInstanceReceiver(
      [&client](const TInstanceReply& replyNow) { return client.HandleHandedOverText(ReadInstanceHandOverText(), replyNow); },
      error);
}

void EndInstanceHandOff() {
  StopInstanceReceiver();
  ReleaseInstanceControlMapping();
}
