// The on-screen controls: the only part of the toolkit that talks to Dear
// ImGui. Switches stand in a column at the top left, vertical scrollbars
// side by side along the right edge and horizontal ones stacked along the
// bottom, so the centre of the scene stays clear.
#include <imgui.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame.h"
#include "messages.h"
#include "state.h"
#include "text.h"

namespace q4v {
namespace {

constexpr float kMargin = 8.0f;
constexpr float kPixelsPerWidthStep = 4.0f;
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoBringToFrontOnFocus;

bool g_ui_live = false;
std::vector<ImVec4> g_panels;  // x0, y0, x1, y1 of each panel drawn last frame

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

void remember_panel() {
    ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
    g_panels.push_back(ImVec4(p.x, p.y, p.x + sz.x, p.y + sz.y));
}

float thickness(const Control &c) { return std::max(8.0f, c.width * kPixelsPerWidthStep); }

void draw_switch(Control &c) {
    bool on = *c.ivar != 0;
    if (ImGui::Checkbox("##switch", &on)) *c.ivar = on ? 1 : 0;
    tooltip(c);
    ImGui::SameLine();
    ImGui::TextUnformatted(c.label.c_str());
    if (ImGui::IsItemClicked()) *c.ivar = *c.ivar ? 0 : 1;
    tooltip(c);
}

// Slides a copy of the value so that nothing outside the range ever reaches
// the program's variable.
void draw_vertical(Control &c, float height) {
    double v = clamp_value(c, read_value(c));
    float w = thickness(c);
    ImGui::BeginGroup();
    float label_w = ImGui::CalcTextSize(c.label.c_str()).x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (w - label_w) * 0.5f));
    ImGui::TextUnformatted(c.label.c_str());
    double lo = c.min, hi = c.max;
    if (ImGui::VSliderScalar("##v", ImVec2(w, height), ImGuiDataType_Double, &v, &lo, &hi, "",
                             ImGuiSliderFlags_AlwaysClamp)) {
        write_value(c, admit(c, v));
    }
    tooltip(c);
    char text[32];
    std::snprintf(text, sizeof text, value_format(c), clamp_value(c, read_value(c)));
    ImGui::TextUnformatted(text);
    ImGui::EndGroup();
}

void draw_horizontal(Control &c, float length) {
    double v = clamp_value(c, read_value(c));
    double lo = c.min, hi = c.max;
    float h = thickness(c);
    float pad = std::max(1.0f, (h - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, pad));
    ImGui::SetNextItemWidth(length);
    if (ImGui::SliderScalar("##h", ImGuiDataType_Double, &v, &lo, &hi, value_format(c),
                            ImGuiSliderFlags_AlwaysClamp)) {
        write_value(c, admit(c, v));
    }
    ImGui::PopStyleVar();
    tooltip(c);
    ImGui::SameLine();
    ImGui::TextUnformatted(c.label.c_str());
    tooltip(c);
}

template <class Draw>
void panel(const char *name, ImVec2 pos, ImVec2 pivot, ControlKind kind, Draw draw) {
    State &s = state();
    bool any = std::any_of(s.controls.begin(), s.controls.end(),
                           [kind](const Control &c) { return c.kind == kind; });
    if (!any) return;
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
    ImGui::SetNextWindowBgAlpha(0.35f);
    if (ImGui::Begin(name, nullptr, kPanelFlags)) {
        bool first = true;
        for (size_t i = 0; i < s.controls.size(); ++i) {
            Control &c = s.controls[i];
            if (c.kind != kind) continue;
            ImGui::PushID(static_cast<int>(i));
            draw(c, first);
            first = false;
            ImGui::PopID();
        }
        remember_panel();
    }
    ImGui::End();
}

}  // namespace

void ui_init() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to the program's folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
    g_ui_live = true;
}

void ui_shutdown() {
    if (!g_ui_live) return;
    g_ui_live = false;
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGLUT_Shutdown();
    ImGui::DestroyContext();
}

void ui_frame(int width, int height) {
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGLUT_NewFrame();
    g_panels.clear();

    State &s = state();
    bool has_h = std::any_of(s.controls.begin(), s.controls.end(),
                             [](const Control &c) { return c.kind == ControlKind::ScrollH; });
    float line = ImGui::GetTextLineHeightWithSpacing();
    float w = static_cast<float>(width), h = static_cast<float>(height);

    panel("##switches", ImVec2(kMargin, kMargin), ImVec2(0, 0), ControlKind::Switch,
          [](Control &c, bool) { draw_switch(c); });

    float hbar_area = 0.0f;
    if (has_h) {
        for (const Control &c : s.controls)
            if (c.kind == ControlKind::ScrollH) hbar_area += std::max(thickness(c), line) + 4.0f;
        hbar_area += 2 * kMargin;
    }
    float vlen = std::max(24.0f, h - 2 * kMargin - hbar_area - 3 * line);
    panel("##vertical", ImVec2(w - kMargin, kMargin), ImVec2(1, 0), ControlKind::ScrollV,
          [vlen](Control &c, bool first) {
              if (!first) ImGui::SameLine();
              draw_vertical(c, vlen);
          });

    float hlen = std::clamp(w * 0.3f, 60.0f, 360.0f);
    panel("##horizontal", ImVec2(kMargin, h - kMargin), ImVec2(0, 1), ControlKind::ScrollH,
          [hlen](Control &c, bool) { draw_horizontal(c, hlen); });

    ImGui::Render();
}

void ui_render() { ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData()); }

bool ui_contains(int x, int y) {
    for (const ImVec4 &r : g_panels)
        if (x >= r.x && x < r.z && y >= r.y && y < r.w) return true;
    return false;
}

bool ui_typing() { return g_ui_live && ImGui::GetIO().WantTextInput; }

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
