// The text tool, the text brush's clips and the font records.
#include "core/engine_state.h"
#include "corvane.h"
#include "exports/guard.h"
#include "processing/text_tool.h"

using namespace crv;
using crv::exports::Guard;

namespace {

processing::TextState& T() { return Engine().processing.text; }

}  // namespace

extern "C" {

// No font dialog exists on Linux: the host sets fonts by pattern
// (CRV_SetTextFontPattern), so the dialog is always "cancelled".
int32_t CRV_ChooseFont(void) { return 0; }

int32_t CRV_ChooseTextBrushFont(void) { return 0; }

void CRV_IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                 int32_t, const char* text, int32_t smooth) {
  Guard("IPLText Excpt", [&] { processing::IPLText(r, g, b, x, y, text, (smooth & 0xFF) != 0); });
}

void CRV_BuildTextBrushClips(int32_t r, int32_t g, int32_t b, const char* text,
                             const char* folder) {
  Guard("BuildTextBrushClips Excpt",
        [&] { processing::BuildTextBrushClips(r, g, b, text, folder); });
}

int32_t CRV_SetTextFontPattern(const char* pattern) {
  return Guard("SetTextFontPattern Excpt", int32_t(0), [&] {
    return int32_t(processing::SetFontPattern(T().textFont, pattern, "SetTextFontPattern"));
  });
}

int32_t CRV_SetTextBrushFontPattern(const char* pattern) {
  return Guard("SetTextBrushFontPattern Excpt", int32_t(0), [&] {
    return int32_t(
        processing::SetFontPattern(T().textBrushFont, pattern, "SetTextBrushFontPattern"));
  });
}

const char* CRV_GetTextFontPattern(void) { return T().textFont.pattern.c_str(); }

const char* CRV_GetTextBrushFontPattern(void) { return T().textBrushFont.pattern.c_str(); }

int32_t CRV_GetFontFamilyCount(void) {
  return Guard("GetFontFamilyCount Excpt", int32_t(0),
               [] { return processing::ListFontFamilies(); });
}

const char* CRV_GetFontFamilyName(int32_t index) { return processing::FontFamilyName(index); }

}  // extern "C"
