/*
 * Reads a transform list into one affine map by multiplying each function onto the right of the
 * result, so the function written last is applied to a point first.
 */
#include "win32/svg/Transform.h"

#include <vector>

#include "win32/svg/NumberReader.h"

namespace nimbsvg {

Transform operator*(const Transform& a, const Transform& b) {
    // With a = scale(2) and b a move by (5, 5), m2 is 2 * 5 + 0 = 10: the move itself is scaled.
    return {a.m0 * b.m0 + a.m1 * b.m3, a.m0 * b.m1 + a.m1 * b.m4, a.m0 * b.m2 + a.m1 * b.m5 + a.m2,
            a.m3 * b.m0 + a.m4 * b.m3, a.m3 * b.m1 + a.m4 * b.m4, a.m3 * b.m2 + a.m4 * b.m5 + a.m5};
}

Transform parseTransform(std::string_view text) {
    Transform result;
    NumberReader reader(text);
    while (!reader.atEnd()) {
        const std::string_view name = reader.readName();
        if (reader.take() != '(') break;  // a stray character ends the list
        std::vector<float> values;
        bool closed = false;
        while (!reader.atEnd()) {
            if (reader.peek() == ')') {
                reader.take();
                closed = true;
                break;
            }
            if (!reader.nextIsNumber()) break;  // a stray character ends the list
            values.push_back(reader.readNumber());
        }
        // Text that ends before the parenthesis still counts, so "scale(2" is applied.
        if (!closed && !reader.atEnd()) break;

        if (name == "matrix") {
            // SVG lists a matrix by columns while Transform takes rows, hence the order 0, 2, 4,
            // 1, 3, 5. Missing numbers count as 0 and extra ones are dropped.
            values.resize(6, 0.0f);
            result = result * Transform(values[0], values[2], values[4], values[1], values[3], values[5]);
        } else if (name == "scale") {
            if (values.size() == 1) result = result * Transform::scale(values[0], values[0]);
            if (values.size() == 2) result = result * Transform::scale(values[0], values[1]);
        }
        reader.skipSeparators();
    }
    return result;
}

}  // namespace nimbsvg
