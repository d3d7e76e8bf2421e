/*
 * Builds the XML text of an update feed out of items held as plain name-to-value maps. A test
 * starts from a complete item, chains changes or removals on it, and hands a list of items to the
 * writer, which turns the map entries into elements as they stand.
 */
#pragma once
// Update feeds for tests: items with every field, and ways to leave one out or change it.

#include <map>
#include <string>
#include <vector>

namespace lw::testing {

struct FeedItem {
  std::map<std::string, std::string> fields = {
      {"title", "Larchwise 0.2"},
      {"pubDate", "Tue, 15 Dec 2026 10:00:00 +0000"},
      {"description", "Faster restores."},
      {"link", "https://downloads.example/larchwise/0.2/"},
      {"larchwise:version", "0.2.0"},
      {"larchwise:displayVersion", "0.2"},
      {"larchwise:minimumSystemVersion", "12"},
  };
  // Returns the item itself so that calls chain; a name not in the map yet is added, which gives
  // an unknown element.
  FeedItem& set(const std::string& field, const std::string& value) {
    fields[field] = value;
    return *this;
  }
  FeedItem& without(const std::string& field) {
    fields.erase(field);
    return *this;
  }
  static FeedItem version(const std::string& version, const std::string& display) {
    return FeedItem().set("larchwise:version", version).set("larchwise:displayVersion", display);
  }
};

// `prologue` lands between the XML declaration and the root element, the place for a document
// type.
inline std::string appcastXml(const std::vector<FeedItem>& items, const std::string& prologue = "") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + prologue +
                    "<rss version=\"2.0\" xmlns:larchwise=\"urn:larchwise:appcast\">\n<channel>\n"
                    "<title>Larchwise</title>\n";
  for (const auto& item : items) {
    xml += "<item>\n";
    // Elements come out in name order, `description` first. Values go in unescaped, so markup in
    // them becomes part of the feed.
    for (const auto& [name, value] : item.fields) xml += "  <" + name + ">" + value + "</" + name + ">\n";
    xml += "</item>\n";
  }
  return xml + "</channel>\n</rss>\n";
}

}  // namespace lw::testing
