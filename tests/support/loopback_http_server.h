#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for tests: it records every
// request and answers with a fixed status, with what a test set for the request's path, or holds
// the connection without answering.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lw::testing {

class LoopbackHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };

  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;

  void setStatus(int status) { status_ = status; }
  struct Answer {
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
  };
  // The answer for one path (the request target); other paths get the fixed status.
  void setAnswer(const std::string& path, Answer answer);
  // Accept connections but never answer (a service that has died mid-way).
  void setSilent(bool silent) { silent_ = silent; }

  std::vector<Request> requests() const;
  // Waits (real time, bounded) until at least `count` requests arrived.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  void serve();
  // Records the request read on the connection, answers it and closes the connection.
  void answer(int fd, const std::string& data);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<int> status_{200};
  std::atomic<bool> silent_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<Request> requests_;
  std::map<std::string, Answer> answers_;
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace lw::testing
