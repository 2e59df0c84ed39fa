// Every line the toolkit prints, in one table, so that the wording stays
// uniform and each message is easy to find and test.
#pragma once

#include <string>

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
    X(WindowDestroyed, Once, "the window was destroyed by another program; ending")                \
    X(ClicksDropped, Once,                                                                         \
      "clicks came faster than a hand makes them; new ones are dropped while older ones wait %d "  \
      "s")                                                                                         \
    X(KeysDropped, Once,                                                                           \
      "keys came faster than a hand types them; beyond %d waiting the oldest are dropped")         \
    X(PasteTooLong, Every, "Ctrl+V: the clipboard's text is longer than %d MiB; nothing pasted")   \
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
    X(CaptureDirMissing, Every, "the capture folder %s does not exist; no picture saved")          \
    X(ShotsUnread, Once, "cannot read the shots from %s: %s")                                      \
    X(ShotsEmpty, Once, "%s holds no shots; no picture taken")                                     \
    X(ShotFailed, Every, "%s:%d: shot %s not taken: %s")                                           \
    X(ShotLineFailed, Every, "%s:%d: not a shot: %s")                                              \
    X(ShotsSummary, Once, "%d of the %d shots in %s were not taken")                               \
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
    X(NegativeRadius, Once, "%s: radius %g is negative; call ignored")                             \
    X(FrameNothing, Once, "F8: the draw function drew nothing, so there is nothing to frame")      \
    X(FrameOwnProjection, Once,                                                                    \
      "F8: the draw function draws everything under a projection of its own, which the toolkit "   \
      "cannot measure; nothing framed (q4v_SetSceneBounds tells it the scene)")                    \
    X(FrameRenderMode, Once,                                                                       \
      "F8: the draw function calls glRenderMode itself, which ends the toolkit's measuring "       \
      "pass; nothing framed (q4v_SetSceneBounds tells it the scene)")                              \
    X(FramePart, Once,                                                                             \
      "F8: the scene sends more vertices than the %d MiB framing may use; framed from the part "   \
      "it could read (q4v_SetSceneBounds tells it the whole scene)")                               \
    X(FrameTooLarge, Once,                                                                         \
      "F8: the draw function's own shaders send %lu primitives, more than framing can measure "    \
      "in feedback mode (%lu at most); nothing framed (q4v_SetSceneBounds tells it the scene)")    \
    X(FramePlanesCut, Once,                                                                        \
      "F8: the draw function sets near %g and far %g at every frame, and they cut the framed "     \
      "scene (it spans %g to %g from the eye)")                                                    \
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
    X(VideoEmpty, Every, "no frame was recorded; no video kept")                                   \
    X(WindowBuffersLate, Once,                                                                     \
      "%s: called after q4v_InitWindow; the window keeps the buffers it has")                      \
    X(WindowBuffersUnknown, Once,                                                                  \
      "%s: bits 0x%x are none of Q4V_STENCIL, Q4V_ACCUM, Q4V_MULTISAMPLE; ignored")                \
    X(WindowBuffersRefused, Once, "the display offers no window with %s; the window has none")     \
    X(StateLine, Every, "%s")                                                                      \
    X(StateUnreadable, Every, "%s: cannot read \"%s\" (needs label=value); skipped")               \
    X(StateUnknown, Every, "%s: no control is labelled %s; %s=%s skipped")                         \
    X(StateReadOnly, Every, "%s: %s is a read-only value; %s=%s skipped")                          \
    X(StateButton, Every, "%s: %s is a button and holds no value; %s=%s skipped")                  \
    X(StateWrongKind, Every, "%s: %s=%s is not a value it takes (%s); skipped")                    \
    X(StateOutOfRange, Every, "%s: %s=%s is outside its range (%s); skipped")                      \
    X(StateMoreSkipped, Every, "%s: %ld more parts skipped")                                       \
    X(StateFileNotState, Once, "%s holds no state line; nothing applied")                          \
    X(StateFileUnread, Once, "cannot read the state from %s: %s")                                  \
    X(StateFileFailed, Every, "cannot write the state to %s: %s")                                  \
    X(StateFileNotRegular, Once,                                                                   \
      "the state file %s is %s, not a regular file; it is neither read nor replaced")              \
    X(StateTooLong, Every, "%s: the state line is longer than %ld bytes; nothing applied")         \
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
      "the mouse wheel scrolls a panel")                                                           \
    X(SameLabel, Once, "two controls are labelled \"%s\"; the state line names the later one %s")  \
    X(ColourNotANumber, Once,                                                                      \
      "the colour \"%s\" holds a %s that is not a number; its control shows 0, GL may draw "       \
      "anything")                                                                                  \
    X(ScrollNotANumber, Once,                                                                      \
      "the variable of the scrollbar \"%s\" is not a number; the scrollbar shows %g")              \
    X(ChangeUnbound, Once,                                                                         \
      "q4v_SetChangeFunction: no control is bound to the variable at %p; its function never "      \
      "runs")                                                                                      \
    X(TooManyLabels, Once, "%s: more than %d labels in one frame; the rest are not drawn")         \
    X(MoreSilenced, Every, "%s (further lines of this kind are not printed)")                      \
    X(UnknownKey, Once,                                                                            \
      "%s: key %d is neither a printable character nor Q4V_SPECIAL(Q4V_KEY_...); call ignored")    \
    X(OutsidePointer, Once, "%s: called outside the pointer and click functions; call ignored")    \
    X(OutsideOverlay, Once, "%s: called outside the overlay and draw functions; call ignored")

namespace q4v {

// When a message is printed; see the table.
enum class Say { Once, Every };

// Identifies each message by name, with one enumerator for every row of Q4V_MESSAGES. As a scoped
// enum it keeps ids such as Saved or GlError out of the surrounding namespace, so callers must
// write Msg::Saved. warn() depends on that spelling: it pastes the same tokens after
// message_formats:: to find the format, and passes them unchanged to say() as the enumerator. An
// id held in a variable therefore cannot go through warn(); its argument must be the literal name
// of a message.
enum class Msg {
// Keeps only the first column of a row and adds a comma, so X(Saved, Every, "saved %s") becomes
// the enumerator Saved followed by a comma. The policy and the text must still be named as
// parameters, because each row passes three arguments whichever macro receives them. The comma
// left after the last row is legal in an enumerator list, so the table's last row needs no special
// form. The policy words match the enumerators of Say, which lets another expansion of the table
// turn that column into Say values.
#define Q4V_MESSAGE_ID(id, policy, text) id,
    // Numbers the messages from 0 in table order: NoDisplay is 0, LostDisplay 1, WindowDestroyed
    // 2. A row inserted in the middle shifts the value of each later one, so nothing should store
    // these numbers or write them out by hand; anything indexed by Msg has to be built from the
    // same table to stay in step. An id used twice fails to compile here, as an enumerator defined
    // again. Q4V_MESSAGES itself stays defined after this header, unlike the small helper macros,
    // so a file that includes it can expand the rows in yet another way.
    Q4V_MESSAGES(Q4V_MESSAGE_ID)
#undef Q4V_MESSAGE_ID
};

// Prints one message on stderr, prefixed with the program's name. Called
// through warn(), which has the compiler check the arguments against the
// message's format.
void say(Msg id, ...);

// The table's formats as constants named like the messages, so that the
// compiler can check a call's arguments against the format of its message:
// warn(Msg::Saved, name) is checked as printf("saved %s", name) would be.
namespace message_formats {
namespace Msg {
// Turns a row into a named character array: X(Saved, Every, "saved %s") gives inline constexpr
// char Saved[] = "saved %s". The array's contents are visible wherever the header is included,
// which the compiler needs to read the conversions in it. inline lets the many source files that
// include this header share one definition. A text split over several literals is joined into one,
// with no space added: NoDisplay's first piece must end in a blank for the result to read "server
// (Xvfb)". Commas inside the quotes do not split the macro's arguments; one outside them would.
#define Q4V_MESSAGE_FORMAT(id, policy, text) inline constexpr char id[] = text;
// Inside message_formats the name Msg means this namespace and hides the enum q4v::Msg, so here
// Msg::Saved is a character array while in q4v it is an enumerator. That double meaning is what
// lets warn() use one spelling for both. Because the arrays and the enumerators come from the same
// rows, a new message needs only its row in the table, and the two sets cannot drift apart. A
// function that takes the enum, as say() does, has to be declared outside this namespace, or Msg
// would name no type.
Q4V_MESSAGES(Q4V_MESSAGE_FORMAT)
#undef Q4V_MESSAGE_FORMAT
}  // namespace Msg
// For calls written with the namespace, q4v::Msg::Saved.
namespace q4v {
namespace Msg = message_formats::Msg;
}
// Exists for its attribute: argument 1 is a printf format and the values for it start at argument
// 2. say() cannot carry the attribute, as its first parameter is an enum and not a string. In
// q4v_Material, warn(Msg::NullArgument, __func__, "the colour") is checked against "%s: %s is
// null; call ignored": two strings for two %s. A row with %ld needs a long and one with %lu an
// unsigned long; a float suits %g because it is promoted to double. A mismatch shows up as a
// format warning, so builds need those warnings on. It returns void, like say(), so that both
// branches of warn() agree and a void function can write return warn(...). It is never run, so
// arguments with side effects take effect once, in say().
[[gnu::format(printf, 1, 2)]] inline void check(const char *, ...) {}
}  // namespace message_formats

// Tests capture messages instead of printing them. Null restores stderr.
using LogSink = void (*)(const char *line);
// Takes a plain function pointer with no user-data argument, so a lambda that captures will not
// convert to it; a sink that collects lines has to keep them in static or global storage. A test
// that installs a sink should pass null when it ends, or later messages would still go to its
// function and not to stderr. The table's policy applies when reading the results: a Once message
// repeated with the same misuse need not reach the sink again, so a missing second line does not
// show that the second call was accepted.
void set_log_sink(LogSink sink);

// The name every line starts with, the program's (set_program_name, in
// state.h, keeps it with the state record's); empty, the process's name.
void set_log_program(const std::string &name);

}  // namespace q4v

// warn(Msg::Id, arguments...) prints message Id with its arguments, which the
// compiler checks against Id's format (the unevaluated branch).
#define warn(id, ...)                                                                              \
    (false ? ::q4v::message_formats::check(::q4v::message_formats::id, ##__VA_ARGS__)              \
           : ::q4v::say(id, ##__VA_ARGS__))
