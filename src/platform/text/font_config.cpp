// fontconfig: patterns, matching a request to a font file, the family list.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/text/faces.h"

namespace crv::platform::text {
namespace {

FcConfig* gConfig = nullptr;
// Set before the load is tried, so a failed load is remembered and Config returns null from then
// on without trying again, until ResetConfig clears it.
bool gConfigTried = false;
// Matches already made, by pattern text (the pattern decides the match).
std::map<std::string, MatchedFont> gMatches;

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Splits at unescaped ':' (fontconfig escapes with a backslash).
std::vector<std::string> SplitElements(std::string_view text) {
  // Starts with one empty element, so parts[0] exists even for empty text; TakeUnderline relies on
  // that.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // The backslash stays with the character it escapes, because the text still has to go through
    // FcNameParse: "A\:B:bold" splits into "A\:B" and "bold". A lone backslash at the very end is
    // kept as an ordinary character.
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text.substr(i, 2);
      ++i;
    } else if (text[i] == ':') {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

struct UnderlineWord {
  const char* text;
  bool value;
};
// Compared with a whole element, case included. Any other spelling stays in the pattern text that
// fontconfig parses.
constexpr UnderlineWord kUnderlineWords[] = {
    {"underline", true},     {"underline=true", true},   {"underline=1", true},
    {"underline=yes", true}, {"underline=false", false}, {"underline=0", false},
    {"underline=no", false},
};

// Takes the underline elements out of the pattern; what is left goes to fontconfig.
std::string TakeUnderline(std::string_view text, bool& underline) {
  std::vector<std::string> parts = SplitElements(text);
  std::string rest = parts[0];
  // Element 0 is never tested, so a pattern that is just "underline" keeps it as the leading name.
  // "Sans:underline:bold" gives "Sans:bold" and true; when several such elements occur the last
  // one wins, and with none the caller's value is left alone.
  for (size_t i = 1; i < parts.size(); ++i) {
    const UnderlineWord* word =
        std::find_if(std::begin(kUnderlineWords), std::end(kUnderlineWords),
                     [&](const UnderlineWord& w) { return parts[i] == w.text; });
    if (word != std::end(kUnderlineWords)) {
      underline = word->value;
      continue;
    }
    rest += ':';
    rest += parts[i];
  }
  return rest;
}

PatternPtr Parse(const std::string& fcText) {
  return PatternPtr(FcNameParse(reinterpret_cast<const FcChar8*>(fcText.c_str())));
}

// The pattern with the configuration's and fontconfig's defaults filled in.
PatternPtr Substituted(const FcPattern* parsed) {
  // The substitutions edit the pattern in place, so they run on a copy. The configuration's rules
  // come first, so that the defaults fill only what those rules left unset.
  PatternPtr p(FcPatternDuplicate(parsed));
  if (!p) return p;
  FcConfigSubstitute(Config(), p.get(), FcMatchPattern);
  FcDefaultSubstitute(p.get());
  return p;
}

// Each failure returns before the first write to out, so out is either untouched or filled.
bool MatchPattern(const FcPattern* parsed, MatchedFont& out) {
  FcConfig* config = Config();
  if (config == nullptr) return false;
  PatternPtr p = Substituted(parsed);
  if (!p) return false;
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(config, p.get(), &result));
  if (!match) return false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
    return false;
  // The string belongs to the match pattern, which is destroyed on return, so it is copied here,
  // as is the family below.
  out.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family)
    out.family = reinterpret_cast<const char*>(family);
  FcMatrix* matrix = nullptr;
  if (FcPatternGetMatrix(match.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
    // The clamp keeps the 16.16 result within 8 * 65536 = 524288 either way, well inside int32_t;
    // a slant of 0.2 becomes 13107.
    const auto fixed = [](double v) {
      return int32_t(std::lround(std::clamp(v, -8.0, 8.0) * 65536));
    };
    out.xx = fixed(matrix->xx), out.xy = fixed(matrix->xy);
    out.yx = fixed(matrix->yx), out.yy = fixed(matrix->yy);
  }
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
    out.embolden = embolden == FcTrue;
  return true;
}

}  // namespace

FcConfig* Config() {
  if (!gConfigTried) {
    gConfigTried = true;
    gConfig = FcInitLoadConfigAndFonts();
  }
  return gConfig;
}

void ResetConfig() {
  // The matches came from the configuration being dropped and could name other files under the
  // next one.
  gMatches.clear();
  if (gConfig != nullptr) FcConfigDestroy(gConfig);
  gConfig = nullptr;
  gConfigTried = false;
}

ParseResult ParseFontPattern(std::string_view text, FontRequest& out) {
  if (text.size() > kMaxPatternLength) return ParseResult::kTooLong;
  FontRequest r;
  r.pattern = std::string(text);
  const std::string fcText = TakeUnderline(text, r.underline);
  PatternPtr parsed = Parse(fcText);
  if (!parsed) return ParseResult::kNotUnderstood;
  int weight = 0, slant = 0;
  // Weight and slant are read from the pattern as parsed, not from the substituted copy, where
  // defaults would already be filled in; the flags thus tell what the text itself asks for.
  r.bold = FcPatternGetInteger(parsed.get(), FC_WEIGHT, 0, &weight) == FcResultMatch &&
           weight >= FC_WEIGHT_BOLD;
  r.italic = FcPatternGetInteger(parsed.get(), FC_SLANT, 0, &slant) == FcResultMatch &&
             slant != FC_SLANT_ROMAN;
  PatternPtr full = Substituted(parsed.get());
  double pixels = 0;
  if (!full || FcPatternGetDouble(full.get(), FC_PIXEL_SIZE, 0, &pixels) != FcResultMatch)
    return ParseResult::kNotUnderstood;
  // These bounds are the sizes that round to 1..kMaxPixelSize: 0.5 rounds to 1 and 2000.49 to
  // 2000. Written as a negated range so that NaN is refused too.
  if (!(pixels >= 0.5 && pixels < kMaxPixelSize + 0.5)) return ParseResult::kSizeOutOfRange;
  r.pixelSize = int32_t(std::lround(pixels));
  MatchedFont m;
  // The match is made only to prove that a font exists; it stays in gMatches, so the first drawing
  // call finds it there. The caller's request is replaced only after this succeeds.
  if (!MatchFont(r, m)) return ParseResult::kNoFont;
  out = std::move(r);
  return ParseResult::kOk;
}

bool MatchFont(const FontRequest& request, MatchedFont& out) {
  // The key is the pattern with its underline elements, so "Sans" and "Sans:underline" are two
  // entries with the same match. Failed matches are not stored and are tried again on the next
  // call.
  auto found = gMatches.find(request.pattern);
  if (found == gMatches.end()) {
    bool underline = false;
    PatternPtr parsed = Parse(TakeUnderline(request.pattern, underline));
    MatchedFont m;
    if (!parsed || !MatchPattern(parsed.get(), m)) return false;
    found = gMatches.emplace(request.pattern, std::move(m)).first;
  }
  out = found->second;
  // The cached entry holds no pixel size, so it is taken from the request each time.
  out.pixelSize = request.pixelSize;
  return true;
}

std::vector<std::string> ListFamilies() {
  std::vector<std::string> names;
  FcConfig* config = Config();
  if (config == nullptr) return names;
  PatternPtr all(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (!all || objects == nullptr) {
    if (objects) FcObjectSetDestroy(objects);
    return names;
  }
  FcFontSet* fonts = FcFontList(config, all.get(), objects);
  FcObjectSetDestroy(objects);
  if (fonts == nullptr) return names;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
      names.emplace_back(reinterpret_cast<const char*>(family));
  }
  FcFontSetDestroy(fonts);
  std::sort(names.begin(), names.end());
  // unique drops only neighbouring repeats, hence the sort before it.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void Reset() {
  ResetFaces();
  ResetConfig();
}

}  // namespace crv::platform::text
