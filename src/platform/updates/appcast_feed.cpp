/*
 * Reads a signed RSS update feed and picks the update to offer. parseFeed() drives expat, whose
 * callbacks share one ParseState: an opening tag starts an item or selects the field that receives
 * text, character data is appended there, and the closing item tag passes the raw fields to
 * finishItem(), which keeps or drops the item. A bad item costs only itself, but a refused
 * document or an XML error fails the whole parse. The key and signature functions work on bytes
 * alone and do not depend on the parser, so a caller can run them first.
 */
#include "platform/updates/appcast_feed.h"

#include <expat.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <memory>

#include "base/base64.h"
#include "base/log.h"

namespace lw::appcast {
namespace {

constexpr const char* kTag = "UPDATES";

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool isHttpsUrl(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  const char host = url[scheme.size()];
  if (host == '/' || host == '?' || host == '#') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

// The fields of one item as read, before the item's rules are applied.
struct RawItem {
  // An unset optional means the element was not seen; a set but empty one means it was opened
  // without text. startElement() relies on the difference to spot repeats.
  std::optional<std::string> title, pubDate, description, link, version, displayVersion, minimumSystemVersion;
};

// What the expat callbacks share during one parse. `field` is null or points into `item`, so it
// must be cleared before `item` is reset; `fieldDepth` is the path length at which that field was
// opened. `refusal` is empty unless a callback stopped the parse.
struct ParseState {
  XML_Parser parser = nullptr;
  std::vector<std::string> path;  // element names from the root
  std::optional<RawItem> item;
  std::optional<std::string>* field = nullptr;
  std::size_t fieldDepth = 0;
  std::vector<AppcastItem> items;
  std::string refusal;
};

// Expat joins a namespace and a local name with the separator given to XML_ParserCreateNS, here a
// space, so the feed's own version element arrives as kNamespace, a space and "version". Elements
// in no namespace arrive bare, which is why a "link" from another namespace does not match.
// Changing the separator means changing it here as well.
std::optional<std::string>* fieldFor(RawItem& item, const std::string& name) {
  static const std::string ns = std::string(kNamespace) + ' ';
  if (name == "title") return &item.title;
  if (name == "pubDate") return &item.pubDate;
  if (name == "description") return &item.description;
  if (name == "link") return &item.link;
  if (name == ns + "version") return &item.version;
  if (name == ns + "displayVersion") return &item.displayVersion;
  if (name == ns + "minimumSystemVersion") return &item.minimumSystemVersion;
  return nullptr;
}

// Keeps the first reason, since expat may still make some callbacks after being stopped. XML_FALSE
// makes the stop final, and XML_Parse then returns an error status.
void refuse(ParseState& state, std::string why) {
  if (state.refusal.empty()) state.refusal = std::move(why);
  XML_StopParser(state.parser, XML_FALSE);
}

void finishItem(ParseState& state, RawItem raw) {
  // Blank text counts as missing, so an element holding only whitespace fails the required check
  // below.
  const auto text = [](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (!value) return std::nullopt;
    auto trimmed = std::string(trim(*value));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
  };
  // The name used in log lines: the display version, else the version, else a fixed phrase,
  // because either may be what is missing.
  const std::string name = text(raw.displayVersion).value_or(text(raw.version).value_or("without a version"));
  const auto drop = [&](const std::string& why) {
    log::event("\u26A0\uFE0F", kTag, "Feed item " + name + " dropped: " + why);
  };
  const std::pair<const char*, const std::optional<std::string>*> required[] = {
      {"title", &raw.title}, {"pubDate", &raw.pubDate},           {"description", &raw.description},
      {"link", &raw.link},   {"larchwise:version", &raw.version}, {"larchwise:displayVersion", &raw.displayVersion}};
  for (const auto& [field, value] : required) {
    if (!text(*value)) return drop(std::string("no ") + field);
  }
  AppcastItem item;
  // The loop above has returned unless each required field has text, so dereferencing text() for
  // those fields is valid from here on. Only minimumSystemVersion may still be unset.
  item.versionString = *text(raw.version);
  if (!isNumericVersion(item.versionString)) return drop("the version \"" + item.versionString + "\" is not numeric");
  item.date = parseRfc822Date(*text(raw.pubDate));
  if (!item.date) return drop("unreadable pubDate");
  item.downloadPage = text(raw.link);
  if (!isHttpsUrl(*item.downloadPage)) return drop("the link is not an https address");
  item.displayVersionString = *text(raw.displayVersion);
  item.title = text(raw.title);
  item.releaseNotes = text(raw.description);
  item.minimumSystemVersion = text(raw.minimumSystemVersion);
  state.items.push_back(std::move(item));
}

void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char**) {
  auto& state = *static_cast<ParseState*>(user);
  state.path.emplace_back(name);
  const auto depth = state.path.size();
  if (depth == 1 && state.path[0] != "rss") return refuse(state, "the document is not an RSS feed");
  // The path includes the element just opened, so depth 3 is rss, channel, item, and the item's
  // direct children sit at depth 4.
  if (depth == 3 && state.path[1] == "channel" && state.path[2] == "item") {
    state.item.emplace();
  } else if (depth == 4 && state.item && !state.field) {
    state.field = fieldFor(*state.item, state.path.back());
    if (state.field) {
      // A repeated field keeps its first value.
      if (*state.field) {
        // The first occurrence counts even if it was empty: an empty title followed by a filled
        // one leaves the title empty, and finishItem() then drops the item.
        state.field = nullptr;
        return;
      }
      state.field->emplace();
      state.fieldDepth = depth;
    }
  }
}

void XMLCALL endElement(void* user, const XML_Char*) {
  auto& state = *static_cast<ParseState*>(user);
  const auto depth = state.path.size();
  // Comparing depths keeps the field open across markup nested in it: an element inside a
  // description closes at depth 5 and its text still belongs to the description.
  if (state.field && depth == state.fieldDepth) state.field = nullptr;
  if (depth == 3 && state.item) {
    // The field at depth 4 has closed by now, so no pointer into the item is left when it is moved
    // from and reset.
    finishItem(state, std::move(*state.item));
    state.item.reset();
  }
  state.path.pop_back();
}

// Expat may deliver one run of text in several calls, so each piece is appended. Text outside a
// selected field is ignored.
void XMLCALL characters(void* user, const XML_Char* text, int length) {
  auto& state = *static_cast<ParseState*>(user);
  if (state.field) (*state.field)->append(text, static_cast<std::size_t>(length));
}

// A DOCTYPE can declare entities that expand without bound or reach outside files: never read one.
void XMLCALL startDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  refuse(*static_cast<ParseState*>(user), "a DOCTYPE is not accepted");
}

// XML allows these declarations only inside a DOCTYPE, so startDoctype() normally refuses first
// and its reason is the one kept.
void XMLCALL entityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                               const XML_Char*, const XML_Char*) {
  refuse(*static_cast<ParseState*>(user), "entity declarations are not accepted");
}

// Matches the exact letter case and returns 0 for an unknown name, which the caller treats as an
// error.
int monthNumber(std::string_view name) {
  static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (std::size_t i = 0; i < months.size(); ++i)
    if (months[i] == name) return static_cast<int>(i) + 1;
  return 0;
}

// Minutes east of UTC: "EST" gives -300 and "-0730" gives -(7 * 60 + 30) = -450. An unknown name
// is an error and is not taken as UTC.
std::optional<int> zoneOffsetMinutes(std::string_view zone) {
  if (zone == "GMT" || zone == "UT" || zone == "UTC" || zone == "Z") return 0;
  static constexpr std::pair<std::string_view, int> named[] = {{"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
                                                               {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
  for (const auto& [name, hours] : named)
    if (zone == name) return hours * 60;
  if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') &&
      std::all_of(zone.begin() + 1, zone.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
    const int minutes = (zone[3] - '0') * 10 + (zone[4] - '0');
    if (minutes > 59) return std::nullopt;
    return (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
  }
  return std::nullopt;
}

// Accepts digits only, with no sign or blanks, and checks the length first. Callers allow at most
// four digits, so the int cannot overflow.
std::optional<int> digits(std::string_view text, std::size_t minimum, std::size_t maximum) {
  if (text.size() < minimum || text.size() > maximum) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Splits at spaces and tabs; trimming on each pass makes a run of blanks count as one separator.
// The views point into `text`, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    text = trim(text);
    if (text.empty()) return out;
    const auto end = text.find_first_of(" \t");
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end);
  }
}

}  // namespace

std::optional<Date> parseRfc822Date(std::string_view text) {
  auto parts = words(text);
  // The day of the week is optional and says nothing the date does not.
  if (!parts.empty() && parts[0].size() == 4 && parts[0].back() == ',') parts.erase(parts.begin());
  if (parts.size() != 5) return std::nullopt;
  const auto day = digits(parts[0], 1, 2);
  const int month = monthNumber(parts[1]);
  auto year = digits(parts[2], 2, 4);
  const auto zone = zoneOffsetMinutes(parts[4]);
  if (!day || !month || !year || parts[2].size() == 3 || !zone) return std::nullopt;
  // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950. Three digits were refused
  // above.
  if (parts[2].size() == 2) *year += *year < 50 ? 2000 : 1900;
  const auto time = parts[3];
  // Only HH:MM and HH:MM:SS have these lengths, so the fixed positions read below exist.
  if (time.size() != 5 && time.size() != 8) return std::nullopt;
  if (time[2] != ':' || (time.size() == 8 && time[5] != ':')) return std::nullopt;
  const auto hour = digits(time.substr(0, 2), 2, 2);
  const auto minute = digits(time.substr(3, 2), 2, 2);
  const auto second = time.size() == 8 ? digits(time.substr(6, 2), 2, 2) : std::optional<int>(0);
  // Second 60 is allowed for a leap second and counts as the first second of the next minute.
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // Catches days the month does not have, such as 30 Feb, which the digit checks let through.
  if (!date.ok()) return std::nullopt;
  const auto days = sys_days(date).time_since_epoch().count();
  // The written time is local to its zone, so the offset is subtracted: 13:00 +0200 is 46800 -
  // 7200 = 39600 seconds into the day, or 11:00 UTC.
  const double unix = static_cast<double>(days) * 86400 + *hour * 3600 + *minute * 60 + *second - *zone * 60;
  return Date::fromUnixSeconds(unix);
}

Result<std::vector<AppcastItem>> parseFeed(std::string_view bytes) {
  // The cap also keeps the size within the int that XML_Parse takes.
  if (bytes.size() > kMaxFeedBytes) return Error{"the feed is larger than 1 MiB"};
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS(nullptr, ' '),
                                                                                       &XML_ParserFree);
  if (!parser) return Error{"cannot create an XML parser"};
  ParseState state;
  state.parser = parser.get();
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), &startElement, &endElement);
  XML_SetCharacterDataHandler(parser.get(), &characters);
  XML_SetStartDoctypeDeclHandler(parser.get(), &startDoctype);
  XML_SetEntityDeclHandler(parser.get(), &entityDeclaration);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  // The whole document goes in as one final chunk, so a truncated one is an error.
  const auto status = XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
  // Checked before the status, because a refusal also makes XML_Parse fail and expat would then
  // report only that parsing was aborted.
  if (!state.refusal.empty()) return Error{state.refusal};
  if (status != XML_STATUS_OK) {
    return Error{std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser.get()))};
  }
  return std::move(state.items);
}

std::optional<AppcastItem> chooseUpdate(const std::vector<AppcastItem>& items, std::string_view runningVersion) {
  const AppcastItem* best = nullptr;
  for (const AppcastItem& item : items) {
    if (!isNumericVersion(item.versionString) || !isNewerVersion(item.versionString, runningVersion)) continue;
    // Strictly newer, so of two items with the same version the earlier one in the feed is kept.
    // Feed order does not matter otherwise.
    if (!best || isNewerVersion(item.versionString, best->versionString)) best = &item;
  }
  if (!best) return std::nullopt;
  return *best;
}

std::optional<std::string> decodePublicKey(std::string_view base64) {
  auto raw = base64::decode(trim(base64));
  if (!raw || raw->size() != 32) return std::nullopt;
  return raw;
}

bool verifySignature(std::string_view feed, std::string_view signatureFile, std::string_view rawPublicKey) {
  if (signatureFile.size() > kMaxSignatureBytes || rawPublicKey.size() != 32) return false;
  // Trimming allows for the newline that usually ends a text file; the decoded signature must be
  // exactly 64 bytes.
  const auto signature = base64::decode(trim(signatureFile));
  if (!signature || signature->size() != 64) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(rawPublicKey.data()), rawPublicKey.size()),
      &EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest is named here, and OpenSSL verifies it only in the
  // one-shot form, with the whole feed in a single call.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                          reinterpret_cast<const unsigned char*>(feed.data()), feed.size()) == 1;
}

}  // namespace lw::appcast
