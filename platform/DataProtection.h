// Per-user data protection: what the system's protect/unprotect calls give on the desktop the program
// was first written for. A secret is sealed with a key that only the user can read, so a copy of the
// stored text on another account or machine does not open.
//
// The key is 32 random bytes in a key file that the caller names (the user's configuration folder of
// the installation). It is made on the first protection, atomically and with mode 0600; a key file
// that a group or other users may read or write, that another user owns, that is a link or that does
// not hold exactly one key is refused, never repaired or replaced.
//
// Protected text: "ZEBDP1:" followed by base64 of a fresh random nonce and the sealed box
// (XSalsa20-Poly1305). Every call seals with a new nonce, so the same secret gives a new text.
#pragma once

#include <string>

#include "base/RT_Exceptions.h"

// The key file cannot be made, read or trusted. The message names the key file and the reason; it
// never holds the secret.
class EDataProtectionError : public Exception {
 public:
  using Exception::Exception;
};

// The prefix that marks a protected text.
inline constexpr const char* kProtectedTextPrefix = "ZEBDP1:";

// True when the text has the protected form's prefix (whether or not it opens).
bool IsProtectedText(const std::string& text);

// Seals the text for the user; makes the key file when there is none. Raises EDataProtectionError
// when the key file cannot be made or is refused; nothing is answered in the clear then.
std::string ProtectUserText(const std::string& plainText, const std::string& keyFilePath);

// Opens a protected text. False (and an empty result) when it is not in the protected form, when it
// was sealed with another key or has been changed, or when there is no key file. Raises
// EDataProtectionError when a key file exists but is refused or cannot be read.
bool TryUnprotectUserText(const std::string& protectedText, const std::string& keyFilePath, std::string& plainText);
