// A host-style buffer whose last byte sits just before an inaccessible page,
// so any read or write past its end faults even without a sanitizer.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace crv::test {

class FenceBuffer {
 public:
  explicit FenceBuffer(size_t bytes) : bytes_(bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    mapped_ = (bytes + page - 1) / page * page + page;
    void* base = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = static_cast<uint8_t*>(base);
    mprotect(base_ + mapped_ - page, page, PROT_NONE);
    data_ = base_ + mapped_ - page - bytes;
  }
  ~FenceBuffer() { munmap(base_, mapped_); }
  FenceBuffer(const FenceBuffer&) = delete;
  FenceBuffer& operator=(const FenceBuffer&) = delete;

  uint8_t* data() { return data_; }
  size_t size() const { return bytes_; }
  void Fill(uint8_t v) { std::memset(data_, v, bytes_); }

 private:
  size_t bytes_;
  size_t mapped_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

}  // namespace crv::test
