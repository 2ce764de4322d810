#include "platform/clipboard/x11_owner.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/x11_link.h"

namespace crv::platform::clipboard::x11 {

namespace {

// INCR chunks: large enough that a big image needs few round trips.
constexpr size_t kChunkBytes = size_t(4) << 20;
// A requestor that stops reading an INCR transfer is dropped after this.
constexpr auto kTransferTimeout = std::chrono::seconds(10);
constexpr auto kSetupTimeout = std::chrono::seconds(2);

class Owner {
 public:
  ~Owner() { Stop(); }

  // Connects; false with `connected` unset when there is no display.
  bool Connect(const char* displayName, bool& connected);
  // Takes CLIPBOARD and starts answering with the data.
  bool Start(std::vector<uint8_t>&& engine, std::vector<uint8_t>&& png);
  void Stop();

  bool Owns() const { return owns_.load(); }
  xcb_window_t Window() const { return link_.window; }
  // The data is never changed while the owner runs, so readers need no lock.
  const std::vector<uint8_t>& EngineData() const { return engine_; }
  // Whether this owner's own server names `window` as the CLIPBOARD owner.
  bool ServerAgrees(xcb_window_t window);

 private:
  struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property, type;
    const std::vector<uint8_t>* data;
    size_t offset;
    Clock::time_point deadline;
  };

  void Run();
  void Handle(const xcb_generic_event_t* e);
  void Answer(const xcb_selection_request_event_t& r);
  bool Send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
            const std::vector<uint8_t>& data);
  void Continue(const xcb_property_notify_event_t& n);
  int PollTimeout() const;

  Link link_;
  int stopFd_ = -1;
  std::thread thread_;
  std::atomic<bool> owns_{false};
  xcb_timestamp_t acquired_ = 0;
  size_t chunk_ = kChunkBytes;
  std::vector<uint8_t> engine_, png_;
  std::list<Transfer> transfers_;  // owner thread only
};

bool Owner::Connect(const char* displayName, bool& connected) {
  if (!link_.Open(displayName, connected)) return false;
  chunk_ = std::min(kChunkBytes, link_.maxPropertyBytes);
  return true;
}

bool Owner::Start(std::vector<uint8_t>&& engine, std::vector<uint8_t>&& png) {
  const auto deadline = Clock::now() + kSetupTimeout;
  // Ownership needs a real timestamp: CurrentTime would let a late request win.
  if (!ServerTime(link_, acquired_, deadline)) return false;
  const Atoms& a = link_.atoms;
  xcb_set_selection_owner(link_.c, link_.window, a.clipboard, acquired_);
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
      link_.c, xcb_get_selection_owner(link_.c, a.clipboard), nullptr);
  const bool owned = r != nullptr && r->owner == link_.window;
  std::free(r);
  if (!owned) return false;
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) return false;
  engine_ = std::move(engine);
  png_ = std::move(png);
  owns_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Owner::Stop() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    ssize_t written = write(stopFd_, &one, sizeof one);
    (void)written;  // an eventfd write of 1 cannot fail short of overflow
    thread_.join();
  }
  if (stopFd_ >= 0) close(stopFd_);
  stopFd_ = -1;
  owns_ = false;
  // Destroying the window gives up the selection if we still hold it.
  link_.Close();
}

bool Owner::ServerAgrees(xcb_window_t window) {
  if (!owns_ || window != link_.window) return false;
  // Replies go to the thread that asked, so this does not disturb the owner thread.
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
      link_.c, xcb_get_selection_owner(link_.c, link_.atoms.clipboard), nullptr);
  const bool agrees = r != nullptr && r->owner == link_.window;
  std::free(r);
  return agrees;
}

int Owner::PollTimeout() const {
  if (transfers_.empty()) return -1;
  Clock::time_point first = transfers_.front().deadline;
  for (const Transfer& t : transfers_) first = std::min(first, t.deadline);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
  return int(std::clamp<int64_t>(ms, 0, 10000));
}

void Owner::Run() {
  xcb_connection_t* c = link_.c;
  pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      Handle(e);
      std::free(e);
    }
    xcb_flush(c);
    const auto now = Clock::now();
    transfers_.remove_if([&](const Transfer& t) { return t.deadline <= now; });
    if (xcb_connection_has_error(c) != 0) break;
    fds[0].revents = fds[1].revents = 0;
    if (poll(fds, 2, PollTimeout()) < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
  }
  owns_ = false;
}

void Owner::Handle(const xcb_generic_event_t* e) {
  switch (EventType(e)) {
    case XCB_SELECTION_REQUEST:
      Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(e));
      break;
    case XCB_SELECTION_CLEAR:
      // Another program took the clipboard; transfers under way may finish.
      owns_ = false;
      break;
    case XCB_PROPERTY_NOTIFY:
      Continue(*reinterpret_cast<const xcb_property_notify_event_t*>(e));
      break;
    default:
      break;  // errors from requestors that went away, and the rest
  }
}

void Owner::Answer(const xcb_selection_request_event_t& r) {
  const Atoms& a = link_.atoms;
  // Obsolete requestors leave the property empty: answer on the target itself.
  const xcb_atom_t property = r.property != XCB_NONE ? r.property : r.target;
  const bool current =
      owns_ && r.selection == a.clipboard && (r.time == XCB_CURRENT_TIME || r.time >= acquired_);
  bool done = false;
  if (current && r.target == a.targets) {
    const xcb_atom_t list[] = {a.targets, a.timestamp, a.engine, a.png};
    xcb_change_property(link_.c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32,
                        uint32_t(std::size(list)), list);
    done = true;
  } else if (current && r.target == a.timestamp) {
    xcb_change_property(link_.c, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_INTEGER, 32,
                        1, &acquired_);
    done = true;
  } else if (current && r.target == a.engine) {
    done = Send(r.requestor, property, a.engine, engine_);
  } else if (current && r.target == a.png) {
    done = Send(r.requestor, property, a.png, png_);
  }
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = r.time;
  notify.requestor = r.requestor;
  notify.selection = r.selection;
  notify.target = r.target;
  notify.property = done ? property : XCB_NONE;
  xcb_send_event(link_.c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
}

bool Owner::Send(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                 const std::vector<uint8_t>& data) {
  if (data.empty()) return false;
  if (data.size() <= chunk_) {
    xcb_change_property(link_.c, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                        uint32_t(data.size()), data.data());
    return true;
  }
  // INCR: the size as a lower bound, then one chunk each time the requestor
  // deletes the property, then an empty chunk.
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(link_.c, requestor, XCB_CW_EVENT_MASK, &mask);
  const uint32_t size = uint32_t(std::min<size_t>(data.size(), UINT32_MAX));
  xcb_change_property(link_.c, XCB_PROP_MODE_REPLACE, requestor, property, link_.atoms.incr, 32, 1,
                      &size);
  transfers_.push_back({requestor, property, type, &data, 0, Clock::now() + kTransferTimeout});
  return true;
}

void Owner::Continue(const xcb_property_notify_event_t& n) {
  if (n.state != XCB_PROPERTY_DELETE) return;
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    if (it->requestor != n.window || it->property != n.atom) continue;
    const size_t left = it->data->size() - it->offset;
    const size_t part = std::min(left, chunk_);
    xcb_change_property(link_.c, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                        uint32_t(part), it->data->data() + it->offset);
    it->offset += part;
    it->deadline = Clock::now() + kTransferTimeout;
    if (part == 0) {
      // The empty chunk ends it; stop hearing the requestor's properties.
      const uint32_t none = 0;
      xcb_change_window_attributes(link_.c, it->requestor, XCB_CW_EVENT_MASK, &none);
      transfers_.erase(it);
    }
    return;
  }
}

// The current owner: replaced by each copy, released at unload.
std::mutex ownerMutex;
std::unique_ptr<Owner> owner;

}  // namespace

bool ReadOwnImage(xcb_window_t window, imaging::Image& out) {
  std::lock_guard<std::mutex> lock(ownerMutex);
  if (!owner || !owner->ServerAgrees(window)) return false;
  const std::vector<uint8_t>& data = owner->EngineData();
  return ParseEngineImage(data.data(), data.size(), out);
}

}  // namespace crv::platform::clipboard::x11

namespace crv::platform::clipboard {

bool PutX11(const char* displayName, imaging::Image&& pixels, bool opaqueForOthers,
            bool& noDisplay) {
  auto next = std::make_unique<x11::Owner>();
  bool connected = false;
  const bool linked = next->Connect(displayName, connected);
  noDisplay = !connected;
  if (!linked) return false;
  // Both forms are made now, on the caller's thread: the PNG writer runs on
  // the engine's row pool, which only the host's thread may drive.
  std::vector<uint8_t> engine(size_t(EngineImageBytes(pixels)));
  EncodeEngineImage(pixels, engine.data());
  std::vector<uint8_t> png;
  if (!EncodePng(pixels.pixels.get(), pixels.width, pixels.height, opaqueForOthers, png))
    return false;
  if (!next->Start(std::move(engine), std::move(png))) return false;
  std::unique_ptr<x11::Owner> previous;
  {
    std::lock_guard<std::mutex> lock(x11::ownerMutex);
    previous = std::move(x11::owner);
    x11::owner = std::move(next);
  }
  // The old owner already lost the selection to the new window; stop it
  // outside the lock.
  previous.reset();
  pixels = imaging::Image{};
  return true;
}

void ReleaseX11() {
  std::unique_ptr<x11::Owner> previous;
  {
    std::lock_guard<std::mutex> lock(x11::ownerMutex);
    previous = std::move(x11::owner);
  }
}

}  // namespace crv::platform::clipboard
