/*
 * Reads the virtual desktop's X server through one xcb connection, opened in the constructor and
 * closed in the destructor, and treats the root window of the first screen as the start of every
 * search and the holder of the window manager's lists. Each query sends its request and waits for
 * the reply at once, and the reply that xcb allocates is freed on every path. A missing reply,
 * from a window that is gone or a failed request, becomes an empty or default result, never an
 * exception. Property reads go through Atom, then Cardinals or Text, which check the property's
 * unit size before reading its bytes; the public lookups build on these two.
 */
#include "tests/desktop/x_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace desktop_tests {
namespace {

// xcb hands out its replies with malloc.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;
// Takes a reply from xcb, or null when the request failed, and frees it with std::free when the
// pointer goes out of scope.
template <typename Reply>
ReplyPtr<Reply> Own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

// Longer properties are cut to their first part: a client list of more than 1024 windows gives
// only the first 1024 (4096 bytes).
constexpr std::uint32_t kLongestProperty = 1024;  // in 32-bit units

// Reads from offset 0, accepts any type and does not delete the property; the result is null when
// the window is gone.
ReplyPtr<xcb_get_property_reply_t> GetProperty(xcb_connection_t* connection, std::uint32_t window,
                                               std::uint32_t property) {
  return Own(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, property,
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, kLongestProperty),
                             nullptr));
}

}  // namespace

// Passing no display name makes xcb use $DISPLAY. xcb_connect returns a connection object even
// when it fails, and that object must still be disconnected. The destructor does not run for a
// constructor that throws, so the object is freed here.
XDisplay::XDisplay() : connection_(xcb_connect(nullptr, nullptr)) {
  if (xcb_connection_has_error(connection_) != 0) {
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot connect to the X display");
  }
  // The root of the first screen the server lists.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XDisplay::~XDisplay() {
  xcb_disconnect(connection_);
}

// only_if_exists is 0, so the server makes the atom if it does not exist yet; XCB_ATOM_NONE comes
// back only when no reply arrives.
std::uint32_t XDisplay::Atom(const char* name) {
  const auto reply = Own(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr));
  return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> XDisplay::Cardinals(Window window, const char* property) {
  const auto reply = GetProperty(connection_, window, Atom(property));
  // A property held in 8- or 16-bit units, or one that is missing (format 0), gives no values.
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is counted in bytes, so 12 bytes give three values.
  return std::vector<std::uint32_t>(values,
                                    values + xcb_get_property_value_length(reply.get()) / 4);
}

std::string XDisplay::Text(Window window, const char* property) {
  const auto reply = GetProperty(connection_, window, Atom(property));
  // Takes 8-bit properties of any type, STRING or UTF8_STRING alike, byte for byte, with no
  // terminating NUL.
  if (!reply || reply->format != 8) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     xcb_get_property_value_length(reply.get()));
}

// Asks for zero units, so no value bytes come back; the reply's type alone tells whether the
// property exists.
bool XDisplay::HasProperty(Window window, const char* property) {
  const auto reply = Own(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
      nullptr));
  return reply && reply->type != XCB_ATOM_NONE;
}

std::vector<XDisplay::Window> XDisplay::ViewableWindowsOf(pid_t pid) {
  std::vector<Window> found;
  AddViewable(root_, pid, found);
  return found;
}

// Depth first through the children in the order the server gives them. A child that is not
// viewable is skipped along with its whole subtree, since nothing under it can be viewable. A
// viewable child is first checked against pid and then searched in turn, so a match comes before
// any matches below it. Each child costs one or two round trips: its attributes, and its
// _NET_WM_PID when it is viewable.
void XDisplay::AddViewable(Window window, pid_t pid, std::vector<Window>& found) {
  const auto tree =
      Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
  if (!tree) return;  // gone meanwhile
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const auto attributes = Own(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    // A window without _NET_WM_PID reads as -1, so it matches only when pid is -1.
    if (Pid(children[i]) == pid) found.push_back(children[i]);
    AddViewable(children[i], pid, found);
  }
}

std::string XDisplay::Name(Window window) {
  const std::string name = Text(window, "_NET_WM_NAME");
  // An empty _NET_WM_NAME, or one not held in 8-bit units, falls back to WM_NAME.
  return name.empty() ? Text(window, "WM_NAME") : name;
}

// The position comes from translating the window's origin into root coordinates, because
// get_geometry gives it relative to the parent, which is the frame for a managed window. A client
// at (5, 20) in a frame at (100, 100) gives (105, 120). The size leaves out the border, and a
// failed reply gives an empty QRect.
QRect XDisplay::Geometry(Window window) {
  const auto geometry =
      Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  if (!geometry) return {};
  const auto onScreen = Own(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
  if (!onScreen) return {};
  return QRect(onScreen->dst_x, onScreen->dst_y, geometry->width, geometry->height);
}

bool XDisplay::OverrideRedirect(Window window) {
  const auto attributes = Own(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return attributes && attributes->override_redirect != 0;
}

// Each 32-bit value is named by a round trip of its own; an atom the server cannot name is
// dropped, so the result can be shorter than the property.
std::vector<std::string> XDisplay::AtomNames(Window window, const char* property) {
  std::vector<std::string> names;
  for (const std::uint32_t atom : Cardinals(window, property)) {
    const auto reply =
        Own(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    if (reply) {
      names.emplace_back(xcb_get_atom_name_name(reply.get()),
                         xcb_get_atom_name_name_length(reply.get()));
    }
  }
  return names;
}

// Window is std::uint32_t, so the values come back as the window manager ordered them; empty when
// no window manager has set the list.
std::vector<XDisplay::Window> XDisplay::ClientList() {
  return Cardinals(root_, "_NET_CLIENT_LIST");
}

XDisplay::Window XDisplay::ActiveWindow() {
  const auto active = Cardinals(root_, "_NET_ACTIVE_WINDOW");
  // 0 also when the property is missing or not in 32-bit units.
  return active.empty() ? 0 : active.front();
}

pid_t XDisplay::Pid(Window window) {
  const auto pid = Cardinals(window, "_NET_WM_PID");
  // -1 when the property is missing; otherwise the 32-bit value is cast as it stands.
  return pid.empty() ? -1 : static_cast<pid_t>(pid.front());
}

// Only XCB_MAP_STATE_VIEWABLE counts: a mapped window whose ancestor is unmapped reads as
// UNVIEWABLE.
bool XDisplay::Viewable(Window window) {
  const auto attributes = Own(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<std::uint32_t> XDisplay::Cardinal(Window window, const char* property) {
  const auto values = Cardinals(window, property);
  if (values.empty()) return std::nullopt;
  return values.front();
}

std::optional<std::uint32_t> XDisplay::CurrentWorkspace() {
  return Cardinal(root_, "_NET_CURRENT_DESKTOP");
}

// kAllWorkspaces comes back as it stands, so callers have to check for it.
std::optional<std::uint32_t> XDisplay::Workspace(Window window) {
  return Cardinal(window, "_NET_WM_DESKTOP");
}

// The property names a check window whose title carries the window manager's name. When that
// window is gone, Text gets no reply for it and Name comes back empty.
std::string XDisplay::WindowManagerName() {
  const auto check = Cardinals(root_, "_NET_SUPPORTING_WM_CHECK");
  // A window manager that has ended leaves the property naming a window that is gone.
  return check.empty() ? std::string() : Name(check.front());
}

// The selection is XCB_NONE when no notification area has claimed it, for example after the window
// manager that held it has ended.
bool XDisplay::NotificationAreaPresent() {
  const auto reply = Own(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, Atom("_NET_SYSTEM_TRAY_S0")), nullptr));
  return reply && reply->owner != XCB_NONE;
}

}  // namespace desktop_tests
