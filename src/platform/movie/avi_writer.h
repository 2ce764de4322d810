// A RIFF AVI writer for one video stream of keyframes: uncompressed DIB frames
// (24-bit BGR or 8-bit with a palette, bottom-up rows padded to 4 bytes) or
// MJPEG frames. A file stays plain AVI 1.0 (idx1 index) while its RIFF fits
// the segment limit; past it the file continues as OpenDML (AVIX extensions,
// ix00 chunk indexes under an indx super index, dmlh total frames), so a long
// recording never overflows a 32-bit size.
#pragma once

#include <cstdint>
#include <memory>

namespace crv::platform::movie {

enum class AviCodec : int32_t { kUncompressed = 0, kMjpeg = 1 };

struct AviSettings {
  int32_t width = 0;
  int32_t height = 0;
  int32_t periodMs = 1;  // strh scale; rate 1000, so 1000 / period frames per second
  AviCodec codec = AviCodec::kMjpeg;
  int32_t quality = 90;  // MJPEG, 1..100
  // Largest size of one RIFF (AVI or AVIX) before the next begins.
  uint64_t segmentLimit = uint64_t(1) << 30;
};

// One frame as the caller has it: packed rows top to bottom, either RGB24
// (palette null) or one index byte per pixel with `colours` palette entries
// of R, G, B.
struct AviFrame {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* palette = nullptr;
  int32_t colours = 0;
};

enum class AviResult : int32_t {
  kWritten = 0,
  kWrongFormat,   // size, depth or palette differ from the movie's first frame
  kTooLarge,      // one frame does not fit a RIFF segment
  kWriteError,    // the file could not be written; the writer is now failed
  kFailedBefore,  // an earlier write failed; nothing is written any more
};

class AviWriter {
 public:
  // Null when the file cannot be created.
  static std::unique_ptr<AviWriter> Create(const char* fileName, const AviSettings& settings);
  virtual ~AviWriter() = default;

  // The first frame fixes the stored depth (8-bit indexed or 24-bit) and,
  // for indexed frames, the palette; later frames must match.
  virtual AviResult Write(const AviFrame& frame) = 0;
  // Writes the indexes, patches the headers and closes the file; false when
  // anything failed since Create. Called once; the destructor closes too.
  virtual bool Close() = 0;

  virtual int64_t Frames() const = 0;
  virtual bool Failed() const = 0;
};

}  // namespace crv::platform::movie
