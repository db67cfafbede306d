/*
 * Runs a virtual X server as a child process and acts on it through separate client connections.
 * The constructor starts the server and reads its display number from a pipe; the grab and the key
 * presses then connect by that name. The grabbing connection stays open in FRival, because a grab
 * ends with its client, while key presses use a short connection of their own. The destructor
 * gives up the grab before it stops the server.
 */
#include "platform/gui/testing/XDisplayTesting.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace gui::test {

namespace {

// The server's table has one row of symbols per key code, beginning at min_keycode. With a minimum
// of 8 and 7 symbols per row, a match at index 15 lies in row 2 and gives code 10. The result is 0
// when nothing matches, which no real key uses.
uint8_t KeyCodeOf(xcb_connection_t* c, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
  uint8_t code = 0;
  if (map) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    for (int k = 0; k < count && !code; ++k)
      for (int j = 0; j < map->keysyms_per_keycode; ++j)
        if (syms[k * map->keysyms_per_keycode + j] == keysym) code = static_cast<uint8_t>(setup->min_keycode + k);
    std::free(map);
  }
  return code;
}

xcb_window_t RootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

}  // namespace

TPrivateXDisplay::TPrivateXDisplay() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  // The child inherits the write end of the pipe under the same number, so the number can go on
  // its command line.
  const std::string fd = std::to_string(fds[1]);
  // -noreset: a server that resets when its last client leaves refuses connections for a moment,
  // and tests connect and disconnect many times in a row.
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"};
  // These pointers lead into the strings of args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  ::close(fds[1]);
  FPid = pid;
  std::string number;
  // The parent's write end is closed by now, so a server that exits early ends the read instead of
  // stalling it. The line "99" gives the name ":99".
  pollfd p{fds[0], POLLIN, 0};
  char ch;
  while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  ::close(fds[0]);
  if (!number.empty()) FName = ":" + number;
}

TPrivateXDisplay::~TPrivateXDisplay() {
  ReleaseGrab();
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    // Waiting reaps the child, so no zombie process is left.
    int status = 0;
    ::waitpid(FPid, &status, 0);
  }
}

bool TPrivateXDisplay::GrabAsOtherClient(uint32_t keysym) {
  ReleaseGrab();
  xcb_connection_t* c = xcb_connect(FName.c_str(), nullptr);
  if (!c || xcb_connection_has_error(c)) return false;
  const uint8_t code = KeyCodeOf(c, keysym);
  // The checked request waits for the server's verdict; a combination held by another client comes
  // back as an error.
  xcb_generic_error_t* e = xcb_request_check(
      c, xcb_grab_key_checked(c, 1, RootOf(c), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, code, XCB_GRAB_MODE_ASYNC,
                              XCB_GRAB_MODE_ASYNC));
  if (e) {
    std::free(e);
    xcb_disconnect(c);
    return false;
  }
  FRival = c;
  return true;
}

void TPrivateXDisplay::ReleaseGrab() {
  auto* c = static_cast<xcb_connection_t*>(FRival);
  if (!c) return;
  // Released and known to the server before this returns, so that the next grab can succeed.
  xcb_ungrab_key(c, XCB_GRAB_ANY, RootOf(c), XCB_MOD_MASK_ANY);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  FRival = nullptr;
}

bool TPrivateXDisplay::PressCtrlAlt(uint32_t keysym) {
  xcb_connection_t* c = xcb_connect(FName.c_str(), nullptr);
  if (!c || xcb_connection_has_error(c)) return false;
  const uint8_t control = KeyCodeOf(c, 0xFFE3), alt = KeyCodeOf(c, 0xFFE9), key = KeyCodeOf(c, keysym);
  const xcb_window_t root = RootOf(c);
  // The modifiers go down before the key and come up after it, so the server sees the key with
  // both held.
  for (const uint8_t k : {control, alt, key}) xcb_test_fake_input(c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
  for (const uint8_t k : {key, alt, control}) xcb_test_fake_input(c, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, root, 0, 0, 0);
  // A round trip: the server has taken the events before the connection goes.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return control && alt && key;
}

}  // namespace gui::test
