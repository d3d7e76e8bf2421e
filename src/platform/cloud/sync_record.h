#pragma once
// The values that cross the sync database: zone and record identities, records with their plain
// fields and encrypted values, subscriptions, the account status and the database's errors.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/date.h"

namespace lw {

struct SyncRecordZoneID {
  static constexpr std::string_view kDefaultOwner = "__defaultOwner__";

  std::string zoneName;
  std::string ownerName{kDefaultOwner};

  auto operator<=>(const SyncRecordZoneID&) const = default;
};

struct SyncRecordID {
  std::string recordName;
  SyncRecordZoneID zoneID;

  auto operator<=>(const SyncRecordID&) const = default;
};

// Raw bytes, kept apart from text so that a field says which of the two it holds.
struct SyncBytes {
  std::string bytes;
  bool operator==(const SyncBytes&) const = default;
};

using SyncFieldValue = std::variant<std::string, Date, std::int64_t, SyncBytes>;

class SyncRecord {
 public:
  SyncRecord(std::string recordType, SyncRecordID recordID)
      : recordType_(std::move(recordType)), recordID_(std::move(recordID)) {}

  const std::string& recordType() const { return recordType_; }
  const SyncRecordID& recordID() const { return recordID_; }

  // The server's version tag of the record; absent on a record built locally.
  const std::optional<std::string>& changeTag() const { return changeTag_; }
  void setChangeTag(std::optional<std::string> tag) { changeTag_ = std::move(tag); }

  // Plain fields. Setting none removes the field.
  const std::map<std::string, SyncFieldValue>& fields() const { return fields_; }
  const SyncFieldValue* field(std::string_view key) const;
  void setField(const std::string& key, std::optional<SyncFieldValue> value);
  std::optional<std::string> stringField(std::string_view key) const;
  std::optional<Date> dateField(std::string_view key) const;
  std::optional<std::int64_t> intField(std::string_view key) const;

  // Values the database seals before they leave this machine and opens when they come back.
  const std::map<std::string, std::string>& encryptedValues() const { return encryptedValues_; }
  std::map<std::string, std::string>& encryptedValues() { return encryptedValues_; }
  std::optional<std::string> encryptedValue(std::string_view key) const;
  void setEncryptedValue(const std::string& key, std::optional<std::string> bytes);

  bool operator==(const SyncRecord&) const = default;

 private:
  std::string recordType_;
  SyncRecordID recordID_;
  std::optional<std::string> changeTag_;
  std::map<std::string, SyncFieldValue> fields_;
  std::map<std::string, std::string> encryptedValues_;
};

// A zone subscription: the database notifies the user's other machines when the zone changes.
struct SyncSubscription {
  std::string subscriptionID;
  SyncRecordZoneID zoneID;
  bool sendsContentAvailable = true;  // silent: no alert, sound or badge

  bool operator==(const SyncSubscription&) const = default;
};

enum class SyncAccountStatus : int {
  couldNotDetermine = 0,
  available = 1,
  restricted = 2,
  noAccount = 3,
  temporarilyUnavailable = 4,
};

class SyncDatabaseError {
 public:
  enum class Code : int {
    other = 1,
    partialFailure = 2,
    networkUnavailable = 3,
    networkFailure = 4,
    notAuthenticated = 9,
    unknownItem = 11,
    serverRecordChanged = 14,
    serverRejectedRequest = 15,
    changeTokenExpired = 21,
    quotaExceeded = 25,
    zoneNotFound = 26,
    accountTemporarilyUnavailable = 36,
  };

  using PartialErrors = std::map<SyncRecordID, SyncDatabaseError>;

  SyncDatabaseError(Code code, std::string localizedDescription)
      : code_(code), localizedDescription_(std::move(localizedDescription)) {}

  // Out of line: inlined into a variant's visitor, GCC 12 takes code_ for possibly uninitialised.
  Code code() const;
  const std::string& localizedDescription() const { return localizedDescription_; }
  // The error written out in full: code number, code name and description. Never record content.
  std::string fullText() const;

  // The server's current record, carried by serverRecordChanged.
  const std::shared_ptr<const SyncRecord>& serverRecord() const { return serverRecord_; }
  SyncDatabaseError& withServerRecord(SyncRecord record);

  // The per-item errors of a partialFailure; empty otherwise.
  const PartialErrors& partialErrors() const;
  SyncDatabaseError& withPartialErrors(PartialErrors errors);

  static std::string_view codeName(Code code);

 private:
  Code code_ = Code::other;
  std::string localizedDescription_;
  std::shared_ptr<const SyncRecord> serverRecord_;
  std::shared_ptr<const PartialErrors> partialErrors_;
};

// A value or the database's error.
template <class T>
class SyncResult {
 public:
  SyncResult(T value) : state_(std::move(value)) {}                  // NOLINT(google-explicit-constructor)
  SyncResult(SyncDatabaseError error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return state_.index() == 0; }
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  const SyncDatabaseError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, SyncDatabaseError> state_;
};

struct SyncNothing {};

}  // namespace lw
