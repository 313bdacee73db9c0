#include "platform/desktop/window_manager.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

// EWMH's source indication of a request that comes from a pager or a task bar, for the user.
constexpr std::uint32_t kSourcePager = 2;

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;  // xcb replies come from malloc

xcb_connection_t* X11Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A property of 32-bit values (windows, atoms); empty when the window or the property is missing.
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t property, xcb_atom_t type) {
  constexpr std::uint32_t kMostValues = 64;
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, property, type, 0, kMostValues),
          nullptr),
      &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool OneOfOurs(xcb_window_t window) {
  for (const QWindow* ours : QGuiApplication::allWindows()) {
    if (ours->handle() != nullptr && ours->winId() == window) return true;
  }
  return false;
}

}  // namespace

bool AnotherApplicationsFullScreenWindowIsActive() {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return false;
  const auto active = Values(connection, RootOf(connection), Atom(connection, "_NET_ACTIVE_WINDOW"),
                             XCB_ATOM_WINDOW);
  if (active.empty() || active.front() == XCB_NONE || OneOfOurs(active.front())) return false;
  const xcb_atom_t fullScreen = Atom(connection, "_NET_WM_STATE_FULLSCREEN");
  for (const std::uint32_t state :
       Values(connection, active.front(), Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM)) {
    if (state == fullScreen) return true;
  }
  return false;
}

void BringToTheFrontAsTheUserWould(QWidget& window) {
  window.raise();
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || window.windowHandle() == nullptr) {
    window.activateWindow();
    return;
  }
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = static_cast<xcb_window_t>(window.winId());
  request.type = Atom(connection, "_NET_ACTIVE_WINDOW");
  request.data.data32[0] = kSourcePager;
  request.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, RootOf(connection),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(connection);
}

}  // namespace platform
