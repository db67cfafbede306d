/*
 * Gives threads a queue of posted messages and a queue of messages sent from other threads, all in
 * one state under one lock. SendMessage calls the procedure directly on the owner's thread; from
 * elsewhere it queues a shared record, wakes the owner and sleeps until PeekMessage there has run
 * the procedure. Posted messages wait until PeekMessage takes them out for DispatchMessage.
 * Procedures run with the lock released, so they may send, post or remove windows themselves.
 */
#include "platform/Messages.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

// A message sent from another thread, waiting for the owner's pump.
struct TSentMessage {
  TMsg Msg;
  LRESULT Result = 0;
  bool Done = false;
};

// Held by shared pointer: a procedure that deallocates its own window still runs on a live object.
struct TWindow {
  TWindowProcedure Procedure;
  std::thread::id Owner;
};

struct TThreadQueue {
  std::deque<TMsg> Posted;
  std::deque<std::shared_ptr<TSentMessage>> Sent;
};

struct TMessageState {
  std::mutex Lock;
  std::condition_variable SentDone;
  std::condition_variable Arrived;  // a message was posted or sent to some thread
  std::unordered_map<HWND, std::shared_ptr<TWindow>> Windows;
  std::unordered_map<std::thread::id, TThreadQueue> Queues;
  HWND NextHandle = 0x10000;
};

std::mutex gWakerLock;
std::function<void()> gWaker;

void Wake() {
  // Copied so that the waker runs outside gWakerLock and may itself replace the waker.
  std::function<void()> waker;
  {
    std::lock_guard lock(gWakerLock);
    waker = gWaker;
  }
  if (waker) waker();
}

TMessageState& State() {
  static TMessageState* state = new TMessageState;  // used until the process ends
  return *state;
}

std::shared_ptr<TWindow> FindWindow(TMessageState& s, HWND wnd) {
  auto it = s.Windows.find(wnd);
  return it == s.Windows.end() ? nullptr : it->second;
}

bool Matches(const TMsg& m, HWND wnd, uint32_t filterMin, uint32_t filterMax) {
  // Quit passes every filter, so a loop that peeks for one window still learns of it.
  if (m.Message == WM_QUIT) return true;
  if (wnd != 0 && m.Wnd != wnd) return false;
  // Two zeros mean no range; otherwise both ends count, so 5 and 7 let 5, 6 and 7 through.
  if (filterMin == 0 && filterMax == 0) return true;
  return m.Message >= filterMin && m.Message <= filterMax;
}

// The caller holds the state's lock. All senders sleep on the same condition, so all are woken and
// each checks its own Done.
void FinishSent(TMessageState& s, TSentMessage& sent, LRESULT result) {
  sent.Result = result;
  sent.Done = true;
  s.SentDone.notify_all();
}

// Runs the messages other threads sent to the calling thread's windows.
void DeliverSentMessages() {
  TMessageState& s = State();
  std::unique_lock lock(s.Lock);
  auto q = s.Queues.find(std::this_thread::get_id());
  if (q == s.Queues.end()) return;
  while (!q->second.Sent.empty()) {
    std::shared_ptr<TSentMessage> sent = q->second.Sent.front();
    // Taken out before the procedure runs, so a nested pump inside it cannot run the same message
    // twice.
    q->second.Sent.pop_front();
    std::shared_ptr<TWindow> window = FindWindow(s, sent->Msg.Wnd);
    LRESULT result = 0;
    if (window) {
      lock.unlock();
      result = window->Procedure(sent->Msg.Wnd, sent->Msg.Message, sent->Msg.WParam, sent->Msg.LParam);
      lock.lock();
      q = s.Queues.find(std::this_thread::get_id());  // the map may have changed meanwhile
    }
    FinishSent(s, *sent, result);
    if (q == s.Queues.end()) return;
  }
}

// Windows die with their thread, as the system's do: a sender waiting for a thread that has ended
// is answered 0.
struct TThreadWindows {
  ~TThreadWindows() {
    TMessageState& s = State();
    std::lock_guard lock(s.Lock);
    const std::thread::id self = std::this_thread::get_id();
    std::erase_if(s.Windows, [&](const auto& entry) { return entry.second->Owner == self; });
    auto q = s.Queues.find(self);
    if (q == s.Queues.end()) return;
    for (auto& sent : q->second.Sent) FinishSent(s, *sent, 0);
    s.Queues.erase(q);
  }
};

}  // namespace

HWND AllocateMessageWindow(TWindowProcedure procedure) {
  // Its first construction on a thread registers the clean-up that runs when that thread ends.
  thread_local TThreadWindows threadWindows;
  (void)threadWindows;
  TMessageState& s = State();
  auto window = std::make_shared<TWindow>();
  // An empty procedure is replaced here, so callers need no check before calling it.
  window->Procedure = procedure ? std::move(procedure) : TWindowProcedure(DefWindowProc);
  window->Owner = std::this_thread::get_id();
  std::lock_guard lock(s.Lock);
  HWND wnd = s.NextHandle++;
  s.Windows.emplace(wnd, std::move(window));
  return wnd;
}

void DeallocateMessageWindow(HWND wnd) {
  TMessageState& s = State();
  std::lock_guard lock(s.Lock);
  auto it = s.Windows.find(wnd);
  if (it == s.Windows.end()) return;
  // Looked up before the window is erased, because the owner is read from its entry.
  auto q = s.Queues.find(it->second->Owner);
  s.Windows.erase(it);
  if (q == s.Queues.end()) return;
  std::erase_if(q->second.Posted, [wnd](const TMsg& m) { return m.Wnd == wnd; });
  std::erase_if(q->second.Sent, [&](const std::shared_ptr<TSentMessage>& sent) {
    if (sent->Msg.Wnd != wnd) return false;
    FinishSent(s, *sent, 0);
    return true;
  });
}

bool IsWindow(HWND wnd) {
  TMessageState& s = State();
  std::lock_guard lock(s.Lock);
  return s.Windows.count(wnd) != 0;
}

LRESULT DefWindowProc(HWND, uint32_t, WPARAM, LPARAM) { return 0; }

LRESULT SendMessage(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  TMessageState& s = State();
  std::unique_lock lock(s.Lock);
  std::shared_ptr<TWindow> window = FindWindow(s, wnd);
  if (!window) return 0;
  if (window->Owner == std::this_thread::get_id()) {
    // The procedure may call back into this state, whose lock is not recursive.
    lock.unlock();
    return window->Procedure(wnd, msg, wParam, lParam);
  }
  auto sent = std::make_shared<TSentMessage>();
  sent->Msg = TMsg{wnd, msg, wParam, lParam};
  s.Queues[window->Owner].Sent.push_back(sent);
  s.Arrived.notify_all();
  lock.unlock();
  Wake();
  lock.lock();
  // The owner may have finished while the lock was free; Done is then already true and the wait
  // ends at once.
  s.SentDone.wait(lock, [&] { return sent->Done; });
  return sent->Result;
}

bool PostMessage(HWND wnd, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  {
    TMessageState& s = State();
    std::lock_guard lock(s.Lock);
    std::shared_ptr<TWindow> window = FindWindow(s, wnd);
    if (!window) return false;
    s.Queues[window->Owner].Posted.push_back(TMsg{wnd, msg, wParam, lParam});
    s.Arrived.notify_all();
  }
  Wake();
  return true;
}

void PostQuitMessage(int exitCode) {
  {
    TMessageState& s = State();
    std::lock_guard lock(s.Lock);
    // Queued behind what is already posted, so that is handled first. With handle 0 it belongs to
    // no window and stays when windows are deallocated.
    s.Queues[std::this_thread::get_id()].Posted.push_back(
        TMsg{0, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(exitCode)), 0});
    s.Arrived.notify_all();
  }
  Wake();
}

void SetMessageQueueWaker(std::function<void()> waker) {
  std::lock_guard lock(gWakerLock);
  gWaker = std::move(waker);
}

bool PeekMessage(TMsg& msg, HWND wnd, uint32_t filterMin, uint32_t filterMax, bool remove) {
  // Sent messages run on every peek, even when the filter matches nothing or the message is left
  // in the queue. The call takes the lock itself, so it comes before the one below.
  DeliverSentMessages();
  TMessageState& s = State();
  std::lock_guard lock(s.Lock);
  auto q = s.Queues.find(std::this_thread::get_id());
  if (q == s.Queues.end()) return false;
  auto& posted = q->second.Posted;
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!Matches(*it, wnd, filterMin, filterMax)) continue;
    msg = *it;
    if (remove) posted.erase(it);
    return true;
  }
  return false;
}

LRESULT DispatchMessage(const TMsg& msg) {
  std::shared_ptr<TWindow> window;
  {
    TMessageState& s = State();
    std::lock_guard lock(s.Lock);
    // Looked up only now: a message already taken out whose window has gone since is answered 0.
    window = FindWindow(s, msg.Wnd);
  }
  return window ? window->Procedure(msg.Wnd, msg.Message, msg.WParam, msg.LParam) : 0;
}

bool DispatchPostedMessages() {
  TMsg msg;
  while (PeekMessage(msg, 0, 0, 0, true)) {
    if (msg.Message == WM_QUIT) {
      TMessageState& s = State();
      std::lock_guard lock(s.Lock);
      // Put back at the front, so an outer loop around this one also finds the quit and ends.
      s.Queues[std::this_thread::get_id()].Posted.push_front(msg);
      return false;
    }
    DispatchMessage(msg);
  }
  return true;
}

bool WaitMessage(uint32_t timeoutMs) {
  TMessageState& s = State();
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock lock(s.Lock);
  // The queues are checked before sleeping, so a message that came earlier is not missed. Nothing
  // is run or removed here; a timeout of 0 just tells whether something waits.
  auto waiting = [&] {
    auto q = s.Queues.find(self);
    return q != s.Queues.end() && (!q->second.Posted.empty() || !q->second.Sent.empty());
  };
  if (timeoutMs == kWaitForever) {
    s.Arrived.wait(lock, waiting);
    return true;
  }
  return s.Arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), waiting);
}
