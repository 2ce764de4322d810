// JPEG through libjpeg-turbo: reads to RGB24 / RGBA32 (CMYK converted), writes
// with a quality, optional full-resolution chroma and a density in inches.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/file_limits.h"
#include "platform/imaging/jpeg_errors.h"

namespace crv::platform::imaging {

namespace {

using ErrorJump = JpegErrorJump;

// A sequential Huffman-coded file spends at least two bits on every block, so
// a short one cannot describe a large image; progressive and arithmetic-coded
// files can, and are held by the memory limit instead.
int64_t Blocks(const jpeg_decompress_struct& c) {
  int64_t blocks = 0;
  for (int i = 0; i < c.num_components; ++i)
    blocks += int64_t(c.comp_info[i].width_in_blocks) * c.comp_info[i].height_in_blocks;
  return blocks;
}
bool HoldsItsBlocks(const jpeg_decompress_struct& c, size_t size) {
  if (c.progressive_mode || c.arith_code) return true;
  return CanHold(int64_t(size), kJpegBlocksPerByte, Blocks(c));
}

// Decodes (or only reads the header of) a JPEG in memory. Locals touched after
// setjmp live in the caller-owned structs, so the longjmp leaves them valid.
struct JpegRead {
  jpeg_decompress_struct cinfo{};
  ErrorJump err{};
  std::vector<uint8_t> cmykRow;
};

bool Decode(JpegRead& j, const uint8_t* data, size_t size, int32_t channels, Image* out,
            Header* header) {
  InitJpegErrors(j.err);
  j.cinfo.err = &j.err.mgr;
  if (setjmp(j.err.jump) != 0) {
    jpeg_destroy_decompress(&j.cinfo);
    return false;
  }
  jpeg_create_decompress(&j.cinfo);
  jpeg_mem_src(&j.cinfo, data, (unsigned long)size);
  if (jpeg_read_header(&j.cinfo, TRUE) != JPEG_HEADER_OK ||
      !SizeAllowed(j.cinfo.image_width, j.cinfo.image_height) || !HoldsItsBlocks(j.cinfo, size)) {
    jpeg_destroy_decompress(&j.cinfo);
    return false;
  }
  // The decoder's own memory is held to the decoded image plus the slack: the
  // RGBA rows, or for a progressive file its coefficients (128 bytes a block)
  // when those are larger. There is no backing store, so asking for more fails.
  j.cinfo.mem->max_memory_to_use =
      long(std::max(int64_t(j.cinfo.image_width) * j.cinfo.image_height * 4,
                    j.cinfo.progressive_mode ? Blocks(j.cinfo) * 128 : 0) +
           kDecoderSlackBytes);
  if (header) {
    header->width = int32_t(j.cinfo.image_width);
    header->height = int32_t(j.cinfo.image_height);
    header->components = j.cinfo.num_components;
    header->arithmetic = j.cinfo.arith_code;
    header->precision = j.cinfo.data_precision;
    if (j.cinfo.saw_JFIF_marker && (j.cinfo.density_unit == 1 || j.cinfo.density_unit == 2)) {
      header->resolution = j.cinfo.X_density;
      header->unit = j.cinfo.density_unit;
    }
    jpeg_destroy_decompress(&j.cinfo);
    return true;
  }
  const bool cmyk = j.cinfo.jpeg_color_space == JCS_CMYK || j.cinfo.jpeg_color_space == JCS_YCCK;
  if (cmyk)
    j.cinfo.out_color_space = JCS_CMYK;
  else
    j.cinfo.out_color_space = channels == 4 ? JCS_EXT_RGBA : JCS_RGB;
  jpeg_start_decompress(&j.cinfo);
  const int32_t w = int32_t(j.cinfo.output_width), h = int32_t(j.cinfo.output_height);
  if (!out->Allocate(w, h, channels)) {
    jpeg_destroy_decompress(&j.cinfo);
    return false;
  }
  if (cmyk) j.cmykRow.resize(size_t(w) * 4);
  // Adobe files store CMYK inverted: each byte is 255 - ink, so R = C' * K' / 255.
  const bool inverted = j.cinfo.saw_Adobe_marker;
  while (j.cinfo.output_scanline < j.cinfo.output_height) {
    uint8_t* row = out->Row(int32_t(j.cinfo.output_scanline));
    JSAMPROW target = cmyk ? j.cmykRow.data() : row;
    jpeg_read_scanlines(&j.cinfo, &target, 1);
    if (!cmyk) continue;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &j.cmykRow[size_t(x) * 4];
      const int k = inverted ? p[3] : 255 - p[3];
      for (int c = 0; c < 3; ++c) {
        const int v = inverted ? p[c] : 255 - p[c];
        row[size_t(x) * channels + c] = uint8_t(v * k / 255);
      }
      if (channels == 4) row[size_t(x) * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&j.cinfo);
  jpeg_destroy_decompress(&j.cinfo);
  return true;
}

class JpegLineWriter final : public LineWriter {
 public:
  JpegLineWriter(const char* fileName, const LineOptions& o) : file_(fileName), o_(o) {}
  ~JpegLineWriter() override {
    if (started_) jpeg_destroy_compress(&cinfo_);
  }

  bool Start() {
    if (!file_.Open() || o_.channels != 3) return false;
    InitJpegErrors(err_);
    cinfo_.err = &err_.mgr;
    if (setjmp(err_.jump) != 0) return Failed();
    jpeg_create_compress(&cinfo_);
    started_ = true;
    jpeg_stdio_dest(&cinfo_, file_.Handle());
    cinfo_.image_width = JDIMENSION(o_.width);
    cinfo_.image_height = JDIMENSION(o_.height);
    cinfo_.input_components = 3;
    cinfo_.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, o_.quality, TRUE);
    cinfo_.dct_method = JDCT_ISLOW;
    cinfo_.smoothing_factor = 0;
    if (o_.fullChroma)
      for (int c = 0; c < 3; ++c)
        cinfo_.comp_info[c].h_samp_factor = cinfo_.comp_info[c].v_samp_factor = 1;
    cinfo_.write_JFIF_header = TRUE;
    if (o_.dpi > 0) {
      cinfo_.density_unit = 1;
      cinfo_.X_density = cinfo_.Y_density = UINT16(o_.dpi > 65535 ? 65535 : o_.dpi);
    }
    jpeg_start_compress(&cinfo_, TRUE);
    return true;
  }

  bool Next(const uint8_t* row) override {
    if (!ok_) return false;
    if (setjmp(err_.jump) != 0) return Failed();
    JSAMPROW r = const_cast<JSAMPROW>(row);
    if (cinfo_.next_scanline >= cinfo_.image_height) return ok_ = false;
    jpeg_write_scanlines(&cinfo_, &r, 1);
    return true;
  }

  bool Finish() override {
    // jpeg_finish_compress raises an error when lines are missing, so an incomplete image is
    // turned away before it.
    if (!ok_ || cinfo_.next_scanline != cinfo_.image_height) return Failed();
    if (setjmp(err_.jump) != 0) return Failed();
    jpeg_finish_compress(&cinfo_);
    jpeg_destroy_compress(&cinfo_);
    started_ = false;
    return file_.Close();
  }

 private:
  // Shared failure exit, also reached after a longjmp. Clearing started_ keeps the destructor from
  // destroying cinfo_ a second time.
  bool Failed() {
    ok_ = false;
    if (started_) jpeg_destroy_compress(&cinfo_);
    started_ = false;
    file_.Close();
    return false;
  }

  FileOut file_;
  LineOptions o_;
  jpeg_compress_struct cinfo_{};
  ErrorJump err_{};
  bool started_ = false;
  bool ok_ = true;
};

}  // namespace

bool ReadJpeg(const uint8_t* data, size_t size, int32_t channels, Image& out) {
  JpegRead j;
  return Decode(j, data, size, channels, &out, nullptr);
}

bool ReadHeaderJpeg(const Source& s, Header& h) {
  JpegRead j;
  // The 3 has no effect: Decode leaves through its header branch before it looks at channels.
  return Decode(j, s.data.data(), s.data.size(), 3, nullptr, &h);
}

std::unique_ptr<LineWriter> OpenJpegLineWriter(const char* fileName, const LineOptions& o) {
  auto w = std::make_unique<JpegLineWriter>(fileName, o);
  if (!w->Start()) return nullptr;
  return w;
}

bool WriteJpeg(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h, int32_t quality,
               bool fullChroma, int32_t dpi) {
  LineOptions o;
  o.type = kTypeJpeg;
  o.width = w;
  o.height = h;
  o.channels = 3;
  o.quality = quality;
  o.fullChroma = fullChroma;
  o.dpi = dpi;
  return WriteLines(fileName, o, rgb);
}

void InitJpegErrors(JpegErrorJump& e) {
  jpeg_std_error(&e.mgr);
  e.mgr.error_exit = [](j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorJump*>(cinfo->err)->jump, 1);
  };
  e.mgr.emit_message = [](j_common_ptr, int) {};
  e.mgr.output_message = [](j_common_ptr) {};
}

}  // namespace crv::platform::imaging
