// The controls drawn only when they change (see internal.h). The texture
// holds the controls premultiplied by their alpha: colour c·a + C·(1 - a)
// and alpha a + A·(1 - a) for each layer Dear ImGui draws, so that one
// blend of it over the scene (C + scene·(1 - A)) gives what the layers
// blended one by one give. Where one layer covers a pixel (most of a
// panel's background, opaque handles and glyphs) the two are equal to the
// bit; where translucent layers stack (a slider's track on the panel, a
// border, the soft edge of a glyph on a track) each way rounds to 8 bits at
// different steps, and the two may differ by one or two levels.
//
// It owns the cache's record (the texture, its framebuffer, what it holds
// and the look it was last built with); it is handed the look by the
// controls' frame and calls back into none of the controls' files, only
// Dear ImGui, the GL door and the state record.
#define GL_GLEXT_PROTOTYPES 1
#include <imgui.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gl_state.h"
#include "internal.h"
#include "resets.h"
#include "same_bits.h"
#include "state.h"

namespace q4v {
namespace {

// The controls' pixels, kept in a texture between the frames that change
// them and blended over each frame's scene.
struct UiCache {
    enum class Mode { Unknown, Cached, Replay, Direct } mode = Mode::Unknown;
    unsigned framebuffer = 0, texture = 0;
    int width = 0, height = 0;  // the texture's size
    std::vector<Rect> rects;    // where it holds pixels, in window pixels; no two overlap
    // Each draw list of the last fill, by what it draws and where: a list
    // found again unchanged is not drawn again.
    struct Drawn {
        unsigned long long sum = 0;
        Rect box;
    };
    std::vector<Drawn> drawn;
    long builds = 0;                   // Dear ImGui frames built so far
    unsigned long long filled_px = 0;  // texture pixels drawn again so far
    UiLook look;                       // as the controls were last built
    int settle = 0;                    // frames still to build after a change
    // The first picture of the controls was drawn directly: the texture is
    // made from the next frame on (see ui_cache_draw).
    bool drew_direct = false;
    // The buttons as Dear ImGui last saw them, and whether the pointer was
    // over a panel or Dear ImGui held it (a hovered panel, a press it owns).
    bool mouse_down[3] = {false, false, false};
    bool mouse_on_controls = false;
};
UiCache g_cache;
const bool g_cache_reset = on_reset([] { g_cache = UiCache{}; });

using Mode = UiCache::Mode;

// The frames Dear ImGui takes to settle after a change: an auto-sized
// panel is measured in one frame and sized in the next, and hover states
// follow a frame behind.
constexpr int kSettleFrames = 2;

UiCache &cache() { return g_cache; }

// Entry points of framebuffer objects, from the core (or
// GL_ARB_framebuffer_object) or from GL_EXT_framebuffer_object; like the
// other caches of GL entry points, outside the state record.
struct Framebuffers {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC del = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC texture_2d = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blend_separate = nullptr;
    // The extension's binding takes names that glGenFramebuffers did not
    // make, so the cache's framebuffer can have one of the toolkit's own.
    PFNGLBINDFRAMEBUFFEREXTPROC bind_any_name = nullptr;
    GLenum target = GL_DRAW_FRAMEBUFFER;  // where the controls are drawn to
    GLenum binding = GL_DRAW_FRAMEBUFFER_BINDING;
} g_fb;

template <class F>
F entry(const char *name, const char *suffix) {
    std::string full = std::string(name) + suffix;
    return gl_entry_point<F>(full.c_str());
}

bool load_framebuffers() {
    const char *suffix = nullptr;
    if (gl_version() >= 30 || gl_has_extension("GL_ARB_framebuffer_object")) {
        suffix = "";
    } else if (gl_has_extension("GL_EXT_framebuffer_object")) {
        suffix = "EXT";
        // The extension has one binding for drawing and reading.
        g_fb.target = GL_FRAMEBUFFER_EXT;
        g_fb.binding = GL_FRAMEBUFFER_BINDING_EXT;
    } else {
        return false;
    }
    g_fb.gen = entry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers", suffix);
    g_fb.del = entry<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers", suffix);
    g_fb.bind = entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer", suffix);
    g_fb.texture_2d = entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D", suffix);
    g_fb.status = entry<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus", suffix);
    if (gl_has_extension("GL_EXT_framebuffer_object"))
        g_fb.bind_any_name = entry<PFNGLBINDFRAMEBUFFEREXTPROC>("glBindFramebuffer", "EXT");
    if (gl_version() >= 14)
        g_fb.blend_separate = entry<PFNGLBLENDFUNCSEPARATEPROC>("glBlendFuncSeparate", "");
    else if (gl_has_extension("GL_EXT_blend_func_separate"))
        g_fb.blend_separate = entry<PFNGLBLENDFUNCSEPARATEPROC>("glBlendFuncSeparate", "EXT");
    return g_fb.gen && g_fb.del && g_fb.bind && g_fb.texture_2d && g_fb.status &&
           g_fb.blend_separate;
}

bool same_orbit(const Orbit &a, const Orbit &b) {
    return same_bits(a.theta, b.theta) && same_bits(a.phi, b.phi) && same_bits(a.d, b.d) &&
           same_bits(a.target.x, b.target.x) && same_bits(a.target.y, b.target.y) &&
           same_bits(a.target.z, b.target.z);
}

// Whether the input since the last build can change what the controls
// show: the pointer over a panel now or at the last build, a button
// pressed or released (Dear ImGui must see each of them in its own frame,
// or a press on the scene would reach a panel the drag later crosses), a
// control being dragged, a list open. Moves, drags and wheel turns over the
// scene, and keys that go to the scene, change nothing there; a wheel turn
// Dear ImGui will not see is dropped, so that it does not scroll a panel
// the pointer reaches later.
bool input_reaches_controls(bool on_panel) {
    const UiCache &c = cache();
    ImGuiIO &io = ImGui::GetIO();
    for (int b = 0; b < 3; ++b)
        if (io.MouseDown[b] != c.mouse_down[b]) return true;
    if (c.mouse_on_controls || ImGui::IsAnyItemActive() ||
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        return true;
    if (on_panel) return true;
    io.MouseWheel = 0.0f;
    io.MouseWheelH = 0.0f;
    return false;
}

// Whether two looks show the same: every number to the bit.
bool same_look(const UiLook &a, const UiLook &b) {
    bool same = a.width == b.width && a.height == b.height && a.hidden == b.hidden &&
                a.help == b.help && a.camera_panel == b.camera_panel && a.stats == b.stats &&
                a.paused == b.paused && a.recording == b.recording && a.frames == b.frames &&
                same_bits(a.fps, b.fps) && a.record_seconds == b.record_seconds &&
                same_orbit(a.orbit, b.orbit) && same_bits(a.fovy, b.fovy) &&
                a.controls == b.controls && a.keys == b.keys && a.atlas == b.atlas &&
                a.arrow_target == b.arrow_target && a.notice == b.notice && a.layout == b.layout &&
                a.values.size() == b.values.size();
    for (size_t k = 0; same && k < a.values.size(); ++k) same = same_bits(a.values[k], b.values[k]);
    return same;
}

// The texture and its framebuffer at the window's size; false (and the
// controls drawn directly from then on) when the GL cannot draw into it.
void make_framebuffer(GLuint &name) {
    if (!g_fb.bind_any_name) {
        g_fb.gen(1, &name);
        return;
    }
    // The extension's binding sets the read framebuffer too: it is put back.
    GLint read = 0;
    if (g_fb.target == GL_DRAW_FRAMEBUFFER) glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    name = own_gl_name(GlObject::Framebuffer);
    g_fb.bind_any_name(GL_FRAMEBUFFER_EXT, name);
    if (g_fb.target == GL_DRAW_FRAMEBUFFER)
        g_fb.bind(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

bool make_target(int width, int height) {
    UiCache &c = cache();
    if (c.framebuffer && c.width == width && c.height == height) {
        g_fb.bind(g_fb.target, c.framebuffer);
        return true;
    }
    if (!c.texture) c.texture = own_gl_name(GlObject::Texture);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    {
        // No pixels are given, but a bound unpack buffer would be read from.
        NeutralUnpack unpack;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    if (!c.framebuffer) make_framebuffer(c.framebuffer);
    g_fb.bind(g_fb.target, c.framebuffer);
    g_fb.texture_2d(g_fb.target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.texture, 0);
    bool complete = g_fb.status(g_fb.target) == GL_FRAMEBUFFER_COMPLETE;
    c.width = width;
    c.height = height;
    return complete;
}

// Where a draw list put pixels: the box of its vertices inside its clip
// rectangles, grown to whole pixels.
bool list_box(const ImDrawList &list, int width, int height, Rect &box) {
    if (list.VtxBuffer.Size == 0) return false;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const ImDrawVert &v : list.VtxBuffer) {
        x0 = std::min(x0, v.pos.x);
        y0 = std::min(y0, v.pos.y);
        x1 = std::max(x1, v.pos.x);
        y1 = std::max(y1, v.pos.y);
    }
    float cx0 = 1e30f, cy0 = 1e30f, cx1 = -1e30f, cy1 = -1e30f;
    for (const ImDrawCmd &cmd : list.CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        cx0 = std::min(cx0, cmd.ClipRect.x);
        cy0 = std::min(cy0, cmd.ClipRect.y);
        cx1 = std::max(cx1, cmd.ClipRect.z);
        cy1 = std::max(cy1, cmd.ClipRect.w);
    }
    box.x0 = std::clamp(std::floor(std::max(x0, cx0)), 0.0f, static_cast<float>(width));
    box.y0 = std::clamp(std::floor(std::max(y0, cy0)), 0.0f, static_cast<float>(height));
    box.x1 = std::clamp(std::ceil(std::min(x1, cx1)), 0.0f, static_cast<float>(width));
    box.y1 = std::clamp(std::ceil(std::min(y1, cy1)), 0.0f, static_cast<float>(height));
    return box.x1 > box.x0 && box.y1 > box.y0;
}

bool overlap(const Rect &a, const Rect &b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// One rectangle per panel (a tooltip, say, over its panel is merged with
// it): a pixel blended twice would be wrong, one outside every panel is
// transparent in the texture and blends to itself.
void find_rects(const ImDrawData &data, int width, int height) {
    std::vector<Rect> &rects = cache().rects;
    rects.clear();
    for (int n = 0; n < data.CmdListsCount; ++n) {
        Rect box;
        if (list_box(*data.CmdLists[n], width, height, box)) rects.push_back(box);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (overlap(rects[i], rects[j])) {
                    rects[i] = Rect{
                        std::min(rects[i].x0, rects[j].x0), std::min(rects[i].y0, rects[j].y0),
                        std::max(rects[i].x1, rects[j].x1), std::max(rects[i].y1, rects[j].y1)};
                    rects.erase(rects.begin() + static_cast<long>(j));
                    merged = true;
                }
    }
}

// Dear ImGui's lists drawn as its OpenGL2 renderer draws them (the same
// vertices, clip rectangles and texture), but with the alpha of each layer
// accumulated as coverage.
void draw_lists(const ImDrawData &data, int width, int height, const Rect &within) {
    glEnable(GL_BLEND);
    g_fb.blend_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_SCISSOR_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    ImVec2 pos = data.DisplayPos;
    glOrtho(pos.x, pos.x + data.DisplaySize.x, pos.y + data.DisplaySize.y, pos.y, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList &list = *data.CmdLists[n];
        for (const ImDrawCmd &cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;  // the toolkit sets none
            float x0 = std::max(cmd.ClipRect.x - pos.x, within.x0);
            float y0 = std::max(cmd.ClipRect.y - pos.y, within.y0);
            float x1 = std::min(cmd.ClipRect.z - pos.x, within.x1);
            float y1 = std::min(cmd.ClipRect.w - pos.y, within.y1);
            if (x1 <= x0 || y1 <= y0) continue;
            glScissor(static_cast<int>(x0), static_cast<int>(height - y1),
                      static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
            const ImDrawVert *v = list.VtxBuffer.Data + cmd.VtxOffset;
            const char *base = reinterpret_cast<const char *>(v);
            glVertexPointer(2, GL_FLOAT, sizeof(ImDrawVert), base + IM_OFFSETOF(ImDrawVert, pos));
            glTexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert), base + IM_OFFSETOF(ImDrawVert, uv));
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert),
                           base + IM_OFFSETOF(ImDrawVert, col));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           list.IdxBuffer.Data + cmd.IdxOffset);
        }
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// What a draw list draws, as one number: its vertices, indices and
// commands (clip rectangles, textures, counts). Lists that draw the same
// give the same number.
unsigned long long list_sum(const ImDrawList &list) {
    unsigned long long h = 1469598103934665603ull;
    auto mix = [&h](const void *p, size_t bytes) {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        size_t n = 0;
        for (; n + 8 <= bytes; n += 8) {
            unsigned long long w;
            std::memcpy(&w, b + n, 8);
            h = (h ^ w) * 1099511628211ull;
            h ^= h >> 29;
        }
        for (; n < bytes; ++n) h = (h ^ b[n]) * 1099511628211ull;
        h = (h ^ bytes) * 1099511628211ull;
    };
    mix(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<size_t>(list.VtxBuffer.Size));
    mix(list.IdxBuffer.Data, sizeof(ImDrawIdx) * static_cast<size_t>(list.IdxBuffer.Size));
    for (const ImDrawCmd &cmd : list.CmdBuffer) {
        mix(&cmd.ClipRect, sizeof cmd.ClipRect);
        mix(&cmd.TextureId, sizeof cmd.TextureId);
        unsigned counts[3] = {cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount};
        mix(counts, sizeof counts);
    }
    return h;
}

bool same_rect(const Rect &a, const Rect &b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

bool has(const std::vector<UiCache::Drawn> &lists, const UiCache::Drawn &d) {
    return std::any_of(lists.begin(), lists.end(), [&d](const UiCache::Drawn &e) {
        return e.sum == d.sum && same_rect(e.box, d.box);
    });
}

// Where the texture must be drawn again: where a list that is new or
// changed draws now, and where one that is gone or changed drew before.
// Everything when the texture is new.
std::vector<Rect> stale_rects(const std::vector<UiCache::Drawn> &now, bool fresh, int width,
                              int height) {
    const std::vector<UiCache::Drawn> &before = cache().drawn;
    std::vector<Rect> stale;
    if (fresh) {
        stale.push_back(Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
        return stale;
    }
    for (const UiCache::Drawn &d : now)
        if (!has(before, d)) stale.push_back(d.box);
    for (const UiCache::Drawn &d : before)
        if (!has(now, d)) stale.push_back(d.box);
    return stale;
}

// This frame's controls into the texture, only where they changed; false
// when it cannot be drawn. Each stale rectangle is cleared and every list
// drawn again inside it, in Dear ImGui's order, so that its pixels are
// those of a texture drawn whole.
bool fill(const ImDrawData &data, int width, int height) {
    UiCache &c = cache();
    GLint bound = 0;
    glGetIntegerv(g_fb.binding, &bound);
    bool fresh = !c.framebuffer || c.width != width || c.height != height;
    bool ready = make_target(width, height);
    if (ready) {
        std::vector<UiCache::Drawn> now;
        for (int n = 0; n < data.CmdListsCount; ++n) {
            UiCache::Drawn d;
            if (!list_box(*data.CmdLists[n], width, height, d.box)) continue;
            d.sum = list_sum(*data.CmdLists[n]);
            now.push_back(d);
        }
        std::vector<Rect> stale = stale_rects(now, fresh, width, height);
        if (!stale.empty()) {
            glViewport(0, 0, width, height);
            glEnable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            for (const Rect &r : stale) {
                glScissor(static_cast<int>(r.x0), static_cast<int>(height - r.y1),
                          static_cast<int>(r.x1 - r.x0), static_cast<int>(r.y1 - r.y0));
                glClear(GL_COLOR_BUFFER_BIT);
                draw_lists(data, width, height, r);
                c.filled_px += static_cast<unsigned long long>((r.x1 - r.x0) * (r.y1 - r.y0));
            }
        }
        c.drawn = std::move(now);
        find_rects(data, width, height);
    }
    g_fb.bind(g_fb.target, static_cast<GLuint>(bound));
    if (!ready) ui_cache_release(), c.mode = Mode::Replay;
    return ready;
}

// The texture over the back buffer: one quad per rectangle, each window
// pixel from its own texel.
void composite(int width, int height) {
    const UiCache &c = cache();
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    double w = width, h = height;
    glBegin(GL_QUADS);
    for (const Rect &r : c.rects) {
        double x0 = r.x0, x1 = r.x1, y0 = h - r.y1, y1 = h - r.y0;  // GL's rows go up
        glTexCoord2d(x0 / w, y0 / h);
        glVertex2d(x0, y0);
        glTexCoord2d(x1 / w, y0 / h);
        glVertex2d(x1, y0);
        glTexCoord2d(x1 / w, y1 / h);
        glVertex2d(x1, y1);
        glTexCoord2d(x0 / w, y1 / h);
        glVertex2d(x0, y1);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void ui_cache_init() {
    UiCache &c = cache();
    if (state().settings.ui_direct)
        c.mode = Mode::Direct;
    else
        c.mode = load_framebuffers() ? Mode::Cached : Mode::Replay;
}

bool ui_cache_kept() { return cache().mode == Mode::Cached; }

void ui_cache_release() {
    UiCache &c = cache();
    c.drawn.clear();
    if (c.framebuffer) g_fb.del(1, &c.framebuffer);
    if (c.texture) glDeleteTextures(1, &c.texture);
    c.framebuffer = c.texture = 0;
    c.width = c.height = 0;
    c.rects.clear();
    c.drew_direct = false;
}

bool ui_cache_must_build(bool input, const UiLook &look, bool on_panel, bool typing) {
    UiCache &c = cache();
    if (c.mode == Mode::Direct || (input && input_reaches_controls(on_panel)) ||
        !same_look(c.look, look)) {
        c.settle = kSettleFrames;
        return true;
    }
    if (c.settle > 0) {
        --c.settle;
        return true;
    }
    return typing;
}

void ui_cache_forget() { cache().look.width = -1; }

void ui_cache_built(const UiLook &look, bool on_panel) {
    UiCache &c = cache();
    ++c.builds;
    c.look = look;
    const ImGuiIO &io = ImGui::GetIO();
    for (int b = 0; b < 3; ++b) c.mouse_down[b] = io.MouseDown[b];
    c.mouse_on_controls = on_panel;
}

long ui_cache_builds() { return cache().builds; }
unsigned long long ui_cache_filled_pixels() { return cache().filled_px; }

bool ui_cache_draw(ImDrawData &data, bool built, bool saved) {
    UiCache &c = cache();
    const State &s = state();
    // The first picture of the controls is drawn directly, which takes the
    // one pipeline Dear ImGui's lists need: the texture and the pipelines
    // that fill and blend it come a frame later, from the same lists when
    // the controls were not built again meanwhile. The two ways round to
    // 8 bits at different steps where translucent layers stack, so a
    // picture that is saved with the controls is made the cached way, as
    // every frame after it is.
    bool first = !c.drew_direct;
    c.drew_direct = true;
    if (first && !saved) return false;
    bool due = built || !c.framebuffer || c.width != s.width || c.height != s.height;
    if (due && !fill(data, s.width, s.height)) return false;
    if (!c.rects.empty()) composite(s.width, s.height);
    return true;
}

}  // namespace q4v
