// The font atlas of the controls: it holds only the characters that the
// texts on screen use, and is rebuilt between frames when a text brings
// characters it lacks. Every text that the controls show passes through
// font_cover first.
#pragma once

#include <string>

namespace q4v {

// Reads the font file and registers the toolkit's own characters. The atlas
// itself is built at the first frame, once the program's texts are known.
void font_init(float scale);

// Registers the characters of a UTF-8 text: the next frame's atlas shows
// them. A character the font lacks is said once, with its code point, and
// shows as the replacement mark. Costs one set look-up per character when
// nothing is new, so it may be called for a text at every frame.
void font_cover(const std::string &utf8);

// Between two frames (never inside one): builds the atlas again if a text
// brought new characters, and its texture with it. True when it did.
bool font_update();

// Whether a text registered since the last font_update brings characters
// the atlas does not hold yet (they show as the mark until it is rebuilt).
bool font_stale();

// Counts the atlases built so far; a picture of the controls drawn with an
// older one is out of date.
unsigned font_generation();

// The end of Dear ImGui's context: the font data is released.
void font_shutdown();

}  // namespace q4v
