// Pivot where you click: a double-click on drawn geometry makes the point
// under the pointer the camera's target, so the view turns about it from
// then on. The point is read right after the frame's scene is drawn (the
// picture the user clicked on), by the same depth read as a click's. The
// eye stays where it is and the view turns to the new target in a flight,
// so the picture never jumps; on the background nothing happens. A point
// farther than the far plane lets the camera be (a backdrop) is the one
// case where the eye moves: the camera's distance is held within the
// clipping planes, as every camera move holds it, so the eye comes along
// its line of sight rather than leave the new target clipped away. Owns the
// double-click waiting for its frame; calls pick's depth read and the
// flight.
#include "pivot.h"

#include "flight.h"
#include "loop_requests.h"
#include "pick.h"
#include "resets.h"

namespace q4v {
namespace {

// A double-click on the scene, waiting for its frame's depth.
struct PivotState {
    bool pending = false;
    int x = 0, y = 0;
};
PivotState g_pivot;
const bool g_pivot_reset = on_reset([] { g_pivot = PivotState{}; });

PivotState &pv() { return g_pivot; }

}  // namespace

void pivot_at(int x, int y) {
    pv().pending = true;
    pv().x = x;
    pv().y = y;
    request_redraw();
}

void pivot_step() {
    PivotState &p = pv();
    if (!p.pending) return;
    p.pending = false;
    Point3 at{};
    if (scene_point_under(p.x, p.y, at)) fly_about(at);
}

}  // namespace q4v
