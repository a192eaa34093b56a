// A character string with a maximum length: storing a longer text keeps its
// first N characters. Every text of the programs is one of these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

template <std::size_t N>
class BoundedString {
 public:
  static constexpr std::size_t kCapacity = N;

  BoundedString() = default;
  // Implicit on purpose: a text becomes bounded wherever it is stored.
  BoundedString(std::string_view text) : text_(text.substr(0, N)) {}                 // NOLINT
  BoundedString(const std::string& text) : BoundedString(std::string_view(text)) {}  // NOLINT
  BoundedString(const char* text) : BoundedString(std::string_view(text)) {}         // NOLINT
  template <std::size_t M>
  BoundedString(const BoundedString<M>& other) : BoundedString(other.view()) {}  // NOLINT

  std::string_view view() const { return text_; }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t index) const { return text_[index]; }
  char& operator[](std::size_t index) { return text_[index]; }

  BoundedString& operator+=(std::string_view more) {
    text_.append(more.substr(0, N - text_.size()));
    return *this;
  }
  BoundedString& operator+=(char c) { return *this += std::string_view(&c, 1); }

  friend bool operator==(const BoundedString& a, std::string_view b) { return a.view() == b; }
  // Two bounded texts compare by their characters, whatever their bounds.
  template <std::size_t M>
  friend bool operator==(const BoundedString& a, const BoundedString<M>& b) {
    return a.view() == b.view();
  }

 private:
  std::string text_;
};

// The programs' text: 255 characters, unless a module fixes another bound.
using Text = BoundedString<255>;

}  // namespace console
