// zimble-icongen: draws the application icon from the game scene's own colours (background, the
// countdown bar, the first four sound buttons) as PNGs at the usual hicolor sizes and as an SVG of
// the same shapes. Usage: zimble-icongen SCENE.json OUTPUT_DIR (writes OUTPUT_DIR/hicolor/... and
// the web page's icons, OUTPUT_DIR/web/: the manifest's 192 and 512 px, the 180 px home-screen icon
// of iOS and the 32 px favicon).

#include "platform/frontend/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Channels run from 0 to 1, but Scale may push them higher; Hex and Render clamp them on output.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

// A rounded rectangle on a 64-unit canvas, filled with one colour or a top-to-bottom gradient.
struct Shape {
    // x and y are the top left corner, with y growing downwards. The radius must not exceed half
    // the shorter side, or the inner rectangle used by Distance gets a negative size; the bars, 6
    // high with radius 3, are just at that limit.
    float x, y, w, h, radius;
    Rgb top, bottom;
};

Rgb Parse(const std::string& hex) {
    // #RRGGBB or #RRGGBBAA; the icon is opaque, so alpha is not read.
    unsigned value = 0;
    // "%6x" stops after six digits, so the alpha pair of the longer form is left unread:
    // "#FF8000CC" gives 0xFF8000.
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#' ||
        std::sscanf(hex.c_str() + 1, "%6x", &value) != 1) {
        throw std::runtime_error("not a #RRGGBB colour: " + hex);
    }
    // 0xFF8000 becomes red 1, green 128/255 (about 0.502) and blue 0.
    return {static_cast<float>((value >> 16) & 0xFF) / 255.f, static_cast<float>((value >> 8) & 0xFF) / 255.f,
            static_cast<float>(value & 0xFF) / 255.f};
}

Rgb Scale(Rgb c, float f) {
    return {c.r * f, c.g * f, c.b * f};
}

std::string Hex(Rgb c) {
    // Room for "#", six digits and the terminating zero. The clamp in byte keeps each channel to
    // two digits; 0.5 gives 127.5, rounded to 128 and printed as 80.
    char text[8];
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

// Object path (names joined by '/') to its graphic colour, for every object of the scene.
void CollectColours(const nlohmann::json& objects, const std::string& prefix,
                    std::map<std::string, Rgb>& out) {
    for (const auto& object : objects) {
        const std::string path = prefix + object.value("name", "");
        for (const auto& component : object.value("components", nlohmann::json::array())) {
            const auto fields = component.value("fields", nlohmann::json::object());
            if (fields.contains("color") && fields["color"].is_string()) {
                // Parse throws on a malformed colour, so one bad string ends the run even if the
                // icon does not use that object. emplace keeps the first colour found for a path;
                // a later component or a sibling of the same name does not replace it.
                out.emplace(path, Parse(fields["color"].get<std::string>()));
            }
        }
        // Children extend the path, as in "Canvas/" plus "Background". An object without children
        // passes an empty array, which ends the recursion.
        CollectColours(object.value("children", nlohmann::json::array()), path + "/", out);
    }
}

// Returns the shapes from back to front. Render and Svg both paint them in this order, so moving
// one changes what it covers.
std::vector<Shape> Design(const std::map<std::string, Rgb>& colours) {
    auto colour = [&](const std::string& path) {
        const auto found = colours.find(path);
        if (found == colours.end()) {
            // The paths below must match the scene's object names; renaming one there stops the
            // tool here instead of yielding an icon with a wrong colour.
            throw std::runtime_error("the scene has no colour for " + path);
        }
        return found->second;
    };
    const Rgb background = colour("Canvas/Background");
    const Rgb track = colour("Canvas/GameContent/CountdownBar");
    // The plate's gradient starts in the track's own colour, so the bar is lightened by a quarter
    // to stand out from it.
    std::vector<Shape> shapes{{2, 2, 60, 60, 13, track, background},
                              {10, 9, 44, 6, 3, Scale(track, 1.25f), Scale(track, 1.25f)}};
    const Rgb fill = colour("Canvas/GameContent/CountdownBar/Fill");
    // Same corner and height as the track but 30 of its 44 units wide, so the countdown looks
    // partly run down.
    shapes.push_back({10, 9, 30, 6, 3, fill, fill});
    const char* buttons[] = {"boing", "bell", "pop", "laser"};
    for (int i = 0; i < 4; ++i) {
        const Rgb face = colour(std::string("Canvas/GameContent/Sound_") + buttons[i]);
        // Even indices go to the left column and the first two to the upper row: (10,20), (34,20),
        // (10,40), (34,40). The right column ends at 54, level with the bar.
        const float x = i % 2 == 0 ? 10.f : 34.f;
        const float y = i < 2 ? 20.f : 40.f;
        // The game's buttons stand on a darker edge.
        shapes.push_back({x, y + 2, 20, 16, 4, Scale(face, 0.72f), Scale(face, 0.72f)});
        shapes.push_back({x, y, 20, 16, 4, face, Scale(face, 0.9f)});
    }
    return shapes;
}

// Signed distance from a point to the shape's outline, negative inside. For the bar at 10,9 sized
// 44 by 6 with radius 3, the centre (32,12) gives qx -19 and qy 0, hence -3. The corner (10,9)
// gives 3 and 3, hence about 4.24 - 3 = 1.24: outside, because the corner is rounded off.
float Distance(const Shape& s, float px, float py) {
    const float qx = std::abs(px - (s.x + s.w / 2)) - (s.w / 2 - s.radius);
    const float qy = std::abs(py - (s.y + s.h / 2)) - (s.h / 2 - s.radius);
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - s.radius;
}

// 4x4 samples per pixel, shapes painted in order.
Platform::Frontend::RgbaImage Render(const std::vector<Shape>& shapes, int size) {
    Platform::Frontend::RgbaImage image;
    image.Width = image.Height = size;
    image.Pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    // Canvas units per pixel: 4 at 16 px, 0.125 at 512 px.
    const float unit = 64.f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit in the middle of their quarter, at 0.125, 0.375, 0.625 and 0.875
                    // of the pixel.
                    const float px = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.f) * unit;
                    const float py = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.f) * unit;
                    Rgb c;
                    float alpha = 0;
                    for (const auto& s : shapes) {
                        // No early exit: shapes are opaque, so the last one that contains the
                        // sample decides its colour.
                        if (Distance(s, px, py) <= 0) {
                            const float t = std::clamp((py - s.y) / s.h, 0.f, 1.f);
                            c = {s.top.r + (s.bottom.r - s.top.r) * t, s.top.g + (s.bottom.g - s.top.g) * t,
                                 s.top.b + (s.bottom.b - s.top.b) * t};
                            alpha = 1;
                        }
                    }
                    r += c.r * alpha;
                    g += c.g * alpha;
                    b += c.b * alpha;
                    a += alpha;
                }
            }
            auto* pixel = &image.Pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                         static_cast<std::size_t>(x)) *
                                        4];
            // a counts the covered samples out of 16, so this is the pixel's opacity.
            const float cover = a / 16.f;
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
            };
            // Divides by the covered samples, not by 16, because PNG stores colour that is not
            // multiplied by alpha. A pixel with 4 covered samples keeps its full colour and gets
            // alpha 64; dividing by 16 would darken the icon's edges. With none covered the
            // division is skipped and the pixel is transparent black.
            pixel[0] = byte(a > 0 ? r / a : 0);
            pixel[1] = byte(a > 0 ? g / a : 0);
            pixel[2] = byte(a > 0 ? b / a : 0);
            pixel[3] = byte(cover);
        }
    }
    return image;
}

std::string Svg(const std::vector<Shape>& shapes) {
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
        << "  <defs>\n";
    // Each shape gets its own gradient, tied to its rectangle below by the index. By default SVG
    // measures a gradient against the shape it fills, so 0 to 1 spans the shape's height, just
    // like t in Render.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        svg << "    <linearGradient id=\"g" << i
            << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
            << "stop-color=\"" << Hex(shapes[i].top) << "\"/><stop offset=\"1\" stop-color=\""
            << Hex(shapes[i].bottom) << "\"/></linearGradient>\n";
    }
    svg << "  </defs>\n";
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto& s = shapes[i];
        // Only rx is written; SVG uses it for ry too when that is left out, which gives round
        // corners.
        svg << "  <rect x=\"" << s.x << "\" y=\"" << s.y << "\" width=\"" << s.w << "\" height=\"" << s.h
            << "\" rx=\"" << s.radius << "\" fill=\"url(#g" << i << ")\"/>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2, a failure during the work with 1.
    if (argc != 3) {
        std::cerr << "usage: zimble-icongen SCENE.json OUTPUT_DIR\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) {
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        }
        std::map<std::string, Rgb> colours;
        CollectColours(nlohmann::json::parse(in).at("objects"), "", colours);
        // The scene is read and the design complete before any folder is made, so a bad scene
        // leaves the output directory untouched.
        const auto shapes = Design(colours);
        const std::filesystem::path out = std::filesystem::path(argv[2]) / "hicolor";
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const auto folder = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            std::filesystem::create_directories(folder);
            // Each size is drawn afresh from the shapes rather than scaled from another image.
            Platform::Frontend::WritePng(folder / "zimble.png", Render(shapes, size));
        }
        std::filesystem::create_directories(out / "scalable" / "apps");
        // The temporary stream is closed at the end of this statement, so the SVG is written out
        // before the web icons are started.
        std::ofstream(out / "scalable" / "apps" / "zimble.svg") << Svg(shapes);
        const std::filesystem::path web = std::filesystem::path(argv[2]) / "web";
        std::filesystem::create_directories(web);
        for (const auto& [name, size] :
             {std::pair{"icon-192.png", 192}, std::pair{"icon-512.png", 512},
              std::pair{"apple-touch-icon.png", 180}, std::pair{"favicon.png", 32}}) {
            Platform::Frontend::WritePng(web / name, Render(shapes, size));
        }
    } catch (const std::exception& e) {
        std::cerr << "zimble-icongen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
