// Window exposure over one lazily opened private connection.
#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/display/x11.h"

namespace crv::platform::display {
namespace {

constexpr int kMaxTreeDepth = 64;  // no real window tree is deeper

class HelperConnection {
 public:
  ~HelperConnection() { Close(); }

  // The open connection, reconnecting after the server went away; null without a display.
  xcb_connection_t* Get() {
    if (connection_ != nullptr && xcb_connection_has_error(connection_) != 0) Close();
    if (connection_ == nullptr) {
      xcb_connection_t* c = xcb_connect(nullptr, nullptr);
      if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return nullptr;
      }
      connection_ = c;
    }
    return connection_;
  }

 private:
  void Close() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = nullptr;
  }
  xcb_connection_t* connection_ = nullptr;
};

std::mutex helperMutex;

HelperConnection& Helper() {
  static HelperConnection helper;  // closed at unload
  return helper;
}

// Clears the window's area with exposures, so the server sends Expose events
// for it; then the same for its children. False when the window is refused.
bool ExposeTree(xcb_connection_t* c, xcb_window_t window, int depth) {
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_clear_area_checked(c, 1, window, 0, 0, 0, 0));
  if (error != nullptr) {
    std::free(error);
    return false;
  }
  if (depth >= kMaxTreeDepth) return true;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
  if (tree == nullptr) return true;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(tree));
  std::free(tree);
  // A child that vanished or cannot be cleared (input only) does not fail the parent.
  for (xcb_window_t child : list) ExposeTree(c, child, depth + 1);
  return true;
}

}  // namespace

bool ExposeWindowTree(uintptr_t window) {
  if (window == 0 || window > UINT32_MAX) return false;
  std::lock_guard<std::mutex> lock(helperMutex);
  xcb_connection_t* c = Helper().Get();
  if (c == nullptr) return false;
  const bool ok = ExposeTree(c, xcb_window_t(window), 0);
  xcb_flush(c);
  return ok;
}

}  // namespace crv::platform::display
