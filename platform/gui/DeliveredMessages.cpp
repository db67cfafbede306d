/*
 * Keeps the open request scopes as a stack linked through FOuter, whose innermost entry decides
 * what InSendMessage and ReplyMessage answer.
 */
#include "platform/gui/DeliveredMessages.h"

namespace gui {

namespace {

TDeliveredRequestScope*& CurrentScope() {
  static TDeliveredRequestScope* current = nullptr;
  return current;
}

}  // namespace

TDeliveredRequestScope::TDeliveredRequestScope(TDeliveredReply reply)
    : FReply(std::move(reply)), FOuter(CurrentScope()) {
  CurrentScope() = this;
}

TDeliveredRequestScope::~TDeliveredRequestScope() { CurrentScope() = FOuter; }

BOOL InSendMessage() { return CurrentScope() != nullptr; }

BOOL ReplyMessage(LRESULT answer) {
  TDeliveredRequestScope* scope = CurrentScope();
  if (!scope || scope->FReplied) return false;
  // Set before the callback, so a nested ReplyMessage cannot answer twice.
  scope->FReplied = true;
  if (scope->FReply) scope->FReply(answer);
  return true;
}

}  // namespace gui
