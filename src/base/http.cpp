/*
 * Sends a request through libcurl, taking redirects one hop at a time so that each target passes
 * the same URL check as the first address. perform owns the loop, the overall deadline and the
 * change of method; performOnce makes one transfer on a fresh handle. During a transfer libcurl
 * calls back into collect, which gathers the body up to the cap, and progress, which looks at the
 * caller's cancel flag.
 */
#include "base/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

namespace lw::http {
namespace {

// libcurl wants its global setup done once before other use; call_once also makes a second thread
// wait until the first has finished it.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

// Fills `out` only on success. An IPv6 host comes back with its brackets, which is why
// isAllowedUrl compares with "[::1]".
bool parse(std::string_view url, UrlParts& out) {
  globalInit();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
  if (!handle) return false;
  const std::string text(url);
  // No scheme guessing: the URL must say what it is.
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  // Both start as null because the second query is skipped when the first fails, and curl_free
  // accepts null.
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) {
    out.scheme = scheme;
    out.host = host;
  }
  curl_free(scheme);
  curl_free(host);
  return ok;
}

// A nonzero answer makes libcurl abort the transfer, which performOnce then reports as an error.
// Without a flag it lets the transfer run.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel && cancel->load() ? 1 : 0;
}

struct Sink {
  std::string* body;
  std::size_t maxBytes;
  bool overflow = false;
};

// The cap is inclusive: with maxBytes 10 and 8 bytes stored, a chunk of 2 is kept and a chunk of 3
// aborts.
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body->size() + n > sink->maxBytes) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, n);
  return n;
}

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Hop {
  Response response;
  std::string location;  // where a redirect points, resolved against the request's URL
};

Result<Hop> performOnce(const Request& request, const std::string& url, const std::string& method,
                        std::chrono::milliseconds timeout) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return Error{"cannot create an HTTP handle"};
  CURL* h = curl.get();
  Hop hop;
  Sink sink{&hop.response.body, request.maxBytes};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https,http");
  // Redirects must come back as plain responses, or libcurl would follow them without perform
  // checking the target.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, which would not suit a process with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // A proxy set in the environment would otherwise also receive requests meant for this machine.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,::1");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  // Zero would mean no limit at all to libcurl, hence the floor of 1 ms.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, timeout.count())));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
  // The progress callback is not called while this option is on, so cancelling depends on it being
  // 0.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so request.body must stay unchanged until the transfer ends.
    // The explicit size lets the body hold NUL bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl_slist* headers = nullptr;
  for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
  if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

  const CURLcode code = curl_easy_perform(h);
  // Tested before `code`, since an abort by collect also shows up there, as a mere write error.
  if (sink.overflow) return Error{"the answer is larger than " + std::to_string(request.maxBytes) + " bytes"};
  if (code != CURLE_OK) return Error{curl_easy_strerror(code), static_cast<int>(code)};
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &hop.response.status);
  char* location = nullptr;
  // With following off, libcurl reports here where it would have gone. The string belongs to the
  // handle, so it is copied before the handle is freed.
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) hop.location = location;
  return hop;
}

}  // namespace

bool isAllowedUrl(std::string_view url) {
  UrlParts parts;
  if (!parse(url, parts)) return false;
  if (parts.scheme == "https") return !parts.host.empty();
  return parts.scheme == "http" && (parts.host == "127.0.0.1" || parts.host == "[::1]");
}

Result<Response> perform(const Request& request) {
  if (!isAllowedUrl(request.url)) return Error{"refused URL: only https, or http to the loopback address"};
  globalInit();
  using std::chrono::steady_clock;
  // Fixed once for all hops: with a 15000 ms timeout, a first hop of 4000 ms leaves the next 11000
  // ms. The connect limit applies to each hop anew.
  const auto deadline = steady_clock::now() + request.timeout;
  std::string url = request.url;
  std::string method = request.method;
  for (int redirects = 0;; ++redirects) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return Error{"timed out", static_cast<int>(CURLE_OPERATION_TIMEDOUT)};
    auto hop = performOnce(request, url, method, left);
    if (!hop) return hop.error();
    // With maxRedirects 0 the first redirect is itself the answer; with 2, the third one is.
    if (!isRedirect(hop.value().response.status) || redirects >= request.maxRedirects || hop.value().location.empty())
      return std::move(hop.value().response);
    url = hop.value().location;
    if (!isAllowedUrl(url))
      return Error{"refused redirect to " + url + ": only https, or http to the loopback address"};
    // 303 turns into GET, and so do 301 and 302 after a POST, which also drops the body; 307 and
    // 308 repeat the method and body. Only redirect statuses get here, so `<= 302` means 301 or
    // 302.
    if (hop.value().response.status == 303 || (method == "POST" && hop.value().response.status <= 302)) method = "GET";
  }
}

}  // namespace lw::http
