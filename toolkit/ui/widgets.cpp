// Buttons, colours, choices and read-only values: how they are drawn in the
// column of switches, and how they are made. Like the scrollbars, each one
// reads the program's variable at every frame and writes it only when the
// user moves the control, with a value always within its range. It owns the
// buttons' clicks waiting for their actions and the colour component the
// arrow keys step; it draws with the base (the one label fitting, tooltip,
// editor and scale) and calls the font atlas, the change functions, the
// program's actions and the loop's requests.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "actions.h"
#include "change.h"
#include "internal.h"
#include "messages.h"
#include "loop_requests.h"
#include "resets.h"
#include "state.h"
#include "text.h"

namespace q4v {
namespace {

// What buttons and colours remember between frames.
struct WidgetsState {
    struct Click {
        int index, modifiers;
    };
    std::vector<Click> clicks;  // buttons clicked, their actions still to run
    // The colour component the pointer was over in the last frame, and the
    // one last pressed: the arrow keys step it.
    int hover_frame = -1, hover_control = -1, hover_component = -1;
    int focus_control = -1, focus_component = -1;
};
WidgetsState g_widgets;
const bool g_widgets_reset = on_reset([] { g_widgets = WidgetsState{}; });

WidgetsState &widgets() { return g_widgets; }

const char *const kComponentNames[4] = {"R", "G", "B", "A"};

// A button that shows `text` exactly as given (Dear ImGui would read "##"
// in a button's label as the start of its id).
bool text_button(const char *id, const std::string &text, float width = 0.0f) {
    const ImGuiStyle &style = ImGui::GetStyle();
    ImVec2 size = ImGui::CalcTextSize(text.c_str());
    float w = std::max(width, size.x) + 2 * style.FramePadding.x;
    ImVec2 at = ImGui::GetCursorScreenPos();
    bool pressed = ImGui::Button(id, ImVec2(w, size.y + 2 * style.FramePadding.y));
    ImVec2 text_at(at.x + (w - size.x) * 0.5f, at.y + style.FramePadding.y);
    ImGui::GetWindowDrawList()->AddText(text_at, ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
    return pressed;
}

int current_modifiers() {
    const ImGuiIO &io = ImGui::GetIO();
    return modifier_bits(io.KeyShift, io.KeyCtrl, io.KeyAlt);
}

// The label is the button's text, fitted like every label.
void draw_button(Control &c, int index, float room) {
    float padding = 2 * ImGui::GetStyle().FramePadding.x;
    std::string label = ui_fitted_label(c.label, room - ImGui::GetCursorPosX() - padding);
    if (text_button("##button", label) && !ui_held(index))
        widgets().clicks.push_back({index, current_modifiers()});
    ui_tooltip(c, label != c.label);
}

// A component as it shows: within 0..1, NaN as 0.
float shown_component(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

float *component(Color &c, int k) {
    float *parts[4] = {&c.r, &c.g, &c.b, &c.a};
    return parts[k];
}

void set_component(Control &c, int k, double v) { change_component(c, k, v); }

void reset_colour(Control &c, int index) {
    for (int k = 0; k < 4; ++k) set_component(c, k, *component(c.initial_colour, k));
    ui_hold_after_reset(index);
}

// The field in which a colour component's exact value is typed.
void draw_component_editor(Control &c, int k, float width) {
    double value = 0.0;
    if (ui_edit_field(width, "%.6g", value)) set_component(c, k, value);
}

void draw_colour(Control &c, int index, float room) {
    WidgetsState &w = widgets();
    const ImGuiIO &io = ImGui::GetIO();
    Color &colour = *c.colour;
    ImVec4 swatch(shown_component(colour.r), shown_component(colour.g), shown_component(colour.b),
                  shown_component(colour.a));
    float line = ImGui::GetFrameHeight();
    ImGui::ColorButton("##swatch", swatch,
                       ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_AlphaPreviewHalf |
                           ImGuiColorEditFlags_NoDragDrop,
                       ImVec2(line, line));
    bool reset = ui_reset_gesture();
    ui_tooltip(c);
    float width = 46.0f * ui_scale();
    for (int k = 0; k < 4 && !reset; ++k) {
        ImGui::SameLine(0, 2.0f * ui_scale());
        ImGui::PushID(k);
        if (ui_editing(index, k)) {
            draw_component_editor(c, k, width);
        } else {
            float v = shown_component(*component(colour, k));
            char format[16];
            std::snprintf(format, sizeof format, "%s %%.2f", kComponentNames[k]);
            ImGui::SetNextItemWidth(width);
            const float lo = 0.0f, hi = 1.0f;
            bool changed = ImGui::SliderScalar("##c", ImGuiDataType_Float, &v, &lo, &hi, format,
                                               ImGuiSliderFlags_AlwaysClamp |
                                                   ImGuiSliderFlags_NoRoundToFormat |
                                                   ImGuiSliderFlags_NoInput);
            if (ImGui::IsItemHovered()) {
                w.hover_frame = ImGui::GetFrameCount();
                w.hover_control = index;
                w.hover_component = k;
            }
            bool activated = ImGui::IsItemActivated();
            ui_note_hover(index, activated);
            if (activated) {
                w.focus_control = index;
                w.focus_component = k;
                if (io.KeyCtrl) {
                    ui_start_edit(index, k, v);
                    changed = false;
                }
            }
            if (ui_reset_gesture()) {
                reset = true;
            } else if (changed && !io.KeyCtrl && !ui_held(index)) {
                set_component(c, k, v);
            }
        }
        ui_tooltip(c);
        ImGui::PopID();
    }
    if (reset) reset_colour(c, index);
    ui_label_after(c, room);
    if (ui_reset_gesture()) reset_colour(c, index);
}

// Whatever the program wrote, the choice shows the nearest name, and says
// once when that is not the program's value.
int shown_choice(const Control &c) {
    int last = static_cast<int>(c.names.size()) - 1;
    int v = *c.ivar;
    int shown = std::clamp(v, 0, last);
    if (v != shown)
        warn(Msg::ChoiceOutOfRange, "q4v_CreateChoice", c.label.c_str(), v, last, shown);
    return shown;
}

void choose(Control &c, int index, int value) {
    if (ui_held(index)) return;
    change_value(c, admit(c, value));
}

void draw_choice(Control &c, int index, float room) {
    int shown = shown_choice(c);
    int last = static_cast<int>(c.names.size()) - 1;
    bool reset = false;
    // The arrows and the name step at each click, so a quick second click
    // is one more step there; a double-click on the label resets.
    auto after_item = [&](bool steps) {
        ui_note_hover(index, ImGui::IsItemActivated());
        if (ui_reset_gesture(!steps)) reset = true;
        ui_tooltip(c);
    };
    float spacing = 2.0f * ui_scale();
    if (ImGui::ArrowButton("##previous", ImGuiDir_Left)) choose(c, index, shown - 1);
    after_item(true);
    ImGui::SameLine(0, spacing);
    float widest = 0.0f;
    for (const std::string &n : c.names)
        widest = std::max(widest, ImGui::CalcTextSize(n.c_str()).x);
    // A click on the name goes on to the next one, round to the first.
    if (text_button("##name", c.names[static_cast<size_t>(shown)], widest))
        choose(c, index, shown == last ? 0 : shown + 1);
    after_item(true);
    ImGui::SameLine(0, spacing);
    if (ImGui::ArrowButton("##next", ImGuiDir_Right)) choose(c, index, shown + 1);
    after_item(true);
    ui_label_after(c, room);
    ui_note_hover(index, ImGui::IsItemActivated());
    if (ui_reset_gesture(true)) reset = true;
    if (reset) {
        change_value(c, admit(c, c.initial));
        ui_hold_after_reset(index);
    }
}

std::string value_shown(const Control &c) {
    char text[160];
    // A program's format was checked when it was set: one conversion, of
    // the variable's type.
    const char *format = c.format.empty() ? (c.shown_i ? "%d" : "%.6g") : c.format.c_str();
    if (c.shown_i)
        std::snprintf(text, sizeof text, format, *c.shown_i);
    else
        std::snprintf(text, sizeof text, format, *c.shown_d);
    return text;
}

// The label, fitted into what the value after it leaves of `room`: the
// value always shows whole.
void draw_value(Control &c, float room) {
    std::string text = value_shown(c);
    float after = ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize(text.c_str()).x;
    std::string label = ui_fitted_label(c.label, room - ImGui::GetCursorPosX() - after);
    bool cut = label != c.label;
    ImGui::TextUnformatted(label.c_str());
    ui_tooltip(c, cut);
    ImGui::SameLine();
    ImGui::TextUnformatted(text.c_str());
    ui_tooltip(c, cut);
}

}  // namespace

void draw_widget(Control &c, int index, float room) {
    switch (c.kind) {
    case ControlKind::Button: draw_button(c, index, room); break;
    case ControlKind::Colour: draw_colour(c, index, room); break;
    case ControlKind::Choice: draw_choice(c, index, room); break;
    case ControlKind::Value: draw_value(c, room); break;
    default: break;
    }
}

bool ui_step_colour(int index, int steps, StepSize size) {
    const WidgetsState &w = widgets();
    int k = -1;
    if (w.hover_control == index && w.hover_frame == ImGui::GetFrameCount())
        k = w.hover_component;
    else if (w.focus_control == index)
        k = w.focus_component;
    State &s = state();
    if (k < 0 || index < 0 || index >= static_cast<int>(s.controls.size())) return false;
    Control &c = s.controls[static_cast<size_t>(index)];
    if (c.kind != ControlKind::Colour) return false;
    double step = size == StepSize::Coarse ? 0.1 : size == StepSize::Fine ? 0.001 : 0.01;
    set_component(c, k, shown_component(*component(*c.colour, k)) + steps * step);
    return true;
}

void run_button_actions() {
    std::vector<WidgetsState::Click> clicks;
    clicks.swap(widgets().clicks);
    for (const WidgetsState::Click &click : clicks) {
        // Looked up at each run: an action may make controls.
        const State &s = state();
        if (click.index < 0 || click.index >= static_cast<int>(s.controls.size())) continue;
        run_action(s.controls[static_cast<size_t>(click.index)].action, click.modifiers);
        request_redraw();
    }
}

}  // namespace q4v

using namespace q4v;

extern "C" Q4V_API void q4v_CreateButton(const char *label, q4v_Function action, const char *help) {
    const void *var = reinterpret_cast<const void *>(action);
    if (!acceptable(__func__, ControlKind::Button, label, var, "the action")) return;
    Control &c = add_control(label, help, ControlKind::Button);
    c.action = action;
}

extern "C" Q4V_API void q4v_CreateColor(const char *label, Color *color, const char *help) {
    if (!acceptable(__func__, ControlKind::Colour, label, color, "the colour pointer")) return;
    Control &c = add_control(label, help, ControlKind::Colour);
    c.colour = color;
    c.initial_colour = Color{shown_component(color->r), shown_component(color->g),
                             shown_component(color->b), shown_component(color->a)};
}

extern "C" Q4V_API void q4v_CreateChoice(const char *label, int *value, const char *const *names,
                                         int count, const char *help) {
    const char *what = __func__;
    if (!acceptable(what, ControlKind::Choice, label, value, "the variable pointer")) return;
    if (!names) return warn(Msg::NullArgument, what, "the names");
    if (count < 1) return warn(Msg::BadCount, what, count);
    for (int i = 0; i < count; ++i)
        if (!names[i]) return warn(Msg::NullArgument, what, "a name");
    Control &c = add_control(label, help, ControlKind::Choice);
    c.is_int = true;
    c.ivar = value;
    c.min = 0;
    c.max = count - 1;
    for (int i = 0; i < count; ++i) {
        c.names.push_back(cut_text(to_utf8(names[i])));
        font_cover(c.names.back());
    }
    c.initial = admit(c, *value);
    shown_choice(c);
}

extern "C" Q4V_API void q4v_CreateValue_d(const char *label, const double *value,
                                          const char *help) {
    if (!acceptable(__func__, ControlKind::Value, label, value, "the variable pointer")) return;
    add_control(label, help, ControlKind::Value).shown_d = value;
}

extern "C" Q4V_API void q4v_CreateValue_i(const char *label, const int *value, const char *help) {
    if (!acceptable(__func__, ControlKind::Value, label, value, "the variable pointer")) return;
    add_control(label, help, ControlKind::Value).shown_i = value;
}
