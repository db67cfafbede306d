// The running instance's receiving end for other processes of the same user (the main window's
// part in the single-instance hand-off and in commands sent from outside). It answers:
//
//   InstanceQueryMessage ($83E9)         kInstanceReady while no modal form is showing, else
//                                        kInstanceBusy
//   InstanceHandOverMessage ($83EB)      the hand-over handler's answer (1 handled, 0 not); the
//                                        handler may answer early and go on working
//   InstanceProtocolMessage ($83ED)      1
//   InstanceBringToFrontMessage ($83EE)  1, after the main form came to the front (restored when
//                                        minimised)
//   any other message                    0
//   copy-data 1 and 2                    the text (UTF-16, byte count / 2 units, up to the first
//                                        zero) is split at its first "|" into process string and
//                                        parameter string and the command runs through the
//                                        application object with no context and no room for an
//                                        answer; identifier 1 releases the sender before the
//                                        command runs, 2 after. Nothing runs without an
//                                        application object or while it is being destroyed. The
//                                        answer is 0.
//   other copy-data                      nothing; 0
//
// Once the GUI manager has a document window, the instance messages (not $83EE) and copy-data are
// handed to its current window (else its first) as those messages, WM_COPYDATA with a copy-data
// record, and the window's answer goes back (ReplyMessage answers early); the answers above are
// then the window's own. Nothing else reaches a window: no request carries a pointer.
//
// Requests come through the platform's per-user instance sockets, which refuse other users, and
// are handled on the thread that started the receiver (the main thread) from its message pump.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

inline constexpr uint32_t InstanceQueryMessage = 0x83E9;
inline constexpr uint32_t InstanceHandOverMessage = 0x83EB;
// The checksum of this installation's unique identifier (answered by the document window).
inline constexpr uint32_t InstallationIdentityMessage = 0x83EC;
inline constexpr uint32_t InstanceProtocolMessage = 0x83ED;
// Asks the running instance to bring its main window to the front.
inline constexpr uint32_t InstanceBringToFrontMessage = 0x83EE;

inline constexpr int32_t kInstanceReady = 1642874;
inline constexpr int32_t kInstanceBusy = -1642874;

// Answers the sender at once with the given value; later answers do not count.
using TInstanceReply = std::function<void(int32_t answer)>;
// Reads the handed-over text and handles it; answers 1 when it was handled, else 0.
using TInstanceHandOverHandler = std::function<int32_t(const TInstanceReply& replyNow)>;

// Opens the receiving end on the calling thread (the main thread); false with a message when the
// per-user instance socket cannot be opened. Started twice: the first handler stays.
bool StartInstanceReceiver(TInstanceHandOverHandler handOver, std::string& error);
// Closes the receiving end; nothing when it is not open.
void StopInstanceReceiver();
bool IsInstanceReceiverRunning();

// The hand-over as the window runs it: the started receiver's handler with ReplyMessage as its
// early answer; 0 without a handler, without an application object or while it is being destroyed.
int32_t HandleInstanceHandOver();
// A copy-data record's text: byte count / 2 UTF-16 units, up to the first zero unit.
std::string InstanceCopyDataText(const std::string& data);
// Runs a copy-data text ("Server:Process|Parameters") with no context and no room for an answer;
// nothing without an application object or while it is being destroyed.
void RunInstanceCopyDataCommand(const std::string& text);

// Whether a modal form is showing now: what makes the query answer busy.
bool IsModalFormShowing();
