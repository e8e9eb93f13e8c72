#pragma once
// The name of a listed entry: a string of 24 bytes that keeps names of up to
// 23 bytes inside itself, where std::string keeps 15 in 32 bytes. Names of
// 16 to 23 bytes ("report-2024-03.pdf", "IMG_20240316_1042.jpg") are common,
// and a folder holds a million of them at a time: kept inside, each costs
// the 24 bytes and no heap block of its own (32 bytes more).
//
// It reads as a constant std::string does (size, data, c_str, comparisons,
// find, substr) and converts to std::string_view and std::string; it is
// changed only by assigning a whole name.
//
//   EntryName name = "notes.txt";
//   std::string_view text = name;
//   if (name == "notes.txt") ...

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere {

class EntryName {
 public:
  static constexpr std::size_t npos = std::string_view::npos;
  // The longest name kept inside.
  static constexpr std::size_t kInlineRoom = 23;

  EntryName() noexcept { set_inline_size(0); }
  EntryName(std::string_view text) { assign_fresh(text); }
  EntryName(const std::string& text) { assign_fresh(text); }
  EntryName(const char* text) { assign_fresh(std::string_view(text)); }
  EntryName(const EntryName& other) { assign_fresh(other.view()); }
  EntryName(EntryName&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    other.set_inline_size(0);
  }
  ~EntryName() { release(); }

  EntryName& operator=(const EntryName& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  EntryName& operator=(EntryName&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
      other.set_inline_size(0);
    }
    return *this;
  }
  EntryName& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  EntryName& operator=(const std::string& text) { return *this = std::string_view(text); }
  EntryName& operator=(const char* text) { return *this = std::string_view(text); }

  std::size_t size() const noexcept { return on_heap() ? heap_size() : kInlineRoom - inline_room_left(); }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  // Always followed by a NUL.
  const char* data() const noexcept { return on_heap() ? heap_data() : bytes_; }
  const char* c_str() const noexcept { return data(); }
  std::string_view view() const noexcept { return {data(), size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const noexcept { return view(); }
  explicit operator std::string() const { return str(); }

  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](std::size_t at) const noexcept { return data()[at]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }

  // As std::string's, on the name's bytes.
  std::size_t find(std::string_view text, std::size_t from = 0) const noexcept { return view().find(text, from); }
  std::size_t find(char c, std::size_t from = 0) const noexcept { return view().find(c, from); }
  std::size_t rfind(std::string_view text, std::size_t from = npos) const noexcept { return view().rfind(text, from); }
  std::size_t rfind(char c, std::size_t from = npos) const noexcept { return view().rfind(c, from); }
  std::size_t find_first_of(std::string_view chars, std::size_t from = 0) const noexcept {
    return view().find_first_of(chars, from);
  }
  std::size_t find_last_of(std::string_view chars, std::size_t from = npos) const noexcept {
    return view().find_last_of(chars, from);
  }
  std::size_t find_first_not_of(std::string_view chars, std::size_t from = 0) const noexcept {
    return view().find_first_not_of(chars, from);
  }
  std::string substr(std::size_t at = 0, std::size_t count = npos) const {
    return std::string(view().substr(at, count));
  }
  bool starts_with(std::string_view text) const noexcept { return view().starts_with(text); }
  bool starts_with(char c) const noexcept { return view().starts_with(c); }
  bool ends_with(std::string_view text) const noexcept { return view().ends_with(text); }
  bool ends_with(char c) const noexcept { return view().ends_with(c); }
  bool contains(std::string_view text) const noexcept { return view().find(text) != npos; }
  int compare(std::string_view text) const noexcept { return view().compare(text); }

  void clear() noexcept {
    release();
    set_inline_size(0);
  }
  void swap(EntryName& other) noexcept {
    char held[sizeof(bytes_)];
    std::memcpy(held, bytes_, sizeof(bytes_));
    std::memcpy(bytes_, other.bytes_, sizeof(bytes_));
    std::memcpy(other.bytes_, held, sizeof(bytes_));
  }

  friend bool operator==(const EntryName& a, const EntryName& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const EntryName& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const EntryName& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const EntryName& a, const char* b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const EntryName& a, const EntryName& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const EntryName& a, std::string_view b) noexcept { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const EntryName& a, const std::string& b) noexcept {
    return a.view() <=> std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const EntryName& a, const char* b) noexcept {
    return a.view() <=> std::string_view(b);
  }

  friend std::string operator+(const EntryName& a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a.view()).append(b);
    return joined;
  }
  friend std::string operator+(std::string_view a, const EntryName& b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b.view());
    return joined;
  }
  friend std::string operator+(const EntryName& a, const char* b) { return a + std::string_view(b); }
  friend std::string operator+(const char* a, const EntryName& b) { return std::string_view(a) + b; }
  friend std::string operator+(const EntryName& a, const std::string& b) { return a + std::string_view(b); }
  friend std::string operator+(const std::string& a, const EntryName& b) { return std::string_view(a) + b; }
  friend std::string operator+(const EntryName& a, char b) { return a + std::string_view(&b, 1); }
  friend std::string operator+(char a, const EntryName& b) { return std::string_view(&a, 1) + b; }
  friend std::string& operator+=(std::string& a, const EntryName& b) { return a.append(b.view()); }

  // folder / name, as with a std::string name.
  friend std::filesystem::path operator/(const std::filesystem::path& folder, const EntryName& name) {
    return folder / std::filesystem::path(name.view());
  }

  friend std::ostream& operator<<(std::ostream& out, const EntryName& name);

 private:
  // Inside: the bytes, a NUL, and in the last byte the room left (23 less
  // the size), which is itself the NUL of a name of 23 bytes. On the heap:
  // the pointer, the size, and kOnHeap in the last byte.
  static constexpr unsigned char kOnHeap = 0xFF;

  bool on_heap() const noexcept { return static_cast<unsigned char>(bytes_[kInlineRoom]) == kOnHeap; }
  std::size_t inline_room_left() const noexcept { return static_cast<unsigned char>(bytes_[kInlineRoom]); }
  char* heap_data() const noexcept {
    char* data = nullptr;
    std::memcpy(&data, bytes_, sizeof(data));
    return data;
  }
  std::size_t heap_size() const noexcept {
    std::size_t size = 0;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof(size));
    return size;
  }
  void set_inline_size(std::size_t size) noexcept {
    bytes_[size] = '\0';
    bytes_[kInlineRoom] = static_cast<char>(kInlineRoom - size);
  }
  void release() noexcept {
    if (on_heap()) delete[] heap_data();
  }
  // Into a name that holds nothing of its own.
  void assign_fresh(std::string_view text) {
    if (text.size() <= kInlineRoom) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      set_inline_size(text.size());
      return;
    }
    char* data = new char[text.size() + 1];
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    const std::size_t size = text.size();
    std::memcpy(bytes_, &data, sizeof(data));
    std::memcpy(bytes_ + sizeof(char*), &size, sizeof(size));
    bytes_[kInlineRoom] = static_cast<char>(kOnHeap);
  }
  void assign(std::string_view text) {
    // `text` may be this name's own bytes.
    EntryName made(text);
    *this = std::move(made);
  }

  alignas(8) char bytes_[kInlineRoom + 1];
};

inline void swap(EntryName& a, EntryName& b) noexcept { a.swap(b); }

}  // namespace quillmere

template <>
struct std::hash<quillmere::EntryName> {
  std::size_t operator()(const quillmere::EntryName& name) const noexcept {
    return std::hash<std::string_view>()(name.view());
  }
};
