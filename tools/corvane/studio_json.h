// A small JSON writer for the studio's answers: objects, arrays, strings,
// whole numbers and flags, with commas placed by the writer.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// first_ holds the whole comma state: while true, the next value gets no comma. Brackets are not
// tracked, so callers must pair Open and Close themselves.
class JsonWriter {
 public:
  JsonWriter& Open(char bracket) {
    Separate();
    out_ += bracket;
    first_ = true;
    return *this;
  }
  JsonWriter& Close(char bracket) {
    out_ += bracket;
    // The closed object or array is itself a value of its parent, so the next sibling needs a
    // comma.
    first_ = false;
    return *this;
  }
  JsonWriter& Key(const char* key) {
    String(key);
    out_ += ':';
    // String left first_ false; without this reset a value would come out as "width":,800.
    first_ = true;
    return *this;
  }
  JsonWriter& String(const std::string& text) {
    Separate();
    out_ += '"';
    // Unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control characters.
    for (unsigned char c : text) {
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(c);
      } else if (c < 0x20) {
        static const char kHex[] = "0123456789abcdef";
        out_ += "\\u00";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 15];
      } else {
        out_ += static_cast<char>(c);
      }
    }
    out_ += '"';
    return *this;
  }
  JsonWriter& Int(int64_t v) {
    Separate();
    out_ += std::to_string(v);
    return *this;
  }
  JsonWriter& Bool(bool v) {
    Separate();
    out_ += v ? "true" : "false";
    return *this;
  }
  const std::string& str() const { return out_; }

 private:
  void Separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_;
  bool first_ = true;
};

}  // namespace cli
