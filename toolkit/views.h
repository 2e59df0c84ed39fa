// Views to come back to (views.cpp): Ctrl+1 .. Ctrl+9 store the view,
// Alt+1 .. Alt+9 fly back to it. The stored views are views.cpp's own.
#pragma once

namespace q4v {

// True when the key was one of these.
bool views_key(int code, bool ctrl, bool alt);

}  // namespace q4v
