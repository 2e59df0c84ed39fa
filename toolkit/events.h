// The one route of input (events.cpp). GLUT's callbacks put every event
// here; the frame applies them, in order, before the controls are built,
// handing each to Dear ImGui and to input.h. The queue and what it
// remembers between events are events.cpp's own.
#pragma once

#include "input.h"

namespace q4v {

// A move with a button down (a drag).
void events_move(int x, int y);
// A move with no button down: releases any button still held, and asks
// for a frame only over the controls.
void events_hover(int x, int y);
void events_button(int button, bool down, int x, int y, Mods m);  // Dear ImGui's numbering
void events_wheel(int direction, int x, int y, Mods m);
void events_char(unsigned char c, bool down, Mods m);
void events_special(int key, bool down, Mods m);

// Whether any event waits to be applied.
bool events_waiting();
// Applies what waits, in order; true when events are left for the next
// frame.
bool events_apply();
// Forgets every event waiting and what the queue remembered.
void events_clear();

// The loop's timer while a paste is asked for (paste.h): hands what came
// on, a state line to keep.h, a field's text to the field by typing its
// Ctrl+V again before every event that waited for it (or, unanswered,
// dropping those pastes); false once nothing waits any more.
bool events_paste_step();

}  // namespace q4v
