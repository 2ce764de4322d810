// corvane studio: a painting page in the browser, served from this program.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

#include "cli.h"
#include "commands.h"
#include "session.h"
#include "studio_document.h"
#include "studio_server.h"

namespace cli {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The page files: an installed copy beside the program, else the source tree
// the program was built from.
std::string FindStaticDir() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  // readlink adds no terminating zero, so the string is built from the returned length. On failure
  // n is -1 and the source directory is used.
  if (n > 0) {
    std::string dir(exe, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));
    // For /opt/bin/corvane this gives /opt/bin/../share/corvane/studio.
    const std::string installed = dir + "/../share/corvane/studio";
    if (IsDirectory(installed)) return installed;
  }
  return CORVANE_STUDIO_SOURCE_DIR;
}

}  // namespace

int RunStudio(Args& args, Reporter&) {
  StudioOptions options;
  const std::string port = args.TakeOption("port");
  if (!port.empty()) options.port = ParseInt(port, 0, 65535, "port");
  const std::string sizeText = args.TakeOption("size");
  Size size{1600, 1000};
  if (!sizeText.empty()) size = ParseSize(sizeText);
  // Document hands these sides to the session unchecked, so the limit is enforced here.
  if (size.width > kMaxPageSide || size.height > kMaxPageSide)
    throw UsageError("page sides are limited to 10000 pixels");
  options.staticDir = args.TakeOption("static");
  if (options.staticDir.empty()) options.staticDir = FindStaticDir();
  args.RejectUnknownOptions();
  if (args.positional().size() > 1) throw UsageError("studio takes at most one FILE");

  // New threads inherit their creator's signal mask, so this comes before the server starts its
  // workers.
  BlockStopSignals();
  Document doc(size.width, size.height);
  if (!args.positional().empty()) {
    const std::string& path = args.positional()[0];
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot open " + path);
    std::ostringstream bytes;
    // An empty file leaves the text empty, and Open then refuses it because no signature matches.
    bytes << in.rdbuf();
    std::string error;
    // Open picks the format from the leading bytes, not the file name. On success the page takes
    // the image's size in place of the requested one.
    if (!doc.Open(bytes.str(), &error)) throw Failure("cannot read " + path + ": " + error);
  }
  return ServeStudio(doc, options) ? kOk : kEngineFailure;
}

}  // namespace cli
