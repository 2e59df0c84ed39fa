// Every line the toolkit prints, in one table, so that the wording stays
// uniform and each message is easy to find and test.
#pragma once

// X(id, policy, printf format). Each line is printed as
// "<program>: <message>". The policy says when a line is printed: Every
// time for what the user asked for (a camera line, a saved picture, a
// recording), Once for a warning about a misuse, so that a bad call made at
// every frame says so once instead of sixty times a second. A line about a
// call starts with the operation's name and a colon, which the callers pass
// as `__func__`.
#define Q4V_MESSAGES(X)                                                                            \
    X(NoDisplay, Once,                                                                             \
      "cannot open the X display %s; set DISPLAY or run under a virtual X server "                 \
      "(Xvfb)")                                                                                    \
    X(LostDisplay, Once, "lost the connection to the X server; ending")                            \
    X(NotInitialised, Once, "%s: called before q4v_InitWindow; call ignored")                      \
    X(AlreadyInitialised, Once, "%s: called again; call ignored")                                  \
    X(LoopOver, Once, "%s: called after the main loop ended; call ignored")                        \
    X(MainStartAgain, Once, "%s: called again; call ignored")                                      \
    X(NullArgument, Once, "%s: %s is null; call ignored")                                          \
    X(EmptyLabel, Once, "%s: the label is empty; call ignored")                                    \
    X(BadRange, Once, "%s: \"%s\": min (%g) is not below max (%g); call ignored")                  \
    X(BadNumber, Once, "%s: %s is not a finite number; call ignored")                              \
    X(BadFactor, Once, "%s: \"%s\": factor %g is not positive; using 1")                           \
    X(BadWindowSize, Once, "%s: size %d x %d is not positive; using %d x %d")                      \
    X(BadPerspective, Once,                                                                        \
      "%s: fovy %g, far %g, near %g do not make a projection "                                     \
      "(needs 0 < fovy < 180 and 0 < near < far); call ignored")                                   \
    X(BadCount, Once, "%s: count %d is not positive; call ignored")                                \
    X(KeyRebound, Once, "%s: key %s was already bound; the last binding wins")                     \
    X(TooManyControls, Once, "%s: \"%s\": more than %d controls; call ignored")                    \
    X(GlError, Once, "OpenGL error %s raised during a frame")                                      \
    X(BadSetting, Once, "setting %s=\"%s\" is not valid (%s); ignored")                            \
    X(CameraLine, Every, "%s")                                                                     \
    X(Saved, Every, "saved %s")                                                                    \
    X(SaveFailed, Every, "cannot save a picture in %s: %s")                                        \
    X(RecordStarted, Every, "recording frames as %s")                                              \
    X(RecordStopped, Every, "recorded %ld frames")                                                 \
    X(LateControl, Once,                                                                           \
      "%s: called while the loop runs; the control is made, but create controls in main or in "    \
      "the init function, not in the draw function, the anim function or a key action")            \
    X(NoDrawFunction, Once,                                                                        \
      "no draw function is registered, so the window shows only the background and the "           \
      "controls; register one with q4v_SetDrawFunction before q4v_MainStart")                      \
    X(CameraBeyondFar, Once,                                                                       \
      "%s: distance %g is beyond the far clipping distance %g, so the camera "                     \
      "stays at %g; call q4v_SetPerspective with a larger far distance before this call")          \
    X(EscapeTaken, Once,                                                                           \
      "%s: key Escape now runs the program's action and no longer quits; the window's close "      \
      "button, SIGINT and SIGTERM still end the program")                                          \
    X(TabTaken, Once,                                                                              \
      "%s: key Tab now runs the program's action and no longer hides or shows the controls; "      \
      "Q4V_HIDE_CONTROLS=1 still starts without them")                                             \
    X(NullName, Once, "%s: the name is null; the window is titled after the program (%s)")         \
    X(WindowTooLarge, Once,                                                                        \
      "%s: size %d x %d is larger than this display can make (at most %d x %d); "                  \
      "using %d x %d")                                                                             \
    X(RecordNameTaken, Every, "recording stopped: %s already exists")                              \
    X(StatsFailed, Once, "cannot write the statistics to %s: %s")                                  \
    X(FramesCut, Once, "ended after %ld of the %ld frames of Q4V_FRAMES; no picture saved")        \
    X(NoAnswer, Once, "the X server does not answer; ending without closing the window")           \
    X(StackLeftDeep, Once,                                                                         \
      "%s left the %s deeper than it found it (a %s without its %s); the toolkit pops what "       \
      "is left after each callback")                                                               \
    X(LeftOpen, Once, "%s left a %s open; the toolkit ends it with %s")                            \
    X(LeftRenderMode, Once, "%s left the render mode at %s; the toolkit sets GL_RENDER again")     \
    X(LeftColourMask, Once,                                                                        \
      "%s left the colour mask partly off; each frame and the controls start with it all on")      \
    X(LeftPolygonMode, Once,                                                                       \
      "%s left the polygon mode at %s; the controls are drawn filled regardless")                  \
    X(RecordVideoStarted, Every, "recording a video into %s")                                      \
    X(RecordedVideo, Every, "recorded %ld frames into %s")                                         \
    X(VideoNeedsFfmpeg, Once,                                                                      \
      "a video needs ffmpeg on the PATH; recording numbered PNG files instead")                    \
    X(CountedVideoNeedsFfmpeg, Once,                                                               \
      "Q4V_RECORD=mp4: a video needs ffmpeg on the PATH; saving the last picture instead")         \
    X(VideoNotStarted, Every,                                                                      \
      "cannot record a video in %s: %s; recording numbered PNG files instead")                     \
    X(VideoInterrupted, Every, "the video stops after %ld frames: %s")                             \
    X(VideoLost, Every, "no video was kept of the %ld frames recorded: %s")                        \
    X(StateLine, Every, "%s")                                                                      \
    X(StateUnreadable, Every, "%s: cannot read \"%s\" (needs label=value); skipped")               \
    X(StateUnknown, Every, "%s: no control is labelled %s; %s=%s skipped")                         \
    X(StateWrongKind, Every, "%s: %s=%s is not a value it takes (%s); skipped")                    \
    X(StateOutOfRange, Every, "%s: %s=%s is outside its range (%s); skipped")                      \
    X(StateFileNotState, Once, "%s holds no state line; nothing applied")                          \
    X(StateFileUnread, Once, "cannot read the state from %s: %s")                                  \
    X(StateFileFailed, Every, "cannot write the state to %s: %s")                                  \
    X(PasteEmpty, Every, "Ctrl+V: the clipboard holds no text, or its owner did not answer")       \
    X(PasteNotState, Every,                                                                        \
      "Ctrl+V: the clipboard holds no state or camera line (\"%s\"); nothing applied")             \
    X(NoGlyph, Once, "the font has no character U+%04X (in \"%s\"); it shows as %s")               \
    X(BadScrollWidth, Once, "%s: width %d is outside 2 to 16; using %d")                           \
    X(ClipboardUnavailable, Once,                                                                  \
      "cannot open a second connection to the X server for the clipboard; Ctrl+C and Ctrl+V do "   \
      "nothing")                                                                                   \
    X(UnknownSpecialKey, Once, "%s: key %d is not one of the Q4V_KEY_ constants; call ignored")    \
    X(ChoiceOutOfRange, Once,                                                                      \
      "%s: \"%s\": value %d is outside 0..%d; it shows as %d until the user chooses")              \
    X(TextOutsideDraw, Once, "%s: called outside the draw function; call ignored")                 \
    X(UnknownVariable, Once, "%s: no control is bound to that variable; call ignored")             \
    X(BadFormat, Once, "%s: \"%s\": format \"%s\" refused: %s; the default format stays")          \
    X(NoNumberToFormat, Once,                                                                      \
      "%s: \"%s\" shows no number (only scrollbars and values take a format); call ignored")       \
    X(SectionNested, Once,                                                                         \
      "%s: \"%s\": section \"%s\" is still open and sections do not nest; call ignored")           \
    X(EmptyTitle, Once, "%s: the title is empty; call ignored")                                    \
    X(SectionNotOpen, Once, "%s: no section is open; call ignored")                                \
    X(SectionLeftOpen, Once,                                                                       \
      "section \"%s\" was not closed by q4v_EndSection; it ends where the loop starts")            \
    X(ControlsCrowded, Once,                                                                       \
      "the controls need more than a third of the window, so their panels scroll; to see "         \
      "everything, Tab hides and shows the controls, a click on a section's title folds it and "   \
      "the mouse wheel scrolls a panel")

namespace q4v {

// When a message is printed; see the table.
enum class Say { Once, Every };

enum class Msg {
#define Q4V_MESSAGE_ID(id, policy, text) id,
    Q4V_MESSAGES(Q4V_MESSAGE_ID)
#undef Q4V_MESSAGE_ID
};

// Prints one message on stderr, prefixed with the program's name.
void warn(Msg id, ...);

// Tests capture messages instead of printing them. Null restores stderr.
using LogSink = void (*)(const char *line);
void set_log_sink(LogSink sink);

}  // namespace q4v
