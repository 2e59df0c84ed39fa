// The real bistro in a real X server. Where things must appear is worked out
// from the scene's own geometry and the camera (bistro's own, theta 0, phi
// pi/4, distance 15 from the origin, or one given to the toolkit; its
// 40-degree vertical field of view over the 768 x 512 window), and the pixels
// read back there must show them.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

using xh::Image;
using xh::Rgb;

// ---------------------------------------------------------------------------
// Where a scene point lands on the screen

struct V3 {
    double x, y, z;
};

struct View {
    double theta, phi, d, fovy;
    int w, h;
};

const View kStart = {0.0, M_PI / 4, 15.0, 40.0, 768, 512};

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 unit(V3 a) {
    double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

V3 eye(const View &v) {
    xh::P3 e = xh::spheric_eye(v.theta, v.phi, v.d);
    return {e.x, e.y, e.z};
}

struct Px {
    int x, y;
};

// The pixel whose centre is nearest to where the view shows `p`.
Px project(const View &v, V3 p) {
    V3 e = eye(v);
    xh::P2 q = xh::project({{e.x, e.y, e.z}, {0, 0, 0}, v.fovy, v.w, v.h}, {p.x, p.y, p.z});
    return {(int)std::lround(q.x - 0.5), (int)std::lround(q.y - 0.5)};
}

// ---------------------------------------------------------------------------
// The room, as the layout places it

struct Group {
    double x, y, rot;
    bool tea;  // a tea table; otherwise a fruit table
};

const Group kLayout[4] = {
    {-3, -2.5, -40, true}, {3, 3.5, 40, true}, {2.75, -3, 45, false}, {-3, 2.75, -130, false}};

// A point given in a group's own frame, in scene coordinates.
V3 in_group(const Group &g, double x, double y, double z) {
    double a = g.rot * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return {g.x + c * x - s * y, g.y + s * x + c * y, z};
}

// Of a group's points, the one nearest the camera (it is the least likely
// to be hidden by the rest of the group).
V3 nearest(const View &v, const std::vector<V3> &ps) {
    V3 e = eye(v);
    return *std::min_element(ps.begin(), ps.end(), [&](V3 a, V3 b) {
        return dot(sub(a, e), sub(a, e)) < dot(sub(b, e), sub(b, e));
    });
}

const double kGlassSpots[4][2] = {{-1.4, 0}, {0, -0.75}, {0, 0.75}, {1.4, 0}};

struct Rect {
    int x0, y0, x1, y1;
    bool holds(Px p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// The screen boxes of the eight glasses. What is seen through a glass is
// mixed with it, so a floor tile there is not plain grey.
std::vector<Rect> glass_boxes(const View &v) {
    std::vector<Rect> out;
    for (const Group &g : kLayout) {
        if (!g.tea) continue;
        for (const auto &a : kGlassSpots) {
            V3 c = in_group(g, a[0], a[1], 0);
            Rect r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
            for (int k = 0; k < 8; k++) {
                V3 p{c.x + (k & 1 ? 0.1 : -0.1), c.y + (k & 2 ? 0.1 : -0.1), k & 4 ? 2.31 : 2.01};
                Px q = project(v, p);
                r = {std::min(r.x0, q.x - 2), std::min(r.y0, q.y - 2), std::max(r.x1, q.x + 2),
                     std::max(r.y1, q.y + 2)};
            }
            out.push_back(r);
        }
    }
    return out;
}

bool behind_glass(const std::vector<Rect> &boxes, Px p) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Rect &r) { return r.holds(p); });
}

// ---------------------------------------------------------------------------
// Colours

using xh::Hsv;
using xh::hsv;

double lum(Rgb c) { return (c.r + c.g + c.b) / 3.0; }

bool grey(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 6; }

bool of_hue(Rgb c, double hue, double tolerance, double min_sat = 0.4, double min_value = 25) {
    Hsv x = hsv(c);
    if (x.s < min_sat || x.v < min_value) return false;
    double d = std::fabs(x.h - hue);
    return std::min(d, 360 - d) <= tolerance;
}

// The wood of the table tops (0.5, 0.4, 0.2) and of the legs (0.3, 0.2, 0.1).
bool wood(Rgb c) { return of_hue(c, 38, 14); }
// The teapot's and the plate's metal (0.6, 0.75, 0.95).
bool metal(Rgb c) { return of_hue(c, 214, 16, 0.2); }
bool red(Rgb c) { return of_hue(c, 0, 20, 0.6); }

std::string str(Rgb c) {
    char buf[48];
    snprintf(buf, sizeof buf, "(%d, %d, %d)", c.r, c.g, c.b);
    return buf;
}

// The colour that most of the 3 x 3 pixels around p share, if most do.
bool steady(const Image &img, Px p, Rgb &out, int tol = 6) {
    if (p.x < 1 || p.y < 1 || p.x >= img.w - 1 || p.y >= img.h - 1) return false;
    Rgb c = img.at(p.x, p.y);
    int same = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            Rgb o = img.at(p.x + dx, p.y + dy);
            if (std::abs(o.r - c.r) <= tol && std::abs(o.g - c.g) <= tol &&
                std::abs(o.b - c.b) <= tol)
                same++;
        }
    out = c;
    return same >= 8;
}

// A copy of a picture with small crosses where a test looked, for a person.
struct Marks {
    Image img;
    void at(Px p, Rgb c) {
        for (int k = -4; k <= 4; k++) {
            put(p.x + k, p.y, c);
            put(p.x, p.y + k, c);
        }
    }
    void put(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
        size_t i = ((size_t)y * img.w + x) * 3;
        img.rgb[i] = (uint8_t)c.r;
        img.rgb[i + 1] = (uint8_t)c.g;
        img.rgb[i + 2] = (uint8_t)c.b;
    }
};

const Rgb kMark = {255, 0, 255};

// ---------------------------------------------------------------------------
// The pictures looked at: the view bistro opens with, and one from almost
// straight above (the toolkit opens at a given view when Q4V_CAMERA is set).

struct Scene {
    const char *name;
    View view;
    const char *camera;  // the Q4V_CAMERA value, or null for bistro's own
    // Floor tiles next to the corner that this view shows.
    std::vector<std::array<int, 2>> corner_neighbours;
    // Edges of the floor this view shows: a point just inside each, and the
    // step outwards.
    std::vector<std::array<V3, 2>> edges;
};

const Scene kScenes[2] = {
    // From here the far edge is partly hidden by the furniture, the near edge
    // x = 6 lies below the picture and the corner's neighbour along y lies
    // behind the first tea table.
    {"start",
     kStart,
     nullptr,
     {{1, 0}},
     {{{{-5.9, 0, 0}, {-0.3, 0, 0}}},
      {{{0, -5.9, 0}, {0, -0.3, 0}}},
      {{{0, 5.9, 0}, {0, 0.3, 0}}}}},
    {"top",
     {0.0, 1.55, 20.0, 40.0, 768, 512},
     "camera target=0,0,0 theta=0 phi=1.55 d=20 fovy=40",
     {{1, 0}, {0, 1}},
     {{{{-5.9, 0, 0}, {-0.3, 0, 0}}},
      {{{5.9, 0, 0}, {0.3, 0, 0}}},
      {{{0, -5.9, 0}, {0, -0.3, 0}}},
      {{{0, 5.9, 0}, {0, 0.3, 0}}}}},
};

// The first settled picture of bistro at a scene's view, taken once per test
// process. bistro is ended right away; whatever it drew, it may print
// nothing: with MESA_DEBUG set, a GL error in any frame would show.
const Image *picture(const Scene &sc) {
    static std::map<std::string, Image> shots;
    auto it = shots.find(sc.name);
    if (it != shots.end()) return &it->second;
    std::map<std::string, std::string> env;
    if (sc.camera) env["Q4V_CAMERA"] = sc.camera;
    xh::App app(xh::program_path("bistro"), {}, env);
    if (!app.wait_window()) {
        ADD_FAILURE() << "bistro showed no window";
        return nullptr;
    }
    Image img = app.grab_settled();
    img.save_png(xh::artifact_path(std::string("bistro-") + sc.name + ".png"));
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
    EXPECT_EQ(app.err(), "");
    EXPECT_EQ(app.out(), "");
    if (img.w != sc.view.w || img.h != sc.view.h) {
        ADD_FAILURE() << "picture is " << img.w << " x " << img.h;
        return nullptr;
    }
    return &shots.emplace(sc.name, img).first->second;
}

// The centre of tile (i, j): i along x, j along y, (0, 0) at (-6, -6).
V3 tile_centre(int i, int j) { return {-6 + 0.6 * (i + 0.5), -6 + 0.6 * (j + 0.5), 0}; }

TEST(BistroPicture, FloorIsALitTwentyByTwentyCheckerboard) {
    for (const Scene &sc : kScenes) {
        SCOPED_TRACE(std::string(sc.name) + " view");
        const Image *shot = picture(sc);
        ASSERT_NE(shot, nullptr);
        const Image &img = *shot;
        Marks marks{img};
        // The grey of every tile whose centre shows floor (not furniture).
        double level[20][20];
        int seen = 0;
        auto glasses = glass_boxes(sc.view);
        for (int i = 0; i < 20; i++)
            for (int j = 0; j < 20; j++) {
                level[i][j] = -1;
                Rgb c;
                Px p = project(sc.view, tile_centre(i, j));
                if (!behind_glass(glasses, p) && steady(img, p, c, 3) && grey(c)) {
                    level[i][j] = lum(c);
                    seen++;
                    marks.at(p, kMark);
                }
            }
        marks.img.save_png(xh::artifact_path(std::string("bistro-") + sc.name + "-tiles.png"));
        // Most of the floor shows; the furniture hides the rest.
        EXPECT_GE(seen, 200);

        // Next to each other, a tile with i + j odd (0.7) is lit more than
        // twice as bright as one with i + j even (0.3), wherever the light is.
        int pairs = 0;
        for (int i = 0; i < 20; i++)
            for (int j = 0; j < 20; j++) {
                const int next[2][2] = {{i + 1, j}, {i, j + 1}};
                for (const auto &n : next) {
                    if (n[0] >= 20 || n[1] >= 20 || level[i][j] < 0 || level[n[0]][n[1]] < 0)
                        continue;
                    bool odd = (i + j) % 2;
                    double light = odd ? level[i][j] : level[n[0]][n[1]];
                    double dark = odd ? level[n[0]][n[1]] : level[i][j];
                    EXPECT_GT(light, 1.8 * dark)
                        << "tiles " << i << "," << j << " and " << n[0] << "," << n[1];
                    pairs++;
                }
            }
        EXPECT_GE(pairs, 300);

        // The corner at (-6, -6) is dark, its neighbours light.
        ASSERT_GT(level[0][0], 0) << "corner tile hidden";
        for (const auto &n : sc.corner_neighbours) {
            ASSERT_GT(level[n[0]][n[1]], 0) << "tile " << n[0] << "," << n[1] << " hidden";
            EXPECT_GT(level[n[0]][n[1]], 1.8 * level[0][0]) << "tile " << n[0] << "," << n[1];
        }

        // Lit from above on its upper side: ambient light alone would leave
        // the light tiles near 0.7 x 0.25 x (0.5 + 0.2) of full white, 31.
        for (int i = 0; i < 20; i++)
            for (int j = 0; j < 20; j++) {
                if ((i + j) % 2 && level[i][j] >= 0) {
                    EXPECT_GT(level[i][j], 90) << i << "," << j;
                }
            }
    }
}

TEST(BistroPicture, FloorEndsAtSixInEveryDirection) {
    for (const Scene &sc : kScenes) {
        SCOPED_TRACE(std::string(sc.name) + " view");
        const Image *shot = picture(sc);
        ASSERT_NE(shot, nullptr);
        const Image &img = *shot;
        Marks marks{img};
        Rgb background = img.at(4, 4);  // beyond the floor in both views
        auto glasses = glass_boxes(sc.view);
        // Wherever floor shows just inside an edge, none shows just outside.
        for (const auto &e : sc.edges) {
            V3 in0 = e[0], step = e[1];
            SCOPED_TRACE("edge through " + std::to_string(in0.x) + "," + std::to_string(in0.y));
            int shown = 0;
            for (double t = -5.7; t <= 5.7; t += 0.3) {
                V3 in = in0;
                (step.x != 0 ? in.y : in.x) = t;
                V3 out = {in.x + step.x, in.y + step.y, 0};
                Px pi = project(sc.view, in), po = project(sc.view, out);
                if (pi.x < 0 || pi.y < 0 || pi.x >= img.w || pi.y >= img.h) continue;
                if (behind_glass(glasses, pi) || behind_glass(glasses, po)) continue;
                Rgb ci = img.at(pi.x, pi.y), co = img.at(po.x, po.y);
                if (!grey(ci) || lum(ci) < lum(background) + 20) continue;  // not floor
                shown++;
                marks.at(pi, kMark);
                marks.at(po, {0, 255, 255});
                // Background, or furniture standing near the edge; never floor.
                EXPECT_FALSE(grey(co) && lum(co) > lum(background) + 20)
                    << "floor beyond " << in.x << "," << in.y << ": " << str(co);
            }
            EXPECT_GE(shown, 5);
        }
        marks.img.save_png(xh::artifact_path(std::string("bistro-") + sc.name + "-edges.png"));
    }
}

TEST(BistroPicture, TableGroupsStandWhereTheLayoutPutsThem) {
    for (const Scene &sc : kScenes) {
        SCOPED_TRACE(std::string(sc.name) + " view");
        const Image *shot = picture(sc);
        ASSERT_NE(shot, nullptr);
        const Image &img = *shot;
        Marks marks{img};
        for (const Group &g : kLayout) {
            SCOPED_TRACE("group at " + std::to_string(g.x) + "," + std::to_string(g.y));
            // The table top, 2 high: wood near its four corners, which also
            // shows which way it is turned, and at spots clear of everything
            // on it (the teapot and glasses, or the plate at (0.5, 0.2)).
            std::vector<std::array<double, 2>> spots = {
                {1.65, 0.85}, {1.65, -0.85}, {-1.65, -0.85}, {-1.65, 0.85}};
            if (g.tea)
                spots.insert(spots.end(),
                             {{-0.8, -0.45}, {-0.8, 0.45}, {0.85, -0.45}, {0.85, 0.45}});
            else
                spots.insert(spots.end(),
                             {{-0.9, -0.5}, {-0.9, 0.5}, {1.3, -0.5}, {1.3, 0.6}, {0, 0}});
            // Seen from the side, the near corners hang over the chairs.
            for (const auto &s : spots) {
                Px p = project(sc.view, in_group(g, s[0], s[1], 2.0));
                Rgb c = img.at(p.x, p.y);
                marks.at(p, kMark);
                bool corner = std::fabs(s[0]) > 1.6;
                if (corner && sc.view.phi < 1) continue;
                EXPECT_TRUE(wood(c)) << "no table top at " << s[0] << "," << s[1] << ": " << str(c);
            }

            // What stands on it: the teapot's metal at a tea table's centre;
            // on a fruit table the red fruit on top of the plate and the
            // metal of the plate's rim.
            if (g.tea) {
                Px p = project(sc.view, in_group(g, 0, 0, 2.225));
                Rgb c = img.at(p.x, p.y);
                marks.at(p, {0, 255, 255});
                EXPECT_TRUE(metal(c)) << "teapot " << str(c);
            } else {
                V3 plate = in_group(g, 0.5, 0.2, 2.1);
                Px f = project(sc.view, {plate.x, plate.y, plate.z + 0.4 * 0.74});
                Rgb c = img.at(f.x, f.y);
                marks.at(f, {0, 255, 255});
                EXPECT_TRUE(red(c)) << "top fruit " << str(c);
                // The rim on the side that faces the camera.
                V3 e = unit(sub(eye(sc.view), plate));
                double h = std::hypot(e.x, e.y);
                Px r =
                    project(sc.view, {plate.x + 0.4 * e.x / h, plate.y + 0.4 * e.y / h, plate.z});
                Rgb rc = img.at(r.x, r.y);
                marks.at(r, {0, 255, 255});
                EXPECT_TRUE(metal(rc)) << "plate rim " << str(rc);
            }
        }
        marks.img.save_png(xh::artifact_path(std::string("bistro-") + sc.name + "-groups.png"));
    }
}

// The round legs are clockwise tubes under a non-uniform scale: each shows
// across its whole width, shaded smoothly from its lit side to its dark
// side, where a square leg shows flat faces. Only the side view shows them.
TEST(BistroPicture, RoundLegsShowAsShadedTubes) {
    const Scene &sc = kScenes[0];
    const Image *shot = picture(sc);
    ASSERT_NE(shot, nullptr);
    const Image &img = *shot;
    Marks marks{img};
    V3 e = eye(sc.view), right = unit(cross(sub({0, 0, 0}, e), {0, 0, 1}));
    for (const Group &g : kLayout) {
        SCOPED_TRACE(g.tea ? "square legs" : "round legs");
        // The table leg nearest the camera, low down, where no top hides it.
        std::vector<V3> legs;
        const double at[4][2] = {{1.6, 0.8}, {1.6, -0.8}, {-1.6, -0.8}, {-1.6, 0.8}};
        for (const auto &a : at) legs.push_back(in_group(g, a[0], a[1], 0.6));
        V3 leg = nearest(sc.view, legs);
        Px c = project(sc.view, leg);
        marks.at({c.x, c.y - 8}, kMark);
        // The run of wood-coloured pixels across the leg's centre.
        auto is_wood = [&](int x) { return of_hue(img.at(x, c.y), 32, 16, 0.4, 10); };
        ASSERT_TRUE(is_wood(c.x)) << "no leg at " << c.x << "," << c.y << ": "
                                  << str(img.at(c.x, c.y));
        int x0 = c.x, x1 = c.x;
        while (x0 > 0 && is_wood(x0 - 1)) x0--;
        while (x1 < img.w - 1 && is_wood(x1 + 1)) x1++;
        double r = g.tea ? 0.1 * std::sqrt(2.0) : 0.12;  // the widest half-width
        Px a = project(sc.view, {leg.x - r * right.x, leg.y - r * right.y, leg.z});
        Px b = project(sc.view, {leg.x + r * right.x, leg.y + r * right.y, leg.z});
        int width = x1 - x0 + 1, widest = b.x - a.x + 1;
        EXPECT_LE(width, widest + 2);
        EXPECT_GE(width, g.tea ? widest * 0.7 - 2 : widest - 3);
        std::vector<int> levels;
        int lo = 255, hi = 0;
        for (int x = x0; x <= x1; x++) {
            int v = img.at(x, c.y).r;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (std::find(levels.begin(), levels.end(), v) == levels.end()) levels.push_back(v);
        }
        if (g.tea) {
            EXPECT_LE(levels.size(), 4u) << "a block has flat faces";
        } else {
            EXPECT_GE(levels.size(), 6u) << "a tube is shaded across";
            EXPECT_GE(hi, 1.5 * lo) << "one side lit more than the other";
        }
    }
    marks.img.save_png(xh::artifact_path("bistro-start-legs.png"));
}

// A glass lets what is behind it show through. Its material is bluish white
// (blue a ninth above red) under a white light, so an opaque glass would show
// blue at least a tenth above red; half mixed with the warm wood behind it,
// the blue excess goes. It must also be lighter than the bare wood. From the
// side the wall is in front of the wood; from above, the base.
TEST(BistroPicture, GlassesBlendOverTheTableTop) {
    for (const Scene &sc : kScenes) {
        SCOPED_TRACE(std::string(sc.name) + " view");
        const Image *shot = picture(sc);
        ASSERT_NE(shot, nullptr);
        const Image &img = *shot;
        Marks marks{img};
        int checked = 0;
        for (const Group &g : kLayout) {
            if (!g.tea) continue;
            for (const auto &a : kGlassSpots) {
                SCOPED_TRACE("glass at " + std::to_string(a[0]) + "," + std::to_string(a[1]));
                // Halfway up the glass, and a bit of bare top beside it.
                Px p = project(sc.view, in_group(g, a[0], a[1], 2.01 + 0.15));
                double sx = a[0] == 0 ? 0.35 : 0, sy = a[0] == 0 ? 0 : 0.35;
                Px w = project(sc.view, in_group(g, a[0] + sx, a[1] + sy, 2.0));
                Rgb c = img.at(p.x, p.y), top = img.at(w.x, w.y);
                marks.at(p, kMark);
                marks.at(w, {0, 255, 255});
                ASSERT_TRUE(wood(top)) << "table top beside the glass " << str(top);
                EXPECT_GT(lum(c), lum(top) + 20) << str(c) << " over " << str(top);
                EXPECT_LT(c.b - c.r, 0.05 * c.r) << str(c) << " over " << str(top);
                EXPECT_LT(c.r, 230) << "not washed out";
                checked++;
            }
        }
        EXPECT_EQ(checked, 8);
        marks.img.save_png(xh::artifact_path(std::string("bistro-") + sc.name + "-glasses.png"));
    }
}

// ---------------------------------------------------------------------------
// Frames after input, and the ways bistro ends

TEST(Bistro, RedrawsWithoutGLErrorsWhileTheCameraMoves) {
    xh::App app(xh::program_path("bistro"));
    ASSERT_TRUE(app.wait_window());
    Image first = app.grab_settled();
    // Orbit, zoom and pan: every move makes the scene draw again.
    app.drag(384, 200, 520, 260, 1);
    Image orbited = app.grab_settled();
    app.wheel(384, 256, 3);
    Image zoomed = app.grab_settled();
    app.drag(384, 256, 300, 300, 2);
    Image panned = app.grab_settled();
    app.resize(600, 400);
    Image resized = app.grab_settled();
    orbited.save_png(xh::artifact_path("bistro-orbited.png"));
    EXPECT_GT(first.diff(orbited, 8), 10000);
    EXPECT_GT(orbited.diff(zoomed, 8), 10000);
    EXPECT_GT(zoomed.diff(panned, 8), 10000);
    EXPECT_EQ(resized.w, 600);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
    EXPECT_EQ(app.err(), "") << "GL errors or warnings";
    EXPECT_EQ(app.out(), "");
}

TEST(Bistro, EscapeAndTheCloseButtonEndItQuietly) {
    const char *ways[] = {"Escape", "close button"};
    for (const char *way : ways) {
        SCOPED_TRACE(way);
        xh::App app(xh::program_path("bistro"));
        ASSERT_TRUE(app.wait_window());
        if (std::string(way) == "Escape")
            app.key("Escape");
        else
            app.close_button();
        EXPECT_EQ(app.wait_exit(5.0), 0);
        EXPECT_FALSE(app.running());
        EXPECT_EQ(app.out(), "");
        EXPECT_EQ(app.err(), "");
    }
}

TEST(Bistro, WindowIsNamedAfterTheProgram) {
    xh::App app(xh::program_path("bistro"));
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(app.title(), "bistro");
    EXPECT_EQ(app.width(), 768);
    EXPECT_EQ(app.height(), 512);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

}  // namespace
