/*
 * Checks how AWS profile names are gathered: section headers from the config and credentials files
 * are merged into one sorted list without repeats, and environment variables can move either file.
 * The fixture gives each test its own temporary home, filled through write() before list() reads
 * it, while the header rules are checked on text alone. A file that is absent, undecodable, huge
 * or not a regular file adds no names and does not stop the other from being read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "store/aws_profile_support.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using NameSet = std::set<std::string>;

struct AWSFiles : ::testing::Test {
  files::TemporaryDirectory home;
  // A failed ASSERT leaves only this helper; the calling test runs on.
  void write(const fs::path& relative, std::string_view text) {
    ASSERT_TRUE(files::writeAtomically(home.path() / relative, text));
  }
  // With no variables passed, the files are looked for in .aws under the temporary home.
  Names list(const AWSProfileSupport::Environment& env = {}) {
    return AWSProfileSupport::listProfileNames(home.path(), env);
  }
};

TEST_F(AWSFiles, MergesBothFilesSortedAndOnce) {
  // Here only [default] and the two "profile" sections count, with the blanks around "prod"
  // trimmed; [plugins], [services s3] and the bare [dev] give no name.
  write(".aws/config",
        "[default]\nregion = eu-west-1\n[profile dev]\n[profile  prod  ]\n[plugins]\n[services s3]\n[dev]\n");
  // The prefix means nothing in this file, so [profile dev] is listed under its full text beside
  // "dev".
  write(".aws/credentials", "[default]\naws_access_key_id = secret\n[dev]\n[ci]\n[profile dev]\n");
  EXPECT_EQ(list(), (Names{"ci", "default", "dev", "prod", "profile dev"}));
}

TEST(AWSProfileSupportParse, HeaderRules) {
  struct Case {
    const char* name;
    const char* text;
    // True applies the config rules, where a name needs the "profile" prefix unless it is
    // "default"; false takes each well-formed header whole.
    bool config;
    NameSet expected;
  } cases[] = {
      {"blanks inside the brackets", "[ dev ]\n", false, {"dev"}},
      {"leading and trailing white space around the header", " \t[dev]  \n", false, {"dev"}},
      {"text after the bracket", "[dev] # team\n", false, {}},
      {"bracket inside the name", "[de]v]\n", false, {}},
      {"empty header", "[]\n", false, {}},
      {"blanks only", "[   ]\n", false, {}},
      {"key lines and comments", "# [dev]\nname = [x]\n", false, {}},
      {"carriage returns", "[a]\r\n[b]\r\n", false, {"a", "b"}},
      {"unicode line separators", "[a]\u2028[b]\u0085[c]", false, {"a", "b", "c"}},
      {"config needs the prefix", "[dev]\n[profile dev]\n", true, {"dev"}},
      {"config prefix is case-sensitive", "[Profile x]\n[DEFAULT]\n[default]\n", true, {"default"}},
      {"config prefix with nothing after it", "[profile  ]\n", true, {}},
      {"credentials take every section", "[profile dev]\n", false, {"profile dev"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AWSProfileSupport::parseProfileNames(c.text, c.config), c.expected);
  }
}

TEST_F(AWSFiles, OrderIsByCodePointAndCaseSensitive) {
  // The last two headers differ in bytes only: the first é is one code point, the second an e with
  // a combining accent. Six headers thus give five names.
  write(".aws/credentials", "[dev-admin]\n[alpha]\n[dev]\n[Dev]\n[\xC3\xA9t\xC3\xA9]\n[e\xCC\x81t\xC3\xA9]\n");
  // Upper case first, a name before its extensions; the two spellings of "été" are one name.
  Names names = list();
  ASSERT_EQ(names.size(), 5u) << "the two spellings of one name count once";
  // The fifth name is left out because the test does not fix which of the two spellings is kept.
  EXPECT_EQ(Names(names.begin(), names.begin() + 4), (Names{"Dev", "alpha", "dev", "dev-admin"}));
}

TEST_F(AWSFiles, FileLocationsFromTheEnvironment) {
  write("work/aws.conf", "[profile from-tilde]\n");
  write("elsewhere/creds", "[from-absolute]\n");
  EXPECT_EQ(list({{"AWS_CONFIG_FILE", "~/work/aws.conf"},
                  {"AWS_SHARED_CREDENTIALS_FILE", (home.path() / "elsewhere/creds").string()}}),
            (Names{"from-absolute", "from-tilde"}));

  write(".aws/credentials", "[still-read]\n");
  // "~" is the home folder itself, which is no file; an empty variable counts as unset.
  EXPECT_EQ(list({{"AWS_CONFIG_FILE", "~"}, {"AWS_SHARED_CREDENTIALS_FILE", ""}}), (Names{"still-read"}));
  // Only the user's own "~" or "~/" stands for the home folder; "~other/x" is passed through
  // unchanged.
  EXPECT_EQ(AWSProfileSupport::configFilePath("/home/u", {{"AWS_CONFIG_FILE", "~other/x"}}), "~other/x");
  EXPECT_EQ(AWSProfileSupport::credentialsFilePath("/home/u", {}), "/home/u/.aws/credentials");
}

TEST_F(AWSFiles, UnreadableOrInvalidFilesAddNothing) {
  EXPECT_EQ(list(), Names{});
  // The byte FF never occurs in valid UTF-8, so the whole config file is dropped.
  write(".aws/config", "[profile bad\xFF]\n");
  write(".aws/credentials", "[good]\n");
  EXPECT_EQ(list(), (Names{"good"}));

  // A FIFO would block a plain read forever, and a huge file is no AWS file.
  ASSERT_EQ(::mkfifo((home.path() / "pipe").c_str(), 0600), 0);
  write("huge", "[huge]\n" + std::string(5 << 20, '#'));
  // The huge file starts with a valid header, so the empty result comes from its size of over 5 MB
  // and not from its content.
  EXPECT_EQ(list({{"AWS_CONFIG_FILE", "~/pipe"}, {"AWS_SHARED_CREDENTIALS_FILE", "~/huge"}}), Names{});
}

}  // namespace
}  // namespace lw
