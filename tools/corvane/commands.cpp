/*
 * Holds the program's subcommands in one constant table and looks them up by name. A row ties the
 * word typed by the user to its help texts and to the function that does the work, so a caller
 * finds the row and then calls its run pointer with the parsed arguments and the reporter.
 * CommandsBegin and CommandsEnd expose the same table as a half-open range for walking it in
 * order. The table lives for the whole run, so pointers into it stay valid and nobody frees them.
 */
#include "commands.h"

#include <cstring>

namespace cli {
namespace {

// Values are matched to Command's fields by position: name, usage, summary, help, run. The first
// four have the same type, so swapping two of them still compiles. Adjacent literals join into one
// string, which is why the inner help lines end in \n and the last one does not; a command with no
// more to say has an empty help, not a null one. Defaults and limits are repeated here as plain
// text: the 500 for filter's sliders and the 1 for its seed come from RunFilter, and
// corvane-demo.png from RunDemo, so change both places together.
constexpr Command kCommands[] = {
    {"demo", "[OUT.png]", "paint a picture from nothing and write it (default corvane-demo.png)",
     "Builds a page, paints it with several brushes (soft disc, grit, textured, blending,\n"
     "rotated tip, eraser), uses a Multiply layer and a selection mask, resamples the page,\n"
     "renders it at 1:1 and at a reduced zoom, and writes OUT and OUT-view.png.",
     RunDemo},
    {"convert", "IN OUT", "read any image the engine reads and write it by OUT's extension",
     "Output extensions: .png .tga .tif .tiff (with alpha), .bmp .jpg .jpeg .gif .pcx .psd .emf.",
     RunConvert},
    {"resize", "IN OUT GEOMETRY [--filter NAME]", "resample to a size (default filter Lanczos3)",
     "GEOMETRY: WxH fits inside W x H keeping the aspect, WxH! is exactly W x H,\n"
     "W or xH sets one side and keeps the aspect, N% scales both sides (50%, 150%).\n"
     "Filters: Adaptive, Mitchell, Box, Triangle, Hamming, Gaussian, Bell, B-Spline, Cubic 1,\n"
     "Cubic 2, Lanczos3, Sinc, Hermite, Hanning, Catrom, Area Average, Bicubic,\n"
     "Nearest Neighbor, Bilinear. Sides up to 10000.",
     RunResize},
    {"rotate", "IN OUT left|right", "quarter turn anticlockwise (left) or clockwise (right)", "",
     RunRotate},
    {"flip", "IN OUT h|v", "mirror left to right (h) or top to bottom (v)", "", RunFlip},
    {"crop", "IN OUT x,y,w,h", "keep the rectangle at (x, y) of size w x h",
     "The rectangle must lie inside the image.", RunCrop},
    {"info", "FILE", "print size, resolution and transparency", "", RunInfo},
    {"render", "OUT LAYER... [--size WxH] [--background white|transparent]",
     "composite files as layers, bottom first",
     "LAYER is FILE, FILE:MODE or FILE:MODE:OPACITY, e.g. 'shade.png:Multiply:60'.\n"
     "MODE is a blend mode name (Normal, Multiply, Screen, Overlay, Soft Light, HSL Hue, ...);\n"
     "OPACITY is 0..100. The page takes the first file's size unless --size is given.",
     RunRender},
    {"paint", "SCRIPT OUT [--size WxH] [--background FILE]", "replay a paint-script file",
     "Replays strokes (DrawStart, SmoothPlot2, DrawStop), Dab, Line2, SetBrushSize,\n"
     "SetBrushDensity, SetBrushOpacity, SetColor, SetColorBanks and SelectBrush (brush presets:\n"
     "0 round, 1 soft, 2 grit, 3 textured, 4 blender, 5 flat, 6 eraser) onto a white page\n"
     "(default 1024x768) or onto --background. Other commands are reported and skipped.\n"
     "See docs/cli.md for the file format.",
     RunPaint},
    {"text", "IN OUT X,Y TEXT [--font PATTERN] [--size PX] [--color RRGGBB] [--plain]",
     "draw UTF-8 text into an image with the text tool",
     "PATTERN is a fontconfig pattern (default 'DejaVu Sans'), e.g. 'DejaVu Serif:bold:italic'\n"
     "or 'DejaVu Sans:pixelsize=48:underline'; --size sets the pixel size (1..2000).\n"
     "The first line's top is at Y, lines start at X; \\n in TEXT is not a line break, a\n"
     "real newline is. --color is the text colour (default 000000); --plain draws without\n"
     "anti-aliasing. See docs/cli.md.",
     RunText},
    {"filter",
     "IN OUT NAME [--s1 N ... --s6 N] [--option N] [--variant N] [--f1 0|1 ... --f6 0|1] "
     "[--rgb R,G,B] [--seed S] [--path P]",
     "run a catalogue filter on the image",
     "NAME is a catalogue name, exactly (see 'corvane filters'). Sliders --s1..--s6 run\n"
     "0..1000 (default 500), --f1..--f6 are check boxes, --option and --variant the\n"
     "filter's option lists (default 0), --rgb its colour (default 0,0,0), --seed its\n"
     "random seed (default 1; 0 draws a fresh one), --path a file the filter reads.",
     RunFilter},
    {"filters", "", "list the catalogue's filter names in call order",
     "Names whose recipe is not built yet are marked '(not available yet)'.", RunFilters},
    {"lua", "SCRIPT IN OUT [--slider N=V ...] [--flag N ...] [--seed S]",
     "run a Lua filter script over an image",
     "Runs SCRIPT over IN and writes OUT. --slider N=V sets sliderValN (N 1..6) to V,\n"
     "--flag N sets flagValN, --seed S sets variantVal. When the script records a paint\n"
     "script, it is kept as OUT.srp and replayed over OUT with the paint command.\n"
     "See docs/cli.md and the example scripts in docs/.",
     RunLua},

    // The browser studio.
    {"studio", "[--port 8080] [--size 1600x1000] [FILE]",
     "serve a painting page on http://127.0.0.1 (paint in the browser)",
     "Starts a web server bound to 127.0.0.1 and prints its address; open it in a browser.\n"
     "The page paints through the engine with the brush presets, layers, undo, filters,\n"
     "selections, open and save. FILE (PNG, JPEG, GIF, BMP, TIFF or PSD) becomes the\n"
     "page, otherwise a white page of --size. --port 0 picks a free port. Stop with Ctrl-C.",
     RunStudio},
};

}  // namespace

const Command* CommandsBegin() { return kCommands; }
// One past the last row: the size of the array over the size of a row gives the count, 14 at
// present, and follows the table when rows are added. This needs the array itself in scope, as a
// pointer would give the wrong size. Do not read through the result.
const Command* CommandsEnd() { return kCommands + sizeof kCommands / sizeof kCommands[0]; }

// Compares whole names with case, so "filter" and "filters" stay apart and neither "Filter" nor
// "filt" finds anything. The name must not be null, since strcmp reads it. If two rows shared a
// name, the earlier one would win.
const Command* FindCommand(const char* name) {
  for (const Command* c = CommandsBegin(); c != CommandsEnd(); ++c)
    if (std::strcmp(c->name, name) == 0) return c;
  // An unknown name is not an error here; the caller has to test for null before using run.
  return nullptr;
}

}  // namespace cli
