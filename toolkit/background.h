// The colour every frame is cleared to.
#pragma once

namespace q4v {

struct Background {
    float rgba[4] = {0.13f, 0.14f, 0.16f, 1.0f};
};

Background &background();

}  // namespace q4v
