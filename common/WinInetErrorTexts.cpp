// The built-in descriptions of the Internet error numbers 12001 to 12157, used when the transport
// gives no text of its own.
#include <cstdint>
#include <string>

#include "common/WinInet_HTTP.h"

namespace http {

namespace {

// Pairs one error number with its English sentence. The rows below fill it by position, number
// first and text second, so the two fields must keep this order. It stays a plain aggregate of a
// number and a pointer, which lets the whole table be a compile-time constant with nothing to
// build or free.
struct TInternetErrorDescription {
  // Compared for equality with the number a caller passes, in the same unsigned 32-bit type. The
  // numbers in the table differ from one another; if one were entered twice, the scan would stop
  // at the first and the second text would never be seen.
  uint32_t Code;
  // Points at a string literal, which lives as long as the program, so no row owns memory. It must
  // not be null, because InternetErrorDescription builds a std::string from it, nor empty, because
  // InternetErrorText takes an empty description for a missing one.
  const char* Text;
};

// The numbers rise but have gaps: 12035, 12051, 12058 to 12109, 12113 to 12129 and 12139 to 12149
// have no row, so 12035 without a system text reads "Error 12035". Rows are used as they stand,
// since InternetErrorText trims only the system's text; a new one must have no blanks at its ends.
// The texts here are all shorter than the 200 bytes above which InternetErrorText cuts.
constexpr TInternetErrorDescription kInternetErrorDescriptions[] = {
    {12001, "No more handles could be generated at this time."},
    {12002, "The request has timed out."},
    {12003, "An extended error was returned from the server."},
    {12004, "An internal error has occurred."},
    {12005, "The URL is invalid."},
    {12006, "The URL scheme could not be recognized or is not supported."},
    {12007, "The server name could not be resolved."},
    {12008, "The requested protocol could not be located."},
    {12009, "A request specified an invalid option value."},
    {12010, "The length of an option supplied is incorrect for the type of option specified."},
    {12011, "The requested option cannot be set, only queried."},
    {12012, "The Internet function support is being shut down or unloaded."},
    {12013, "The request to connect and log on to a server could not be completed because the supplied user name is incorrect."},
    {12014, "The request to connect and log on to a server could not be completed because the supplied password is incorrect."},
    {12015, "The request to connect to and log on to a server failed."},
    {12016, "The requested operation is invalid."},
    {12017, "The operation was canceled, usually because the handle on which the request was operating was closed before the operation completed."},
    {12018, "The type of handle supplied is incorrect for this operation."},
    {12019, "The requested operation cannot be carried out because the handle supplied is not in the correct state."},
    {12020, "The request cannot be made via a proxy."},
    {12021, "A required registry value could not be located."},
    {12022, "A required registry value was located but is an incorrect type or has an invalid value."},
    {12023, "Direct network access cannot be made at this time."},
    {12024, "An asynchronous request could not be made because a zero context value was supplied."},
    {12025, "An asynchronous request could not be made because a callback function has not been set."},
    {12026, "The required operation could not be completed because one or more requests are pending."},
    {12027, "The format of the request is invalid."},
    {12028, "The requested item could not be located."},
    {12029, "The attempt to connect to the server failed."},
    {12030, "The connection with the server has been terminated."},
    {12031, "The connection with the server has been reset."},
    {12032, "The function needs to redo the request."},
    {12033, "The request to the proxy was invalid."},
    {12034, "A user interface or other blocking operation has been requested."},
    {12036, "The request failed because the handle already exists."},
    {12037, "The date in the certificate is invalid or has expired."},
    {12038, "The host name in the certificate is invalid or does not match."},
    {12039, "The application is moving from a non-secure to a secure connection because of a redirect."},
    {12040, "The application is moving from a secure to a non-secure connection because of a redirect."},
    {12041, "The content is not entirely secure; some of the content being viewed may have come from unsecured servers."},
    {12042, "The application is posting and attempting to change multiple lines of text on a server that is not secure."},
    {12043, "The application is posting data to a server that is not secure."},
    {12044, "The server is requesting client authentication."},
    {12045, "The function is unfamiliar with the Certificate Authority that generated the server's certificate."},
    {12046, "Client authorization is not set up on this computer."},
    {12047, "The application could not start an asynchronous thread."},
    {12048, "The function could not handle the redirection, because the scheme changed."},
    {12049, "Another thread has a password dialog box in progress."},
    {12050, "The dialog box should be retried."},
    {12052, "The data being submitted to a secure connection is being redirected to a non-secure connection."},
    {12053, "The request requires a CD-ROM to be inserted in the drive to locate the resource requested."},
    {12054, "The requested resource requires Fortezza authentication."},
    {12055, "The certificate contains errors."},
    {12056, "The certificate has been revoked."},
    {12057, "The revocation of the certificate could not be checked, because the revocation server was offline."},
    {12110, "The requested operation cannot be made on the FTP session handle because an operation is already in progress."},
    {12111, "The FTP operation was not completed because the session was aborted."},
    {12112, "Passive mode is not available on the server."},
    {12130, "An error was detected while parsing data returned from the Gopher server."},
    {12131, "The request must be made for a file locator."},
    {12132, "An error was detected while receiving data from the Gopher server."},
    {12133, "The end of the data has been reached."},
    {12134, "The supplied locator is not valid."},
    {12135, "The type of the locator is not correct for this operation."},
    {12136, "The requested operation can be made only against a Gopher+ server."},
    {12137, "The requested attribute could not be located."},
    {12138, "The locator type is unknown."},
    {12150, "The requested header could not be located."},
    {12151, "The server did not return any headers."},
    {12152, "The server response could not be parsed."},
    {12153, "The supplied header is invalid."},
    {12154, "The request made to query HTTP information is invalid."},
    {12155, "The header could not be added because it already exists."},
    {12156, "The redirection failed because either the scheme changed or all attempts made to redirect failed."},
    {12157, "A secure channel could not be established."},
};

}  // namespace

// Looks the number up and hands back a string the caller owns, which InternetErrorText may then
// shorten without touching the table. Only constant data is read, so calls from several threads
// need no lock.
std::string InternetErrorDescription(uint32_t code) {
  // Stops at the first match: 12007 is found at the seventh row, while a number without a row
  // costs a pass over the whole table. The gaps rule out code minus 12001 as an index: 12036 would
  // give 35, yet its row has index 34.
  for (const TInternetErrorDescription& d : kInternetErrorDescriptions)
    if (d.Code == code) return d.Text;
  // No row matched, as for 0 or a number from another range. An empty string says so instead of an
  // exception, because this runs while a failure is already being reported and a second one would
  // hide the first.
  return {};
}

}  // namespace http
