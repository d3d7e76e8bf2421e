#pragma once
// Typed settings of the tiling engine: each object binds one user-defaults key to a typed value,
// reads it once when created, and writes every later change straight back. All of them convert to
// and from one neutral record (`CodableDefault`) for the engine's configuration export and import.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace lw {

class Settings;

// A set is stored as a JSON array.
namespace json {
template <class T>
struct Coder<std::set<T>> {
  static std::set<T> decode(const Json& j, const std::string& path) {
    auto items = Coder<std::vector<T>>::decode(j, path);
    return {items.begin(), items.end()};
  }
  static Json encode(const std::set<T>& v) { return Coder<std::vector<T>>::encode({v.begin(), v.end()}); }
};
}  // namespace json

// The neutral export form of one setting; one field is filled, the others are left out.
struct CodableDefault {
  std::optional<bool> boolValue;
  std::optional<std::int64_t> intValue;
  std::optional<float> floatValue;
  std::optional<std::string> stringValue;

  bool operator==(const CodableDefault&) const = default;
  static CodableDefault fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
};

struct CodableColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  std::optional<double> alpha;

  bool operator==(const CodableColor&) const = default;
  static CodableColor fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
};

// ---- setting enums (integer raw values) ----

template <class E>
struct IntEnumCases;  // specialise: static constexpr std::array<E, N> cases

template <class E>
std::optional<E> intEnumFromRaw(std::int64_t raw) {
  for (E e : IntEnumCases<E>::cases)
    if (static_cast<std::int64_t>(e) == raw) return e;
  return std::nullopt;
}

enum class CycleSize : int { twoThirds = 0, oneHalf = 1, oneThird = 2, oneQuarter = 3, threeQuarters = 4 };
template <>
struct IntEnumCases<CycleSize> {
  static constexpr std::array cases{CycleSize::twoThirds, CycleSize::oneHalf, CycleSize::oneThird,
                                    CycleSize::oneQuarter, CycleSize::threeQuarters};
};
// The fraction as the single-precision value the calculations widen.
float cycleSizeFraction(CycleSize size);
// Used while the user has not changed the selection.
const std::set<CycleSize>& defaultCycleSizes();
// Ascending fraction, rotated to start at one half.
const std::array<CycleSize, 5>& cycleSizeCyclingOrder();

enum class EnhancedUI : int { disableEnable = 1, disableOnly = 2, frontmostDisable = 3 };
template <>
struct IntEnumCases<EnhancedUI> {
  static constexpr std::array cases{EnhancedUI::disableEnable, EnhancedUI::disableOnly, EnhancedUI::frontmostDisable};
};

enum class TodoSidebarWidthUnit : int { pixels = 1, pct = 2 };
template <>
struct IntEnumCases<TodoSidebarWidthUnit> {
  static constexpr std::array cases{TodoSidebarWidthUnit::pixels, TodoSidebarWidthUnit::pct};
};
std::string_view todoSidebarWidthUnitText(TodoSidebarWidthUnit unit);  // "px" or "%"

enum class TodoSidebarSide : int { right = 1, left = 2 };
template <>
struct IntEnumCases<TodoSidebarSide> {
  static constexpr std::array cases{TodoSidebarSide::right, TodoSidebarSide::left};
};

enum class SubsequentExecutionMode : int {
  resize = 0,
  acrossMonitor = 1,
  none = 2,
  acrossAndResize = 3,
  cycleMonitor = 4
};
template <>
struct IntEnumCases<SubsequentExecutionMode> {
  static constexpr std::array cases{SubsequentExecutionMode::resize, SubsequentExecutionMode::acrossMonitor,
                                    SubsequentExecutionMode::none, SubsequentExecutionMode::acrossAndResize,
                                    SubsequentExecutionMode::cycleMonitor};
};

// ---- the settings ----

class Default {
 public:
  virtual ~Default() = default;
  virtual const std::string& key() const = 0;
  virtual void load(const CodableDefault& codable) = 0;
  virtual CodableDefault toCodable() const = 0;
};

// Shared plumbing: the key, the store and the "built" flag that keeps construction from writing.
class SettingBase : public Default {
 public:
  SettingBase(Settings& settings, std::string key) : settings_(settings), key_(std::move(key)) {}
  SettingBase(const SettingBase&) = delete;
  SettingBase& operator=(const SettingBase&) = delete;
  const std::string& key() const override { return key_; }
  bool initialized() const { return initialized_; }

 protected:
  Settings& settings_;
  std::string key_;
  bool initialized_ = false;
};

class BoolDefault : public SettingBase {
 public:
  BoolDefault(Settings& settings, std::string key);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

 private:
  bool enabled_ = false;
};

// Stored as 0 (no value), 1 (true), 2 (false).
class OptionalBoolDefault : public SettingBase {
 public:
  OptionalBoolDefault(Settings& settings, std::string key);
  std::optional<bool> enabled() const { return enabled_; }
  void setEnabled(std::optional<bool> enabled);
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

  static std::int64_t toStored(std::optional<bool> v) { return !v ? 0 : (*v ? 1 : 2); }

 private:
  std::optional<bool> enabled_;
};

class StringDefault : public SettingBase {
 public:
  StringDefault(Settings& settings, std::string key);
  const std::optional<std::string>& value() const { return value_; }
  void setValue(std::optional<std::string> value);  // no value removes the key
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

 private:
  std::optional<std::string> value_;
};

// With a default, a stored 0 (or an unset key) reads as the default.
class FloatDefault : public SettingBase {
 public:
  FloatDefault(Settings& settings, std::string key, std::optional<float> defaultValue = std::nullopt);
  float value() const { return value_; }
  void setValue(float value);
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

 private:
  float value_ = 0;
};

class IntDefault : public SettingBase {
 public:
  IntDefault(Settings& settings, std::string key, std::optional<std::int64_t> defaultValue = std::nullopt);
  std::int64_t value() const { return value_; }
  void setValue(std::int64_t value);
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

 private:
  std::int64_t value_ = 0;
};

// A bit set: bit n stands for the cycle size with raw value n.
class CycleSizesDefault : public SettingBase {
 public:
  CycleSizesDefault(Settings& settings, std::string key);
  const std::set<CycleSize>& value() const { return value_; }
  void setValue(std::set<CycleSize> value);
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

  static std::int64_t encodeBitmask(const std::set<CycleSize>& sizes);
  static std::set<CycleSize> decodeBitmask(std::int64_t bits);

 private:
  std::set<CycleSize> value_;
};

// The stored text is JSON of T; `typedValue` is its decoded form (no value when it does not decode).
template <class T>
class JSONDefault : public StringDefault {
 public:
  JSONDefault(Settings& settings, std::string key) : StringDefault(settings, std::move(key)) {
    typedValue_ = decodeText(value());
    typeInitialized_ = true;
  }
  // Starts from the given value; the stored text takes effect only through an import.
  JSONDefault(Settings& settings, std::string key, T defaultValue)
      : StringDefault(settings, std::move(key)), typedValue_(std::move(defaultValue)) {
    typeInitialized_ = true;
  }

  const std::optional<T>& typedValue() const { return typedValue_; }
  void setTypedValue(std::optional<T> v) {
    typedValue_ = std::move(v);
    if (!typeInitialized_) return;
    std::string text;
    try {
      text = typedValue_ ? json::dumpCompact(json::encode(*typedValue_)) : "null";
    } catch (const std::exception&) {
      return;
    }
    if (value() != text) setValue(text);
  }

  void load(const CodableDefault& codable) override {
    if (codable.stringValue == value()) return;
    setValue(codable.stringValue);
    typeInitialized_ = false;
    typedValue_ = decodeText(value());
    typeInitialized_ = true;
  }

 private:
  static std::optional<T> decodeText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    try {
      json::Json j = json::parse(*text);
      if (j.is_null()) return std::nullopt;
      return json::decode<T>(j);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  bool typeInitialized_ = false;
  std::optional<T> typedValue_;
};

// An integer enumeration; an unset key or a value that is no case reads as the default case.
template <class E>
class IntEnumDefault : public Default {
 public:
  IntEnumDefault(Settings& settings, std::string key, E defaultValue);
  IntEnumDefault(const IntEnumDefault&) = delete;
  IntEnumDefault& operator=(const IntEnumDefault&) = delete;

  const std::string& key() const override { return key_; }
  E value() const { return value_; }
  E defaultValue() const { return defaultValue_; }
  void setValue(E value);
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

 private:
  Settings& settings_;
  std::string key_;
  E defaultValue_;
  E value_;
};

class SubsequentExecutionDefault : public SettingBase {
 public:
  explicit SubsequentExecutionDefault(Settings& settings, std::string key = "subsequentExecutionMode");
  SubsequentExecutionMode value() const { return value_; }
  void setValue(SubsequentExecutionMode mode);
  void load(const CodableDefault& codable) override;
  CodableDefault toCodable() const override;

 private:
  SubsequentExecutionMode value_ = SubsequentExecutionMode::resize;
};

extern template class IntEnumDefault<EnhancedUI>;
extern template class IntEnumDefault<TodoSidebarWidthUnit>;
extern template class IntEnumDefault<TodoSidebarSide>;

}  // namespace lw
