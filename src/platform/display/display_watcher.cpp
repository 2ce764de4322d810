// RandR and X resource changes on a private connection, read by one thread
// that sleeps in poll() until the server or the owner wakes it.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/display/x11.h"

namespace crv::platform::display {

// State shared by the owner and the watcher thread without a lock. The fields are filled in before
// the thread starts and released only after it is joined; in between, stopFd is the only signal to
// the thread.
struct DisplayWatcher::Impl {
  xcb_connection_t* connection = nullptr;
  int stopFd = -1;
  std::thread thread;
  std::function<void()> onChange;
  bool hasRandr = false;
  uint8_t randrFirstEvent = 0;
  xcb_atom_t resourceManager = XCB_NONE;

  bool Connect(const char* displayName);
  void SelectEvents();
  bool IsChange(const xcb_generic_event_t* event) const;
  void Run();
  void Close();
};

bool DisplayWatcher::Impl::Connect(const char* displayName) {
  connection = xcb_connect(displayName, nullptr);
  // xcb_connect reports failure through an error state rather than null, and even a failed
  // connection must be disconnected to free it.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    connection = nullptr;
    return false;
  }
  return true;
}

void DisplayWatcher::Impl::SelectEvents() {
  xcb_connection_t* c = connection;
  // This reply belongs to xcb's cache and must not be freed, unlike the version and atom replies
  // below.
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (randr != nullptr && randr->present != 0) {
    // CRTC and output notices need the client to announce RandR 1.2 or later.
    xcb_randr_query_version_reply_t* version =
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
    hasRandr = version != nullptr;
    std::free(version);
    randrFirstEvent = randr->first_event;
  }
  // The 0 means the atom is created if absent, so a resource property set for the first time later
  // is still recognised.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, std::strlen("RESOURCE_MANAGER"), "RESOURCE_MANAGER"), nullptr);
  if (atom != nullptr) resourceManager = atom->atom;
  std::free(atom);

  const uint32_t propertyMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem != 0;
       xcb_screen_next(&it)) {
    const xcb_window_t root = it.data->root;
    if (hasRandr)
      xcb_randr_select_input(c, root,
                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    // Event masks are per client: this adds to no one else's selection.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &propertyMask);
  }
  // Requests are only buffered until now; the thread never flushes, so without this they could
  // stay unsent while it sleeps.
  xcb_flush(c);
}

bool DisplayWatcher::Impl::IsChange(const xcb_generic_event_t* event) const {
  // The top bit marks events sent by another client; masking it leaves the plain type. RandR types
  // count from the extension's base: with base 89, a screen change is 89 and a notify is 90.
  const uint8_t type = event->response_type & 0x7F;
  if (hasRandr && type == randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY) return true;
  if (hasRandr && type == randrFirstEvent + XCB_RANDR_NOTIFY) {
    const auto* notify = reinterpret_cast<const xcb_randr_notify_event_t*>(event);
    return notify->subCode == XCB_RANDR_NOTIFY_CRTC_CHANGE ||
           notify->subCode == XCB_RANDR_NOTIFY_OUTPUT_CHANGE;
  }
  if (type == XCB_PROPERTY_NOTIFY) {
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    return resourceManager != XCB_NONE && property->atom == resourceManager;
  }
  return false;
}

void DisplayWatcher::Impl::Run() {
  pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    bool changed = false;
    // Drain before sleeping: waiting for replies in SelectEvents may have queued events already,
    // and poll() sees only unread socket data. A burst of ten changes ends in one onChange call.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      changed = changed || IsChange(event);
      std::free(event);
    }
    if (changed && onChange) onChange();
    // The server went away: nothing more will arrive.
    if (xcb_connection_has_error(connection) != 0) return;
    // A poll() interrupted by a signal may leave revents untouched, so stale flags are cleared
    // before the stop check.
    fds[0].revents = fds[1].revents = 0;
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
  }
}

// Works on a partly built Impl and may run twice. The thread uses both descriptors, so it is
// joined before they are closed; onChange must therefore not destroy the watcher, as a thread
// cannot join itself.
void DisplayWatcher::Impl::Close() {
  if (thread.joinable()) {
    const uint64_t one = 1;
    ssize_t written = write(stopFd, &one, sizeof one);
    (void)written;  // an eventfd write of 1 cannot fail short of overflow
    thread.join();
  }
  if (stopFd >= 0) close(stopFd);
  stopFd = -1;
  if (connection != nullptr) xcb_disconnect(connection);
  connection = nullptr;
}

DisplayWatcher::DisplayWatcher(const char* displayName, std::function<void()> onChange)
    : impl_(std::make_unique<Impl>()) {
  impl_->onChange = std::move(onChange);
  if (!impl_->Connect(displayName)) return;
  impl_->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl_->stopFd < 0) {
    impl_->Close();
    return;
  }
  impl_->SelectEvents();
  try {
    // The raw pointer stays valid because the destructor joins the thread before impl_ is freed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
  } catch (...) {
    impl_->Close();
  }
}

DisplayWatcher::~DisplayWatcher() { impl_->Close(); }

// Stays true after Run has returned on its own, since a finished thread is joinable until joined.
bool DisplayWatcher::Watching() const { return impl_->thread.joinable(); }

}  // namespace crv::platform::display
