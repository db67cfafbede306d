// TClient2001: the command line, commands from outside the program and the reader of a text handed
// over by a later start.
#include <iostream>
#include <limits>

#include "client/Client2001.h"
#include "client/CommandLine.h"
#include "platform/SafeCall.h"
#include "common/RT_OpenLink.h"
#include "base/RT_Text.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Param.h"
#include "common/rt_FileUtil.h"
#include "vfs/VFSRoutines.h"

namespace {

// The answer buffer of a command run from outside holds this many characters at least.
constexpr size_t kExternalCommandBufferLength = 4096;
// ... and this many beyond longer parameters.
constexpr size_t kExternalCommandAnswerRoom = 256;

constexpr char kOpenObjectCommand[] = "%Workfield%:OpenObject";
constexpr char kNotRunnableFromOutside[] = "not a command that may run from outside the program";

// A path that names an existing file is taken in its long form.
std::string LongFormOf(const std::string& path) { return FileExists(path) ? GetLongPath(path) : path; }

// The program's first rule for an argument: an item that exists (through the virtual file system) is
// the product's to open, whatever it is; a folder, a pipe or a device too, so that the product
// server says why it cannot open it.
bool ItemExists(const std::string& path) { return VFS_FileExists(path) || VFS_DirectoryExists(path); }

// Sends the open command for the item and answers its open document (nil when none). A failing open
// reports through its own status.
ComPtr<IServerDocument> SendOpenObject(TClient2001& client, const std::string& item) {
  // The path travels as one parameter value, whatever "|" or "=" it holds.
  const std::string parameters = "FileName=" + EscapeParameterValue(item);
  TTextBuffer buffer(static_cast<int32_t>(Utf8Length(parameters)) + 1, parameters);
  client.SendCommand(kOpenObjectCommand, buffer, nullptr);
  ComPtr<IServerDocument> open;
  OleCheck(client.FindOpenDocument(item, open.Put()));
  return open;
}

// One line on standard error for an argument that is passed over: no dialog, since a file that
// vanished behind a shortcut must not nag, but the user can tell a typo from a failure.
void ReportPassedOver(const std::string& argument, const std::string& reason) {
  std::cerr << "zeb: passed over \"" << argument << "\": " << reason << std::endl;
}

}  // namespace

void TClient2001::RunCommandLine() {
  std::vector<TCommandInfo> commands;
  for (const TCommandLineArgument& argument : FCommandLine.Arguments) {
    try {
      if (ItemExists(argument.Text)) {
        SendOpenObject(*this, LongFormOf(argument.Text));
        continue;
      }
      switch (argument.Form) {
        case TArgumentForm::CommandAddress: {
          std::string processText, parameterText;
          bool runnable = false;
          if (Succeeded(GetZebUrlCommandData(argument.Text, processText, parameterText, runnable)) && runnable)
            RunExternalCommand(processText, parameterText);
          else
            ReportPassedOver(argument.Text, kNotRunnableFromOutside);
          break;
        }
        case TArgumentForm::ZebProcessAddress:
          if (IsRunnableZebProcessAddress(argument.Text))
            OpenLink(argument.Text);
          else
            ReportPassedOver(argument.Text, kNotRunnableFromOutside);
          break;
        case TArgumentForm::Command:
          commands.push_back(argument.Command);
          break;
        default:
          // The settings folder, "ShutdownAfterStart" and the start modes were read at the start.
          if (const std::string reason = PassedOverReason(argument); !reason.empty())
            ReportPassedOver(argument.Text, reason);
          break;
      }
    } catch (...) {
      // The failure has been reported where it happened; the next argument is handled.
    }
  }
  // "-R" commands run after every file and address.
  for (const TCommandInfo& command : commands) RunExternalCommand(command.Command, command.Parameters);
}

HRESULT TClient2001::OpenObjectFile(const std::string& path, IServerDocument** document) {
  return SafeCallInterface(document, [&]() -> ComPtr<IServerDocument> {
    const std::string file = LongFormOf(path);
    if (!VFS_FileExists(file)) return nullptr;
    return SendOpenObject(*this, file);
  });
}

HRESULT TClient2001::OpenAndShowDocumentFile(const std::string& path, IServerDocument** document) {
  return SafeCallInterface(document, [&]() -> ComPtr<IServerDocument> {
    const std::string file = LongFormOf(path);
    if (!VFS_FileExists(file)) return nullptr;
    std::string kind;
    OleCheck(GetDocumentKind(file, true, kind));
    ComPtr<IServerDocument> opened;
    OleCheck(OpenAndShowDocument(kind, file, opened.Put()));
    if (opened) OleCheck(ShowDocument(opened.Get()));
    return opened;
  });
}

HRESULT TClient2001::RunExternalCommand(const std::string& processString, const std::string& parameters) {
  return SafeCall([&] {
    const size_t length = Utf8Length(parameters);
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - kExternalCommandAnswerRoom)
      throw Exception("The parameters of " + processString + " are too long to be sent");
    const size_t capacity = std::max(kExternalCommandBufferLength, length + kExternalCommandAnswerRoom);
    TTextBuffer buffer(static_cast<int32_t>(capacity), parameters);
    ComPtr<IServerDocumentView> view;
    OleCheck(GetCurrentView(view.Put()));
    OleCheck(SendCommand(processString, buffer, view.Get()));
    std::string result, queue;
    if (GetParameterValueFromString(buffer.Text(), "Result", result) && AsciiSameText(result, "AddToQueue") &&
        GetParameterValueFromString(buffer.Text(), "Queue", queue))
      QueueCommand(queue, processString, parameters);
  });
}

void TClient2001::QueueCommand(const std::string& queueName, const std::string& processString,
                               const std::string& parameters) {
  if (!AsciiSameText(queueName, "AfterLoggedIn")) return;
  auto command = std::make_unique<TCommandInfo>();
  command->Command = processString;
  command->Parameters = parameters;
  FCommands_AfterLoggedIn.push_back(std::move(command));
}

int32_t TClient2001::HandleHandedOverText(const std::string& handedOver, const std::function<void(int32_t)>& replyNow) {
  auto handledNow = [&] {
    if (replyNow) replyNow(1);
  };
  try {
    const TCommandLineArgument argument = ParseCommandLineArgument(LongFormOf(handedOver));
    const std::string& text = argument.Text;
    std::string processText, parameterText;
    bool runnable = false;
    if (argument.Form == TArgumentForm::CommandAddress &&
        Succeeded(GetZebUrlCommandData(text, processText, parameterText, runnable)) && runnable) {
      handledNow();
      RunExternalCommand(processText, parameterText);
      return 1;
    }
    if (argument.Form == TArgumentForm::Command) {
      handledNow();
      RunExternalCommand(argument.Command.Command, argument.Command.Parameters);
      return 1;
    }
    if (argument.Form == TArgumentForm::ZebProcessAddress)
      return IsRunnableZebProcessAddress(text) && OpenLink(text) ? 1 : 0;
    if (ItemExists(text)) return SendOpenObject(*this, text) ? 1 : 0;
    // A missing file is passed over here as on the command line; the later start has nothing left
    // to do. It hands a file name over absolute: any other text is left to it, and it starts on its own.
    if (PassedOverReason(argument) != kNoSuchFile || text.compare(0, 1, "/") != 0) return 0;
    ReportPassedOver(text, kNoSuchFile);
    return 1;
  } catch (...) {
    return 0;
  }
}
