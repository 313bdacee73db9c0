#include "platform/desktop/window_manager.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
namespace {

// EWMH's source indication of a request that comes from a pager or a task bar, for the user.
constexpr std::uint32_t kSourcePager = 2;
// _NET_WM_STATE requests: remove the state named.
constexpr std::uint32_t kRemoveState = 0;
// The workspace number of a window that is on every workspace.
constexpr std::uint32_t kAllWorkspaces = 0xFFFFFFFF;

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;  // xcb replies come from malloc

// The atoms this file uses.
enum Atom : std::size_t {
  kActiveWindow,
  kWmState,
  kWmStateFullScreen,
  kWmStateShaded,
  kWmDesktop,
  kCurrentDesktop,
  kAtomCount
};
constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "_NET_ACTIVE_WINDOW",   "_NET_WM_STATE",   "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SHADED", "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP"};
using Atoms = std::array<xcb_atom_t, kAtomCount>;

// The atoms interned on a connection, once per connection (an atom keeps its number while the
// server runs): the watch that keeps the popup in sight asks every quarter of a second. All are
// asked for before the first reply is read, so interning costs one round trip.
const Atoms& AtomsOf(xcb_connection_t* connection) {
  static xcb_connection_t* internedFor = nullptr;
  static Atoms atoms{};
  if (connection != internedFor) {
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    for (std::size_t i = 0; i < kAtomCount; ++i) {
      cookies[i] = xcb_intern_atom(connection, 0, std::strlen(kAtomNames[i]), kAtomNames[i]);
    }
    for (std::size_t i = 0; i < kAtomCount; ++i) {
      const ReplyPtr<xcb_intern_atom_reply_t> reply(
          xcb_intern_atom_reply(connection, cookies[i], nullptr), &std::free);
      atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    internedFor = connection;
  }
  return atoms;
}

// The X server as this program's Qt connection reaches it.
struct X11 {
  xcb_connection_t* connection;
  xcb_window_t root;
  const Atoms& atoms;
};

std::optional<X11> TheX11Server() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return std::nullopt;
  return X11{connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root,
             AtomsOf(connection)};
}

// A shown top-level window's X window; none off X11, or when it has none.
std::optional<xcb_window_t> WindowOf(const QWidget& window) {
  if (window.windowHandle() == nullptr) return std::nullopt;
  return static_cast<xcb_window_t>(window.winId());
}

// A property of 32-bit values (windows, atoms, numbers); empty when the window or the property is
// missing.
std::vector<std::uint32_t> Values(const X11& x11, xcb_window_t window, Atom property,
                                  xcb_atom_t type) {
  constexpr std::uint32_t kMostValues = 64;
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          x11.connection,
          xcb_get_property(x11.connection, 0, window, x11.atoms[property], type, 0, kMostValues),
          nullptr),
      &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<std::uint32_t> Number(const X11& x11, xcb_window_t window, Atom property) {
  const auto values = Values(x11, window, property, XCB_ATOM_CARDINAL);
  if (values.empty()) return std::nullopt;
  return values.front();
}

// Whether the window manager lists the state among the window's _NET_WM_STATE.
bool HasState(const X11& x11, xcb_window_t window, Atom state) {
  for (const std::uint32_t held : Values(x11, window, kWmState, XCB_ATOM_ATOM)) {
    if (held == x11.atoms[state]) return true;
  }
  return false;
}

// A request to the window manager about a window, sent to the root window as EWMH asks.
void AskTheWindowManager(const X11& x11, xcb_window_t window, Atom request,
                         const std::array<std::uint32_t, 5>& data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = x11.atoms[request];
  std::memcpy(message.data.data32, data.data(), sizeof message.data.data32);
  xcb_send_event(x11.connection, 0, x11.root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x11.connection);
}

bool OneOfOurs(xcb_window_t window) {
  for (const QWindow* ours : QGuiApplication::allWindows()) {
    if (ours->handle() != nullptr && ours->winId() == window) return true;
  }
  return false;
}

}  // namespace

bool AnotherApplicationsFullScreenWindowIsActive() {
  const auto x11 = TheX11Server();
  if (!x11) return false;
  const auto active = Values(*x11, x11->root, kActiveWindow, XCB_ATOM_WINDOW);
  if (active.empty() || active.front() == XCB_NONE || OneOfOurs(active.front())) return false;
  return HasState(*x11, active.front(), kWmStateFullScreen);
}

void BringToTheFrontAsTheUserWould(QWidget& window) {
  window.raise();
  const auto x11 = TheX11Server();
  const auto id = WindowOf(window);
  if (!x11 || !id) {
    window.activateWindow();
    return;
  }
  AskTheWindowManager(*x11, *id, kActiveWindow, {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

bool IsRolledUp(const QWidget& window) {
  const auto x11 = TheX11Server();
  const auto id = WindowOf(window);
  return x11 && id && HasState(*x11, *id, kWmStateShaded);
}

void RollDown(QWidget& window) {
  const auto x11 = TheX11Server();
  const auto id = WindowOf(window);
  if (!x11 || !id) return;
  AskTheWindowManager(*x11, *id, kWmState,
                      {kRemoveState, x11->atoms[kWmStateShaded], 0, kSourcePager, 0});
}

bool IsOnAnotherWorkspace(const QWidget& window) {
  const auto x11 = TheX11Server();
  const auto id = WindowOf(window);
  if (!x11 || !id) return false;
  const auto shown = Number(*x11, x11->root, kCurrentDesktop);
  const auto on = Number(*x11, *id, kWmDesktop);
  return shown && on && *on != *shown && *on != kAllWorkspaces;
}

void MoveToTheWorkspaceShown(QWidget& window) {
  const auto x11 = TheX11Server();
  const auto id = WindowOf(window);
  if (!x11 || !id) return;
  const auto shown = Number(*x11, x11->root, kCurrentDesktop);
  if (shown) AskTheWindowManager(*x11, *id, kWmDesktop, {*shown, kSourcePager, 0, 0, 0});
}

}  // namespace platform
