/*
 * Holds the parts of records and database errors that are too long for the header. A record keeps
 * plain typed fields and encrypted byte strings in two separate maps, and the typed getters all go
 * through one lookup that answers none instead of converting. An error carries its optional
 * extras, a server record or per-item errors, behind shared pointers to constant data, so copying
 * an error stays cheap.
 */
#include "platform/cloud/sync_record.h"

namespace lw {

// The pointer leads into the record's own map: it is valid only until that field is removed or the
// record goes away.
const SyncFieldValue* SyncRecord::field(std::string_view key) const {
  auto it = fields_.find(std::string(key));
  return it == fields_.end() ? nullptr : &it->second;
}

void SyncRecord::setField(const std::string& key, std::optional<SyncFieldValue> value) {
  if (value)
    fields_.insert_or_assign(key, std::move(*value));
  else
    fields_.erase(key);
}

namespace {
// None means either that the field is absent or that it holds another type: an integer field asked
// for as a string gives none, not its digits.
template <class T>
std::optional<T> fieldAs(const SyncRecord& record, std::string_view key) {
  const SyncFieldValue* value = record.field(key);
  if (value == nullptr) return std::nullopt;
  if (const T* typed = std::get_if<T>(value)) return *typed;
  return std::nullopt;
}
}  // namespace

std::optional<std::string> SyncRecord::stringField(std::string_view key) const {
  return fieldAs<std::string>(*this, key);
}
std::optional<Date> SyncRecord::dateField(std::string_view key) const { return fieldAs<Date>(*this, key); }
std::optional<std::int64_t> SyncRecord::intField(std::string_view key) const {
  return fieldAs<std::int64_t>(*this, key);
}

std::optional<std::string> SyncRecord::encryptedValue(std::string_view key) const {
  auto it = encryptedValues_.find(std::string(key));
  if (it == encryptedValues_.end()) return std::nullopt;
  return it->second;
}

void SyncRecord::setEncryptedValue(const std::string& key, std::optional<std::string> bytes) {
  if (bytes)
    encryptedValues_.insert_or_assign(key, std::move(*bytes));
  else
    encryptedValues_.erase(key);
}

std::string_view SyncDatabaseError::codeName(Code code) {
  switch (code) {
    case Code::other:
      return "other";
    case Code::partialFailure:
      return "partialFailure";
    case Code::networkUnavailable:
      return "networkUnavailable";
    case Code::networkFailure:
      return "networkFailure";
    case Code::notAuthenticated:
      return "notAuthenticated";
    case Code::unknownItem:
      return "unknownItem";
    case Code::serverRecordChanged:
      return "serverRecordChanged";
    case Code::serverRejectedRequest:
      return "serverRejectedRequest";
    case Code::changeTokenExpired:
      return "changeTokenExpired";
    case Code::quotaExceeded:
      return "quotaExceeded";
    case Code::zoneNotFound:
      return "zoneNotFound";
    case Code::accountTemporarilyUnavailable:
      return "accountTemporarilyUnavailable";
  }
  // Reached only by a number cast to Code that matches no enumerator. Without a default label
  // above, compilers can warn when a new code has no name here.
  return "other";
}

SyncDatabaseError::Code SyncDatabaseError::code() const { return code_; }

// A partialFailure with description "x" and three item errors reads: SyncDatabaseError(code: 2
// partialFailure, "x", 3 item errors).
std::string SyncDatabaseError::fullText() const {
  std::string text = "SyncDatabaseError(code: " + std::to_string(static_cast<int>(code_)) + " " +
                     std::string(codeName(code_)) + ", \"" + localizedDescription_ + "\"";
  if (partialErrors_ && !partialErrors_->empty())
    text += ", " + std::to_string(partialErrors_->size()) + " item error" + (partialErrors_->size() == 1 ? "" : "s");
  return text + ")";
}

SyncDatabaseError& SyncDatabaseError::withServerRecord(SyncRecord record) {
  serverRecord_ = std::make_shared<const SyncRecord>(std::move(record));
  return *this;
}

const SyncDatabaseError::PartialErrors& SyncDatabaseError::partialErrors() const {
  // A static empty map gives the returned reference something to point at when the error has no
  // item errors.
  static const PartialErrors kNone;
  return partialErrors_ ? *partialErrors_ : kNone;
}

SyncDatabaseError& SyncDatabaseError::withPartialErrors(PartialErrors errors) {
  // PartialErrors contains SyncDatabaseError itself, so the map is held through a pointer. Copies
  // made earlier keep the map they had.
  partialErrors_ = std::make_shared<const PartialErrors>(std::move(errors));
  return *this;
}

}  // namespace lw
