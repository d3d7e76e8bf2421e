/*
 * Implements the settings objects that hold a value in memory and mirror it in the settings store.
 * Constructors read the key and assign the value directly, so building an object never writes,
 * even when a default replaces what was stored. Setters update memory first and then the store,
 * and an import through `load` is persisted as well. The classes differ mainly in how they treat a
 * missing or unknown imported value: most keep the current one, but strings are cleared and
 * `IntEnumDefault` falls back to its default case.
 */
#include "geometry/typed_settings.h"

#include <cmath>
#include <limits>

#include "base/json.h"
#include "base/settings.h"

namespace lw {

// ---- records ----

CodableDefault CodableDefault::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  CodableDefault out;
  out.boolValue = r.optional<bool>("bool");
  out.intValue = r.optional<std::int64_t>("int");
  // The range check comes before the cast because converting a double beyond float's range is
  // undefined behaviour. A number such as 1e300 leaves the field empty, so a later `load` into a
  // float setting changes nothing.
  if (auto f = r.optional<double>("float");
      f && std::isfinite(*f) && std::fabs(*f) <= std::numeric_limits<float>::max())
    out.floatValue = static_cast<float>(*f);
  out.stringValue = r.optional<std::string>("string");
  return out;
}

json::Json CodableDefault::toJson() const {
  json::Writer w;
  w.setOptional("bool", boolValue);
  w.setOptional("int", intValue);
  if (floatValue) w.set("float", static_cast<double>(*floatValue));
  w.setOptional("string", stringValue);
  return w.take();
}

CodableColor CodableColor::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  return {r.required<double>("red"), r.required<double>("green"), r.required<double>("blue"),
          r.optional<double>("alpha")};
}

json::Json CodableColor::toJson() const {
  json::Writer w;
  w.set("red", red).set("green", green).set("blue", blue).setOptional("alpha", alpha);
  return w.take();
}

// ---- enums ----

float cycleSizeFraction(CycleSize size) {
  switch (size) {
    case CycleSize::twoThirds:
      return 2.0f / 3.0f;
    case CycleSize::oneHalf:
      return 0.5f;
    case CycleSize::oneThird:
      return 1.0f / 3.0f;
    case CycleSize::oneQuarter:
      return 0.25f;
    case CycleSize::threeQuarters:
      return 0.75f;
  }
  // Reached only if the argument holds a value that is no enumerator; the switch has no default
  // label, so compilers can still warn about a newly added case.
  return 0.5f;
}

const std::set<CycleSize>& defaultCycleSizes() {
  static const std::set<CycleSize> sizes{CycleSize::oneHalf, CycleSize::twoThirds, CycleSize::oneThird};
  return sizes;
}

const std::array<CycleSize, 5>& cycleSizeCyclingOrder() {
  // In fractions this runs 1/2, 2/3, 3/4, 1/4, 1/3. A new cycle size must be added here by hand,
  // and the array length changed, as well as in `IntEnumCases`.
  static const std::array<CycleSize, 5> order{CycleSize::oneHalf, CycleSize::twoThirds, CycleSize::threeQuarters,
                                              CycleSize::oneQuarter, CycleSize::oneThird};
  return order;
}

std::string_view todoSidebarWidthUnitText(TodoSidebarWidthUnit unit) {
  return unit == TodoSidebarWidthUnit::pct ? "%" : "px";
}

// ---- BoolDefault ----

BoolDefault::BoolDefault(Settings& settings, std::string key) : SettingBase(settings, std::move(key)) {
  enabled_ = settings_.boolValue(key_);
  initialized_ = true;
}

void BoolDefault::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (initialized_) settings_.setBool(key_, enabled);
}

// A record without a bool leaves both the value and the store as they are.
void BoolDefault::load(const CodableDefault& codable) {
  if (codable.boolValue) setEnabled(*codable.boolValue);
}

CodableDefault BoolDefault::toCodable() const { return {.boolValue = enabled_}; }

// ---- OptionalBoolDefault ----

namespace {
// 0, 1 and 2 are the stored forms; anything else is no valid form.
bool isOptionalBoolForm(std::int64_t stored) { return stored >= 0 && stored <= 2; }
// Maps every number other than 1 and 2 to no value, so a stored 7 reads like 0. An import is
// stricter: `load` checks the form first and ignores a 7 instead of clearing the setting.
std::optional<bool> optionalBoolFromStored(std::int64_t stored) {
  if (stored == 1) return true;
  if (stored == 2) return false;
  return std::nullopt;
}
}  // namespace

OptionalBoolDefault::OptionalBoolDefault(Settings& settings, std::string key) : SettingBase(settings, std::move(key)) {
  enabled_ = optionalBoolFromStored(settings_.integer(key_));
  initialized_ = true;
}

// Clearing the value stores 0; the key is not removed, unlike in `StringDefault`.
void OptionalBoolDefault::setEnabled(std::optional<bool> enabled) {
  enabled_ = enabled;
  if (initialized_) settings_.setInteger(key_, toStored(enabled));
}

void OptionalBoolDefault::load(const CodableDefault& codable) {
  if (codable.intValue && isOptionalBoolForm(*codable.intValue)) setEnabled(optionalBoolFromStored(*codable.intValue));
}

CodableDefault OptionalBoolDefault::toCodable() const { return {.intValue = toStored(enabled_)}; }

// ---- StringDefault ----

StringDefault::StringDefault(Settings& settings, std::string key) : SettingBase(settings, std::move(key)) {
  value_ = settings_.string(key_);
  initialized_ = true;
}

void StringDefault::setValue(std::optional<std::string> value) {
  value_ = std::move(value);
  if (!initialized_) return;
  if (value_)
    settings_.setString(key_, *value_);
  else
    settings_.remove(key_);
}

// A record without a string is passed on too, so importing it clears the value and removes the
// key.
void StringDefault::load(const CodableDefault& codable) { setValue(codable.stringValue); }

CodableDefault StringDefault::toCodable() const { return {.stringValue = value_}; }

// ---- FloatDefault ----

FloatDefault::FloatDefault(Settings& settings, std::string key, std::optional<float> defaultValue)
    : SettingBase(settings, std::move(key)) {
  value_ = static_cast<float>(settings_.doubleValue(key_));
  // The default is held in memory only, so the store keeps its 0 and a different default passed at
  // the next construction takes effect. An explicit `setValue(0)` holds for this object's
  // lifetime, but reads as the default once the setting is built again.
  if (defaultValue && value_ == 0) value_ = *defaultValue;
  initialized_ = true;
}

void FloatDefault::setValue(float value) {
  value_ = value;
  if (initialized_) settings_.setDouble(key_, value);
}

void FloatDefault::load(const CodableDefault& codable) {
  if (codable.floatValue) setValue(*codable.floatValue);
}

CodableDefault FloatDefault::toCodable() const { return {.floatValue = value_}; }

// ---- IntDefault ----

IntDefault::IntDefault(Settings& settings, std::string key, std::optional<std::int64_t> defaultValue)
    : SettingBase(settings, std::move(key)) {
  value_ = settings_.integer(key_);
  // Same rule as in `FloatDefault`: 0 cannot be told from an unset key, and the substituted
  // default is not written.
  if (defaultValue && value_ == 0) value_ = *defaultValue;
  initialized_ = true;
}

void IntDefault::setValue(std::int64_t value) {
  value_ = value;
  if (initialized_) settings_.setInteger(key_, value);
}

void IntDefault::load(const CodableDefault& codable) {
  if (codable.intValue) setValue(*codable.intValue);
}

CodableDefault IntDefault::toCodable() const { return {.intValue = value_}; }

// ---- CycleSizesDefault ----

std::int64_t CycleSizesDefault::encodeBitmask(const std::set<CycleSize>& sizes) {
  std::int64_t bits = 0;
  // The enumerators' raw values are bit positions, so renumbering them would change the meaning of
  // stored masks. One half (1), two thirds (0) and one third (2) give 2 + 1 + 4 = 7.
  for (CycleSize s : sizes) bits |= std::int64_t{1} << static_cast<int>(s);
  return bits;
}

// Tests only the bits of known cases, so others are dropped: 33 has bits 0 and 5 set and yields
// just two thirds. A mask of 0 gives an empty set; the default selection is not substituted here.
std::set<CycleSize> CycleSizesDefault::decodeBitmask(std::int64_t bits) {
  std::set<CycleSize> out;
  for (CycleSize s : IntEnumCases<CycleSize>::cases)
    if (bits & (std::int64_t{1} << static_cast<int>(s))) out.insert(s);
  return out;
}

CycleSizesDefault::CycleSizesDefault(Settings& settings, std::string key) : SettingBase(settings, std::move(key)) {
  value_ = decodeBitmask(settings_.integer(key_));
  initialized_ = true;
}

void CycleSizesDefault::setValue(std::set<CycleSize> value) {
  value_ = std::move(value);
  if (initialized_) settings_.setInteger(key_, encodeBitmask(value_));
}

void CycleSizesDefault::load(const CodableDefault& codable) {
  // Decoding before storing means that the store receives a mask without the unknown bits of the
  // import.
  if (codable.intValue) setValue(decodeBitmask(*codable.intValue));
}

CodableDefault CycleSizesDefault::toCodable() const { return {.intValue = encodeBitmask(value_)}; }

// ---- IntEnumDefault ----

template <class E>
IntEnumDefault<E>::IntEnumDefault(Settings& settings, std::string key, E defaultValue)
    : settings_(settings), key_(std::move(key)), defaultValue_(defaultValue), value_(defaultValue) {
  // Assigns the member directly, so an unknown stored number is replaced in memory but stays in
  // the store until a later change.
  value_ = intEnumFromRaw<E>(settings_.integer(key_)).value_or(defaultValue_);
}

template <class E>
void IntEnumDefault<E>::setValue(E value) {
  // Setting the value already held writes nothing, so a default in use for an unset key is not
  // stored by setting it again.
  if (value == value_) return;
  value_ = value;
  settings_.setInteger(key_, static_cast<std::int64_t>(value));
}

template <class E>
void IntEnumDefault<E>::load(const CodableDefault& codable) {
  if (!codable.intValue || *codable.intValue == static_cast<std::int64_t>(value_)) return;
  value_ = intEnumFromRaw<E>(*codable.intValue).value_or(defaultValue_);
  settings_.setInteger(key_, static_cast<std::int64_t>(value_));
}

template <class E>
CodableDefault IntEnumDefault<E>::toCodable() const {
  return {.intValue = static_cast<std::int64_t>(value_)};
}

// The member templates are defined in this source file, so each enum used with `IntEnumDefault`
// needs an instantiation here, matched by the extern declaration in the header. Without it, other
// sources fail to link.
template class IntEnumDefault<EnhancedUI>;
template class IntEnumDefault<TodoSidebarWidthUnit>;
template class IntEnumDefault<TodoSidebarSide>;

// ---- SubsequentExecutionDefault ----

SubsequentExecutionDefault::SubsequentExecutionDefault(Settings& settings, std::string key)
    : SettingBase(settings, std::move(key)) {
  value_ = intEnumFromRaw<SubsequentExecutionMode>(settings_.integer(key_)).value_or(SubsequentExecutionMode::resize);
  initialized_ = true;
}

void SubsequentExecutionDefault::setValue(SubsequentExecutionMode mode) {
  value_ = mode;
  if (initialized_) settings_.setInteger(key_, static_cast<std::int64_t>(mode));
}

void SubsequentExecutionDefault::load(const CodableDefault& codable) {
  if (!codable.intValue) return;
  // An unknown mode is ignored and the current one kept, whereas `IntEnumDefault` would go back to
  // its default.
  if (auto mode = intEnumFromRaw<SubsequentExecutionMode>(*codable.intValue)) setValue(*mode);
}

CodableDefault SubsequentExecutionDefault::toCodable() const { return {.intValue = static_cast<std::int64_t>(value_)}; }

}  // namespace lw
