// The toolkit's own panels: the help (every binding from the one
// registry), the camera panel and the frame-rate line.
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bindings.h"
#include "frame.h"
#include "pick.h"
#include "special_keys.h"
#include "state.h"

namespace q4v {
namespace {

// For a window that only shows text over the scene: NoInputs lets the mouse through to what lies
// beneath, NoFocusOnAppearing keeps the keyboard where it was, and AlwaysAutoResize fits the box
// to its text each frame.
constexpr ImGuiWindowFlags kOverlayFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind here. A value outside the enumerators gives "", which control_name() would show as
// empty brackets.
const char *kind_name(const Control &c) {
    switch (c.kind) {
    case ControlKind::Switch: return "switch";
    case ControlKind::ScrollV: return "vertical scrollbar";
    case ControlKind::ScrollH: return "horizontal scrollbar";
    case ControlKind::Button: return "button";
    case ControlKind::Colour: return "colour";
    case ControlKind::Choice: return "choice";
    case ControlKind::Value: return "value";
    }
    return "";
}

// How the help names a control: its label and kind, and a choice's names.
std::string control_name(const Control &c) {
    std::string kind = kind_name(c);
    if (c.kind == ControlKind::Choice) {
        kind += ":";
        // The first name follows the colon after a space, later ones after a comma: names red and
        // blue under the label Tint give "Tint (choice: red, blue)".
        for (size_t i = 0; i < c.names.size(); ++i) kind += (i ? ", " : " ") + c.names[i];
    }
    return c.label + " (" + kind + ")";
}

// False means that nothing was opened: the caller must then skip both its rows and EndTable().
bool begin_table(const char *id) {
    return ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg);
}

// Needs an open table from begin_table(). The texts go out unformatted, so a percent sign in a
// program's help is shown as it stands.
void row(const std::string &left, const std::string &right) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(left.c_str());
    ImGui::TableSetColumnIndex(1);
    ImGui::TextUnformatted(right.c_str());
}

void help_panel(int width, int height) {
    State &s = state();
    // The position is set on each frame with the window's own middle as pivot, so the panel stays
    // centred when the viewer's window or the panel changes size.
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, height * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(width * 0.95f, height * 0.95f));
    ImGui::SetNextWindowBgAlpha(0.9f);
    // Dear ImGui takes the window's identity from what follows ###, so the program's name in the
    // title does not affect it.
    std::string title = "Help: " + s.program + "###help";
    // The close button clears show_help through this pointer, and panels_frame() then leaves the
    // panel out from the next frame on. End() is owed even when Begin() returns false.
    if (!ImGui::Begin(title.c_str(), &s.show_help,
                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove)) {
        ImGui::End();
        return;
    }
    ui_remember_panel();
    // Found out before anything is drawn, so that a program without keys of its own gets no empty
    // heading.
    bool any_key = !s.special_keys.table.empty();
    s.keys.for_each([&](unsigned char, const KeyBinding &) { any_key = true; });
    if (any_key) {
        ImGui::TextDisabled("Keys of %s", s.program.c_str());
        if (begin_table("program keys")) {
            s.keys.for_each([](unsigned char k, const KeyBinding &b) { row(key_name(k), b.help); });
            // A special key the program took from the viewer says what it took.
            for (const auto &[key, b] : s.special_keys.table) {
                const char *use = special_key_use(key);
                std::string name = special_name(key, false);
                if (use) name += std::string(" (instead of ") + use + ")";
                row(name, b.help);
            }
            ImGui::EndTable();
        }
        ImGui::Spacing();
    }
    ImGui::TextDisabled("Keys of the viewer");
    if (begin_table("toolkit keys")) {
        for (const CommandInfo &c : commands()) row(command_keys(s.keys, c), c.help);
        ImGui::EndTable();
    }
    ImGui::Spacing();
    ImGui::TextDisabled("Mouse");
    if (begin_table("gestures")) {
        for (const Gesture &g : gestures()) row(g.what, g.help);
        if (s.pick.action) row("Left click in the scene", "the program's click action");
        ImGui::EndTable();
    }
    if (!s.controls.empty()) {
        ImGui::Spacing();
        ImGui::TextDisabled("Controls");
        if (begin_table("controls")) {
            for (const Control &c : s.controls) row(control_name(c), c.help);
            ImGui::EndTable();
        }
    }
    ImGui::End();
}

void camera_panel(int width) {
    State &s = state();
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, 8.0f * s.ui_scale), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (!ImGui::Begin("Camera###camera", &s.show_camera_panel,
                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove)) {
        ImGui::End();
        return;
    }
    ui_remember_panel();
    // The fields edit copies. The shared state changes only through apply_view_setting() below,
    // once the whole set has been checked.
    Orbit o = s.orbit;
    double fovy = s.projection.fovy;
    bool changed = false;
    ImGui::PushItemWidth(140.0f * s.ui_scale);
    // The |= still calls InputDouble for each field after one has changed, so all of them are
    // drawn. The zero steps leave out the plus and minus buttons.
    auto field = [&changed](const char *label, double *value) {
        changed |= ImGui::InputDouble(label, value, 0, 0, "%.10g");
        ui_note_text_field();
    };
    field("target x", &o.target.x);
    field("target y", &o.target.y);
    field("target z", &o.target.z);
    field("theta", &o.theta);
    field("phi", &o.phi);
    field("d", &o.d);
    field("fovy", &fovy);
    ImGui::PopItemWidth();
    // A value that is not a finite number (1e400 reads as infinity) is
    // refused, as q4v_SetCameraSpheric refuses it: the camera stays as it
    // was and the field shows its value again once left.
    bool finite = std::isfinite(o.target.x) && std::isfinite(o.target.y) &&
                  std::isfinite(o.target.z) && std::isfinite(o.theta) && std::isfinite(o.phi) &&
                  std::isfinite(o.d);
    // The field of view is checked apart: one outside 0 to 180, both ends excluded, is replaced by
    // the current one while the other edits still apply. Typing 200 thus changes nothing; 45 is
    // taken.
    if (changed && finite) {
        apply_view_setting(
            View{o.target, o.theta, o.phi, o.d, fovy > 0 && fovy < 180 ? fovy : s.projection.fovy});
    }
    ImGui::End();
}

// "recording" and the length of the take so far, at 60 frames a second.
std::string recording_time() {
    // Multiplying before the integer division keeps the hundredths. Frame 3725 gives 372500 / 60 =
    // 6208, shown as "recording 1:02.08".
    long hundredths = state().record_frame * 100 / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "recording %ld:%02ld.%02ld", hundredths / 6000,
                  hundredths / 100 % 60, hundredths % 100);
    return buf;
}

// Joins what applies with two spaces, such as "frame 120  60.0 fps  paused". With nothing to say
// it returns before Begin(), so no empty box appears.
void status_line(int width) {
    State &s = state();
    std::string text;
    if (s.show_stats) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "frame %ld  %.1f fps", s.frames, s.fps);
        text = buf;
    }
    // Pausing is mentioned only when there is an animation to pause.
    if (s.paused && s.anim) text += text.empty() ? "paused" : "  paused";
    if (s.recording) text += (text.empty() ? "" : "  ") + recording_time();
    if (text.empty()) return;
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, 8.0f * s.ui_scale), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.35f);
    if (ImGui::Begin("##status", nullptr, kOverlayFlags)) ImGui::TextUnformatted(text.c_str());
    ImGui::End();
}

}  // namespace

// The camera panel and the status line are pinned to the same place at the top centre, so only one
// is drawn: while the camera panel is open, the frame rate and the recording time are hidden. The
// help is independent of both.
void panels_frame(int width, int height) {
    State &s = state();
    if (s.show_camera_panel)
        camera_panel(width);
    else
        status_line(width);
    if (s.show_help) help_panel(width, height);
}

}  // namespace q4v
