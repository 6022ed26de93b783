// Draws the sprites of one atlas procedurally and writes "<base>.png" with its sprite list
// "<base>.meta" ("name x y w h" a line, in pixels from the top left). Every sprite is packed
// with a gutter of kGutter pixels on each side that repeats the sprite's edge pixels, so that
// linear filtering at a sprite's border never reads a neighbour.
//
// Shapes are white (their colour comes from the material) with an antialiased alpha: each
// pixel's coverage is the share of 4 x 4 sample points inside the shape. A new sprite is one
// entry in the atlas's table below.
//
// Usage: spriteatlas <atlas name> <output base>     (atlas names: "hud", "strip", "fretboard")
//        spriteatlas single <image name> <output.png>  (images drawn alone, for repeated
//                                                        texture coordinates: "tremolo", "vibrato")

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kGutter = 2;
constexpr int kAtlasWidth = 256;
constexpr int kSamples = 4;

struct Rgba {
    uint8_t r, g, b, a;
};

// A picture of width x height pixels.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A shape: whether a point (in pixel units, y downwards) lies inside.
using Shape = std::function<bool(double x, double y)>;

// Paints the colour over the canvas with the shape's coverage as alpha (source-over).
void fill(Canvas& canvas, const Shape& shape, Rgba colour) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    if (shape(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++inside;
            if (inside == 0) continue;
            const double a = colour.a / 255.0 * inside / (kSamples * kSamples);
            Rgba& p = canvas.at(x, y);
            const double below = p.a / 255.0;
            const double out = a + below * (1 - a);
            const auto mix = [&](uint8_t top, uint8_t bottom) {
                return static_cast<uint8_t>(std::lround((top * a + bottom * below * (1 - a)) / out));
            };
            p = {mix(colour.r, p.r), mix(colour.g, p.g), mix(colour.b, p.b),
                 static_cast<uint8_t>(std::lround(out * 255))};
        }
}

// ---- shapes ----

Shape rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape roundedRect(double x0, double y0, double x1, double y1, double radius) {
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        const double cx = std::clamp(x, x0 + radius, x1 - radius);
        const double cy = std::clamp(y, y0 + radius, y1 - radius);
        return std::hypot(x - cx, y - cy) <= radius;
    };
}

Shape triangle(double ax, double ay, double bx, double by, double cx, double cy) {
    return [=](double x, double y) {
        const auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
            return (qx - px) * (ry - py) - (qy - py) * (rx - px);
        };
        const double d1 = side(ax, ay, bx, by, x, y);
        const double d2 = side(bx, by, cx, cy, x, y);
        const double d3 = side(cx, cy, ax, ay, x, y);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    };
}

// A stroke of the given width along the segment, with round ends.
Shape line(double ax, double ay, double bx, double by, double width) {
    return [=](double x, double y) {
        const double dx = bx - ax, dy = by - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2;
    };
}

// A ring between two radii, leaving out the angles (degrees, clockwise from +x with y down)
// from gapFrom to gapTo.
Shape arc(double cx, double cy, double inner, double outer, double gapFrom, double gapTo) {
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        if (d < inner || d > outer) return false;
        double angle = std::atan2(y - cy, x - cx) * 180 / M_PI;
        if (angle < 0) angle += 360;
        return !(angle >= gapFrom && angle <= gapTo);
    };
}

constexpr Rgba kWhite{255, 255, 255, 255};

// ---- the HUD atlas ----

struct Sprite {
    std::string name;
    int width;
    int height;
    std::function<void(Canvas&)> draw;
};

std::vector<Sprite> hudSprites() {
    return {
        // The button background: a nine-patch twice its 8 px corner wide, a dark rounded square
        // with a light rim; its middle row and column are stretched.
        {"button.bg", 16, 16,
         [](Canvas& c) {
             fill(c, roundedRect(0, 0, 16, 16, 6), Rgba{150, 160, 185, 255});
             fill(c, roundedRect(1, 1, 15, 15, 5), Rgba{34, 38, 50, 255});
         }},
        {"icon.playpause", 32, 32,
         [](Canvas& c) {
             fill(c, triangle(5, 7, 5, 25, 17, 16), kWhite);
             fill(c, rect(19, 8, 22, 24), kWhite);
             fill(c, rect(25, 8, 28, 24), kWhite);
         }},
        {"icon.stop", 32, 32, [](Canvas& c) { fill(c, roundedRect(8, 8, 24, 24, 2), kWhite); }},
        {"icon.repeat", 32, 32,
         [](Canvas& c) {
             fill(c, arc(16, 16, 7.5, 10.5, 300, 340), kWhite);
             fill(c, triangle(22, 7, 30, 11, 22, 15), kWhite);
         }},
        {"icon.overview", 32, 32,
         [](Canvas& c) {
             fill(c, rect(5, 8, 27, 11), kWhite);
             fill(c, rect(5, 14.5, 21, 17.5), kWhite);
             fill(c, rect(9, 21, 27, 24), kWhite);
             fill(c, rect(15, 5, 17, 27), Rgba{255, 255, 255, 200});
         }},
        {"icon.fullscreen", 32, 32,
         [](Canvas& c) {
             for (const auto& [x, y, dx, dy] : {std::array<double, 4>{6, 6, 1, 1},
                                                {26, 6, -1, 1},
                                                {6, 26, 1, -1},
                                                std::array<double, 4>{26, 26, -1, -1}}) {
                 fill(c, line(x, y, x + 7 * dx, y, 3), kWhite);
                 fill(c, line(x, y, x, y + 7 * dy, 3), kWhite);
             }
         }},
    };
}

// ---- the tablature strip's atlas ----
// Bars are white (the note's colour comes from its node) with soft edges; their caps, middle and
// single bar share one vertical profile (body rows 3..29 of 32) so that joined pieces meet.

constexpr double kBarTop = 3;
constexpr double kBarBottom = 29;

std::vector<Sprite> stripSprites() {
    return {
        // A note's left and right caps: the two halves of a rounded bar, each a quarter line
        // distance wide per half line distance high (16 x 32).
        {"note.duration.left", 16, 32,
         [](Canvas& c) { fill(c, roundedRect(1, kBarTop, 40, kBarBottom, 7), kWhite); }},
        {"note.duration.right", 16, 32,
         [](Canvas& c) { fill(c, roundedRect(-24, kBarTop, 15, kBarBottom, 7), kWhite); }},
        {"note.duration.middle", 8, 32, [](Canvas& c) { fill(c, rect(0, kBarTop, 8, kBarBottom), kWhite); }},
        // The bar of a short isolated note: both caps in one square.
        {"note.duration", 32, 32,
         [](Canvas& c) { fill(c, roundedRect(1, kBarTop, 31, kBarBottom, 7), kWhite); }},
        // The palm-mute box: a nine-patch whose u and v edges are 0, 0.5, 0.5, 1, so each corner
        // is a quarter of the sprite and the seam row and column stretch.
        {"palmmute.box", 32, 32,
         [](Canvas& c) {
             fill(c, roundedRect(0, 0, 32, 32, 8), Rgba{255, 255, 255, 200});
             fill(c, roundedRect(2, 2, 30, 30, 6), Rgba{255, 255, 255, 56});
         }},
        // Behind a hammer-on or pull-off letter.
        {"legato.bg", 32, 32, [](Canvas& c) { fill(c, roundedRect(1, 1, 31, 31, 9), kWhite); }},
        // A bend: from the bottom left up to its head at the top right (a release flips it).
        {"bend.arrow", 32, 32,
         [](Canvas& c) {
             fill(c, arc(30, 32, 23, 27, 0, 180), kWhite);
             fill(c, triangle(21, 10, 35, 10, 28, 0), kWhite);
         }},
        // A prebend: straight up to its head.
        {"bend.prebend", 16, 32,
         [](Canvas& c) {
             fill(c, line(8, 31, 8, 9, 3), kWhite);
             fill(c, triangle(1, 11, 15, 11, 8, 0), kWhite);
         }},
        // A slide: a stroke from the top left down to the bottom right (an ascending slide flips it).
        {"slide.stroke", 64, 16, [](Canvas& c) { fill(c, line(2, 3, 62, 13, 3), kWhite); }},
        // The end-lock mark: a padlock.
        {"lock", 32, 32,
         [](Canvas& c) {
             fill(c, arc(16, 13, 6, 9, 0, 180), kWhite);
             fill(c, rect(7, 13, 10, 16), kWhite);
             fill(c, rect(22, 13, 25, 16), kWhite);
             fill(c, roundedRect(4, 15, 28, 30, 3), kWhite);
             fill(c, rect(15, 19, 17, 26), Rgba{0, 0, 0, 255});
         }},
    };
}

// Images drawn across repeated texture coordinates under mirrored repeat: each shows half a
// period that its mirror image continues.
std::vector<Sprite> stripSingles() {
    return {
        // Tremolo picking: a stroke rising across the image; mirrored, a zigzag.
        {"tremolo", 32, 32, [](Canvas& c) { fill(c, line(-2, 28, 34, 4, 5), kWhite); }},
        // Vibrato: half a wave from trough to crest; mirrored, a continuous wave.
        {"vibrato", 32, 32,
         [](Canvas& c) {
             fill(
                 c,
                 [](double x, double y) {
                     const double centre = 16 + 10 * std::cos(M_PI * x / 32);
                     return std::abs(y - centre) <= 2.5;
                 },
                 kWhite);
         }},
    };
}

// ---- the 3D fretboard's atlas ----

std::vector<Sprite> fretboardSprites() {
    return {
        // The flare on a wire: a glow twice as tall as wide (its aspect sizes the flare), brighter
        // towards the middle, with a bright streak along the wire.
        {"flare", 32, 64,
         [](Canvas& c) {
             for (int i = 0; i < 12; ++i) {
                 const double rx = 16 - i * 1.2, ry = 32 - i * 2.4;
                 fill(
                     c, [=](double x, double y) { return std::hypot((x - 16) / rx, (y - 32) / ry) <= 1; },
                     Rgba{255, 255, 255, 40});
             }
             fill(c, line(16, 4, 16, 60, 3), kWhite);
         }},
        // An inlay dot.
        {"dot", 32, 32, [](Canvas& c) { fill(c, roundedRect(2, 2, 30, 30, 14), kWhite); }},
    };
}

// ---- packing and output ----

struct Placed {
    const Sprite* sprite;
    int x;
    int y;
};

bool writePng(const std::string& path, const Canvas& canvas) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width);
    image.height = static_cast<png_uint_32>(canvas.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, canvas.pixels.data(), 0, nullptr) != 0;
}

int writeAtlas(const std::vector<Sprite>& sprites, const std::string& base) {
    // Shelves of kAtlasWidth, each sprite with its gutter on every side.
    std::vector<Placed> placed;
    int x = 0, y = 0, shelf = 0;
    for (const Sprite& s : sprites) {
        const int w = s.width + 2 * kGutter;
        const int h = s.height + 2 * kGutter;
        if (x + w > kAtlasWidth) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        placed.push_back({&s, x + kGutter, y + kGutter});
        x += w;
        shelf = std::max(shelf, h);
    }
    Canvas atlas(kAtlasWidth, y + shelf);
    std::ofstream meta(base + ".meta");
    for (const Placed& p : placed) {
        Canvas sprite(p.sprite->width, p.sprite->height);
        p.sprite->draw(sprite);
        // The sprite and its gutter: a gutter pixel repeats the nearest edge pixel.
        for (int gy = -kGutter; gy < sprite.height + kGutter; ++gy)
            for (int gx = -kGutter; gx < sprite.width + kGutter; ++gx)
                atlas.at(p.x + gx, p.y + gy) =
                    sprite.at(std::clamp(gx, 0, sprite.width - 1), std::clamp(gy, 0, sprite.height - 1));
        meta << p.sprite->name << ' ' << p.x << ' ' << p.y << ' ' << sprite.width << ' ' << sprite.height
             << '\n';
    }
    if (!meta || !writePng(base + ".png", atlas)) {
        std::fprintf(stderr, "spriteatlas: cannot write %s\n", base.c_str());
        return 1;
    }
    return 0;
}

// One image alone, without gutter or sprite list: its texture coordinates may run past 1.
int writeSingle(const std::vector<Sprite>& images, const std::string& name, const std::string& path) {
    for (const Sprite& image : images) {
        if (image.name != name) continue;
        Canvas canvas(image.width, image.height);
        image.draw(canvas);
        if (writePng(path, canvas)) return 0;
        std::fprintf(stderr, "spriteatlas: cannot write %s\n", path.c_str());
        return 1;
    }
    std::fprintf(stderr, "spriteatlas: no single image %s\n", name.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (argc == 4 && kind == "single") return writeSingle(stripSingles(), argv[2], argv[3]);
    if (argc == 3 && kind == "hud") return writeAtlas(hudSprites(), argv[2]);
    if (argc == 3 && kind == "strip") return writeAtlas(stripSprites(), argv[2]);
    if (argc == 3 && kind == "fretboard") return writeAtlas(fretboardSprites(), argv[2]);
    std::fprintf(stderr,
                 "usage: spriteatlas hud|strip|fretboard <output base>\n       spriteatlas single <name> "
                 "<output.png>\n");
    return 2;
}
