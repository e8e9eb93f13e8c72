#pragma once
// An optional value kept in the value's own bits: one value of the type
// stands for "absent", so the optional costs no more than the value (where
// std::optional adds a flag, padded to the value's alignment). The entries
// of a listing hold several such fields each, a million entries at a time.
//
// It reads as std::optional does (has_value, *, ->, value_or, comparisons,
// std::nullopt) and converts to and from it. The one value given up for the
// mark is never stored: a value equal to it is kept as its nearest
// neighbour (a time one nanosecond later, a size one byte smaller), which no
// file system reports.
//
//   CompactOptional<std::uint64_t> size;       // absent
//   size = 4096;                               // *size == 4096
//   std::optional<std::uint64_t> plain = size;

#include <chrono>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillmere {

// The mark for "absent" and the neighbour a marked value is kept as.
template <class T>
struct CompactOptionalMark;

template <class T>
  requires std::is_unsigned_v<T>
struct CompactOptionalMark<T> {
  static constexpr T absent() { return std::numeric_limits<T>::max(); }
  static constexpr T kept_as(T value) { return value == absent() ? value - 1 : value; }
};

template <class Clock, class Duration>
  requires std::is_signed_v<typename Duration::rep>
struct CompactOptionalMark<std::chrono::time_point<Clock, Duration>> {
  using TimePoint = std::chrono::time_point<Clock, Duration>;
  static constexpr TimePoint absent() { return TimePoint(Duration(std::numeric_limits<typename Duration::rep>::min())); }
  static constexpr TimePoint kept_as(TimePoint value) {
    return value == absent() ? value + Duration(1) : value;
  }
};

template <class T>
class CompactOptional {
  using Mark = CompactOptionalMark<T>;

 public:
  using value_type = T;

  constexpr CompactOptional() noexcept = default;
  constexpr CompactOptional(std::nullopt_t) noexcept {}
  constexpr CompactOptional(T value) noexcept : value_(Mark::kept_as(value)) {}
  constexpr CompactOptional(const std::optional<T>& value) noexcept
      : value_(value ? Mark::kept_as(*value) : Mark::absent()) {}

  constexpr CompactOptional& operator=(std::nullopt_t) noexcept {
    value_ = Mark::absent();
    return *this;
  }
  constexpr CompactOptional& operator=(T value) noexcept {
    value_ = Mark::kept_as(value);
    return *this;
  }
  constexpr CompactOptional& operator=(const std::optional<T>& value) noexcept {
    value_ = value ? Mark::kept_as(*value) : Mark::absent();
    return *this;
  }

  constexpr bool has_value() const noexcept { return value_ != Mark::absent(); }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  // As std::optional's: only when has_value().
  constexpr const T& operator*() const noexcept { return value_; }
  constexpr const T* operator->() const noexcept { return &value_; }
  constexpr const T& value() const {
    if (!has_value()) throw std::bad_optional_access();
    return value_;
  }
  template <class U>
  constexpr T value_or(U&& otherwise) const {
    return has_value() ? value_ : static_cast<T>(std::forward<U>(otherwise));
  }

  constexpr void reset() noexcept { value_ = Mark::absent(); }
  constexpr T& emplace(T value) noexcept {
    value_ = Mark::kept_as(value);
    return value_;
  }

  constexpr operator std::optional<T>() const noexcept {
    return has_value() ? std::optional<T>(value_) : std::nullopt;
  }

  // Ordered as std::optional is: absent first, then by value.
  friend constexpr bool operator==(const CompactOptional&, const CompactOptional&) = default;
  friend constexpr std::strong_ordering operator<=>(const CompactOptional& a, const CompactOptional& b) noexcept {
    if (a.has_value() != b.has_value()) return a.has_value() <=> b.has_value();
    if (!a.has_value()) return std::strong_ordering::equal;
    return a.value_ <=> b.value_;
  }
  friend constexpr bool operator==(const CompactOptional& a, std::nullopt_t) noexcept { return !a.has_value(); }
  friend constexpr bool operator==(const CompactOptional& a, const T& b) noexcept {
    return a.has_value() && a.value_ == b;
  }
  friend constexpr bool operator==(const CompactOptional& a, const std::optional<T>& b) noexcept {
    return a == CompactOptional(b) && a.has_value() == b.has_value();
  }

 private:
  T value_ = Mark::absent();
};

}  // namespace quillmere
