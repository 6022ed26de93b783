#pragma once
// Runs the data ("d") of one path element: builds its subpaths, outlines each closed subpath
// and the unclosed rest, then fills the closed subpaths together.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "win32/svg/RasterImage.h"
#include "win32/svg/SubPath.h"

namespace nimbsvg {

class PathRenderer {
  public:
    // `pointBudget` is shared by every path of one rendering; once it is used up further points
    // are dropped, so a hostile file cannot make the fill walk unbounded edges.
    PathRenderer(RasterImage& image, std::shared_ptr<Style> style, const Transform& transform,
                 std::size_t& pointBudget);

    void run(std::string_view data);

  private:
    void absolutePoint(Point p);
    void relativePoint(Point d);
    void cubic(Point c1, Point c2, Point end);
    void smoothCubic(Point c2, Point end);
    void close();
    void append(Point imagePoint);
    void flatten(Point p0, Point p1, Point p2, Point p3);
    void outline(const SubPath& subPath);

    RasterImage& image_;
    std::size_t& pointBudget_;
    SubPath current_;
    std::vector<SubPath> closed_;
};

}  // namespace nimbsvg
