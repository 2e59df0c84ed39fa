// The bare baseline's one picture: the frame just drawn, as a PNG.
#pragma once

#include <string>

// Saves the back buffer (width x height) as "<program>-NNNN.png" in `dir`,
// NNNN the first number whose file does not exist yet, and says so on
// stderr as the toolkit does ("<program>: saved <path>").
void bare_save_frame(const std::string &program, const std::string &dir, int width, int height);
