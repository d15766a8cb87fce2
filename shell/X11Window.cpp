#include "X11Window.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

std::optional<QSize> CX11Window::Size(std::uint32_t nWindowId) {
    const auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* pConnection = pX11 ? pX11->connection() : nullptr;
    if (pConnection == nullptr)
        return std::nullopt;
    // A window that is not there gives an error in place of the reply, not an X error event.
    xcb_generic_error_t* pError = nullptr;
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> pReply(
        xcb_get_geometry_reply(pConnection, xcb_get_geometry(pConnection, nWindowId), &pError), &std::free);
    std::free(pError);
    if (!pReply)
        return std::nullopt;
    return QSize(pReply->width, pReply->height);
}
