// Crash reports of earlier runs: the program installs crash capture (platform/CrashCapture.h) at
// its start, writing into the user's application-data folder + "/CrashReports/"; once start-up is
// complete the newest pending report is offered in the error dialog (its first line as the
// message, its frames, demangled, as the crash report) and removed; older ones are deleted.
#pragma once

#include <string>

// SpecialFolder_KorvanApplicationData() + "/CrashReports/".
std::string CrashReportFolder();
// Installs crash capture into that folder; a failure is written to the start-up log.
void InstallProgramCrashCapture();
// The newest pending report split into its first line and the rest (demangled); every pending
// report is deleted. False when there is none.
bool TakePendingCrashReport(std::string& firstLine, std::string& frames);
// Offers the newest pending report in the error dialog (in test mode the dialog's test path).
void OfferPendingCrashReport();
