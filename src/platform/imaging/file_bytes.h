// Bounds-checked little/big-endian reads over a byte span and a small FILE*
// writer that remembers whether any write failed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace crv::platform::imaging {

// A view that does not own its bytes, so the buffer must outlive it. Reads past the end yield 0
// instead of failing; a caller that must tell a cut-off file from a stored zero has to ask Has
// first.
struct ByteSpan {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // Written without offset + n, which could wrap for a huge offset. With size 10, offset 8 and n
  // 4, the second test is 4 <= 2 and fails. The first test must stay first, since it keeps size -
  // offset from wrapping.
  bool Has(size_t offset, size_t n) const { return offset <= size && n <= size - offset; }
  uint8_t U8(size_t o) const { return Has(o, 1) ? data[o] : 0; }
  uint16_t LE16(size_t o) const { return Has(o, 2) ? uint16_t(data[o] | data[o + 1] << 8) : 0; }
  uint32_t LE32(size_t o) const {
    // Each byte is widened before its shift: left as a promoted int, a top byte of 0x80 or more
    // would reach the sign bit.
    return Has(o, 4) ? uint32_t(data[o]) | uint32_t(data[o + 1]) << 8 |
                           uint32_t(data[o + 2]) << 16 | uint32_t(data[o + 3]) << 24
                     : 0;
  }
  uint16_t BE16(size_t o) const { return Has(o, 2) ? uint16_t(data[o] << 8 | data[o + 1]) : 0; }
  uint32_t BE32(size_t o) const {
    return Has(o, 4) ? uint32_t(data[o]) << 24 | uint32_t(data[o + 1]) << 16 |
                           uint32_t(data[o + 2]) << 8 | uint32_t(data[o + 3])
                     : 0;
  }
};

class FileOut {
 public:
  explicit FileOut(const char* fileName) : f_(fileName ? std::fopen(fileName, "wb") : nullptr) {}
  // Takes over an open stream (a memory stream, say); Close closes it.
  explicit FileOut(FILE* stream) : f_(stream) {}
  ~FileOut() {
    if (f_) std::fclose(f_);
  }
  FileOut(const FileOut&) = delete;
  FileOut& operator=(const FileOut&) = delete;

  bool Open() const { return f_ != nullptr; }
  bool Ok() const { return f_ != nullptr && ok_; }
  FILE* Handle() const { return f_; }
  // The first short write clears ok_ for good and later calls do nothing, so callers can write a
  // whole file and check once at the end.
  void Put(const void* p, size_t n) {
    if (f_ && ok_ && n > 0 && std::fwrite(p, 1, n, f_) != n) ok_ = false;
  }
  void U8(uint8_t v) { Put(&v, 1); }
  void LE16(uint32_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Put(b, 2);
  }
  void LE32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Put(b, 4);
  }
  void BE16(uint32_t v) {
    uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    Put(b, 2);
  }
  void BE32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    Put(b, 4);
  }
  void Zeros(size_t n) {
    static const uint8_t z[64] = {};
    while (n > 0) {
      size_t k = n < sizeof z ? n : sizeof z;
      Put(z, k);
      n -= k;
    }
  }
  // Flushes and closes; false when anything failed.
  bool Close() {
    if (!f_) return false;
    bool good = ok_ && std::fflush(f_) == 0;
    // fclose stands left of && so that the stream is closed even after an earlier failure;
    // clearing f_ then keeps the destructor from closing it twice.
    good = std::fclose(f_) == 0 && good;
    f_ = nullptr;
    return good;
  }

 private:
  FILE* f_;
  bool ok_ = true;
};

}  // namespace crv::platform::imaging
