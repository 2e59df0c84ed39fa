// Whether the program's code ran since the frame last looked: an action, a
// pointer, click or anim function may leave any GL state behind, which the
// next frame repairs before it draws (loop.cpp). Any module that runs the
// program's code notes it here; only the frame takes it. No window, no GL.
#pragma once

namespace q4v {

// The program's code is about to run (or just ran).
void note_callbacks_ran();
// Whether it ran since the last call (the init function counts, before the
// first frame); clears the note.
bool take_callbacks_ran();

}  // namespace q4v
