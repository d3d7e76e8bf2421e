#pragma once
// The one HTTP client: HTTPS anywhere (peer and host verified), plain HTTP only to the loopback
// address. Redirects are followed only when the caller allows some, and each target must pass the same
// rule. Every request has a connect and a total time limit and a cap on the answer's size, and a
// caller's flag aborts it.

#include <atomic>
#include <chrono>
#include <cstddef>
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
  std::chrono::milliseconds timeout{15000};  // in all, redirects included
  std::size_t maxBytes = 4 << 20;            // a longer answer fails
  int maxRedirects = 0;
  const std::atomic<bool>* cancel = nullptr;  // set from another thread to abort
};

struct Response {
  long status = 0;
  std::string body;
};

// True for an https URL, or an http URL whose host is 127.0.0.1 or [::1].
bool isAllowedUrl(std::string_view url);

// Fails for a refused URL (also as a redirect's target), a transport error, a timeout, an answer
// over the size cap or a cancel; any other HTTP status is a response (a redirect past the allowed
// number included).
Result<Response> perform(const Request& request);

}  // namespace lw::http
