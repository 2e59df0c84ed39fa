// The line that says why the window shows no scene: the draw function drew
// geometry but none of it landed in the window, or it drew nothing at all.
// A query around the draw function counts the fragments it made (with
// pipeline statistics, so that a program's own occlusion queries never meet
// the toolkit's; samples passed where those are missing); its result is
// read a frame later, so the GL never waits for it. Only when a frame made
// none is the draw function measured, to tell an empty scene from one out
// of view, and while it stays so, once a second at most. A scene drawn only
// in a way that cannot be measured gets no line. The line is one of the controls' overlays; it is
// never in a saved picture. Owns its queries and the line; calls framing
// (to measure the scene), the camera and the GL door.
#define GL_GLEXT_PROTOTYPES 1
#include "in_view.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "camera.h"
#include "framing.h"
#include "gl_state.h"
#include "loop_requests.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

constexpr long kRecountFrames = 60;

// Whether the last frames drew anything into the window.
enum class Notice { Clear, OutOfView, BelowAPixel, NothingDrawn };
struct InViewState {
    unsigned queries[2] = {0, 0};
    bool pending[2] = {false, false};
    int next = 0;
    int support = -1;         // -1 not asked yet, 0 no occlusion queries, 1 yes
    unsigned target = 0;      // what the queries count
    bool unmeasured = false;  // the last measure could not tell
    Notice notice = Notice::Clear;
    long checked_frame = -1000;  // when the draw function was last run for a count
    bool waiting = false;        // the last query's answer is not in: no new one until it is
};
InViewState g_in_view;
const bool g_in_view_reset = on_reset([] { g_in_view = InViewState{}; });

InViewState &iv() { return g_in_view; }

bool supported() {
    InViewState &v = iv();
    if (v.support < 0) {
        v.support = gl_version() >= 15 ? 1 : 0;
        if (v.support) glGenQueries(2, v.queries);
        v.target = gl_has_extension("GL_ARB_pipeline_statistics_query")
                       ? GL_FRAGMENT_SHADER_INVOCATIONS_ARB
                       : GL_SAMPLES_PASSED;
    }
    return v.support == 1;
}

// A scene that is in view and yet wrote no sample is one too small to
// cover a pixel's centre: the sphere about it, seen by the frame's camera,
// spans less than a pixel.
bool below_a_pixel(const Point3 &c, double r) {
    const State &s = state();
    const double *v = view_matrix();
    const double *p = projection_matrix();
    double eye[4], clip[4];
    for (int row = 0; row < 4; ++row)
        eye[row] = v[row] * c.x + v[4 + row] * c.y + v[8 + row] * c.z + v[12 + row];
    for (int row = 0; row < 4; ++row)
        clip[row] =
            p[row] * eye[0] + p[4 + row] * eye[1] + p[8 + row] * eye[2] + p[12 + row] * eye[3];
    double w = clip[3];
    bool inside = w > 0 && std::fabs(clip[0]) <= w && std::fabs(clip[1]) <= w &&
                  std::fabs(clip[2]) <= w;
    double pixels = w > 0 ? r * std::fabs(p[5]) / w * s.height / 2.0 : HUGE_VAL;
    return inside && pixels < 1.0;
}

void decide(GLuint samples) {
    State &s = state();
    InViewState &v = iv();
    Notice before = v.notice;
    bool recount = (v.notice == Notice::Clear && !v.unmeasured) ||
                   s.frames - v.checked_frame >= kRecountFrames;
    if (samples > 0) {
        v.notice = Notice::Clear;
        v.unmeasured = false;
    } else if (recount) {
        v.checked_frame = s.frames;
        Point3 c{};
        double r = 0;
        SceneSeen seen = scene_seen(&c, &r);
        v.notice = seen == SceneSeen::Some
                       ? (below_a_pixel(c, r) ? Notice::BelowAPixel : Notice::OutOfView)
                   : seen == SceneSeen::Nothing ? Notice::NothingDrawn
                                                : Notice::Clear;
        v.unmeasured = seen == SceneSeen::Unknown;
    }
    if (v.notice != before) request_redraw();
}

}  // namespace

void view_check_read() {
    if (!state().draw || !supported()) return;
    InViewState &v = iv();
    int last = 1 - v.next;
    if (!v.pending[last]) return;
    GLuint available = 0;
    glGetQueryObjectuiv(v.queries[last], GL_QUERY_RESULT_AVAILABLE, &available);
    // Not there yet (a busy GL): this frame starts no query of its own, and
    // the next frame, asked for here so that the line never waits for input
    // to be put right, asks again about the same one.
    v.waiting = !available;
    if (v.waiting) return request_redraw();
    GLuint samples = 0;
    glGetQueryObjectuiv(v.queries[last], GL_QUERY_RESULT, &samples);
    v.pending[last] = false;
    decide(samples);
}

void view_check_begin() {
    if (!supported() || iv().waiting) return;
    glBeginQuery(iv().target, iv().queries[iv().next]);
}

void view_check_end() {
    if (!supported() || iv().waiting) return;
    InViewState &v = iv();
    glEndQuery(v.target);
    v.pending[v.next] = true;
    v.next = 1 - v.next;
}

const char *view_notice() {
    // Never in a saved picture: one with the controls is read after this
    // frame's overlays are drawn, so the line stays off that frame.
    const State &s = state();
    bool last_counted = s.settings.frames > 0 && s.frames + 1 >= s.settings.frames;
    bool saved_with_controls = (s.capture_requested && s.capture_with_controls) ||
                               (last_counted && s.settings.frames_controls);
    if (saved_with_controls) return nullptr;
    switch (iv().notice) {
    case Notice::OutOfView: return "nothing of the scene is in view: F8 shows all of it";
    case Notice::BelowAPixel: return "the scene is smaller than a pixel: F8 frames it";
    case Notice::NothingDrawn: return "the draw function drew nothing";
    case Notice::Clear: break;
    }
    return nullptr;
}

}  // namespace q4v
