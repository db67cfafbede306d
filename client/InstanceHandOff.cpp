#include "client/InstanceHandOff.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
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

// An argument's bytes as UTF-16 units, whatever they are: well-formed UTF-8 goes as its characters,
// each byte of an ill-formed part (a file name in another encoding) as the unpaired low surrogate
// U+DC00 + byte, which no well-formed text gives, so that HandOverBytes gives the bytes back.
std::u16string HandOverUnits(std::string_view bytes) {
  static constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";
  std::u16string units;
  units.reserve(bytes.size());
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t start = pos;
    const char32_t c = NextUtf8CodePoint(bytes, pos);
    if (c == kReplacementCharacter && bytes.substr(start, pos - start) != kReplacementBytes) {
      for (size_t i = start; i < pos; ++i)
        units += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
    } else if (c < 0x10000) {
      units += static_cast<char16_t>(c);
    } else {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return units;
}

// The bytes HandOverUnits made the units of; any other unpaired surrogate becomes U+FFFD.
std::string HandOverBytes(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(bytes, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      bytes += static_cast<char>(unit - 0xDC00);
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

// The text handed over for the argument. The running instance works in a folder of its own, so a
// file name relative to this start's working folder goes over as the absolute name of the item it
// names here, or would name when it is missing (the running instance must not find another of that
// name in its folder); everything else goes over as given.
std::string HandOverTextOf(const TCommandLineArgument& argument) {
  namespace fs = std::filesystem;
  const fs::path path(argument.Text);
  std::error_code ec;
  if (argument.Form != TArgumentForm::File || path.empty() || path.is_absolute()) return argument.Text;
  if (!fs::exists(path, ec) && PassedOverReason(argument) != kNoSuchFile) return argument.Text;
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
  std::u16string units = HandOverUnits(text);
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
  return HandOverBytes(units);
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
  if (HandOverUnits(argument).size() > kMaxHandOverTextLength) return false;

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
