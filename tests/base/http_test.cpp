/*
 * Checks which URLs may be contacted at all, then sends one request to a loopback server inside
 * the test and reads back what arrived there.
 */
#include <gtest/gtest.h>

#include "base/http.h"
#include "support/loopback_http_server.h"

namespace lw {
namespace {

TEST(Http, OnlyHttpsOrLoopbackHttpIsAllowed) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const auto& c : std::vector<Case>{{"https://analytics.example.com/capture/", true},
                                         {"http://127.0.0.1:8080/x", true},
                                         {"http://[::1]:8080/x", true},
                                         {"http://example.com/x", false},
                                         {"http://localhost/x", false},
                                         {"http://127.0.0.1@example.com/", false},
                                         {"ftp://127.0.0.1/x", false},
                                         {"file:///etc/passwd", false},
                                         {"127.0.0.1/x", false},
                                         {"", false}})
    EXPECT_EQ(http::isAllowedUrl(c.url), c.allowed) << c.url;
}

TEST(Http, PostsToALoopbackServerAndReportsItsStatus) {
  testing::LoopbackHttpServer server;
  server.setStatus(503);
  // A 503 answer is still a successful perform(); the error result is kept for requests such as
  // the refused one below.
  auto response = http::perform({server.url("/in"), "POST", {"X-Test: 1"}, "payload"});
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response.value().status, 503);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, "payload");
  EXPECT_EQ(server.requests()[0].headers.at("x-test"), "1");

  auto refused = http::perform({"http://example.com/", "GET"});
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace lw
