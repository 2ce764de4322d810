// The studio's web server: the page's static files and the document's
// operations, on 127.0.0.1 only, for requests from its own origin.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace cli {

class Document;

constexpr size_t kMaxRequestBody = 48u << 20;  // an opened image's bytes, at most
constexpr int32_t kMaxBatchPoints = 4096;

struct StudioOptions {
  int port = 8080;  // 0: any free port
  std::string staticDir;
};

// Blocks SIGINT and SIGTERM in the calling thread and every thread it
// starts later: one thread waits for them and stops the server. Call before
// the engine starts its workers.
sigset_t BlockStopSignals();

// Serves until SIGINT or SIGTERM. Prints the address on stdout once
// listening; false when the port could not be bound.
bool ServeStudio(Document& document, const StudioOptions& options);

}  // namespace cli
