#pragma once
// nimblayout::Layout: the parent area and its widgets by id. compute() places every widget;
// owners set width and height first (the HUD on every resize of its view).
//
// Thread safety: none; used by the one thread that owns it.

#include <map>
#include <memory>
#include <string>

#include "foundation/layout/Anchor.h"
#include "foundation/layout/LayoutErrors.h"
#include "foundation/layout/Widget.h"

namespace nimblayout {

class Layout {
  public:
    double width = 100.0;
    double height = 100.0;
    // Turns the pixel numbers of the assets into device pixels.
    double scale = 1.0;
    // The owner inserts each loaded widget under its id.
    std::map<std::string, std::shared_ptr<Widget>> widgets;

    // The parent area's edge: left and top 0, right and width the width, bottom and height
    // the height, vCenter width / 2, hCenter height / 2.
    double getEdge(Edge edge) const;
    // The widget of that id; ObjectNotFound when there is none.
    std::shared_ptr<Widget> find(const std::string& id) const;
    // Lays out every widget, in id order, each at most once; a widget referring to another
    // one is computed after it. Throws ObjectNotFound, CircularLayout, ReferenceChainTooLong,
    // or std::bad_optional_access for a reference object without "relative".
    void compute();

  private:
    void computeWidget(Widget& widget, int chain);
};

}  // namespace nimblayout
