// Texts of the class library that its own dialogs show (message dialogs, input prompts). The
// runtime may redirect one to a translation for the rest of the process; the windowing layer reads
// them whenever it builds such a dialog.
#pragma once

#include <string>

enum class TFrameworkText { CancelButton };

// The current text: "Cancel" for the Cancel button until it is redirected.
std::string GetFrameworkText(TFrameworkText id);
void RedirectFrameworkText(TFrameworkText id, std::string text);

// The standard captions of the bit-button kinds, the texts the message dialogs show: "OK", the
// Cancel text above, "&Help", "&Yes", "&No", "&Close", "&Abort", "&Retry", "&Ignore", "&All".
enum class TStandardButtonCaption { OK, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All };
std::string GetStandardButtonCaption(TStandardButtonCaption which);
