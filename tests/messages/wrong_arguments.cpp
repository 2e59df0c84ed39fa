// A message given arguments that its format does not take: this file must not
// compile with format warnings made errors.
#include "messages.h"

void report(long frames, const char *name) {
#if defined(WRONG_TYPE)
    warn(q4v::Msg::RecordStopped, name);
#elif defined(TOO_FEW)
    warn(q4v::Msg::BadRange, "q4v_Slider", "speed", 1.0);
#elif defined(TOO_MANY)
    warn(q4v::Msg::LostDisplay, name);
#else
    warn(q4v::Msg::RecordStopped, frames);
    warn(q4v::Msg::BadRange, "q4v_Slider", name, 1.0, 0.5);
    warn(q4v::Msg::LostDisplay);
#endif
}
