// The document window's messages: copy-data, the instance messages (also delivered through the
// per-user socket), dropped files, power and session events, system commands, the caption's context
// menu, keys and the bar-item edit request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "gui/InstanceReceiver.h"
#include "platform/InstanceMessages.h"
#include "platform/gui/ClipbrdPrivate.h"
#include "platform/gui/DeliveredMessages.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/OwnFrame.h"
#include "tests/gui/DocFormTestSupport.h"
#include "tests/platform/ProcessTestSupport.h"

namespace {

using namespace gui;

// Writes each code unit low byte first, without a terminating zero: S (0x0053) becomes 53 00. A
// character outside the basic plane is two units and so gives four bytes.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

class DocFormMessages : public DocForm {
 protected:
  // Sends the message as a request from another process; `replies` gets every early answer.
  LRESULT Deliver(TDocumentForm& form, UINT msg, LPARAM lParam, std::vector<LRESULT>& replies) {
    // While the scope lives, the window believes it is serving a sender elsewhere. An answer given
    // before the handler ends goes to `replies`; the value returned by SendMessage is separate
    // from it.
    TDeliveredRequestScope scope([&replies](LRESULT answer) { replies.push_back(answer); });
    EXPECT_TRUE(InSendMessage());
    return SendMessage(form.Handle(), msg, 0, lParam);
  }
  // The record and its bytes are only borrowed for the call, which works because SendMessage
  // returns after the window has handled them. The size is in bytes, not in characters.
  LRESULT CopyData(TDocumentForm& form, uintptr_t identifier, const std::string& bytes, std::vector<LRESULT>& replies) {
    COPYDATASTRUCT record;
    record.dwData = identifier;
    record.cbData = static_cast<DWORD>(bytes.size());
    record.lpData = bytes.data();
    return Deliver(form, WM_COPYDATA, reinterpret_cast<LPARAM>(&record), replies);
  }
};

TEST_F(DocFormMessages, CopyDataRunsCommandsByIdentifier) {
  TDocumentForm& form = NewShownForm();
  struct TCase {
    uintptr_t Identifier;
    std::string Bytes;
    std::vector<std::string> Sent;
    bool RepliedBeforeRun;
  };
  // Seven characters give 14 bytes and the x makes 15. The expected command shows that the
  // trailing half unit is dropped.
  const std::string odd = Utf16Bytes(u"Srv:Cmd") + "x";  // no terminating zero, an odd byte count
  // Identifier 1 is answered before the command runs, 2 only afterwards, and 0 and 3 run nothing.
  // The text ends at the first zero unit, so "|B=2" is lost. A command without parameters gets a
  // closing bar, and the accented letter arrives as UTF-8. Its literal is split so that the digit
  // is not read as part of the hex escape.
  const TCase cases[] = {
      {1, Utf16Bytes(u"Srv:Cmd") + std::string(2, '\0'), {"Srv:Cmd|"}, true},
      {1, Utf16Bytes(u"Srv:Cmd|A=1"), {"Srv:Cmd|A=1"}, true},
      {2, Utf16Bytes(u"Srv:Cmd|A=\u00e91"), {"Srv:Cmd|A=\xc3\xa9" "1"}, false},
      {2, odd, {"Srv:Cmd|"}, false},
      {1, Utf16Bytes(u"Srv:Cmd") + std::string(2, '\0') + Utf16Bytes(u"|B=2"), {"Srv:Cmd|"}, true},
      {3, Utf16Bytes(u"Srv:Cmd"), {}, false},
      {0, Utf16Bytes(u"Srv:Cmd"), {}, false},
  };
  for (const TCase& c : cases) {
    Client.Sent.clear();
    std::vector<LRESULT> replies;
    bool repliedBeforeRun = false;
    // Runs at the moment the client receives the command, so whether `replies` is filled by then
    // tells the order of answering and running.
    Client.OnSend = [&] { repliedBeforeRun = !replies.empty(); };
    EXPECT_EQ(CopyData(form, c.Identifier, c.Bytes, replies), 0) << c.Identifier;
    EXPECT_EQ(Client.Sent, c.Sent) << c.Identifier;
    EXPECT_EQ(repliedBeforeRun, c.RepliedBeforeRun) << c.Identifier;
    EXPECT_EQ(replies, c.RepliedBeforeRun ? std::vector<LRESULT>{0} : std::vector<LRESULT>{}) << c.Identifier;
  }
  // The callback refers to variables of the loop body, which no longer exist here.
  Client.OnSend = nullptr;
}

TEST_F(DocFormMessages, NothingRunsWithoutTheApplicationObject) {
  TDocumentForm& form = NewShownForm();
  Client.Sent.clear();
  // The window stays open while the application object is taken away. It is put back before the
  // check, so the fixture is whole again for its teardown.
  SetClient(nullptr);
  std::vector<LRESULT> replies;
  EXPECT_EQ(CopyData(form, 2, Utf16Bytes(u"Srv:Cmd"), replies), 0);
  EXPECT_EQ(Deliver(form, InstanceHandOverMessage, 0, replies), 0);
  SetClient(&Client);
  EXPECT_TRUE(Client.Sent.empty());
}

TEST_F(DocFormMessages, InstanceQueryProtocolAndIdentity) {
  TDocumentForm& form = NewShownForm();
  std::vector<LRESULT> replies;
  EXPECT_EQ(Deliver(form, InstanceQueryMessage, 0, replies), kInstanceReady);
  // Being disabled is what makes the window report busy; the modal dialog below leads to the same
  // answer.
  EnableWindow(form.Handle(), false);
  EXPECT_EQ(Deliver(form, InstanceQueryMessage, 0, replies), kInstanceBusy);
  EnableWindow(form.Handle(), true);
  // A modal dialog disables the window while it shows.
  TForm dialog(nullptr);
  LRESULT whileModal = 0;
  // Posted beforehand because ShowModal does not return until the dialog ends. The call runs
  // inside the dialog's own message loop, asks the question there and then closes the dialog.
  PostCall([&] {
    whileModal = Deliver(form, InstanceQueryMessage, 0, replies);
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_EQ(whileModal, kInstanceBusy);
  EXPECT_EQ(Deliver(form, InstanceQueryMessage, 0, replies), kInstanceReady);
  EXPECT_EQ(Deliver(form, InstanceProtocolMessage, 0, replies), 1);

  // Without the ini file the identity is 0.
  EXPECT_EQ(Deliver(form, InstallationIdentityMessage, 0, replies), 0);
  WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nUniqueID=abc  \n");
  // Each character's code is multiplied by its position, counted from 1, and added up: 97 * 1 + 98
  // * 2 + 99 * 3 = 590. The trailing spaces do not count.
  EXPECT_EQ(Deliver(form, InstallationIdentityMessage, 0, replies), 590);
  // The sum wraps at 32 bits.
  WriteFile("inst/System/PrefFolder.ini", "[Preference Location]\nUniqueID=" + std::string(40000, 'z') + "\n");
  // The full sum is 122 * 800020000 = 97602440000, far beyond 32 bits. Unsigned arithmetic wraps
  // it to 3113159488, which is negative once read as a signed 32-bit value.
  uint32_t sum = 0;
  for (uint32_t i = 1; i <= 40000; ++i) sum += i * 'z';
  // Both sides are narrowed to 32 bits, so it does not matter how the answer was widened to an
  // LRESULT.
  EXPECT_EQ(static_cast<int32_t>(Deliver(form, InstallationIdentityMessage, 0, replies)), static_cast<int32_t>(sum));
  // The queries are answered by their return value alone, never by an early reply.
  EXPECT_TRUE(replies.empty());
}

// Requests sent by another thread through this instance's socket reach the current window.
TEST_F(DocFormMessages, RequestsThroughTheSocketReachTheWindow) {
  // Has to exist before the receiver starts, because the socket is created below this directory.
  TPrivateRuntimeDir runtime;
  TDocumentForm& first = NewShownForm();
  TDocumentForm& second = NewShownForm();
  // With two windows open, only the second is made current and later disabled, so a busy answer
  // must have come from it.
  ASSERT_EQ(Manager->SetCurrentDocumentForm(&second), S_OK);
  std::vector<std::string> handOvers;
  std::string error;
  // The handler answers 1 early and then returns 0. The sender must see the 1.
  ASSERT_TRUE(StartInstanceReceiver(
      [&](const TInstanceReply& replyNow) {
        replyNow(1);
        handOvers.push_back(InSendMessage() ? "delivered" : "direct");
        return 0;
      },
      error))
      << error;
  const int pid = static_cast<int>(::getpid());
  const TInstanceAddress self{pid, runtime.Path() + "/zeb/instance-" + std::to_string(pid) + ".sock"};
  // Runs `send` on another thread while this one keeps processing messages. The windows live on
  // this thread, so if it merely waited for the sender, the request could not be handled and
  // neither side would get on. The answer is read only after the join.
  auto fromOtherThread = [&](const std::function<int64_t()>& send) {
    std::atomic<bool> done{false};
    int64_t answer = -7;
    std::thread sender([&] {
      answer = send();
      done = true;
    });
    while (!done) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    return answer;
  };
  auto message = [&](uint32_t msg) {
    return fromOtherThread([&] {
      int64_t answer = 0;
      std::string sendError;
      SendInstanceMessage(self, msg, 0, 0, answer, sendError, 5000);
      return answer;
    });
  };
  EnableWindow(second.Handle(), false);
  EXPECT_EQ(message(InstanceQueryMessage), kInstanceBusy);  // the current window answers
  EnableWindow(second.Handle(), true);
  EXPECT_EQ(message(InstanceQueryMessage), kInstanceReady);
  EXPECT_EQ(message(InstanceHandOverMessage), 1);  // the early answer counts
  EXPECT_EQ(handOvers, std::vector<std::string>{"delivered"});
  Client.Sent.clear();
  // Starts at -1, so the expected 0 cannot be a value that was simply left untouched.
  const int64_t copyAnswer = fromOtherThread([&] {
    int64_t answer = -1;
    std::string sendError;
    SendCopyData(self, 2, Utf16Bytes(u"Srv:Cmd|A=1"), answer, sendError, 5000);
    return answer;
  });
  EXPECT_EQ(copyAnswer, 0);
  EXPECT_EQ(Client.Sent, std::vector<std::string>{"Srv:Cmd|A=1"});
  // A message that may carry a pointer never reaches a window.
  EXPECT_EQ(message(BarItemEditMessage), 0);
  EXPECT_EQ(message(WM_COPYDATA), 0);
  (void)first;
  // Stopped before the runtime directory and the list captured by the handler go out of scope.
  StopInstanceReceiver();
}

TEST_F(DocFormMessages, DroppedFilesOpenWholeInOrder) {
  TDocumentForm& form = NewShownForm();
  // 310 characters, more than the 260 of the classic Windows path limit, so a fixed buffer of that
  // size would cut it short.
  const std::string longPath = "/drop/" + std::string(300, 'a') + ".txt";
  std::vector<std::string> opened;
  // The opener fails for every file. The second path is still expected, so one failure must not
  // end the list, nor may the exception leave SendMessage.
  TDocumentFileOpener previous = SetDocumentFileOpener([&](const std::string& path) {
    opened.push_back(path);
    throw std::runtime_error("cannot open " + path);
  });
  // The window takes over the memory of the drop and frees it, so the test does not.
  HDROP drop = detail::GlobalFromBytes(detail::BuildDropFiles({"/drop/one.txt", longPath}, TPoint{1, 1}, false));
  SendMessage(form.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_EQ(opened, (std::vector<std::string>{"/drop/one.txt", longPath}));
  EXPECT_EQ(GlobalSize(drop), 0u);  // freed although opening failed
  EXPECT_EQ(GetForegroundWindow(), form.Handle());
  SetDocumentFileOpener(std::move(previous));
}

TEST_F(DocFormMessages, PowerAndSessionEvents) {
  TDocumentForm& form = NewShownForm();
  // Of the four events just one leads to a notification; the others pass without any.
  for (WPARAM event : {WPARAM(4), WPARAM(7), WPARAM(18), WPARAM(10)}) SendMessage(form.Handle(), WM_POWERBROADCAST, event, 0);
  EXPECT_EQ(Client.SystemNotifications, std::vector<int32_t>{100});

  EXPECT_EQ(SendMessage(form.Handle(), WM_ENDSESSION, 1, 0), 1);
  EXPECT_FALSE(form.InQueryEndSession());
  // The query sets the flag, and while it is set FormCloseQuery lets the window close. An
  // end-session message on its own, as sent above, does not set it.
  SendMessage(form.Handle(), WM_QUERYENDSESSION, 0, 0);
  EXPECT_TRUE(form.InQueryEndSession());
  bool canClose = false;
  form.FormCloseQuery(nullptr, canClose);
  EXPECT_TRUE(canClose);
  // The session goes on after all: closing asks again.
  EXPECT_EQ(SendMessage(form.Handle(), WM_ENDSESSION, 0, 0), 1);
  EXPECT_FALSE(form.InQueryEndSession());
  form.FormCloseQuery(nullptr, canClose);
  // `canClose` was still true from the earlier call, so false here was written by this one.
  EXPECT_FALSE(canClose);

  // The same through the layer's session and power events.
  Client.SystemNotifications.clear();
  Client.Sent.clear();
  // Going through the layer also sends the client its quit command, in addition to setting the
  // window's flag.
  EXPECT_TRUE(QueryEndSession());
  EXPECT_TRUE(form.InQueryEndSession());
  EXPECT_EQ(Client.Sent, std::vector<std::string>{"Client:QuitFromEDAClient|"});
  EndSession(false);
  EXPECT_FALSE(form.InQueryEndSession());
  BroadcastResumeFromSleep();
  EXPECT_EQ(Client.SystemNotifications, std::vector<int32_t>{100});
}

TEST_F(DocFormMessages, SystemCommandsAndTheCaptionMenu) {
  TDocumentForm& form = NewShownForm();
  const int menus = WindowMenuRequests();
  // A letter is answered with 1 and opens no window menu. Only the space and the minus raise the
  // count, by one each.
  EXPECT_EQ(SendMessage(form.Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'f'), 1);
  EXPECT_EQ(WindowMenuRequests(), menus);
  SendMessage(form.Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
  SendMessage(form.Handle(), WM_SYSCOMMAND, SC_KEYMENU, '-');
  EXPECT_EQ(WindowMenuRequests(), menus + 2);
  // An Alt+character nobody takes becomes the keyboard's window-menu command.
  SendMessage(form.Handle(), WM_SYSCHAR, ' ', 0);
  EXPECT_EQ(WindowMenuRequests(), menus + 3);

  std::vector<std::string> boxes;
  // Records the text and answers at once, so no box waits for a user.
  SetMessageBoxBackEnd([&](const TMessageBoxRequest& request) {
    boxes.push_back(request.Message);
    return mrOk;
  });
  form.BarManager()->Customizing(true, true);
  ASSERT_TRUE(form.Customizing());
  SendMessage(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessage(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Please close the customization dialog before minimizing.",
                                              "Please close the customization dialog before exiting."}));
  EXPECT_FALSE(IsIconic(form.Handle()));
  EXPECT_TRUE(form.Visible());
  // No quit command was sent either, so closing was stopped before it reached the client.
  EXPECT_TRUE(Client.Sent.empty());
  form.BarManager()->Customizing(false, true);
  SetMessageBoxBackEnd({});

  // The context menu over the caption is answered 1; over the client area it is not.
  const TRect bounds = form.BoundsRect();
  // Whether this point counts as caption depends on the frame the window has, so the caption check
  // below runs only if the hit test says so. The coordinates are screen coordinates.
  const LRESULT hit = SendMessage(form.Handle(), WM_NCHITTEST, 0, MAKELPARAM(bounds.Left + 100, bounds.Top + 5));
  const LRESULT onClient = SendMessage(form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.Handle()),
                                       MAKELPARAM(bounds.Left + 200, bounds.Top + 300));
  EXPECT_EQ(onClient, 0);
  if (hit == HTCAPTION) {
    EXPECT_EQ(SendMessage(form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form.Handle()),
                          MAKELPARAM(bounds.Left + 100, bounds.Top + 5)),
              1);
  }
}

TEST_F(DocFormMessages, BarItemEditReachesTheHandlerForLiveLinksOnly) {
  TDocumentForm& form = NewShownForm();
  xpbars::TxpBarManager* manager = form.BarManager();
  xpbars::TxpBar* bar = manager->Bars()->Add();
  auto* button = new xpbars::TxpBarButton(manager);
  xpbars::TdxBarItemLink* link = bar->ItemLinks()->Add();
  link->SetItem(button);
  std::vector<xpbars::TdxBarItemLink*> edited;
  TBarItemEditHandler previous = SetBarItemEditHandler([&](xpbars::TxpBarManager* m, xpbars::TdxBarItemLink* l) {
    EXPECT_EQ(m, manager);
    edited.push_back(l);
  });
  SendMessage(form.Handle(), BarItemEditMessage, reinterpret_cast<WPARAM>(link), 0);
  // The address of a plain integer stands for a link that no longer exists. It must be looked up
  // among the manager's links before anything is read through it.
  int unrelated = 0;
  SendMessage(form.Handle(), BarItemEditMessage, reinterpret_cast<WPARAM>(&unrelated), 0);
  EXPECT_EQ(edited, std::vector<xpbars::TdxBarItemLink*>{link});
  // Not while the customisations are loaded.
  Client.LoadedPreferenceSets.insert("WorkspaceManager:Customizations");
  SendMessage(form.Handle(), BarItemEditMessage, reinterpret_cast<WPARAM>(link), 0);
  // The count stays at one: the same live link is ignored while that preference set is loaded.
  EXPECT_EQ(edited.size(), 1u);
  // The handler captures locals of this test, so the previous one is put back before they are
  // gone.
  SetBarItemEditHandler(std::move(previous));
}

}  // namespace
