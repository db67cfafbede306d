/*
 * Listens on a loopback socket and answers requests from one background thread. The thread accepts
 * a connection, reads a full request, records it, builds the answer under the lock, sends it and
 * closes the connection before taking the next. The test's thread changes the settings and reads
 * the records under the same lock, so a change applies from the next answer built. Polls limited
 * to 20 ms let accepting and sending notice the stop flag.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

bool ReadRequest(int fd, TLoopbackHttpServer::TRequest& request) {
  std::string data;
  char buffer[8192];
  size_t headerEnd = std::string::npos;
  while (headerEnd == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
    // Searches all data so far, since the blank line may be split between two reads.
    headerEnd = data.find("\r\n\r\n");
  }
  size_t length = 0;
  size_t at = 0;
  bool first = true;
  const std::string head = data.substr(0, headerEnd);
  while (at <= head.size()) {
    size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(at, end - at);
    if (first) {
      // For "GET /a HTTP/1.1" a is 3 and b is 6, so the target is the 2 characters from position
      // 4.
      const size_t a = line.find(' '), b = line.find(' ', a + 1);
      request.Method = line.substr(0, a);
      request.Target = line.substr(a + 1, b - a - 1);
      first = false;
    } else if (!line.empty()) {
      request.HeaderLines.push_back(line);
      // 15 is the length of the name with its colon. The name matches in any case, and strtoul
      // skips the blanks before the number.
      if (line.size() > 15 && strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
        length = std::strtoul(line.c_str() + 15, nullptr, 10);
    }
    at = end + 2;
  }
  // The reads above may already have taken part of the body; only the remainder is still to be
  // received.
  request.Body = data.substr(headerEnd + 4);
  while (request.Body.size() < length) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    request.Body.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

TLoopbackHttpServer::TLoopbackHttpServer() {
  FSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FSocket < 0) throw std::runtime_error("no socket for the loopback server");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is still 0 here, so bind picks a free one and getsockname reads it back into address.
  if (bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(FSocket, 8) != 0 ||
      getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(FSocket);
    throw std::runtime_error("the loopback server cannot listen");
  }
  FPort = ntohs(address.sin_port);
  // Started last, because the thread uses the listening socket at once.
  FThread = std::thread([this] { Serve(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
  // The order matters: the flag ends the loop, the join waits for it, and only then may the socket
  // it polls be closed.
  FStop = true;
  FThread.join();
  close(FSocket);
}

std::string TLoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + path;
}

void TLoopbackHttpServer::Answer(int status, const std::string& reason, const std::string& body) {
  std::lock_guard<std::mutex> guard(FLock);
  FStatus = status;
  FReason = reason;
  FBody = body;
  FLongBody = 0;
}

void TLoopbackHttpServer::AnswerLong(int status, const std::string& reason, int64_t announced, size_t sent) {
  std::lock_guard<std::mutex> guard(FLock);
  FStatus = status;
  FReason = reason;
  // Serve appends FBody to the headers of a long answer too, so it must be empty.
  FBody.clear();
  FAnnounced = announced;
  FLongBody = sent;
}

void TLoopbackHttpServer::AnswerHeaderLines(const std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> guard(FLock);
  FHeaderLines = lines;
}

std::vector<TLoopbackHttpServer::TRequest> TLoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FRequests;
}

bool TLoopbackHttpServer::SendAll(int fd, const char* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    // Waits in short steps, so that a client that stops reading cannot hold the server.
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 20) <= 0) {
      if (FStop) return false;
      continue;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // would end the process. send may take only part of the data, hence the loop.
    const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void TLoopbackHttpServer::Serve() {
  while (!FStop) {
    pollfd p{FSocket, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;  // wakes to see the stop flag
    const int fd = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    TRequest request;
    if (ReadRequest(fd, request)) {
      std::string answer;
      size_t longBody = 0;
      {
        std::lock_guard<std::mutex> guard(FLock);
        // Recorded before anything is sent, so a client that has its answer finds its request in
        // Requests().
        FRequests.push_back(request);
        answer = "HTTP/1.1 " + std::to_string(FStatus) + " " + FReason + "\r\n";
        for (const std::string& line : FHeaderLines) answer += line + "\r\n";
        longBody = FLongBody;
        if (longBody == 0) answer += "Content-Length: " + std::to_string(FBody.size()) + "\r\n";
        else if (FAnnounced >= 0) answer += "Content-Length: " + std::to_string(FAnnounced) + "\r\n";
        answer += "Connection: close\r\n\r\n" + FBody;
      }
      SendAll(fd, answer.data(), answer.size());
      // A long body goes out in blocks, for example 100000 bytes as 65536 and 34464.
      const std::string block(65536, 'x');
      for (size_t sent = 0; sent < longBody;) {
        const size_t n = std::min(block.size(), longBody - sent);
        if (!SendAll(fd, block.data(), n)) break;
        sent += n;
      }
    }
    close(fd);
  }
}
