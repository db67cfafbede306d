// A small HTTP/1.1 server of the test's own on 127.0.0.1 (a port the system picks): it answers every
// request with the status, reason and body set for it and keeps what it received. One connection
// at a time, one request per connection. No network beyond loopback is ever used. A long answer is
// sent while the client takes it, at most up to its set size; the server stops it when the client
// closes the connection or the server is destroyed.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TLoopbackHttpServer {
 public:
  struct TRequest {
    std::string Method, Target;
    std::vector<std::string> HeaderLines;  // as received, without the line end
    std::string Body;
  };

  // Starts listening; raises std::runtime_error when no socket can be had.
  TLoopbackHttpServer();
  ~TLoopbackHttpServer();
  TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
  TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

  // "http://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path) const;
  // The answer to the following requests.
  void Answer(int status, const std::string& reason, const std::string& body = {});
  // The answer to the following requests: `sent` bytes of "x" as its body, announced as
  // `announced` bytes ("Content-Length"), or without a length (the body ends with the connection)
  // when `announced` is negative.
  void AnswerLong(int status, const std::string& reason, int64_t announced, size_t sent);
  // Header lines sent after the status line of the following answers, before the server's own.
  void AnswerHeaderLines(const std::vector<std::string>& lines);
  std::vector<TRequest> Requests() const;

 private:
  void Serve();
  // False when the client went away or the server is stopping.
  bool SendAll(int fd, const char* data, size_t size);

  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  mutable std::mutex FLock;
  int FStatus = 200;
  std::string FReason = "OK";
  std::string FBody;
  int64_t FAnnounced = -1;  // the long answer's length, or -1: no length sent
  size_t FLongBody = 0;     // the long answer's size; 0: the answer is FBody
  std::vector<std::string> FHeaderLines;
  std::vector<TRequest> FRequests;
  std::thread FThread;
};
