/*
 * Runs a local web server that gives a browser page its static files and turns its API requests
 * into calls on one shared Document. ServeStudio resolves the static folder, blocks the stop
 * signals, binds the port and then builds the origin guard, which needs the final port number. A
 * request meets that guard first, then an API route or, for a single-segment path, the static
 * files. API handlers read parameters through helpers that throw BadRequest, and a wrapper turns
 * the throw into a JSON error. A separate thread waits for SIGINT or SIGTERM and stops the server.
 */
#include "studio_server.h"

#include <httplib.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "session.h"
#include "studio_document.h"
#include "studio_json.h"
#include "studio_request.h"

namespace cli {
namespace {

using httplib::Request;
using httplib::Response;

constexpr char kLocalHost[] = "127.0.0.1";

// A request value that is missing or out of range; answered with 400.
struct BadRequest {
  // Reaches the client unchanged as the error field of the 400 answer.
  std::string what;
};

// Reads a required whole number and throws unless it lies in lo..hi, both ends included. Handlers
// gather their numbers before they call a changing method of the document, so a bad value stops
// the request with nothing altered.
int32_t IntParam(const Request& req, const char* name, int32_t lo, int32_t hi) {
  if (!req.has_param(name)) throw BadRequest{std::string("missing ") + name};
  auto v = ParseBoundedInt(req.get_param_value(name), lo, hi);
  if (!v)
    throw BadRequest{std::string(name) + " must be a whole number in " + std::to_string(lo) + ".." +
                     std::to_string(hi)};
  return *v;
}

// The fallback stands in only for an absent parameter. One that is present but out of range still
// throws: density=0 against 1..256 is refused, not replaced by 100.
int32_t IntParamOr(const Request& req, const char* name, int32_t lo, int32_t hi, int32_t fallback) {
  return req.has_param(name) ? IntParam(req, name, lo, hi) : fallback;
}

std::string TextParam(const Request& req, const char* name) {
  if (!req.has_param(name)) throw BadRequest{std::string("missing ") + name};
  std::string v = req.get_param_value(name);
  // Counts bytes, not characters, and lets exactly 200 through.
  if (v.size() > 200) throw BadRequest{std::string(name) + " is too long"};
  return v;
}

void SendJson(Response& res, const std::string& json) { res.set_content(json, "application/json"); }

// Produces a body such as {"error":"missing x"} with the given status, the one error shape used by
// the API, the origin check and the static files.
void SendError(Response& res, int status, const std::string& what) {
  res.status = status;
  JsonWriter j;
  j.Open('{').Key("error").String(what).Close('}');
  SendJson(res, j.str());
}

// A rendered tile: raw RGBA rows, its page rectangle and size in headers.
void SendTile(Response& res, Document& doc, Rect area, int32_t scale) {
  int32_t w = 0, h = 0;
  // The render fills w and h, so the header below can only be built after this call.
  std::vector<uint8_t> rgba = doc.RenderTile(&area, scale, &w, &h);
  // Six numbers separated by spaces: x, y, width and height on the page, then the width and height
  // of the rendered pixels. The body is bare bytes, so the client needs the last two to split it
  // into rows.
  res.set_header("X-Tile", std::to_string(area.x) + " " + std::to_string(area.y) + " " +
                               std::to_string(area.w) + " " + std::to_string(area.h) + " " +
                               std::to_string(w) + " " + std::to_string(h));
  res.set_content(std::string(rgba.begin(), rgba.end()), "application/octet-stream");
}

int32_t ScaleParam(const Request& req) {
  const int32_t s = IntParam(req, "scale", -16, 16);
  // The range check above lets 0 and -1 pass, so they are refused separately.
  if (s == 0 || s == -1) throw BadRequest{"scale must be 1..16 or -2..-16"};
  return s;
}

// The static folder's files: flat names only, resolved inside the folder.
class StaticFiles {
 public:
  // Resolves the folder once, so Serve can compare resolved paths with a resolved root. If the
  // folder does not resolve, root_ stays empty and ok() reports false; Serve relies on a non-empty
  // root_.
  explicit StaticFiles(const std::string& dir) {
    char buf[PATH_MAX];
    if (realpath(dir.c_str(), buf) != nullptr) root_ = buf;
  }
  bool ok() const { return !root_.empty(); }

  bool Serve(const std::string& path, Response& res) const {
    // One leading slash, then a lower-case name with a single dot before the extension. "/app.js"
    // matches, while "/../app.js", "/.app.js" and "/App.js" do not.
    static const std::regex kName("^/([a-z0-9][a-z0-9_-]*)\\.(html|css|js|svg|png)$");
    // The match results keep iterators into this string and m[2] is read at the end, so it has to
    // be a named variable that outlives them.
    const std::string name = path == "/" ? "/index.html" : path;
    std::smatch m;
    if (!std::regex_match(name, m, kName)) return false;
    char buf[PATH_MAX];
    const std::string file = root_ + name;
    // Follows symbolic links, and fails when the file does not exist.
    if (realpath(file.c_str(), buf) == nullptr) return false;
    const std::string real = buf;
    // A link inside the folder may lead out of it, so the resolved path is checked again. The
    // slash is part of the comparison: with a root of /srv/page, the file /srv/page-old/a.js would
    // otherwise pass as a prefix match.
    if (real.compare(0, root_.size() + 1, root_ + "/") != 0) return false;
    struct stat st;
    // A directory can carry a name like "x.js" too, so only regular files are read.
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(real, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    res.set_content(s.str(), ContentType(m[2].str()));
    return true;
  }

 private:
  static const char* ContentType(const std::string& ext) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"}};
    for (const auto& [e, type] : kTypes)
      if (ext == e) return type;
    // The name pattern admits just the extensions in the table; this is reached only if one is
    // added to the pattern and not here.
    return "application/octet-stream";
  }
  std::string root_;
};

// Requests must come from the page this server serves: the Host names this
// server (no other name can be rebound to it), and a browser's Origin, when
// sent, is this server's. Requests that change anything need the Origin.
class OriginGuard {
 public:
  explicit OriginGuard(int port) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
      hosts_.push_back(std::string(host) + ":" + std::to_string(port));
      origins_.push_back("http://" + hosts_.back());
    }
  }
  bool Allows(const Request& req) const {
    if (!Contains(hosts_, req.get_header_value("Host"))) return false;
    // A client that does not send this header yields an empty string here and goes on to the
    // Origin test.
    if (req.get_header_value("Sec-Fetch-Site") == "cross-site") return false;
    const bool reads = req.method == "GET" || req.method == "HEAD";
    // Without an Origin, GET and HEAD pass and other methods are refused, so a route that changes
    // the document must not be registered as a GET.
    if (!req.has_header("Origin")) return reads;
    return Contains(origins_, req.get_header_value("Origin"));
  }

 private:
  static bool Contains(const std::vector<std::string>& list, const std::string& v) {
    for (const std::string& s : list)
      if (s == v) return true;
    return false;
  }
  std::vector<std::string> hosts_, origins_;
};

// Reads the brush afresh from each stroke request, so a batch carries its full settings and not
// just the first one. Density alone is optional.
BrushSettings BrushParams(const Request& req) {
  BrushSettings b;
  b.preset = IntParam(req, "brush", 0, PresetCount() - 1);
  b.size = IntParam(req, "size", 1, kMaxBrush);
  b.opacity = IntParam(req, "opacity", 0, 100);
  b.density = IntParamOr(req, "density", 1, 256, 100);
  if (!ParseHexColour(TextParam(req, "color"), &b.r, &b.g, &b.b))
    throw BadRequest{"color must be rrggbb"};
  return b;
}

void Routes(httplib::Server& server, Document& doc) {
  using Handler = std::function<void(const Request&, Response&)>;
  // Every answer that changes the page also carries the new state.
  auto guarded = [](Handler h) {
    // The handler is captured by value because this lambda lives on in the server after guarded
    // has returned. BadRequest does not derive from std::exception, so it needs its own catch
    // clause.
    return [h](const Request& req, Response& res) {
      try {
        h(req, res);
      } catch (const BadRequest& e) {
        SendError(res, 400, e.what);
      } catch (const std::exception& e) {
        SendError(res, 500, e.what());
      }
    };
  };
  // Handlers copy this lambda, since the local one ends with Routes. The copies still refer to
  // doc, which must outlive the server.
  auto state = [&doc](Response& res) { SendJson(res, doc.StateJson()); };

  server.Get("/api/state", guarded([state](const Request&, Response& res) { state(res); }));

  server.Get("/api/tile", guarded([&doc](const Request& req, Response& res) {
               // Braced initialisers run left to right, so with several bad values the first in
               // the order x, y, w, h is the one reported.
               const Rect area{
                   IntParam(req, "x", 0, kMaxPageSide), IntParam(req, "y", 0, kMaxPageSide),
                   IntParam(req, "w", 1, kMaxPageSide), IntParam(req, "h", 1, kMaxPageSide)};
               SendTile(res, doc, area, ScaleParam(req));
             }));

  // One batch of pen points; the answer is the tile of what it changed,
  // cut to the view rectangle the page shows.
  server.Post("/api/stroke", guarded([&doc](const Request& req, Response& res) {
                const std::string phase = TextParam(req, "phase");
                if (phase != "begin" && phase != "move" && phase != "end" && phase != "dab")
                  throw BadRequest{"phase must be begin, move, end or dab"};
                const BrushSettings brush = BrushParams(req);
                const int32_t scale = ScaleParam(req);
                const Rect view{
                    IntParam(req, "vx", 0, kMaxPageSide), IntParam(req, "vy", 0, kMaxPageSide),
                    IntParam(req, "vw", 1, kMaxPageSide), IntParam(req, "vh", 1, kMaxPageSide)};
                std::vector<PenPoint> points;
                // The body is checked against the page size before the stroke is applied, so a
                // batch with a bad point draws nothing.
                if (!ParsePenPoints(req.body, doc.width(), doc.height(), kMaxBrush, kMaxBatchPoints,
                                    &points))
                  throw BadRequest{"points must be up to 4096 'x y pressure' triplets on the page"};
                // A dab begins and ends in one request. A longer stroke spans several: begin sets
                // the first flag, move neither and end the second, so the document holds the open
                // stroke between requests.
                const bool begin = phase == "begin" || phase == "dab";
                const bool end = phase == "end" || phase == "dab";
                Rect changed = doc.Stroke(brush, points, begin, end);
                int32_t x0 = std::max(changed.x, view.x);
                const int32_t y0 = std::max(changed.y, view.y);
                // The render's checkerboard and selection tint count cells from the
                // tile's first column: tiles start a whole number of 64-pixel cell
                // pairs from the view's edge, so their cells line up with the view's.
                const int32_t align = 64 * (scale < 0 ? -scale : 1);
                // Rounds the left edge down to a multiple of align from the view's edge. With
                // view.x 100, a change at x 300 and scale -2, align is 128, 200 / 128 * 128 is
                // 128, and x0 becomes 228. The earlier maximum keeps the difference from going
                // negative, where division would round the other way.
                x0 = view.x + (x0 - view.x) / align * align;
                const int32_t x1 = std::min(changed.x + changed.w, view.x + view.w);
                const int32_t y1 = std::min(changed.y + changed.h, view.y + view.h);
                // A change outside the view can make a difference negative, which becomes 0. A
                // change at x 10 of width 20 against a view from 100 gives 30 - 100, so the width
                // is 0.
                SendTile(res, doc, {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}, scale);
              }));

  server.Post("/api/undo", guarded([&doc, state](const Request&, Response& res) {
                doc.Undo();
                state(res);
              }));
  server.Post("/api/redo", guarded([&doc, state](const Request&, Response& res) {
                doc.Redo();
                state(res);
              }));

  server.Post("/api/layer", guarded([&doc, state](const Request& req, Response& res) {
                const std::string op = TextParam(req, "op");
                bool ok = false;
                if (op == "add") {
                  ok = doc.AddLayer();
                } else {
                  // Adding needs no slot, so the parameter is required only for the other
                  // operations.
                  const int32_t slot = IntParam(req, "slot", 1, 271);
                  if (op == "delete")
                    ok = doc.DeleteLayer(slot);
                  else if (op == "select")
                    ok = doc.SelectLayer(slot);
                  else if (op == "up")
                    ok = doc.MoveLayer(slot, 1);
                  else if (op == "down")
                    ok = doc.MoveLayer(slot, -1);
                  else if (op == "set")
                    ok = doc.SetLayerOptions(slot, IntParam(req, "visible", 0, 1) == 1,
                                             IntParam(req, "opacity", 0, 100),
                                             TextParam(req, "mode"));
                  else
                    throw BadRequest{"unknown layer operation"};
                }
                // A false result from any of the operations ends up here as a 400, and the state
                // is not sent.
                if (!ok) throw BadRequest{"the layer operation does not apply"};
                state(res);
              }));

  server.Post("/api/filter", guarded([&doc, state](const Request& req, Response& res) {
                FilterArgs args;
                args.name = TextParam(req, "name");
                // Reads s1, s2 and s3; each one left out becomes 500.
                for (int i = 0; i < 3; ++i)
                  args.s[i] = IntParamOr(req, ("s" + std::to_string(i + 1)).c_str(), 0, 1000, 500);
                std::string error;
                if (!doc.RunFilter(args, &error)) throw BadRequest{error};
                state(res);
              }));

  server.Post("/api/select", guarded([&doc, state](const Request& req, Response& res) {
                const std::string kind = TextParam(req, "kind");
                // Coordinates are pixel positions, so the largest is one less than the side:
                // 0..799 on a page 800 wide.
                const int32_t w = doc.width() - 1, h = doc.height() - 1;
                if (kind == "rect") {
                  doc.SelectRectangle(IntParam(req, "x1", 0, w), IntParam(req, "y1", 0, h),
                                      IntParam(req, "x2", 0, w), IntParam(req, "y2", 0, h));
                } else if (kind == "wand") {
                  if (!doc.SelectWand(IntParam(req, "x", 0, w), IntParam(req, "y", 0, h),
                                      IntParam(req, "tolerance", 0, 1000), TextParam(req, "mode")))
                    throw BadRequest{"unknown wand mode"};
                } else if (kind == "none") {
                  doc.ClearSelection();
                } else if (kind == "invert") {
                  doc.InvertSelection();
                } else {
                  throw BadRequest{"kind must be rect, wand, none or invert"};
                }
                state(res);
              }));

  // Files arrive as the request body: the server never opens a path it is given.
  server.Post("/api/open", guarded([&doc, state](const Request& req, Response& res) {
                if (req.body.empty()) throw BadRequest{"empty upload"};
                std::string error;
                if (!doc.Open(req.body, &error)) throw BadRequest{error};
                state(res);
              }));

  server.Get("/api/save.png", guarded([&doc](const Request&, Response& res) {
               std::string png = doc.SavePng();
               if (png.empty()) {
                 // Returns at once so the error does not go out with the download headers set
                 // below.
                 SendError(res, 500, "the page could not be written");
                 return;
               }
               res.set_header("Content-Disposition", "attachment; filename=\"corvane.png\"");
               res.set_content(std::move(png), "image/png");
             }));
}

}  // namespace

sigset_t BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Threads inherit the mask of the thread that creates them, so this reaches only threads started
  // afterwards. The signals must be blocked for sigwait to collect them instead of their default
  // action ending the process.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

bool ServeStudio(Document& doc, const StudioOptions& options) {
  StaticFiles files(options.staticDir);
  if (!files.ok()) {
    std::fprintf(stderr, "corvane studio: no page files in %s\n", options.staticDir.c_str());
    return false;
  }
  // Has to come before the server and the stopper start their threads. Blocking signals that are
  // already blocked changes nothing, so an earlier call by the caller does no harm.
  const sigset_t stopSignals = BlockStopSignals();

  httplib::Server server;
  server.set_payload_max_length(kMaxRequestBody);
  int port = options.port;
  if (port == 0) {
    port = server.bind_to_any_port(kLocalHost);
    if (port <= 0) return false;
  } else if (!server.bind_to_port(kLocalHost, port)) {
    std::fprintf(stderr, "corvane studio: cannot listen on %s:%d\n", kLocalHost, port);
    return false;
  }
  // Built after binding because with port 0 the system picks the number, and the guard compares it
  // literally. The handlers refer to guard and files, which stay alive until listening has ended.
  const OriginGuard guard(port);
  server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"Cache-Control", "no-store"},
                              {"Content-Security-Policy",
                               "default-src 'self'; img-src 'self' blob: data:; "
                               "frame-ancestors 'none'"}});
  // Runs before routing, so it covers the API and the static files alike. Unhandled passes the
  // request on to the routes; Handled ends it with the 403.
  server.set_pre_routing_handler([&guard](const Request& req, Response& res) {
    if (guard.Allows(req)) return httplib::Server::HandlerResponse::Unhandled;
    SendError(res, 403, "requests are accepted from this server's own page only");
    return httplib::Server::HandlerResponse::Handled;
  });
  Routes(server, doc);
  // Matches a slash with no second one after it, so /api/state can never fall through to the file
  // lookup.
  server.Get(R"(/[^/]*)", [&files](const Request& req, Response& res) {
    if (!files.Serve(req.path, res)) SendError(res, 404, "not found");
  });

  std::thread stopper([&server, stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  std::printf("corvane studio: http://%s:%d/\n", kLocalHost, port);
  // Output to a pipe is buffered in blocks, so without the flush a program waiting for the address
  // would not see it while the server runs.
  std::fflush(stdout);
  server.listen_after_bind();
  // Wake the stopper if the server ended on its own.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // A std::thread destroyed while still joinable terminates the process, and the thread uses the
  // local server, so it must finish before this function returns.
  stopper.join();
  return true;
}

}  // namespace cli
