/*
 * Serves HTTP from one background thread, which polls the listening socket together with the open
 * connections and gathers bytes per connection until a request is whole. The request is then
 * recorded and answered, and its connection closed. The test's thread shares the recorded requests
 * and the per-path answers with that thread under mutex_, while the status, silent and stop
 * settings are atomics.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace lw::testing {

LoopbackHttpServer::LoopbackHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the system pick a free port, which getsockname reads back below, so several
  // servers can run side by side.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0)
    throw std::runtime_error("bind/listen");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because serve() uses the listening socket at once.
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Set before the shutdown, so that a poll woken by it finds the loop's condition already false.
  // Only after the join may held_ be read here, since the server thread appends to it without a
  // lock.
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  thread_.join();
  ::close(listenFd_);
  for (int fd : held_) ::close(fd);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::setAnswer(const std::string& path, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Counts all requests since the start, not just those after the call; false means the limit
  // passed first.
  return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

namespace {

// Where the head of a request ends and how long its body is; npos while the head is incomplete.
std::pair<std::size_t, std::size_t> requestExtent(const std::string& data) {
  const std::size_t headerEnd = data.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return {headerEnd, 0};
  std::string lower = data.substr(0, headerEnd);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t contentLength = 0;
  // The name and colon are 15 characters, and stoul skips the space and stops at the line's end:
  // "content-length: 12" gives 12. Without the header the length stays 0.
  if (auto at = lower.find("content-length:"); at != std::string::npos)
    contentLength = std::stoul(lower.substr(at + 15));
  return {headerEnd, contentLength};
}

bool requestComplete(const std::string& data) {
  const auto [headerEnd, contentLength] = requestExtent(data);
  // The 4 is the blank line's "\r\n\r\n": with the head ending at 40 and a length of 5, the
  // request is whole at 49 bytes.
  return headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength;
}

}  // namespace

// Every open connection is watched at once. One that has sent nothing yet is left open, unanswered:
// a browser opens connections ahead of its requests and may send one many seconds later, on a busy
// machine. One that stops half-way through a request is answered after two quiet seconds.
void LoopbackHttpServer::serve() {
  struct Connection {
    int fd;
    std::string data;
    std::chrono::steady_clock::time_point lastRead;
  };
  std::vector<Connection> open;
  constexpr auto kQuietLimit = std::chrono::seconds(2);
  while (!stopping_) {
    std::vector<pollfd> watched{{listenFd_, POLLIN, 0}};
    for (const auto& c : open) watched.push_back({c.fd, POLLIN, 0});
    // The 100 ms timeout lets the quiet limit and stopping_ be checked even when no socket stirs.
    if (::poll(watched.data(), watched.size(), 100) < 0) continue;
    const auto now = std::chrono::steady_clock::now();
    std::vector<Connection> still;
    for (std::size_t i = 0; i < open.size(); ++i) {
      Connection& c = open[i];
      bool done = false;
      // Entry 0 is the listener, so open[i] matches watched[i + 1]. That holds because new
      // connections are accepted only after this loop.
      if (watched[i + 1].revents != 0) {
        char buffer[4096];
        const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n > 0) {
          c.data.append(buffer, static_cast<std::size_t>(n));
          c.lastRead = now;
          done = requestComplete(c.data);
        } else if (c.data.empty()) {
          // Closed without a request: nothing to record or answer.
          ::close(c.fd);
          continue;
        } else {
          // The client closed or the read failed part-way through a request; what did arrive is
          // still recorded and answered.
          done = true;
        }
      }
      if (!done && !c.data.empty() && now - c.lastRead >= kQuietLimit) done = true;
      // answer() closes the descriptor, so a finished connection must not be carried into the next
      // round.
      if (done)
        answer(c.fd, c.data);
      else
        still.push_back(std::move(c));
    }
    open = std::move(still);
    if (watched[0].revents & POLLIN) {
      int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Looked up once per connection, on accepting it: connections already open are still
      // answered after a switch to silent. Held ones are never read and stay open until the
      // destructor.
      if (silent_)
        held_.push_back(fd);
      else
        open.push_back({fd, {}, now});
    }
  }
  for (const auto& c : open) ::close(c.fd);
}

void LoopbackHttpServer::answer(int fd, const std::string& data) {
  const auto [headerEnd, contentLength] = requestExtent(data);
  Request request;
  // With an incomplete head the request is recorded with its fields empty.
  if (headerEnd != std::string::npos) {
    const std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    auto sp1 = first.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4, query included.
    auto sp2 = first.find(' ', sp1 + 1);
    request.method = first.substr(0, sp1);
    request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      auto end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers[name] = value;
      }
      pos = end + 2;
    }
    // Bytes beyond the stated length are left out, and a body cut short is kept as far as it came.
    request.body = data.substr(headerEnd + 4, contentLength);
  }
  std::string reply;
  {
    // Recorded before answering, so a client that saw the answer also sees the request here.
    std::lock_guard lock(mutex_);
    Answer answer{status_.load(), "{}", {}};
    // The whole target must match, so an answer set for "/a" does not serve "/a?b=1".
    if (auto it = answers_.find(request.target); it != answers_.end()) answer = it->second;
    reply = "HTTP/1.1 " + std::to_string(answer.status) +
            " Status\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& header : answer.headers) reply += header + "\r\n";
    reply += "\r\n" + answer.body;
    // Moved only now, because the lookup above still needs the target.
    requests_.push_back(std::move(request));
  }
  arrived_.notify_all();
  // A client may hang up mid-way (an answer over its size cap): no SIGPIPE for that.
  for (std::size_t sent = 0; sent < reply.size();) {
    const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace lw::testing
