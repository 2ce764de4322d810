/*
 * Compresses RGB frames to JPEG straight into the caller's vector. Encode creates the libjpeg
 * compressor on first use and keeps it for later frames. Three destination callbacks size the
 * vector: room at the start, doubled when full, cut to the real length at the end. A library error
 * jumps back into Encode, which resets the compressor and returns false.
 */
#include "platform/movie/mjpeg_encoder.h"

#include <cstddef>
#include <cstdio>

#include "platform/imaging/jpeg_errors.h"
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>

namespace crv::platform::movie {

namespace {

using imaging::JpegErrorJump;

// A destination that grows a vector: the frame ends up in one block the AVI
// writer can put into its chunk.
struct VectorDest {
  // Must stay the first member: the callbacks cast the library's dest pointer back to VectorDest.
  jpeg_destination_mgr mgr;
  std::vector<uint8_t>* out;
};

void InitDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDest*>(cinfo->dest);
  if (d->out->size() < 65536) d->out->resize(65536);
  d->mgr.next_output_byte = d->out->data();
  d->mgr.free_in_buffer = d->out->size();
}

// Runs when the whole block is full, so its size is the byte count so far: 65536 grows to 131072
// and output resumes at offset 65536.
boolean GrowDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDest*>(cinfo->dest);
  const size_t used = d->out->size();
  d->out->resize(used * 2);
  d->mgr.next_output_byte = d->out->data() + used;
  d->mgr.free_in_buffer = d->out->size() - used;
  return TRUE;
}

void TermDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDest*>(cinfo->dest);
  d->out->resize(d->out->size() - d->mgr.free_in_buffer);
}

}  // namespace

struct MjpegEncoder::State {
  jpeg_compress_struct cinfo{};
  JpegErrorJump err{};
  VectorDest dest{};
  int32_t quality = 90;
  bool created = false;
};

MjpegEncoder::MjpegEncoder(int32_t quality) : state_(std::make_unique<State>()) {
  state_->quality = std::clamp(quality, 1, 100);
}

MjpegEncoder::~MjpegEncoder() {
  if (state_->created) jpeg_destroy_compress(&state_->cinfo);
}

bool MjpegEncoder::Encode(const uint8_t* rgb, int32_t width, int32_t height,
                          std::vector<uint8_t>& out) {
  State& s = *state_;
  imaging::InitJpegErrors(s.err);
  s.cinfo.err = &s.err.mgr;
  // The jump target is valid only while this call is active, so it is set anew for each frame,
  // ahead of the library calls.
  if (setjmp(s.err.jump) != 0) {
    jpeg_abort_compress(&s.cinfo);
    return false;
  }
  if (!s.created) {
    jpeg_create_compress(&s.cinfo);
    s.created = true;
  }
  s.dest.mgr.init_destination = InitDest;
  s.dest.mgr.empty_output_buffer = GrowDest;
  s.dest.mgr.term_destination = TermDest;
  s.dest.out = &out;
  s.cinfo.dest = &s.dest.mgr;
  s.cinfo.image_width = JDIMENSION(width);
  s.cinfo.image_height = JDIMENSION(height);
  s.cinfo.input_components = 3;
  s.cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set first, and resets quality and DCT method, so those must
  // follow.
  jpeg_set_defaults(&s.cinfo);
  jpeg_set_quality(&s.cinfo, s.quality, TRUE);
  s.cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&s.cinfo, TRUE);
  const size_t stride = size_t(width) * 3;
  JSAMPROW rows[16];
  // Goes on from the library's own row counter. For 1080 rows that is 67 batches of 16, then one
  // of 8.
  while (s.cinfo.next_scanline < s.cinfo.image_height) {
    const JDIMENSION y = s.cinfo.next_scanline;
    const JDIMENSION n = std::min<JDIMENSION>(16, s.cinfo.image_height - y);
    for (JDIMENSION k = 0; k < n; ++k) rows[k] = const_cast<JSAMPROW>(rgb + (y + k) * stride);
    jpeg_write_scanlines(&s.cinfo, rows, n);
  }
  jpeg_finish_compress(&s.cinfo);
  return true;
}

}  // namespace crv::platform::movie
