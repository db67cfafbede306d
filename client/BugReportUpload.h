// The pieces of a bug report that both the error dialog and the forced crash report use: the
// multipart form body of an upload, the contents text, the upload of one report file to the
// maker's endpoint with its retry question, and the identifier and folder of report files.
//
// The endpoint is the product descriptor's value "BugReports" of section "URLs" (scheme, host and
// port) followed by "/Issues/_UploadAttachment.asp". Only "https" is accepted, or "http" to a
// loopback host; any other value, or none, fails the upload with an error naming it.
//
// Texts of the body's part headers and of the contents file are written in Windows-1252
// (characters it lacks become "?"); a file's bytes go unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/RT_MemoryStream.h"

// A multipart form body built in memory.
class TMsMultiPartFormDataStream : public TMemoryStream {
 public:
  // Makes the boundary from the local time and the content type that names it.
  TMsMultiPartFormDataStream();
  // The same with a given boundary.
  explicit TMsMultiPartFormDataStream(std::string boundary);

  // A form field; the value is written exactly as given.
  void AddFormField(const std::string& FieldName, const std::string& FieldValue);
  // A file part with the bytes of the stream (from its start).
  void AddFile(const std::string& FieldName, const std::string& FileName, TStream& FileData, const std::string& ContentType);
  // A file part with the bytes of the named file, the part naming only the file's name (no folder);
  // EFOpenError naming it when it cannot be read.
  void AddFile(const std::string& FieldName, const std::string& FileName, const std::string& ContentType);
  // Writes the closing boundary, rewinds and starts over with the next field.
  void PrepareStreamForDispatch();

  std::string FBoundary;
  std::string FRequestContentType;
  bool FInitial = true;

 private:
  void WriteText(const std::string& text);
  void BeginPart();
};

// "---------------------------" + the local time as "mmddyyhhnnsszzz".
std::string MakeMultipartBoundary();
// The media type of a file by its extension (compared in lower case); "Unknown" for others.
std::string BugReportMediaType(const std::string& fileName);
// Trailing CR and LF removed; "." added to a text that is not empty and does not end with one.
std::string MakeTidy(std::string text);
// Every parameter whose name holds "password", "pwd", "sessionid", "token" or "secret", compared as
// the parameter reader compares names (any ASCII case, blanks around "="), gets the value "*": the
// rest of its piece, pieces separated by "|" or line ends, a closing ")" kept. The name is the word
// before any "=" of the piece ("Cmd (A=1", "A=1;PWD=2", "?a=1&token=2" each name theirs).
std::string MaskSecretParameters(const std::string& text);

// Writes the contents file (Windows-1252, CR LF lines): the information without CR LF pairs,
// "--- User Report ---", the comments, 19 dashes, "Version " + build, the product, the name and
// e-mail lines, then the report without a final line end; secrets in any of them masked
// (MaskSecretParameters). Raises naming the file when it cannot be written (mode 0600).
void WriteReportContents(const std::string& fileName, const std::string& information, const std::string& comments,
                         const std::string& report, const std::string& email, const std::string& name);

// The upload address (see above); raises naming what is wrong with the descriptor's value.
std::string BugReportEndpoint();

// Asks whether to try again (true: Yes).
using TBugReportRetryQuestion = std::function<bool(const std::string& question)>;
// kind 0: range 0..value, position 0; kind 1: position value; kind 2: position 0.
using TBugReportProgress = std::function<void(int kind, int64_t value)>;

// Uploads one report file with a POST of a multipart form ("FileName" = the file's name without its
// folder, then the file as part "N/A"). A failure asks the retry question ("Error encountered during sending bug
// report: " ... "Would you like to try again?"); No answers false. An empty answer is a failed
// upload without a question. The file that cannot be read raises EFOpenError.
bool SendBugReportFile(const std::string& fileName, const TBugReportRetryQuestion& retry,
                       const TBugReportProgress& progress, void* progressOwner);

// A new report identifier: a GUID in its text form with braces.
std::string NewBugReportIdentifier();
// The folder of report files: the program's temporary folder with a trailing "/".
std::string BugReportFolder();
