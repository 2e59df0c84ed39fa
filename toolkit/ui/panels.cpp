// The toolkit's own panels: the help (every binding from the one
// registry), the camera panel and the frame-rate line. It owns where the
// camera panel ended in the last frame; it draws with the base and calls
// the font atlas, the bindings, the special and held keys, the click
// function's presence (pick), the camera's flight and the notice of what
// shows (in_view).
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bindings.h"
#include "internal.h"
#include "pick.h"
#include "flight.h"
#include "in_view.h"
#include "resets.h"
#include "special_keys.h"
#include "state.h"

namespace q4v {
namespace {

// The lower edge of the camera panel in the last frame, 0 when closed: the
// help and the status line go below it.
float g_camera_bottom = 0;
const bool g_camera_bottom_reset = on_reset([] { g_camera_bottom = 0; });

constexpr ImGuiWindowFlags kOverlayFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;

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
        for (size_t i = 0; i < c.names.size(); ++i) kind += (i ? ", " : " ") + c.names[i];
    }
    if (!c.format.empty()) kind += ", format " + c.format;
    if (!c.shown) kind += ", hidden";
    if (!c.enabled) kind += ", disabled";
    return c.label + " (" + kind + ")";
}

// One row of the help: what (a key, a gesture, a control) and what it does.
struct Row {
    std::string left, right;
};
struct Section {
    std::string title;
    std::vector<Row> rows;
};

std::vector<Section> help_sections() {
    State &s = state();
    std::vector<Section> out;
    Section keys{"Keys of " + s.program, {}};
    s.keys.for_each([&keys](unsigned char k, const KeyBinding &b) {
        keys.rows.push_back({key_name(k), b.help});
    });
    // A special key the program took from the viewer says what it took.
    for (const auto &[key, b] : s.special_keys.table) {
        const char *use = special_key_use(key);
        std::string name = special_name(key, false);
        if (use) name += std::string(" (instead of ") + use + ")";
        keys.rows.push_back({name, b.help});
    }
    // Keys the program watches being held are its own too.
    for (int id : s.held_asked.ids) {
        bool special = id >= HeldKeysAsked::kSpecial;
        std::string name = special ? special_name(id - HeldKeysAsked::kSpecial, false)
                                   : key_name(static_cast<unsigned char>(id));
        const char *use = special ? special_key_use(id - HeldKeysAsked::kSpecial) : nullptr;
        if (use) name += std::string(" (instead of ") + use + ")";
        keys.rows.push_back({name, "held down: the program's"});
    }
    if (!keys.rows.empty()) out.push_back(std::move(keys));
    Section viewer{"Keys of the viewer", {}};
    for (const CommandInfo &c : commands())
        viewer.rows.push_back({command_keys(s.keys, c), c.help});
    for (const Gesture &g : view_keys()) viewer.rows.push_back({g.what, g.help});
    out.push_back(std::move(viewer));
    Section mouse{"Mouse", {}};
    for (const Gesture &g : gestures()) mouse.rows.push_back({g.what, g.help});
    if (s.click_function)
        mouse.rows.push_back({"Left click in the scene", "the program's click action"});
    if (s.pointer_function)
        mouse.rows.push_back({"Press and drag in the scene",
                              "the program's where it takes them (the camera then stays); "
                              "elsewhere as above"});
    out.push_back(std::move(mouse));
    if (!s.controls.empty()) {
        Section controls{"Controls", {}};
        for (const Control &c : s.controls)
            if (c.section < 0) controls.rows.push_back({control_name(c), c.help});
        // Then each section, its controls under its title.
        for (size_t k = 0; k < s.sections.size(); ++k) {
            const ControlSection &sec = s.sections[k];
            controls.rows.push_back(
                {sec.title + (sec.open ? " (section, open)" : " (section, folded)"),
                 "a click on its title, or Left and Right over it, folds and unfolds it"});
            for (const Control &c : s.controls)
                if (c.section == static_cast<int>(k))
                    controls.rows.push_back({"    " + control_name(c), c.help});
        }
        out.push_back(std::move(controls));
    }
    // Rows put together here (a special key with what it took) are new texts.
    for (const Section &sec : out) {
        font_cover(sec.title);
        for (const Row &r : sec.rows) {
            font_cover(r.left);
            font_cover(r.right);
        }
    }
    return out;
}

float text_width(const std::string &t) { return ImGui::CalcTextSize(t.c_str()).x; }

// Each table's first column is as wide as its widest entry, up to a share
// of the panel (a key's name always fits); the second column takes the
// rest, and both wrap what is longer.
void table(const char *id, const Section &section, float inner) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float left = 0;
    for (const Row &r : section.rows) left = std::max(left, text_width(r.left));
    left = std::min(left, 0.4f * inner);
    ImGui::TextDisabled("%s", section.title.c_str());
    if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg,
                           ImVec2(inner, 0)))
        return;
    ImGui::TableSetupColumn("what", ImGuiTableColumnFlags_WidthFixed, left);
    ImGui::TableSetupColumn("does", ImGuiTableColumnFlags_WidthStretch);
    for (const Row &r : section.rows) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(r.left.c_str());
        ImGui::PopTextWrapPos();
        ImGui::TableSetColumnIndex(1);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(r.right.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::EndTable();
    (void)style;
}

// The help fits the window's width: as wide as its widest rows want, up to
// nearly the whole window, long texts wrapped in their column. Below the
// camera panel when that is open, so that neither hides the other's close
// button.
void help_panel(int width, int height) {
    State &s = state();
    const ImGuiStyle &style = ImGui::GetStyle();
    std::vector<Section> sections = help_sections();
    float want = 0;
    for (const Section &sec : sections) {
        float left = 0, right = 0;
        for (const Row &r : sec.rows) {
            left = std::max(left, text_width(r.left));
            right = std::max(right, text_width(r.right));
        }
        want = std::max({want, text_width(sec.title), left + right + 4 * style.CellPadding.x});
    }
    float margin = kMargin * ui_scale();
    float room_w = std::max(1.0f, width - 2 * margin);
    float chrome = 2 * style.WindowPadding.x + style.ScrollbarSize;
    float panel_w = std::min(room_w, want + chrome);
    float top = margin;
    if (s.show_camera_panel && g_camera_bottom > 0 &&
        height - g_camera_bottom - 2 * margin > 6 * ImGui::GetFrameHeight())
        top = g_camera_bottom + margin;
    float room_h = std::max(1.0f, height - top - margin);
    std::string title = "Help: " + s.program + "###help";
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, top + room_h * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(panel_w, 0), ImVec2(panel_w, room_h));
    ImGui::SetNextWindowBgAlpha(0.9f);
    if (!ImGui::Begin(title.c_str(), &s.show_help,
                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove)) {
        ImGui::End();
        return;
    }
    ui_remember_panel();
    float inner = std::max(1.0f, panel_w - chrome);
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) ImGui::Spacing();
        ImGui::PushID(static_cast<int>(i));
        table("rows", sections[i], inner);
        ImGui::PopID();
    }
    ImGui::End();
}

void camera_panel(int width) {
    State &s = state();
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, kMargin * ui_scale()), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (!ImGui::Begin("Camera###camera", &s.show_camera_panel,
                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove)) {
        ImGui::End();
        return;
    }
    ui_remember_panel();
    g_camera_bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
    Orbit o = s.orbit;
    double fovy = s.projection.fovy;
    bool changed = false;
    ImGui::PushItemWidth(140.0f * ui_scale());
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
    if (changed && finite) {
        Projection p = s.projection;
        if (fovy > 0 && fovy < 180) p.fovy = fovy;
        fly_to(o, p);
    }
    ImGui::End();
}

// "recording" and the length of the take so far in whole seconds, at 60
// frames a second: the line changes once a second of video, not at every
// frame.
std::string recording_time() {
    long seconds = state().record_frame / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "recording %ld:%02ld", seconds / 60, seconds % 60);
    return buf;
}

// At the top centre; under the camera panel while that shows, so that
// neither covers the other.
void status_line(int width) {
    State &s = state();
    std::string text;
    if (s.show_stats) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "frame %ld  %.1f fps", s.frames, s.fps);
        text = buf;
    }
    if (s.paused && s.anim) text += text.empty() ? "paused" : "  paused";
    if (s.recording) text += (text.empty() ? "" : "  ") + recording_time();
    if (text.empty()) return;
    float top = kMargin * ui_scale();
    if (s.show_camera_panel && g_camera_bottom > 0) top = g_camera_bottom + 4.0f * ui_scale();
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, top), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.35f);
    if (ImGui::Begin("##status", nullptr, kOverlayFlags)) ImGui::TextUnformatted(text.c_str());
    ImGui::End();
}

// Over the scene, when nothing of it shows; never in a saved picture (a
// picture with the controls is taken after this frame's overlays are drawn).
void notice_line(int width, int height) {
    const char *text = view_notice();
    if (!text) return;
    font_cover(text);
    ImGui::SetNextWindowPos(ImVec2(width * 0.5f, height * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.6f);
    if (ImGui::Begin("##notice", nullptr, kOverlayFlags)) ImGui::TextUnformatted(text);
    ImGui::End();
}

}  // namespace

void panels_cover_texts() {
    State &s = state();
    font_cover(s.program);
    for (const CommandInfo &c : commands()) {
        font_cover(c.help);
        font_cover(command_keys(s.keys, c));
    }
    for (const Gesture &g : gestures()) {
        font_cover(g.what);
        font_cover(g.help);
    }
    for (const Gesture &g : view_keys()) {
        font_cover(g.what);
        font_cover(g.help);
    }
}

void panels_frame(int width, int height) {
    State &s = state();
    if (!s.show_camera_panel) g_camera_bottom = 0;
    notice_line(width, height);
    if (s.show_camera_panel) camera_panel(width);
    status_line(width);
    if (s.show_help) help_panel(width, height);
}

}  // namespace q4v
