/*
 * Serialises the AVI header list and the two kinds of frame index into byte buffers, leaving the
 * file itself to the writer. HeaderList runs the helpers in file order, and its size depends on
 * the palette alone, which is fixed at the first frame. The index builders run when a segment
 * ends.
 */
#include "platform/movie/avi_headers.h"

namespace crv::platform::movie {

namespace {

constexpr uint32_t kAvihSize = 56, kStrhSize = 56, kBitmapInfoSize = 40;
constexpr uint32_t kDmlhSize = 248;
constexpr uint32_t kIndexHeaderSize = 24;  // both index kinds, after the chunk header
constexpr uint32_t kSuperIndexSize = kIndexHeaderSize + 16 * kSuperIndexSlots;
constexpr uint32_t kOdmlListSize = 4 + 8 + kDmlhSize;
constexpr uint8_t kIndexOfIndexes = 0x00, kIndexOfChunks = 0x01;

uint32_t BiCompression(const StreamFacts& f) { return f.mjpeg ? FourccValue("MJPG") : 0; }

void MainHeader(RiffBytes& o, const StreamFacts& f) {
  o.Chunk("avih", kAvihSize)
      .LE32(uint32_t(f.periodMs) * 1000)  // microseconds per frame
      .LE32(f.maxBytesPerSec)
      .LE32(0)  // padding granularity
      .LE32(kHasIndexFlag)
      .LE32(f.firstRiffFrames)
      .LE32(0)  // initial frames
      .LE32(1)  // streams
      .LE32(f.suggestedBuffer)
      .LE32(uint32_t(f.width))
      .LE32(uint32_t(f.height))
      .Zeros(16);
}

void StreamHeader(RiffBytes& o, const StreamFacts& f) {
  // Readers take the frame rate as rate / scale: a period of 40 ms is written as 40 and 1000,
  // giving 25 frames a second.
  o.Chunk("strh", kStrhSize)
      .Fourcc("vids")
      .Fourcc(f.mjpeg ? "MJPG" : "DIB ")
      .LE32(0)  // flags
      .LE16(0)  // priority
      .LE16(0)  // language
      .LE32(0)  // initial frames
      .LE32(uint32_t(f.periodMs))
      .LE32(1000)
      .LE32(0)  // start
      .LE32(f.totalFrames)
      .LE32(f.suggestedBuffer)
      .LE32(0xFFFFFFFFu)  // quality: the codec's default
      .LE32(0)            // sample size: frames vary
      .LE16(0)
      .LE16(0)
      .LE16(uint32_t(f.width))
      .LE16(uint32_t(f.height));
}

void StreamFormat(RiffBytes& o, const StreamFacts& f) {
  // Each entry takes 4 bytes, so 256 colours make the chunk 40 + 1024 = 1064 bytes.
  const uint32_t colours = uint32_t(f.paletteBGR0.size() / 4);
  o.Chunk("strf", kBitmapInfoSize + 4 * colours)
      .LE32(kBitmapInfoSize)
      .LE32(uint32_t(f.width))
      .LE32(uint32_t(f.height))  // positive: bottom-up rows
      .LE16(1)
      .LE16(uint32_t(f.bitCount))
      .LE32(BiCompression(f))
      .LE32(f.imageSize)
      .LE32(0)
      .LE32(0)
      .LE32(colours)
      .LE32(0);
  o.b.insert(o.b.end(), f.paletteBGR0.begin(), f.paletteBGR0.end());
}

void SuperIndex(RiffBytes& o, const StreamFacts& f) {
  if (!f.openDml) {
    o.Chunk("JUNK", kSuperIndexSize).Zeros(kSuperIndexSize);
    return;
  }
  o.Chunk("indx", kSuperIndexSize)
      .LE16(4)  // longs per entry
      .U8(0)
      .U8(kIndexOfIndexes)
      .LE32(uint32_t(f.superIndex.size()))
      .Fourcc(FrameChunkId(f.mjpeg))
      .Zeros(12);
  for (const SuperIndexEntry& e : f.superIndex) o.LE64(e.offset).LE32(e.size).LE32(e.duration);
  // Zeroed slots keep the chunk's length: 3 entries leave 253 * 16 = 4048 bytes. More than 256
  // entries would wrap the unsigned subtraction; the writer stops opening segments before that.
  o.Zeros(16 * (kSuperIndexSlots - f.superIndex.size()));
}

void OdmlList(RiffBytes& o, const StreamFacts& f) {
  if (!f.openDml) {
    o.Chunk("JUNK", kOdmlListSize).Zeros(kOdmlListSize);
    return;
  }
  // Counts the frames of the whole file, while avih has those of the first RIFF.
  o.Chunk("LIST", kOdmlListSize).Fourcc("odml").Chunk("dmlh", kDmlhSize).LE32(f.totalFrames);
  o.Zeros(kDmlhSize - 4);
}

}  // namespace

const char* FrameChunkId(bool mjpeg) { return mjpeg ? "00dc" : "00db"; }

RiffBytes HeaderList(const StreamFacts& f) {
  // Built apart so that its size is known when its LIST header is written.
  RiffBytes strl;
  strl.Fourcc("strl");
  StreamHeader(strl, f);
  StreamFormat(strl, f);
  SuperIndex(strl, f);
  RiffBytes o;
  o.Chunk("LIST", 0).Fourcc("hdrl");
  MainHeader(o, f);
  o.Chunk("LIST", uint32_t(strl.Size()));
  o.b.insert(o.b.end(), strl.b.begin(), strl.b.end());
  OdmlList(o, f);
  // The outer size was written as 0 and is now patched, little-endian, into bytes 4 to 7, without
  // the 8 bytes of id and size. With no palette the list takes 4596 bytes, so the field gets 4588.
  const uint32_t size = uint32_t(o.Size() - 8);
  for (int k = 0; k < 4; ++k) o.b[4 + k] = uint8_t(size >> (8 * k));
  return o;
}

RiffBytes ChunkIndex(bool mjpeg, uint64_t baseOffset, const std::vector<uint64_t>& chunkOffsets,
                     const std::vector<uint32_t>& sizes) {
  RiffBytes o;
  // sizes needs an element for each offset, since n comes from chunkOffsets alone. Offsets are
  // stored in 32 bits from baseOffset: with base 1000, a chunk at 5000 is stored as 4008.
  const uint32_t n = uint32_t(chunkOffsets.size());
  o.Chunk("ix00", kIndexHeaderSize + 8 * n)
      .LE16(2)  // longs per entry
      .U8(0)
      .U8(kIndexOfChunks)
      .LE32(n)
      .Fourcc(FrameChunkId(mjpeg))
      .LE64(baseOffset)
      .LE32(0);
  // Offsets point at the frame data; a clear top bit of the size marks a keyframe.
  for (uint32_t i = 0; i < n; ++i)
    o.LE32(uint32_t(chunkOffsets[i] + 8 - baseOffset)).LE32(sizes[i] & 0x7FFFFFFFu);
  return o;
}

RiffBytes LegacyIndex(bool mjpeg, uint64_t moviFourcc, const std::vector<uint64_t>& chunkOffsets,
                      const std::vector<uint32_t>& sizes) {
  RiffBytes o;
  const uint32_t n = uint32_t(chunkOffsets.size());
  o.Chunk("idx1", 16 * n);
  // Unlike ix00, the offset points at the chunk header: a frame directly after the four-cc is
  // stored as 4.
  for (uint32_t i = 0; i < n; ++i)
    o.Fourcc(FrameChunkId(mjpeg))
        .LE32(kKeyframeFlag)
        .LE32(uint32_t(chunkOffsets[i] - moviFourcc))
        .LE32(sizes[i]);
  return o;
}

}  // namespace crv::platform::movie
