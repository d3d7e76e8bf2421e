#pragma once
// The one HTTP client: HTTPS anywhere, plain HTTP only to the loopback address. No redirects are
// followed, every request has a connect and a total time limit, and a caller's flag aborts it.

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace lw::http {

struct Request {
  std::string url;
  std::string method = "POST";       // "GET" or "POST"
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds timeout{15000};
  const std::atomic<bool>* cancel = nullptr;  // set from another thread to abort
};

struct Response {
  long status = 0;
  std::string body;
};

// True for an https URL, or an http URL whose host is 127.0.0.1 or [::1].
bool isAllowedUrl(std::string_view url);

// Fails for a refused URL, a transport error, a timeout or a cancel; any HTTP status is a response.
Result<Response> perform(const Request& request);

}  // namespace lw::http
