// libjpeg's errors as a jump back to the caller: its default handler would
// print and exit the process. Messages are dropped (the engine never prints).
#pragma once

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

namespace crv::platform::imaging {

struct JpegErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Sets up e to jump to e.jump on any error; the caller then runs setjmp(e.jump).
void InitJpegErrors(JpegErrorJump& e);

}  // namespace crv::platform::imaging
