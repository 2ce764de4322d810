// The header list of an AVI file and the OpenDML index chunks. The header
// list has one size for a given format, whether it carries the OpenDML
// super index and dmlh or JUNK of the same sizes in their place, so it is
// written at the first frame and rewritten in place at close.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/movie/riff_bytes.h"

namespace crv::platform::movie {

// Super index slots reserved in the stream header: one per RIFF segment.
constexpr uint32_t kSuperIndexSlots = 256;
constexpr uint32_t kKeyframeFlag = 0x10;  // AVIIF_KEYFRAME in idx1
constexpr uint32_t kHasIndexFlag = 0x10;  // AVIF_HASINDEX in avih

struct SuperIndexEntry {
  uint64_t offset;    // of the ix00 chunk header
  uint32_t size;      // of the whole ix00 chunk, header included
  uint32_t duration;  // frames it indexes
};

struct StreamFacts {
  int32_t width = 0, height = 0;
  int32_t periodMs = 1;
  bool mjpeg = false;
  int32_t bitCount = 24;
  std::vector<uint8_t> paletteBGR0;  // 4 bytes per entry; empty for 24-bit
  uint32_t imageSize = 0;            // bytes of one uncompressed frame
  uint32_t suggestedBuffer = 0;      // largest chunk payload so far
  uint32_t maxBytesPerSec = 0;
  uint32_t totalFrames = 0;
  uint32_t firstRiffFrames = 0;  // frames indexed by idx1 (all of them in AVI 1.0)
  bool openDml = false;
  std::vector<SuperIndexEntry> superIndex;
};

// The chunk id of a frame: "00db" uncompressed, "00dc" compressed.
const char* FrameChunkId(bool mjpeg);

// 'LIST' 'hdrl' with avih, the stream list and the OpenDML slots.
RiffBytes HeaderList(const StreamFacts& facts);

// An ix00 chunk indexing the frames of one segment. chunkOffsets are the
// absolute file offsets of the frame chunk headers, sizes their payloads.
RiffBytes ChunkIndex(bool mjpeg, uint64_t baseOffset, const std::vector<uint64_t>& chunkOffsets,
                     const std::vector<uint32_t>& sizes);

// The idx1 chunk: offsets relative to the 'movi' four-cc at moviFourcc.
RiffBytes LegacyIndex(bool mjpeg, uint64_t moviFourcc, const std::vector<uint64_t>& chunkOffsets,
                      const std::vector<uint32_t>& sizes);

}  // namespace crv::platform::movie
