#pragma once
// A view's zoom factor (its meaning, such as pixels per second, belongs to the view that made
// it) with the limits it is kept in.
//
// Thread safety: none needed: each controller belongs to one view and is changed and read on
// the rendering thread only.

#include "audio/UIController.h"

namespace marqo {

class TimeZoomController : public UIController {
  public:
    static constexpr int32_t kType = controllerTypeCode("tzmc");

    // Stores the three values as given; they are not checked against each other.
    static std::shared_ptr<TimeZoomController> create(double value, double minimum, double maximum) {
        return std::shared_ptr<TimeZoomController>(new TimeZoomController(value, minimum, maximum));
    }

    int32_t type() const override { return kType; }

    // Scales the value by (100 + percent) / 100, keeps it within the limits (the maximum wins
    // when both are violated) and notifies when it changed.
    void zoomBy(int32_t percent);

    double value;
    double maxValue;
    double minValue;

  private:
    TimeZoomController(double value, double minimum, double maximum)
        : value(value), maxValue(maximum), minValue(minimum) {}
};

}  // namespace marqo
