// Keys held down (q4v_IsKeyDown): each key from its press to its release,
// told apart from X's auto-repeat, and released when the window loses the
// keyboard focus. A key the program asks about is taken from the viewer.
#pragma once

namespace q4v {

// The keys down now are held_keys.cpp's own; the keys the program asked
// about are state().held_asked, which the help and the bindings read.

// When the window opens: X is asked to send no release for a key's
// auto-repeat, so that a held key gives one press, its repeats as presses,
// and one release.
void held_keys_start();

// As the queue hands over a key (events.cpp): a character or a special key
// (GLUT's numbers) pressed or released. Presses that go to a text field are
// not given.
void held_key_event(bool character, int code, bool down);

// Whether the program asked about the key, which takes it from the viewer.
bool held_key_taken(unsigned char character);
bool held_special_taken(int key);

}  // namespace q4v
