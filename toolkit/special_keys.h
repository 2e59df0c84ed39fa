// The program's actions on special keys (arrows, paging and editing keys,
// F1 to F12). Like a printable key, a special key the program binds is the
// program's, with any modifiers: the toolkit's own use of it is given up.
#pragma once

namespace q4v {

// The bindings are state().special_keys.

// Whether `key` is one of the Q4V_KEY_ constants.
bool is_special_key(int key);

// What the viewer does with the key when the program leaves it, or null.
const char *special_key_use(int key);

}  // namespace q4v
