#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/files.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/updates/appcast_feed.h"
#include "support/appcast_fixture.h"

namespace lw {
namespace {

// The release script and the application agree: what the openssl command line signs, the
// application verifies, under the public key the script prints.
TEST(SignAppcast, WritesASignatureTheApplicationVerifies) {
  files::TemporaryDirectory dir{"larchwise-sign"};
  platform::PosixProcessRunner runner{SystemClock::shared()};
  const auto key = (dir.path() / "key.pem").string();
  const auto feedPath = (dir.path() / "appcast.xml").string();
  ASSERT_TRUE(runner.run({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key}, {}, Seconds(20)).succeeded());
  const std::string feed = testing::appcastXml({testing::FeedItem()});
  ASSERT_TRUE(files::writeAtomically(feedPath, feed));

  const std::string script = std::string(LARCHWISE_TEST_FIXTURES) + "/../../scripts/sign-appcast";
  auto signing = runner.run({"bash", script, key, feedPath}, {}, Seconds(20));
  ASSERT_TRUE(signing.succeeded()) << signing.output.value_or(signing.error);
  const std::string output = signing.output.value_or("");
  const auto at = output.find("(public key ");
  ASSERT_NE(at, std::string::npos) << output;
  const auto publicKey = appcast::decodePublicKey(output.substr(at + 12, output.find(')', at) - at - 12));
  ASSERT_TRUE(publicKey) << output;

  const auto signature = files::readWholeFile(feedPath + ".sig");
  ASSERT_TRUE(signature);
  EXPECT_TRUE(appcast::verifySignature(feed, signature.value(), *publicKey));
  EXPECT_FALSE(appcast::verifySignature(feed + " ", signature.value(), *publicKey));

  // A feed is never signed with something that is not an Ed25519 key.
  EXPECT_FALSE(runner.run({"bash", script, feedPath, feedPath}, {}, Seconds(20)).succeeded());
}

}  // namespace
}  // namespace lw
