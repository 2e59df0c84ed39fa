// The on-screen controls: the only part of the toolkit that talks to Dear
// ImGui. Switches stand in a column at the top left, vertical scrollbars
// side by side along the right edge and horizontal ones stacked along the
// bottom, so the centre of the scene stays clear.
#include <imgui.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "frame.h"
#include "gl_state.h"
#include "messages.h"
#include "state.h"
#include "text.h"

namespace q4v {
namespace {

constexpr float kMargin = 8.0f;
constexpr float kPixelsPerWidthStep = 4.0f;
constexpr const char *kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Panels size themselves to their controls, up to the room they are given;
// past that they scroll.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoNav;

bool g_ui_live = false;
float g_scale = 1.0f;
std::vector<ImVec4> g_panels;  // x0, y0, x1, y1 of each panel drawn last frame
int g_hovered = -1;            // scrollbar under the pointer last frame
bool g_text_active = false;    // a text field held the keyboard last frame
int g_focused = -1;            // scrollbar last touched
int g_editing = -1;            // scrollbar whose value is being typed
bool g_edit_started = false;
// The control just reset by a double-click: it ignores the rest of that
// click, which would otherwise toggle it or drag it away again.
int g_reset_hold = -1;
double g_edit_value = 0.0;

const char *value_format(const Control &c) {
    if (c.is_int) return "%.0f";
    double span = c.max - c.min;
    if (span >= 100) return "%.1f";
    if (span >= 10) return "%.2f";
    return "%.3f";
}

void tooltip(const Control &c) {
    if (!c.help.empty() && ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(c.help.c_str());
        ImGui::EndTooltip();
    }
}

float thickness(const Control &c) {
    return std::max(8.0f, c.width * kPixelsPerWidthStep) * g_scale;
}

// Double-click or right-click puts a control back to where it started.
bool reset_requested(bool double_click) {
    if (!ImGui::IsItemHovered()) return false;
    return ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
           (double_click && events_double_clicked());
}

void reset(Control &c, int index) {
    write_value(c, admit(c, c.initial));
    g_reset_hold = index;
}

void draw_switch(Control &c, int index) {
    bool on = *c.ivar != 0;
    bool toggled = ImGui::Checkbox("##switch", &on);
    if (reset_requested(true))
        reset(c, index);
    else if (toggled && g_reset_hold != index)
        *c.ivar = on ? 1 : 0;
    tooltip(c);
    ImGui::SameLine();
    ImGui::TextUnformatted(c.label.c_str());
    if (reset_requested(true))
        reset(c, index);
    else if (ImGui::IsItemClicked() && g_reset_hold != index)
        *c.ivar = *c.ivar ? 0 : 1;
    tooltip(c);
}

// The field in which an exact value is typed; Enter sets it, Escape or a
// click elsewhere leaves the variable as it was.
void draw_editor(Control &c, float width) {
    ImGui::SetNextItemWidth(std::max(width, 64.0f * g_scale));
    if (!g_edit_started) ImGui::SetKeyboardFocusHere();
    bool entered = ImGui::InputDouble("##edit", &g_edit_value, 0.0, 0.0, "%.10g",
                                      ImGuiInputTextFlags_EnterReturnsTrue |
                                          ImGuiInputTextFlags_AutoSelectAll);
    ui_note_text_field();
    if (entered) {
        write_value(c, admit(c, g_edit_value));
        g_editing = -1;
    } else if (g_edit_started && !ImGui::IsItemActive()) {
        g_editing = -1;
    }
    g_edit_started = true;
}

// After a scrollbar widget: hover, focus, typed values and reset.
void scrollbar_behaviour(Control &c, int index, bool changed, double v) {
    ImGuiIO &io = ImGui::GetIO();
    if (ImGui::IsItemHovered()) g_hovered = index;
    if (ImGui::IsItemActivated()) {
        g_focused = index;
        if (io.KeyCtrl) {
            g_editing = index;
            g_edit_started = false;
            g_edit_value = clamp_value(c, read_value(c));
            return;
        }
    }
    if (reset_requested(true)) {
        reset(c, index);
        return;
    }
    if (changed && !io.KeyCtrl && g_reset_hold != index) write_value(c, admit(c, v));
}

// Slides a copy of the value so that nothing outside the range ever reaches
// the program's variable.
void draw_vertical(Control &c, int index, float height) {
    double v = clamp_value(c, read_value(c));
    float w = thickness(c);
    ImGui::BeginGroup();
    float label_w = ImGui::CalcTextSize(c.label.c_str()).x;
    float column = std::max(w, label_w);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (column - label_w) * 0.5f);
    ImGui::TextUnformatted(c.label.c_str());
    tooltip(c);
    float x0 = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(x0 + (column - w) * 0.5f);
    double lo = c.min, hi = c.max;
    bool changed = ImGui::VSliderScalar("##v", ImVec2(w, height), ImGuiDataType_Double, &v, &lo,
                                        &hi, "", ImGuiSliderFlags_AlwaysClamp);
    scrollbar_behaviour(c, index, changed, v);
    tooltip(c);
    char text[32];
    std::snprintf(text, sizeof text, value_format(c), clamp_value(c, read_value(c)));
    ImGui::SetCursorPosX(x0);
    if (g_editing == index) {
        draw_editor(c, column);
    } else {
        float text_w = ImGui::CalcTextSize(text).x;
        ImGui::SetCursorPosX(x0 + std::max(0.0f, (column - text_w) * 0.5f));
        ImGui::TextUnformatted(text);
        tooltip(c);
    }
    ImGui::EndGroup();
}

void draw_horizontal(Control &c, int index, float length) {
    if (g_editing == index) {
        draw_editor(c, length);
    } else {
        double v = clamp_value(c, read_value(c));
        double lo = c.min, hi = c.max;
        float h = thickness(c);
        float pad = std::max(1.0f, (h - ImGui::GetFontSize()) * 0.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f * g_scale, pad));
        ImGui::SetNextItemWidth(length);
        bool changed = ImGui::SliderScalar("##h", ImGuiDataType_Double, &v, &lo, &hi,
                                           value_format(c),
                                           ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
        ImGui::PopStyleVar();
        scrollbar_behaviour(c, index, changed, v);
    }
    tooltip(c);
    ImGui::SameLine();
    ImGui::TextUnformatted(c.label.c_str());
    tooltip(c);
}

template <class Draw>
void panel(const char *name, ImVec2 pos, ImVec2 pivot, ImVec2 room, ImGuiWindowFlags flags,
           ControlKind kind, Draw draw) {
    State &s = state();
    bool any = std::any_of(s.controls.begin(), s.controls.end(),
                           [kind](const Control &c) { return c.kind == kind; });
    if (!any) return;
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                        ImVec2(std::max(room.x, 1.0f), std::max(room.y, 1.0f)));
    ImGui::SetNextWindowBgAlpha(0.35f);
    if (ImGui::Begin(name, nullptr, kPanelFlags | flags)) {
        bool first = true;
        for (size_t i = 0; i < s.controls.size(); ++i) {
            Control &c = s.controls[i];
            if (c.kind != kind) continue;
            ImGui::PushID(static_cast<int>(i));
            draw(c, static_cast<int>(i), first);
            first = false;
            ImGui::PopID();
        }
        ui_remember_panel();
    }
    ImGui::End();
}

void load_font(float scale) {
    ImGuiIO &io = ImGui::GetIO();
    // The default glyph ranges cover ISO-8859-1, so accented labels show.
    FILE *f = std::fopen(kFontPath, "rb");
    if (f) {
        std::fclose(f);
        if (io.Fonts->AddFontFromFileTTF(kFontPath, std::round(15.0f * scale))) return;
    }
    ImFontConfig config;
    config.SizePixels = std::round(13.0f * scale);
    io.Fonts->AddFontDefault(&config);
}

}  // namespace

void ui_init(float scale) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to the program's folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    g_scale = scale;
    ImGui::GetStyle().ScaleAllSizes(scale);
    load_font(scale);
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
    // Glyphs land on whole pixels, so nearest sampling looks the same and
    // costs a software renderer far less.
    ImGui_ImplOpenGL2_CreateFontsTexture();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(io.Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    g_ui_live = true;
}

void ui_shutdown() {
    if (!g_ui_live) return;
    g_ui_live = false;
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGLUT_Shutdown();
    ImGui::DestroyContext();
}

namespace {

void new_frame() {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGLUT_NewFrame();
    g_panels.clear();
    g_hovered = -1;
    g_text_active = false;
    // Held through the frame of the release too: a checkbox toggles then.
    if (!ImGui::IsAnyMouseDown() && !ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
        !ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
        g_reset_hold = -1;
    }
}

// The width the vertical scrollbars want side by side.
float vertical_panel_width(const State &s) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float value_w = ImGui::CalcTextSize("0.000").x;
    float total = 2 * style.WindowPadding.x;
    for (const Control &c : s.controls)
        if (c.kind == ControlKind::ScrollV)
            total += std::max({thickness(c), ImGui::CalcTextSize(c.label.c_str()).x, value_w}) +
                     style.ItemSpacing.x;
    return total;
}

void build(int width, int height) {
    State &s = state();
    if (!s.controls_hidden) {
        const ImGuiStyle &style = ImGui::GetStyle();
        float line = ImGui::GetTextLineHeightWithSpacing();
        float margin = kMargin * g_scale;
        float w = static_cast<float>(width), h = static_cast<float>(height);

        // The horizontal bars take the bottom, up to almost half the height.
        float hbar_area = 0.0f;
        for (const Control &c : s.controls)
            if (c.kind == ControlKind::ScrollH)
                hbar_area += std::max(thickness(c), line) + style.ItemSpacing.y;
        if (hbar_area > 0) {
            hbar_area += 2 * style.WindowPadding.y;
            hbar_area = std::min(hbar_area, 0.45f * h);
        }
        float above = h - 2 * margin - (hbar_area > 0 ? hbar_area + margin : 0.0f);

        panel("##switches", ImVec2(margin, margin), ImVec2(0, 0), ImVec2(0.45f * w, above), 0,
              ControlKind::Switch, [](Control &c, int i, bool) { draw_switch(c, i); });

        ImVec2 vroom(0.55f * w, above);
        float vlen = std::max(16.0f * g_scale, above - 2 * style.WindowPadding.y - 2 * line -
                                                   2 * style.ItemSpacing.y);
        if (vertical_panel_width(s) > vroom.x) vlen -= style.ScrollbarSize;
        panel("##vertical", ImVec2(w - margin, margin), ImVec2(1, 0), vroom,
              ImGuiWindowFlags_HorizontalScrollbar, ControlKind::ScrollV,
              [vlen](Control &c, int i, bool first) {
                  if (!first) ImGui::SameLine();
                  draw_vertical(c, i, vlen);
              });

        float hlen = std::clamp(w * 0.3f, 40.0f * g_scale, 360.0f * g_scale);
        panel("##horizontal", ImVec2(margin, h - margin), ImVec2(0, 1),
              ImVec2(w - 2 * margin, hbar_area), 0, ControlKind::ScrollH,
              [hlen](Control &c, int i, bool) { draw_horizontal(c, i, hlen); });
    }
    panels_frame(width, height);
}

}  // namespace

void ui_frame(int width, int height) {
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    if (events_apply()) request_redraw();
    // Dear ImGui measures a new auto-sized panel on its first frame and
    // shows it on the next; the first picture should have its controls.
    if (ImGui::GetFrameCount() == 0) {
        new_frame();
        build(width, height);
        ImGui::EndFrame();
    }
    new_frame();
    build(width, height);
    ImGui::Render();
}

void ui_remember_panel() {
    ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
    g_panels.push_back(ImVec4(p.x, p.y, p.x + sz.x, p.y + sz.y));
}

// Whatever the draw function left on (texturing, fog, clip planes, tests,
// masks...) must not reach the controls, and must still be on afterwards.
void ui_render() {
    NeutralDrawing neutral;
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}

bool ui_contains(int x, int y) {
    for (const ImVec4 &r : g_panels)
        if (x >= r.x && x < r.z && y >= r.y && y < r.w) return true;
    return false;
}

// Whether a field held the keyboard at the end of the last frame. Dear
// ImGui's own WantTextInput lags a frame behind a click that leaves the
// field, which would hand the next key to a field no longer there.
void ui_note_text_field() {
    if (ImGui::IsItemActive()) g_text_active = true;
}

bool ui_typing() { return g_ui_live && (g_text_active || g_editing >= 0); }

int ui_arrow_target() {
    if (state().controls_hidden) return -1;
    return g_hovered >= 0 ? g_hovered : g_focused;
}

void ui_clear_focus() { g_focused = -1; }

}  // namespace q4v

using namespace q4v;

namespace {

// The checks that every control's creation shares.
bool acceptable(const char *what, const char *label, const void *var) {
    if (!check_ready(what)) return false;
    if (!label) return warn(Msg::NullArgument, what, "the label"), false;
    if (!*label) return warn(Msg::EmptyLabel, what), false;
    if (!var) return warn(Msg::NullArgument, what, "the variable pointer"), false;
    if (state().controls.size() >= static_cast<size_t>(kMaxControls)) {
        return warn(Msg::TooManyControls, what, label, kMaxControls), false;
    }
    return true;
}

Control &add_control(const char *label, const char *help, ControlKind kind) {
    State &s = state();
    Control c;
    c.kind = kind;
    c.label = to_utf8(label);
    c.help = to_utf8(help);
    c.width = s.scroll_width;
    s.controls.push_back(std::move(c));
    request_redraw();
    return s.controls.back();
}

void add_scroll(const char *what, ControlKind kind, const char *label, int *ivar, double *dvar,
                double min, double max, double factor, const char *help) {
    const void *var = ivar ? static_cast<const void *>(ivar) : static_cast<const void *>(dvar);
    if (!acceptable(what, label, var)) return;
    if (!std::isfinite(min) || !std::isfinite(max)) return warn(Msg::BadNumber, what, "min or max");
    if (!(min < max)) return warn(Msg::BadRange, what, label, min, max);
    if (!(factor > 0) || !std::isfinite(factor)) {
        warn(Msg::BadFactor, what, label, factor);
        factor = 1.0;
    }
    Control &c = add_control(label, help, kind);
    c.is_int = ivar != nullptr;
    c.ivar = ivar;
    c.dvar = dvar;
    c.min = min;
    c.max = max;
    c.factor = factor;
    c.initial = read_value(c);
}

}  // namespace

extern "C" Q4V_API void q4v_CreateSwitch(const char *label, int *value, const char *help) {
    if (!acceptable("q4v_CreateSwitch", label, value)) return;
    Control &c = add_control(label, help, ControlKind::Switch);
    c.is_int = true;
    c.ivar = value;
    c.min = 0;
    c.max = 1;
    c.initial = *value;
}

extern "C" Q4V_API void q4v_SetScrollWidth(int width) {
    if (!check_ready("q4v_SetScrollWidth")) return;
    state().scroll_width = std::clamp(width, 2, 16);
}

extern "C" Q4V_API void q4v_CreateScrollv_d(const char *label, double *value, double min,
                                            double max, double factor, const char *help) {
    add_scroll("q4v_CreateScrollv_d", ControlKind::ScrollV, label, nullptr, value, min, max, factor,
               help);
}

extern "C" Q4V_API void q4v_CreateScrollh_d(const char *label, double *value, double min,
                                            double max, double factor, const char *help) {
    add_scroll("q4v_CreateScrollh_d", ControlKind::ScrollH, label, nullptr, value, min, max, factor,
               help);
}

extern "C" Q4V_API void q4v_CreateScrollv_i(const char *label, int *value, int min, int max,
                                            double factor, const char *help) {
    add_scroll("q4v_CreateScrollv_i", ControlKind::ScrollV, label, value, nullptr, min, max, factor,
               help);
}

extern "C" Q4V_API void q4v_CreateScrollh_i(const char *label, int *value, int min, int max,
                                            double factor, const char *help) {
    add_scroll("q4v_CreateScrollh_i", ControlKind::ScrollH, label, value, nullptr, min, max, factor,
               help);
}
