// A small HTTP/1.1 server of the test's own on 127.0.0.1 (a port the system picks): it answers every
// request with the status, reason and body set for it and keeps what it received. One connection
// at a time, one request per connection. No network beyond loopback is ever used.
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
  std::vector<TRequest> Requests() const;

 private:
  void Serve();

  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  mutable std::mutex FLock;
  int FStatus = 200;
  std::string FReason = "OK";
  std::string FBody;
  std::vector<TRequest> FRequests;
  std::thread FThread;
};
