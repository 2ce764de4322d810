// A RIFF chunk tree read independently of the writer: every chunk with its
// offset and size, lists with their children. Walking fails (ok = false, a
// reason) when a chunk overruns its parent, an odd chunk lacks its pad byte
// or the top-level RIFFs do not cover the file exactly.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace crv::test {

struct RiffChunk {
  std::string id;       // four-cc
  std::string type;     // list or RIFF type, empty for plain chunks
  uint64_t offset = 0;  // of the chunk header
  uint32_t size = 0;    // payload size as stored
  std::vector<RiffChunk> children;

  uint64_t Data() const { return offset + 8 + (type.empty() ? 0 : 4); }
  const RiffChunk* Find(const std::string& name) const {
    for (const auto& c : children)
      if (c.id == name || (!c.type.empty() && c.type == name)) return &c;
    return nullptr;
  }
  std::vector<const RiffChunk*> All(const std::string& name) const {
    std::vector<const RiffChunk*> out;
    for (const auto& c : children)
      if (c.id == name) out.push_back(&c);
    return out;
  }
};

struct RiffFile {
  std::vector<uint8_t> bytes;
  std::vector<RiffChunk> riffs;
  bool ok = true;
  std::string reason;

  uint16_t U16(uint64_t at) const {
    return at + 2 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 : 0;
  }
  uint32_t U32(uint64_t at) const {
    return at + 4 <= bytes.size() ? U16(at) | uint32_t(U16(at + 2)) << 16 : 0;
  }
  uint64_t U64(uint64_t at) const { return U32(at) | uint64_t(U32(at + 4)) << 32; }
  std::string Fourcc(uint64_t at) const {
    return at + 4 <= bytes.size() ? std::string(reinterpret_cast<const char*>(&bytes[at]), 4) : "";
  }
};

namespace riff_detail {

inline bool Walk(RiffFile& f, uint64_t begin, uint64_t end, std::vector<RiffChunk>& out) {
  uint64_t at = begin;
  while (at < end) {
    if (end - at < 8) {
      f.reason = "truncated chunk header at " + std::to_string(at);
      return false;
    }
    RiffChunk c;
    c.id = f.Fourcc(at);
    c.offset = at;
    c.size = f.U32(at + 4);
    const uint64_t padded = uint64_t(c.size) + (c.size & 1);
    if (at + 8 + padded > end) {
      f.reason = c.id + " at " + std::to_string(at) + " overruns its parent";
      return false;
    }
    if ((c.size & 1) && f.bytes[at + 8 + c.size] != 0) {
      f.reason = c.id + " pad byte not zero";
      return false;
    }
    if (c.id == "RIFF" || c.id == "LIST") {
      if (c.size < 4) return false;
      c.type = f.Fourcc(at + 8);
      if (!Walk(f, at + 12, at + 8 + c.size, c.children)) return false;
    }
    out.push_back(std::move(c));
    at += 8 + padded;
  }
  return true;
}

}  // namespace riff_detail

inline RiffFile WalkRiff(std::vector<uint8_t> bytes) {
  RiffFile f;
  f.bytes = std::move(bytes);
  f.ok = riff_detail::Walk(f, 0, f.bytes.size(), f.riffs);
  for (const auto& r : f.riffs)
    if (f.ok && r.id != "RIFF") f.ok = false, f.reason = "top-level " + r.id + " is no RIFF";
  if (f.ok && f.riffs.empty()) f.ok = false, f.reason = "empty file";
  return f;
}

}  // namespace crv::test
