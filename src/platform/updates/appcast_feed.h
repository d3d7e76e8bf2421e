#pragma once
// Our update feed: an RSS 2.0 document whose items name a version, the date it was released, its
// release notes and its download page, signed with Ed25519 over the exact bytes. Only a feed whose
// signature verifies is parsed at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/updates/update_backend.h"

namespace lw::appcast {

inline constexpr std::size_t kMaxFeedBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxSignatureBytes = 1024;
// The namespace of the feed's own elements (version, displayVersion, minimumSystemVersion).
inline constexpr const char* kNamespace = "urn:larchwise:appcast";

// The items that carry every field; an item missing one, with a version that is not dotted
// numbers, an unreadable date or a download page that is not https is dropped with a log line.
// Fails for a document over the size cap, one with a DOCTYPE, or anything expat refuses.
Result<std::vector<AppcastItem>> parseFeed(std::string_view bytes);

// "Wed, 02 Oct 2002 13:00:00 GMT", "2 Oct 2002 13:00 +0200" and the named US zones.
std::optional<Date> parseRfc822Date(std::string_view text);

// The highest version above the running one; equal or lower versions are never offered.
std::optional<AppcastItem> chooseUpdate(const std::vector<AppcastItem>& items, std::string_view runningVersion);

// The raw 32-byte Ed25519 public key from its base64 text; none when it is anything else.
std::optional<std::string> decodePublicKey(std::string_view base64);

// Whether `signatureFile` (the base64 of an Ed25519 signature, surrounding blanks allowed) signs the
// exact bytes of `feed` under the raw 32-byte key.
bool verifySignature(std::string_view feed, std::string_view signatureFile, std::string_view rawPublicKey);

}  // namespace lw::appcast
