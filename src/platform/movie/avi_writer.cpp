// File layout: RIFF 'AVI ' { hdrl, LIST 'movi' { frames [, ix00] }, idx1 }
// followed, once the first RIFF is full, by RIFF 'AVIX' { LIST 'movi'
// { frames, ix00 } } segments. idx1 indexes the first RIFF only, as AVI 1.0
// readers expect; OpenDML readers use the super index.
#include "platform/movie/avi_writer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/movie/avi_headers.h"
#include "platform/movie/mjpeg_encoder.h"

namespace crv::platform::movie {

namespace {

size_t DibStride(int32_t width, int32_t bitCount) {
  return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
}

// Bottom-up DIB rows padded to 4 bytes: BGR from RGB, or the indices as they are.
void ToDib(const AviFrame& f, int32_t bitCount, uint8_t* out) {
  const size_t stride = DibStride(f.width, bitCount);
  const size_t rowBytes = size_t(f.width) * (bitCount / 8);
  for (int32_t r = 0; r < f.height; ++r) {
    const uint8_t* src = f.pixels + size_t(f.height - 1 - r) * rowBytes;
    uint8_t* dst = out + size_t(r) * stride;
    if (bitCount == 8) {
      std::memcpy(dst, src, rowBytes);
    } else {
      for (int32_t x = 0; x < f.width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
    }
    std::memset(out + size_t(r) * stride + rowBytes, 0, stride - rowBytes);
  }
}

class RiffAviWriter final : public AviWriter {
 public:
  RiffAviWriter(FILE* file, const AviSettings& s) : file_(file), s_(s) {
    facts_.width = s.width;
    facts_.height = s.height;
    facts_.periodMs = s.periodMs < 1 ? 1 : s.periodMs;
    facts_.mjpeg = s.codec == AviCodec::kMjpeg;
    if (facts_.mjpeg) mjpeg_ = std::make_unique<MjpegEncoder>(s.quality);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~RiffAviWriter() override {
    if (file_) Close();
  }

  AviResult Write(const AviFrame& f) override {
    if (failed_) return AviResult::kFailedBefore;
    if (!Matches(f)) return AviResult::kWrongFormat;
    if (!started_ && !Start(f)) return Fail();
    if (!BuildChunk(f)) return Fail();
    if (!Fits(chunk_.size())) {
      // A new segment holds 'AVIX', the movi list header, the chunk and its ix00.
      const bool fitsAlone = 4 + 12 + uint64_t(chunk_.size()) + 40 <= s_.segmentLimit;
      if (offsets_.empty() || !fitsAlone || facts_.superIndex.size() + 1 >= kSuperIndexSlots)
        return AviResult::kTooLarge;
      if (!EndSegment(true) || !BeginSegment("AVIX")) return Fail();
    }
    offsets_.push_back(pos_);
    sizes_.push_back(payload_);
    if (!Put(chunk_.data(), chunk_.size())) return Fail();
    if (payload_ > facts_.suggestedBuffer) facts_.suggestedBuffer = payload_;
    ++facts_.totalFrames;
    return AviResult::kWritten;
  }

  bool Close() override {
    if (!file_) return false;
    bool ok = !failed_;
    if (ok && !started_) ok = Start(AviFrame{nullptr, s_.width, s_.height, nullptr, 0});
    if (ok) ok = EndSegment(!facts_.superIndex.empty());
    if (ok) {
      const uint64_t rate = uint64_t(facts_.suggestedBuffer) * 1000 / uint64_t(facts_.periodMs);
      facts_.maxBytesPerSec = rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(rate);
      const RiffBytes header = HeaderList(facts_);
      ok = header.Size() == headerSize_ && PutAt(12, header.b.data(), header.Size());
    }
    ok = std::fflush(file_) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    failed_ = failed_ || !ok;
    return ok;
  }

  int64_t Frames() const override { return facts_.totalFrames; }
  bool Failed() const override { return failed_; }

 private:
  AviResult Fail() {
    failed_ = true;
    return AviResult::kWriteError;
  }

  bool Matches(const AviFrame& f) const {
    if (!f.pixels || f.width != s_.width || f.height != s_.height) return false;
    if (f.palette && (f.colours < 1 || f.colours > 256)) return false;
    if (!started_) return true;
    if ((f.palette != nullptr) != indexed_) return false;
    return !indexed_ || (size_t(f.colours) == palette_.size() / 3 &&
                         std::memcmp(f.palette, palette_.data(), palette_.size()) == 0);
  }

  // The format comes from the first frame; then the headers and the first movi.
  bool Start(const AviFrame& f) {
    started_ = true;
    indexed_ = f.palette != nullptr;
    if (indexed_) palette_.assign(f.palette, f.palette + size_t(f.colours) * 3);
    facts_.bitCount = indexed_ && !facts_.mjpeg ? 8 : 24;
    if (facts_.bitCount == 8)
      for (int32_t i = 0; i < f.colours; ++i) {
        const uint8_t* p = &palette_[size_t(i) * 3];
        facts_.paletteBGR0.insert(facts_.paletteBGR0.end(), {p[2], p[1], p[0], 0});
      }
    const uint64_t image = uint64_t(DibStride(s_.width, facts_.bitCount)) * uint64_t(s_.height);
    facts_.imageSize = image > 0xFFFFFFFFu ? 0 : uint32_t(image);
    RiffBytes riff;
    riff.Chunk("RIFF", 0).Fourcc("AVI ");
    const RiffBytes header = HeaderList(facts_);
    headerSize_ = header.Size();
    return Put(riff.b.data(), riff.Size()) && Put(header.b.data(), header.Size()) &&
           BeginSegment(nullptr);
  }

  // A new RIFF (riffType "AVIX"; null continues the first) and its movi list.
  bool BeginSegment(const char* riffType) {
    RiffBytes o;
    if (riffType) {
      riffStart_ = pos_;
      o.Chunk("RIFF", 0).Fourcc(riffType);
    }
    moviStart_ = pos_ + o.Size();
    o.Chunk("LIST", 0).Fourcc("movi");
    return Put(o.b.data(), o.Size());
  }

  // Closes the movi list and the RIFF: the chunk index when the file is
  // OpenDML, idx1 after the first movi.
  bool EndSegment(bool openDml) {
    facts_.openDml = facts_.openDml || openDml;
    const bool first = riffStart_ == 0;
    if (openDml) {
      const RiffBytes ix = ChunkIndex(facts_.mjpeg, riffStart_, offsets_, sizes_);
      facts_.superIndex.push_back({pos_, uint32_t(ix.Size()), uint32_t(offsets_.size())});
      if (!Put(ix.b.data(), ix.Size())) return false;
    }
    if (!PatchSize(moviStart_)) return false;
    if (first) {
      facts_.firstRiffFrames = uint32_t(offsets_.size());
      const RiffBytes idx = LegacyIndex(facts_.mjpeg, moviStart_ + 8, offsets_, sizes_);
      if (!Put(idx.b.data(), idx.Size())) return false;
    }
    offsets_.clear();
    sizes_.clear();
    return PatchSize(riffStart_);
  }

  // Whether a chunk of `bytes` still lets this RIFF close within the limit,
  // counting the indexes it will end with.
  bool Fits(size_t bytes) const {
    const uint64_t n = offsets_.size() + 1;
    uint64_t closing = 32 + 8 * n;               // ix00
    if (riffStart_ == 0) closing += 8 + 16 * n;  // idx1
    return pos_ + bytes + closing - riffStart_ - 8 <= s_.segmentLimit;
  }

  bool BuildChunk(const AviFrame& f) {
    const char* id = FrameChunkId(facts_.mjpeg);
    if (facts_.mjpeg) {
      const uint8_t* rgb = f.pixels;
      if (indexed_) {
        expanded_.resize(size_t(f.width) * size_t(f.height) * 3);
        for (size_t i = 0; i < size_t(f.width) * size_t(f.height); ++i)
          std::memcpy(&expanded_[i * 3], &palette_[size_t(f.pixels[i]) * 3], 3);
        rgb = expanded_.data();
      }
      if (!mjpeg_->Encode(rgb, f.width, f.height, jpeg_)) return false;
      payload_ = uint32_t(jpeg_.size());
      chunk_.resize(8 + payload_ + (payload_ & 1));
      std::memcpy(chunk_.data() + 8, jpeg_.data(), payload_);
    } else {
      payload_ = facts_.imageSize;
      chunk_.resize(8 + size_t(payload_));
      ToDib(f, facts_.bitCount, chunk_.data() + 8);
    }
    if (payload_ & 1) chunk_.back() = 0;
    RiffBytes h;
    h.Chunk(id, payload_);
    std::memcpy(chunk_.data(), h.b.data(), 8);
    return true;
  }

  bool Put(const void* p, size_t n) {
    if (n && std::fwrite(p, 1, n, file_) != n) return false;
    pos_ += n;
    return true;
  }

  bool PutAt(uint64_t at, const void* p, size_t n) {
    if (fseeko(file_, off_t(at), SEEK_SET) != 0) return false;
    const bool ok = std::fwrite(p, 1, n, file_) == n;
    return fseeko(file_, off_t(pos_), SEEK_SET) == 0 && ok;
  }

  // Sets the size field of the chunk or list whose header is at `at` to
  // reach the current end.
  bool PatchSize(uint64_t at) {
    RiffBytes v;
    v.LE32(uint32_t(pos_ - at - 8));
    return PutAt(at + 4, v.b.data(), 4);
  }

  FILE* file_;
  AviSettings s_;
  StreamFacts facts_;
  std::unique_ptr<MjpegEncoder> mjpeg_;
  bool started_ = false, indexed_ = false, failed_ = false;
  std::vector<uint8_t> palette_;  // R, G, B of an indexed movie
  size_t headerSize_ = 0;
  uint64_t pos_ = 0, riffStart_ = 0, moviStart_ = 0;
  std::vector<uint64_t> offsets_;  // frame chunks of the current segment
  std::vector<uint32_t> sizes_;
  std::vector<uint8_t> chunk_, jpeg_, expanded_;
  uint32_t payload_ = 0;
};

}  // namespace

std::unique_ptr<AviWriter> AviWriter::Create(const char* fileName, const AviSettings& settings) {
  FILE* f = fileName ? std::fopen(fileName, "wb") : nullptr;
  if (!f) return nullptr;
  return std::make_unique<RiffAviWriter>(f, settings);
}

}  // namespace crv::platform::movie
