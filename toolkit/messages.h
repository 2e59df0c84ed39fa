// Every line the toolkit prints, in one table, so that the wording stays
// uniform and each message is easy to find and test.
#pragma once

// X(id, printf format). Each line is printed as "<program>: <message>".
#define Q4V_MESSAGES(X)                                                                            \
    X(NoDisplay,                                                                                   \
      "cannot open the X display %s; set DISPLAY or run under a virtual X server "                 \
      "(Xvfb)")                                                                                    \
    X(LostDisplay, "lost the connection to the X server; ending")                                  \
    X(NotInitialised, "%s called before q4v_InitWindow; call ignored")                             \
    X(AlreadyInitialised, "q4v_InitWindow called again; call ignored")                             \
    X(LoopOver, "%s called after the main loop ended; call ignored")                               \
    X(MainStartAgain, "q4v_MainStart called again; call ignored")                                  \
    X(NullArgument, "%s: %s is null; call ignored")                                                \
    X(EmptyLabel, "%s: the label is empty; call ignored")                                          \
    X(BadRange, "%s \"%s\": min (%g) is not below max (%g); call ignored")                         \
    X(BadNumber, "%s: %s is not a finite number; call ignored")                                    \
    X(BadFactor, "%s \"%s\": factor %g is not positive; using 1")                                  \
    X(BadWindowSize, "q4v_InitWindow: size %d x %d is not positive; using %d x %d")                \
    X(BadPerspective,                                                                              \
      "q4v_SetPerspective: fovy %g, far %g, near %g do not make a projection "                     \
      "(needs 0 < fovy < 180 and 0 < near < far); call ignored")                                   \
    X(BadCount, "q4v_FillColorMap: count %d is not positive; call ignored")                        \
    X(KeyRebound, "key %s was already bound; the last binding wins")                               \
    X(TooManyControls, "%s \"%s\": more than %d controls; call ignored")                           \
    X(GlError, "OpenGL error %s raised during a frame")                                            \
    X(BadSetting, "setting %s=\"%s\" is not valid (%s); ignored")                                  \
    X(CameraLine, "%s")                                                                            \
    X(Saved, "saved %s")                                                                           \
    X(SaveFailed, "cannot save a picture in %s: %s")                                               \
    X(RecordStarted, "recording frames as %s")                                                     \
    X(RecordStopped, "recorded %ld frames")                                                        \
    X(LateControl,                                                                                 \
      "%s called while the loop runs; the control is made, but create controls in main or in "     \
      "the init function, not in the draw function, the anim function or a key action")            \
    X(NoDrawFunction,                                                                              \
      "no draw function is registered, so the window shows only the background and the "           \
      "controls; register one with q4v_SetDrawFunction before q4v_MainStart")                      \
    X(CameraBeyondFar,                                                                             \
      "q4v_SetCameraSpheric: distance %g is beyond the far clipping distance %g, so the camera "   \
      "stays at %g; call q4v_SetPerspective with a larger far distance before this call")          \
    X(EscapeTaken,                                                                                 \
      "key Escape now runs the program's action and no longer quits; the window's close "          \
      "button, SIGINT and SIGTERM still end the program")                                          \
    X(TabTaken,                                                                                    \
      "key Tab now runs the program's action and no longer hides or shows the controls; "          \
      "Q4V_HIDE_CONTROLS=1 still starts without them")                                             \
    X(NullName, "q4v_InitWindow: the name is null; the window is titled after the program (%s)")   \
    X(WindowTooLarge,                                                                              \
      "q4v_InitWindow: size %d x %d is larger than this display can make (at most %d x %d); "      \
      "using %d x %d")                                                                             \
    X(RecordNameTaken, "recording stopped: %s already exists")                                     \
    X(StatsFailed, "cannot write the statistics to %s: %s")                                        \
    X(FramesCut, "ended after %ld of the %ld frames of Q4V_FRAMES; no picture saved")              \
    X(NoAnswer, "the X server does not answer; ending without closing the window")                 \
    X(StackLeftDeep,                                                                               \
      "%s left the %s deeper than it found it (a %s without its %s); the toolkit pops what "       \
      "is left after each callback")                                                               \
    X(LeftOpen, "%s left a %s open; the toolkit ends it with %s")                                  \
    X(LeftRenderMode, "%s left the render mode at %s; the toolkit sets GL_RENDER again")           \
    X(LeftColourMask,                                                                              \
      "%s left the colour mask partly off; each frame and the controls start with it all on")      \
    X(LeftPolygonMode, "%s left the polygon mode at %s; the controls are drawn filled regardless") \
    X(RecordVideoStarted, "recording a video into %s")                                             \
    X(RecordedVideo, "recorded %ld frames into %s")                                                \
    X(VideoNeedsFfmpeg, "a video needs ffmpeg on the PATH; recording numbered PNG files instead")  \
    X(CountedVideoNeedsFfmpeg,                                                                     \
      "Q4V_RECORD=mp4: a video needs ffmpeg on the PATH; saving the last picture instead")         \
    X(VideoNotStarted, "cannot record a video in %s: %s; recording numbered PNG files instead")    \
    X(VideoInterrupted, "the video stops after %ld frames: %s")                                    \
    X(VideoLost, "no video was kept of the %ld frames recorded: %s")                               \
    X(UnknownSpecialKey,                                                                           \
      "q4v_SetSpecialKeyAction: key %d is not one of the Q4V_KEY_ constants; call ignored")        \
    X(BadCountOf, "%s: count %d is not positive; call ignored")                                    \
    X(ChoiceOutOfRange,                                                                            \
      "q4v_CreateChoice \"%s\": value %d is outside 0..%d; it shows as %d until the user chooses") \
    X(TextOutsideDraw, "q4v_DrawText called outside the draw function; call ignored")

namespace q4v {

enum class Msg {
#define Q4V_MESSAGE_ID(id, text) id,
    Q4V_MESSAGES(Q4V_MESSAGE_ID)
#undef Q4V_MESSAGE_ID
};

// Prints one message on stderr, prefixed with the program's name.
void warn(Msg id, ...);

// Tests capture messages instead of printing them. Null restores stderr.
using LogSink = void (*)(const char *line);
void set_log_sink(LogSink sink);

}  // namespace q4v
