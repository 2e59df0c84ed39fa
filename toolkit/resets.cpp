// The list of reset functions that reset_state() runs (resets.h). It calls
// nothing of the toolkit, so that every module, the log and the state
// record included, may join it.
#include "resets.h"

#include <vector>

namespace q4v {
namespace {

// Made on first use, so that a module's static initialiser may join it
// whatever the order the library's files are loaded in.
std::vector<ResetFunction> &resets() {
    static std::vector<ResetFunction> list;
    return list;
}

}  // namespace

bool on_reset(ResetFunction reset) {
    resets().push_back(reset);
    return true;
}

void run_resets() {
    for (ResetFunction reset : resets()) reset();
}

}  // namespace q4v
