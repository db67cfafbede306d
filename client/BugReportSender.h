// Sending a bug report from the error dialog: the report text, the user's answers from the send
// dialog (or the test-mode answers), the report files in the report folder, their upload one by
// one with a progress window, and the removal of every file made.
//
// Files, named with one new identifier per report: "<id>_Contents.txt" always;
// "<id>_Preferences.zebprf" when the preferences are included and an application object is
// alive; "<id>_DesktopScreenshot.bmp", packed into "<id>_DesktopScreenshot.zip" (the bitmap under
// its bare name), when the screenshot is included and a desktop picture exists. Only the contents
// file and the two others that were made are sent; the bitmap is only packed.
//
// Consent: nothing is written or sent before the user has seen the report in the send dialog and
// pressed OK. In test mode no dialog is shown: the name is "TestFarm", the comments "Auto generated
// message", the report text is written to standard output as one line, and only the contents file
// is sent, whatever the switches say.
//
// Secrets: parameters whose names hold "password", "pwd", "sessionid", "token" or "secret" are
// masked in the report text and in every text of the contents file (MaskSecretParameters). When the application object cannot save the preferences, the report
// goes without that file and its text says so.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/BugReportUpload.h"

class IInternalClient;

// What the send dialog gives back.
struct TBugReportAnswers {
  std::string Comments;
  std::string Name;
  std::string Email;
  bool IncludeSettings = false;
  bool IncludeScreenshot = false;
};

struct TBugReportHooks {
  // The send dialog, shown with the report text; false when cancelled. Unset: cancelled.
  std::function<bool(const std::string& report, TBugReportAnswers& answers)> AskUser;
  // Writes the desktop picture as a bitmap file; unset when there is no picture. False with a text
  // when it cannot be written.
  std::function<bool(const std::string& path, std::string& error)> SaveDesktopPicture;
  // The retry question of each upload.
  TBugReportRetryQuestion Retry;
  // The progress window: opened with the number of files, told each file's label and the bar's
  // progress, closed at the end (each may be unset).
  std::function<void()> OpenProgress;
  std::function<void(const std::string& label)> SetProgressLabel;
  TBugReportProgress Progress;
  std::function<void()> CloseProgress;
};

// The report text: the error report; while an application object is alive, followed by
// "\r\n\r\nLast commands:\r\n" and its command log; secrets masked.
std::string MakeBugReportText(const std::string& errorReport, IInternalClient* client);

// The whole sending; true when every file was sent. Report files are deleted afterwards, sent or
// not. Raises what cannot be written (the contents file).
bool SendBugReport(const std::string& information, const std::string& errorReport, IInternalClient* client,
                   bool testMode, const TBugReportHooks& hooks);

// Sends the files in order with the progress window ("Sending file %d from %d"); stops at the
// first that fails. True for an empty list.
bool SendBugReportFiles(const std::vector<std::string>& files, const TBugReportHooks& hooks);
