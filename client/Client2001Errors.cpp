// The application object's error-text operation: the error dialog of the exception handler.
#include "client/Client2001.h"
#include "client/ExceptionHandler.h"
#include "platform/SafeCall.h"

HRESULT TClient2001::ShowErrorText(const std::string& text) {
  return SafeCall([&] {
    TExceptionHandler handler;
    handler.HandleException(text);
  });
}
