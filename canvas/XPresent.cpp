// One PutImage a rectangle, in bands that fit the server's request size; the flush apart.
#include "canvas/XPresent.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct TContext {
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Window = 0;
    xcb_gcontext_t Gc = 0;
    std::uint8_t Depth = 0;
    std::uint32_t MostBytes = 0;
    std::vector<std::uint32_t> Rows;
};

TContext& Context()
{
    static TContext context;
    return context;
}

}  // namespace

bool PutOnXWindow(QWindow* window, const QImage& picture, QPoint origin, const QRegion& region)
{
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!xcb || !window || !window->handle() || picture.depth() != 32)
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* connection = static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
    if (!connection)
        return false;
    TContext& context = Context();
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (context.Connection != connection || context.Window != id) {
        // The canvas's pixels go as they lie in memory, which a server of the other byte order reads otherwise.
        if (xcb_get_setup(connection)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
            QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            return false;
        // The toolkit's windows draw in the screen's 24-bit visual unless made translucent; the canvas's
        // 0xffRRGGBB pixels are that visual's as they stand.
        auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        const std::uint8_t depth = geometry ? geometry->depth : 0;
        std::free(geometry);
        if (depth != 24)
            return false;
        if (context.Gc && context.Connection == connection)
            xcb_free_gc(connection, context.Gc);
        context.Connection = connection;
        context.Window = id;
        context.Depth = depth;
        context.Gc = xcb_generate_id(connection);
        // No expose events for the parts a PutImage cannot reach: the toolkit hears of those from the server.
        const std::uint32_t noExposures[] = {0};
        xcb_create_gc(connection, context.Gc, id, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
        const std::uint32_t longest = xcb_get_maximum_request_length(connection) * 4;
        context.MostBytes = longest - sizeof(xcb_put_image_request_t);
    }
    for (const QRect& r : region & picture.rect()) {
        const int rowBytes = r.width() * 4;
        const int bandRows = std::max(1, static_cast<int>(context.MostBytes / rowBytes));
        for (int top = r.top(); top <= r.bottom(); top += bandRows) {
            const int rows = std::min(bandRows, r.bottom() + 1 - top);
            context.Rows.resize(static_cast<std::size_t>(r.width()) * rows);
            for (int y = 0; y < rows; ++y)
                std::memcpy(&context.Rows[static_cast<std::size_t>(y) * r.width()],
                            picture.constScanLine(top + y) + r.left() * 4, rowBytes);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, context.Gc, r.width(), rows,
                          origin.x() + r.left(), origin.y() + top, 0, context.Depth,
                          static_cast<std::uint32_t>(rows * rowBytes),
                          reinterpret_cast<const std::uint8_t*>(context.Rows.data()));
        }
    }
    return true;
}

void FlushXConnection()
{
    if (Context().Connection)
        xcb_flush(Context().Connection);
}
