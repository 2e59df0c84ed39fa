// The bottom of the controls (see internal.h): the context every kind of
// control draws with. It owns what the controls remember from one frame
// to the next (the panels drawn, hover, focus, the reset's hold, the value
// being typed), and holds the one scale, the one label fitting, the one
// tooltip and the one typed-value editor; it hands Dear ImGui its input
// and makes the checks every control's creation shares. It calls Dear
// ImGui, the font atlas (font.cpp), the state record, the messages and
// the loop's requests.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "internal.h"
#include "messages.h"
#include "loop_requests.h"
#include "resets.h"
#include "state.h"
#include "state_line.h"
#include "text.h"

namespace q4v {
namespace {

UiState g_ui;
const bool g_ui_reset = on_reset([] { g_ui = UiState{}; });

// The widest a tooltip grows before it wraps, in lines of text.
constexpr float kTooltipLines = 35.0f;

// A key of Dear ImGui's key map, by index.
void set_key(int index, bool down) {
    ImGuiIO &io = ImGui::GetIO();
    if (index >= 0 && index < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[index] = down;
}

// A control the arrow keys may step: shown, enabled, and not folded away.
bool steppable(int index) {
    const State &s = state();
    if (index < 0 || index >= static_cast<int>(s.controls.size())) return false;
    const Control &c = s.controls[static_cast<size_t>(index)];
    if (!c.shown || !c.enabled) return false;
    return c.section < 0 || s.sections[static_cast<size_t>(c.section)].open;
}

}  // namespace

UiState &ui() { return g_ui; }

float ui_scale() { return state().ui_scale; }

std::string ui_fitted_label(const std::string &label, float room) {
    if (ImGui::CalcTextSize(label.c_str()).x <= room) return label;
    const char *ellipsis = "\u2026";
    float left = std::max(0.0f, room - ImGui::CalcTextSize(ellipsis).x);
    const char *end = nullptr;
    ImFont *font = ImGui::GetFont();
    font->CalcTextSizeA(font->FontSize, left, 0.0f, label.c_str(), label.c_str() + label.size(),
                        &end);
    size_t keep = static_cast<size_t>(end - label.c_str());
    while (keep > 0 && label[keep - 1] == ' ') --keep;
    return label.substr(0, keep) + ellipsis;
}

void ui_tooltip(const Control &c, bool cut) {
    if ((c.help.empty() && !cut) || !ImGui::IsItemHovered()) return;
    const ImGuiStyle &style = ImGui::GetStyle();
    ImVec2 display = ImGui::GetIO().DisplaySize;
    float margin = kMargin * ui_scale();
    float wrap = std::min(ImGui::GetFontSize() * kTooltipLines,
                          display.x - 2 * margin - 2 * style.WindowPadding.x);
    ImGui::SetNextWindowSizeConstraints(
        ImVec2(0, 0),
        ImVec2(std::max(1.0f, display.x - 2 * margin), std::max(1.0f, display.y - 2 * margin)));
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(wrap, ImGui::GetFontSize()));
    if (cut) ImGui::TextUnformatted(c.label.c_str());
    if (cut && !c.help.empty()) ImGui::Separator();
    if (!c.help.empty()) ImGui::TextUnformatted(c.help.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void ui_label_after(const Control &c, float room) {
    ImGui::SameLine();
    std::string label = ui_fitted_label(c.label, room - ImGui::GetCursorPosX());
    ImGui::TextUnformatted(label.c_str());
    ui_tooltip(c, label != c.label);
}

void ui_frame_item() {
    // Four solid strips on whole pixels just outside the item: the same
    // pixels however the controls are drawn (a stroked outline samples the
    // atlas's line texture at texel edges, where the result may flip).
    float t = std::max(1.0f, std::round(2.0f * ui_scale()));
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    a = ImVec2(std::round(a.x), std::round(a.y));
    b = ImVec2(std::round(b.x), std::round(b.y));
    ImDrawList *list = ImGui::GetWindowDrawList();
    ImU32 colour = ImGui::GetColorU32(ImGuiCol_NavHighlight);
    list->AddRectFilled(ImVec2(a.x - t, a.y - t), ImVec2(b.x + t, a.y), colour);
    list->AddRectFilled(ImVec2(a.x - t, b.y), ImVec2(b.x + t, b.y + t), colour);
    list->AddRectFilled(ImVec2(a.x - t, a.y), ImVec2(a.x, b.y), colour);
    list->AddRectFilled(ImVec2(b.x, a.y), ImVec2(b.x + t, b.y), colour);
}

void ui_start_edit(int control, int component, double value) {
    UiState::Editing &e = ui().editing;
    e.control = control;
    e.component = component;
    e.started = false;
    e.value = value;
}

bool ui_editing(int control, int component) {
    const UiState::Editing &e = ui().editing;
    return control >= 0 && e.control == control && e.component == component;
}

void ui_end_edit() { ui().editing.control = -1; }

bool ui_edit_field(float width, const char *format, double &value) {
    UiState::Editing &e = ui().editing;
    ImGui::SetNextItemWidth(std::max(width, 64.0f * ui_scale()));
    if (!e.started) ImGui::SetKeyboardFocusHere();
    bool entered = ImGui::InputDouble("##edit", &e.value, 0.0, 0.0, format,
                                      ImGuiInputTextFlags_EnterReturnsTrue |
                                          ImGuiInputTextFlags_AutoSelectAll);
    ui_note_text_field();
    bool left = e.started && !ImGui::IsItemActive();
    e.started = true;
    if (entered || left) e.control = -1;
    if (entered) value = e.value;
    return entered;
}

void ui_note_hover(int index, bool activated) {
    if (ImGui::IsItemHovered()) ui().hovered = index;
    if (activated) {
        ui().focused = index;
        ui().section_focused = -1;
    }
}

// Double-click or right-click puts a control back to where it started.
bool ui_reset_gesture(bool double_click) {
    if (!ImGui::IsItemHovered()) return false;
    return ImGui::IsMouseClicked(ImGuiMouseButton_Right) || (double_click && ui().double_clicked);
}

void ui_hold_after_reset(int index) { ui().reset_hold = index; }
bool ui_held(int index) { return ui().reset_hold == index; }

void ui_remember_panel() {
    ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
    ui().panels.push_back(Rect{p.x, p.y, p.x + sz.x, p.y + sz.y});
}

// Whether a field held the keyboard at the end of the last frame. Dear
// ImGui's own WantTextInput lags a frame behind a click that leaves the
// field, which would hand the next key to a field no longer there.
void ui_note_text_field() {
    if (ImGui::IsItemActive()) ui().text_active = true;
}

void ui_notes_new_frame() {
    UiState &u = ui();
    u.panels.clear();
    u.hovered = -1;
    u.section_hovered = -1;
    u.text_active = false;
    // Held through the frame of the release too: a checkbox toggles then.
    if (!ImGui::IsAnyMouseDown() && !ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
        !ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
        u.reset_hold = -1;
    }
}

void ui_input_begin() { ui().double_clicked = false; }

void ui_input_modifiers(bool shift, bool ctrl, bool alt) {
    ImGuiIO &io = ImGui::GetIO();
    io.KeyShift = shift;
    io.KeyCtrl = ctrl;
    io.KeyAlt = alt;
}

void ui_input_pointer(int x, int y) {
    ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
}

void ui_input_button(int button, bool down, bool double_click) {
    ImGuiIO &io = ImGui::GetIO();
    if (button >= 0 && button < IM_ARRAYSIZE(io.MouseDown)) io.MouseDown[button] = down;
    if (button == ImGuiMouseButton_Left && down) ui().double_clicked = double_click;
}

void ui_input_wheel(int direction) { ImGui::GetIO().MouseWheel += direction > 0 ? 1.0f : -1.0f; }

// GLUT gives Ctrl+letter as 1..26; the key map names letters in upper case.
void ui_input_key(int c, bool down) {
    if (c >= 1 && c <= 26) {
        set_key('a' + c - 1, down);
        set_key('A' + c - 1, down);
    } else if (c >= 'a' && c <= 'z') {
        set_key(c - 'a' + 'A', down);
    } else if (c >= 'A' && c <= 'Z') {
        set_key(c - 'A' + 'a', down);
    }
    set_key(c, down);
}

void ui_input_character(unsigned c) { ImGui::GetIO().AddInputCharacter(c); }

bool ui_buttons_down() {
    const ImGuiIO &io = ImGui::GetIO();
    return io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
}

bool ui_double_click(double dx, double dy, double seconds) {
    const ImGuiIO &io = ImGui::GetIO();
    double reach = io.MouseDoubleClickMaxDist;
    return dx * dx + dy * dy <= reach * reach && seconds <= io.MouseDoubleClickTime;
}

bool ui_contains(int x, int y) {
    for (const Rect &r : ui().panels)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

bool ui_typing() { return ui().live && (ui().text_active || ui().editing.control >= 0); }

int ui_arrow_target() {
    if (state().controls_hidden) return -1;
    if (ui().hovered >= 0) return steppable(ui().hovered) ? ui().hovered : -1;
    if (ui().section_hovered >= 0) return -1;
    return steppable(ui().focused) ? ui().focused : -1;
}

int ui_section_target() {
    const State &s = state();
    if (s.controls_hidden || ui().hovered >= 0) return -1;
    int k = ui().section_hovered >= 0 ? ui().section_hovered
            : ui().focused >= 0       ? -1
                                      : ui().section_focused;
    return k >= 0 && k < static_cast<int>(s.sections.size()) ? k : -1;
}

void ui_fold_section(int index, bool open) {
    State &s = state();
    if (index < 0 || index >= static_cast<int>(s.sections.size())) return;
    s.sections[static_cast<size_t>(index)].open = open;
    request_redraw();
}

void ui_clear_focus() {
    ui().focused = -1;
    ui().section_focused = -1;
}

// Creating the same control again (same label, kind and variable) is
// accepted and adds nothing: a draw function that makes its controls at
// every frame then shows them once.
bool acceptable(const char *what, ControlKind kind, const char *label, const void *var,
                const char *var_name) {
    if (!check_ready(what)) return false;
    if (!label) return warn(Msg::NullArgument, what, "the label"), false;
    if (!*label) return warn(Msg::EmptyLabel, what), false;
    if (!var) return warn(Msg::NullArgument, what, var_name), false;
    State &s = state();
    if (s.phase == Phase::Running && !s.in_init && !s.said_late_control) {
        s.said_late_control = true;
        warn(Msg::LateControl, what);
    }
    std::string shown = cut_text(to_utf8(label));
    for (const Control &c : s.controls)
        if (c.kind == kind && control_variable(c) == var && c.label == shown) return false;
    if (s.controls.size() >= static_cast<size_t>(kMaxControls)) {
        return warn(Msg::TooManyControls, what, label, kMaxControls), false;
    }
    return true;
}

Control &add_control(const char *label, const char *help, ControlKind kind) {
    State &s = state();
    Control c;
    c.kind = kind;
    c.label = cut_text(to_utf8(label));
    c.help = cut_text(to_utf8(help));
    font_cover(c.label);
    font_cover(c.help);
    c.width = s.scroll_width;
    c.section = s.open_section;
    s.controls.push_back(std::move(c));
    request_redraw();
    // A state line tells controls of one label apart only by their order.
    auto holds_value = [](ControlKind k) {
        return k != ControlKind::Button && k != ControlKind::Value;
    };
    const Control &made = s.controls.back();
    if (holds_value(kind)) {
        // Said at the second of a label, once: a third is told apart the same way.
        size_t earlier = 0;
        for (size_t i = 0; i + 1 < s.controls.size(); ++i)
            earlier += holds_value(s.controls[i].kind) && s.controls[i].label == made.label;
        if (earlier == 1)
            warn(Msg::SameLabel, made.label.c_str(),
                 state_name(s.controls, s.controls.size() - 1).c_str());
    }
    return s.controls.back();
}

}  // namespace q4v
