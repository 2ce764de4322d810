// Reading CLIPBOARD from another program: ask for its targets, convert the
// best image target into our window's property and collect it, by INCR when
// large. Every wait is bounded and the whole transfer is capped; the data is
// decoded only by the hardened readers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/x11_link.h"
#include "platform/clipboard/x11_owner.h"

namespace crv::platform::clipboard {

namespace x11 {
namespace {

class Reader {
 public:
  Reader(Link& link, const ReadLimits& limits)
      : link_(link),
        limits_(limits),
        end_(Clock::now() + std::chrono::milliseconds(limits.totalMs)) {}

  // The bytes of one target; false when refused, late or too large.
  bool Convert(xcb_atom_t target, std::vector<uint8_t>& out);

 private:
  Clock::time_point StepDeadline() const {
    return std::min(end_, Clock::now() + std::chrono::milliseconds(limits_.stepMs));
  }
  // Waits for the SelectionNotify of our request; its property, or NONE.
  bool AwaitNotify(xcb_atom_t& property);
  bool AwaitNewValue();
  // Reads and deletes the transfer property. The type is reported (INCR is
  // a type); the length comes from the reply's own size, not its format field.
  bool Take(xcb_atom_t& type, std::vector<uint8_t>& chunk);

  Link& link_;
  ReadLimits limits_;
  Clock::time_point end_;
};

bool Reader::AwaitNotify(xcb_atom_t& property) {
  const auto deadline = StepDeadline();
  while (xcb_generic_event_t* e = NextEvent(link_.c, deadline)) {
    bool hit = false;
    if (EventType(e) == XCB_SELECTION_NOTIFY) {
      const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
      hit = n->requestor == link_.window && n->selection == link_.atoms.clipboard;
      property = n->property;
    }
    std::free(e);
    if (hit) return true;
  }
  return false;
}

bool Reader::AwaitNewValue() {
  const auto deadline = StepDeadline();
  while (xcb_generic_event_t* e = NextEvent(link_.c, deadline)) {
    bool hit = false;
    if (EventType(e) == XCB_PROPERTY_NOTIFY) {
      const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      hit = n->window == link_.window && n->atom == link_.atoms.transfer &&
            n->state == XCB_PROPERTY_NEW_VALUE;
    }
    std::free(e);
    if (hit) return true;
  }
  return false;
}

bool Reader::Take(xcb_atom_t& type, std::vector<uint8_t>& chunk) {
  const uint64_t room = uint64_t(limits_.maxBytes);
  const uint32_t units = uint32_t(std::min<uint64_t>((room + 3) / 4, UINT32_MAX));
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(link_.c,
                             xcb_get_property(link_.c, 1, link_.window, link_.atoms.transfer,
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, units),
                             nullptr);
  if (r == nullptr) return false;
  // More than we asked for is more than the cap: refuse it.
  bool ok = r->bytes_after == 0 && (r->format == 8 || r->format == 16 || r->format == 32);
  if (ok) {
    const size_t claimed = size_t(xcb_get_property_value_length(r));
    const size_t present = size_t(r->length) * 4;
    const size_t n = std::min(claimed, present);
    const auto* p = static_cast<const uint8_t*>(xcb_get_property_value(r));
    type = r->type;
    chunk.assign(p, p + n);
  }
  std::free(r);
  return ok;
}

bool Reader::Convert(xcb_atom_t target, std::vector<uint8_t>& out) {
  out.clear();
  xcb_connection_t* c = link_.c;
  const xcb_atom_t property = link_.atoms.transfer;
  xcb_delete_property(c, link_.window, property);
  xcb_convert_selection(c, link_.window, link_.atoms.clipboard, target, property, XCB_CURRENT_TIME);
  xcb_flush(c);
  xcb_atom_t given = XCB_NONE;
  if (!AwaitNotify(given) || given == XCB_NONE) return false;
  if (given != property) return false;  // answered on a property we did not name
  xcb_atom_t type = XCB_NONE;
  if (!Take(type, out)) return false;
  if (type != link_.atoms.incr) return !out.empty();
  // INCR: the size it announced is only a hint; each chunk follows our delete.
  out.clear();
  std::vector<uint8_t> chunk;
  for (;;) {
    xcb_flush(c);
    if (!AwaitNewValue() || !Take(type, chunk)) return false;
    if (chunk.empty()) return !out.empty();
    if (uint64_t(out.size()) + chunk.size() > uint64_t(limits_.maxBytes)) return false;
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
}

// The targets offered, or an empty list when the owner gives none.
std::vector<xcb_atom_t> Targets(Reader& reader, xcb_atom_t targets) {
  std::vector<uint8_t> bytes;
  std::vector<xcb_atom_t> list;
  if (!reader.Convert(targets, bytes)) return list;
  list.resize(bytes.size() / 4);
  if (!list.empty()) std::memcpy(list.data(), bytes.data(), list.size() * 4);
  return list;
}

bool Decode(std::vector<uint8_t>&& bytes, Carrier carrier, imaging::Image& out) {
  if (carrier == Carrier::kEngine) return ParseEngineImage(bytes.data(), bytes.size(), out);
  imaging::Source source;
  source.data = std::move(bytes);
  source.type = imaging::GuessType(source.data.data(), source.data.size());
  // The bytes must be what the target claims.
  if (carrier == Carrier::kPng)
    return source.type == imaging::kTypePng && imaging::ReadPng(source, 4, out);
  return source.type == imaging::kTypeBmp && imaging::ReadBmp(source, 4, out);
}

}  // namespace
}  // namespace x11

bool GetX11(const char* displayName, imaging::Image& out, Carrier& carrier,
            const ReadLimits& limits, bool& noDisplay) {
  x11::Link link;
  bool connected = false;
  const bool opened = link.Open(displayName, connected);
  noDisplay = !connected;
  if (!opened) return false;
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
      link.c, xcb_get_selection_owner(link.c, link.atoms.clipboard), nullptr);
  const xcb_window_t owner = r != nullptr ? r->owner : XCB_NONE;
  std::free(r);
  if (owner == XCB_NONE) return false;
  // Our own copy is read directly rather than through the server.
  carrier = Carrier::kEngine;
  if (x11::ReadOwnImage(owner, out)) return true;

  x11::Reader reader(link, limits);
  const std::vector<xcb_atom_t> offered = x11::Targets(reader, link.atoms.targets);
  struct Choice {
    xcb_atom_t target;
    Carrier carrier;
  };
  const Choice choices[] = {{link.atoms.engine, Carrier::kEngine},
                            {link.atoms.png, Carrier::kPng},
                            {link.atoms.bmp, Carrier::kBmp}};
  for (const Choice& choice : choices) {
    if (std::find(offered.begin(), offered.end(), choice.target) == offered.end()) continue;
    std::vector<uint8_t> bytes;
    if (!reader.Convert(choice.target, bytes)) return false;
    carrier = choice.carrier;
    return x11::Decode(std::move(bytes), choice.carrier, out);
  }
  return false;
}

}  // namespace crv::platform::clipboard
