/*
 * Turns an error report into files on disk, uploads them in order and deletes them again.
 * SendBugReport gathers the answers, makes the optional attachments and writes the contents file
 * last, since a failed attachment adds a sentence to the report text. Two lists keep cleanup apart
 * from upload: one holds each path that may exist, the other only what is to be sent.
 */
#include "client/BugReportSender.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "client/Client2001.h"
#include "platform/SafeCall.h"
#include "preferences/XCeedZip.h"

namespace {

// A CR LF pair counts as one break: "a\r\nb" becomes "a b", while "a\n\nb" keeps two spaces.
std::string AsOneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += text[i];
    }
  }
  return line;
}


}  // namespace

std::string MakeBugReportText(const std::string& errorReport, IInternalClient* client) {
  std::string text = errorReport;
  if (client) {
    text += "\r\n\r\nLast commands:\r\n";
    bool first = true;
    for (const std::string& line : client->GetCommandsLog()) {
      if (!first) text += "\r\n";
      text += line;
      first = false;
    }
  }
  // Masking comes last so that it covers the command log as well as the error report.
  return MaskSecretParameters(text);
}

bool SendBugReportFiles(const std::vector<std::string>& files, const TBugReportHooks& hooks) {
  if (hooks.OpenProgress) hooks.OpenProgress();
  bool all = true;
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      char label[96];
      // Counts from 1, so three files start with "Sending file 1 from 3"; even two ints of the
      // greatest length fit the buffer.
      std::snprintf(label, sizeof label, "Sending file %d from %d", static_cast<int>(i + 1), static_cast<int>(files.size()));
      if (hooks.SetProgressLabel) hooks.SetProgressLabel(label);
      if (!SendBugReportFile(files[i], hooks.Retry, hooks.Progress, nullptr)) {
        all = false;
        break;
      }
    }
  } catch (...) {
    // An exception leaves only after the progress window is closed, so it can't stay open behind
    // the caller's error handling.
    if (hooks.CloseProgress) hooks.CloseProgress();
    throw;
  }
  if (hooks.CloseProgress) hooks.CloseProgress();
  return all;
}

bool SendBugReport(const std::string& information, const std::string& errorReport, IInternalClient* client,
                   bool testMode, const TBugReportHooks& hooks) {
  std::string report = MakeBugReportText(errorReport, client);
  TBugReportAnswers answers;
  if (testMode) {
    answers.Name = "TestFarm";
    answers.Comments = "Auto generated message";
    std::cout << AsOneLine(report) << std::endl;
  } else {
    if (!hooks.AskUser || !hooks.AskUser(report, answers)) return false;
  }
  const std::string id = NewBugReportIdentifier();
  const std::string folder = BugReportFolder();
  const std::string contents = folder + id + "_Contents.txt";
  const std::string preferences = folder + id + "_Preferences.zebprf";
  const std::string bitmap = folder + id + "_DesktopScreenshot.bmp";
  const std::string zip = folder + id + "_DesktopScreenshot.zip";
  std::vector<std::string> made;
  std::vector<std::string> toSend;
  // Removes the newest file first. The error code takes any failure, such as a path that was never
  // created, so that cleanup doesn't raise while another exception is being handled.
  auto removeMade = [&] {
    std::error_code ec;
    for (auto it = made.rbegin(); it != made.rend(); ++it) std::filesystem::remove(*it, ec);
  };
  bool result = false;
  try {
    // The preferences first, so that the contents can tell when they are missing.
    std::vector<std::string> extras;
    if (!testMode && answers.IncludeSettings && client) {
      // Listed before the save, so that a partly written file is removed too.
      made.push_back(preferences);
      const HRESULT saved = client->SavePreferencesToFile(preferences);
      std::error_code ec;
      // Both S_OK and a file on disk are needed; another success code such as S_FALSE also ends in
      // the note below.
      if (saved == S_OK && std::filesystem::is_regular_file(preferences, ec)) {
        extras.push_back(preferences);
      } else {
        std::string source, why;
        TakeThreadErrorInfo(source, why);
        report += "\r\n\r\nThe preferences could not be included" + (why.empty() ? std::string(".") : ": " + MakeTidy(why));
      }
    }
    if (!testMode && answers.IncludeScreenshot && hooks.SaveDesktopPicture) {
      std::string error;
      made.push_back(bitmap);
      if (hooks.SaveDesktopPicture(bitmap, error)) {
        made.push_back(zip);
        if (ZipSingleFile(zip, bitmap, false) == xcsSuccess) extras.push_back(zip);
        else report += "\r\n\r\nThe desktop screenshot could not be packed.";
      } else {
        report += "\r\n\r\nThe desktop screenshot could not be saved: " + MakeTidy(error);
      }
    }
    made.push_back(contents);
    const std::string info = information;
    WriteReportContents(contents, info, answers.Comments, report, answers.Email, answers.Name);
    // The contents file leads, because sending stops at the first failure and the attachments
    // matter less; with both, the order is contents, preferences, zip.
    toSend.push_back(contents);
    toSend.insert(toSend.end(), extras.begin(), extras.end());
    result = SendBugReportFiles(toSend, hooks);
  } catch (...) {
    removeMade();
    throw;
  }
  removeMade();
  return result;
}
