// SecretText: the text of a password (or of a parameter line that holds
// one), kept in one buffer of its own that is overwritten with zeros before
// it is let go: when the object is destroyed, when another text is assigned
// to it, when it grows into a larger buffer, and when it is cleared.
//
// It is move-only. A move hands the buffer over, so the text is never copied
// and the moved-from object holds nothing (its pointer is gone, not a copy
// of the bytes). Unlike std::string there is no in-object short-string
// buffer whose bytes a move would leave behind. Readers get a string_view
// that is valid until the next change of the object.
//
// The allocator is a parameter only so that tests can look at every buffer
// before it is released; the program uses SecretText.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "crypto/SecureWipe.h"

namespace crypto {

template <typename Alloc = std::allocator<char>>
class BasicSecretText {
public:
  BasicSecretText() noexcept = default;
  explicit BasicSecretText(std::string_view text) { append(text); }
  BasicSecretText(BasicSecretText&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)),
        m_size(std::exchange(other.m_size, 0)),
        m_capacity(std::exchange(other.m_capacity, 0)) {}
  BasicSecretText& operator=(BasicSecretText&& other) noexcept {
    if (this != &other) {
      release();
      m_data = std::exchange(other.m_data, nullptr);
      m_size = std::exchange(other.m_size, 0);
      m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
  }
  BasicSecretText(const BasicSecretText&) = delete;
  BasicSecretText& operator=(const BasicSecretText&) = delete;
  ~BasicSecretText() { release(); }

  // A second holder of the same text, for an owner that must keep its own.
  BasicSecretText Clone() const { return BasicSecretText(view()); }

  std::string_view view() const noexcept { return {m_data ? m_data : "", m_size}; }
  const char* data() const noexcept { return m_data ? m_data : ""; }
  std::size_t size() const noexcept { return m_size; }
  bool empty() const noexcept { return m_size == 0; }

  // Replaces the text: in place when it fits (the rest of the buffer is
  // wiped), else in a new buffer, the old one wiped. text may point into
  // this object's own text.
  void assign(std::string_view text) {
    if (m_data && text.size() <= m_capacity) {
      if (!text.empty()) std::memmove(m_data, text.data(), text.size());
      SecureWipe(m_data + text.size(), m_capacity - text.size());
      m_size = text.size();
      return;
    }
    BasicSecretText fresh(text);
    *this = std::move(fresh);
  }
  // Wipes the text and releases its buffer.
  void clear() noexcept { release(); }

  // Appends text; a buffer too small is replaced by a larger one and wiped.
  // text may point into this object's own text.
  void append(std::string_view text) {
    if (text.empty()) return;
    if (m_size + text.size() > m_capacity) {
      std::size_t capacity = m_capacity < 32 ? 32 : m_capacity * 2;
      while (capacity < m_size + text.size()) capacity *= 2;
      char* grown = Alloc().allocate(capacity);
      if (m_size) std::memcpy(grown, m_data, m_size);
      std::memcpy(grown + m_size, text.data(), text.size());
      const std::size_t size = m_size + text.size();
      release();
      m_data = grown;
      m_size = size;
      m_capacity = capacity;
      return;
    }
    std::memmove(m_data + m_size, text.data(), text.size());
    m_size += text.size();
  }
  void append(char c) { append(std::string_view(&c, 1)); }

private:
  void release() noexcept {
    if (m_data) {
      SecureWipe(m_data, m_capacity);
      Alloc().deallocate(m_data, m_capacity);
    }
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
  }

  char* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

using SecretText = BasicSecretText<>;

}  // namespace crypto
