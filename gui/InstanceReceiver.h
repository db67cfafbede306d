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
// Requests come through the platform's per-user instance sockets, which refuse other users, and
// are handled on the thread that started the receiver (the main thread) from its message pump.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

inline constexpr uint32_t InstanceQueryMessage = 0x83E9;
inline constexpr uint32_t InstanceHandOverMessage = 0x83EB;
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

// Whether a modal form is showing now: what makes the query answer busy.
bool IsModalFormShowing();
