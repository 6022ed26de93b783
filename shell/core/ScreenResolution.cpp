/*
 * Reads one monitor's size through GDK, either to keep it in an object or to run it, as the only
 * candidate, through a choice by closest pixel area.
 */
#include "shell/core/ScreenResolution.h"

#include <gdk/gdk.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace marqo {

namespace {

ScreenResolution::Mode currentMode() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return {};
    GdkMonitor* monitor = nullptr;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
    if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return {};
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // GDK's geometry is in scaled units: 1920 x 1080 at scale 2 gives 3840 x 2160 device pixels.
    return {geometry.width * scale, geometry.height * scale};
}

}  // namespace

std::shared_ptr<ScreenResolution> ScreenResolution::capture() {
    return std::make_shared<ScreenResolutionImpl>(currentMode());
}

std::optional<ScreenResolution::Mode> ScreenResolution::setNearest(int width, int height) {
    const Mode current = currentMode();
    if (current.width <= 0 || current.height <= 0) return std::nullopt;
    return nearestMode({current}, width, height);
}

std::optional<ScreenResolution::Mode> ScreenResolution::nearestMode(const std::vector<Mode>& modes, int width,
                                                                    int height) {
    // Widened before multiplying, since 65536 x 65536 no longer fits a 32-bit int.
    const int64_t wanted = int64_t(width) * height;
    int64_t best = std::numeric_limits<int32_t>::max();
    std::optional<Mode> chosen;
    for (const Mode& mode : modes) {
        // Areas alone are compared, not shapes. For 1920 x 1080 (2073600 pixels), 1280 x 1024 is
        // 762880 away and 2560 x 1440 is 1612800 away, so the smaller mode wins; 1080 x 1920 would
        // be at distance 0.
        const int64_t distance = std::llabs(wanted - int64_t(mode.width) * mode.height);
        if (distance < best) {
            best = distance;
            chosen = mode;
        }
    }
    return chosen;
}

}  // namespace marqo
