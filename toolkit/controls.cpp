// The on-screen controls: Dear ImGui's life (with panels.cpp, and the
// input events.cpp hands it, the only part of the toolkit that talks to
// Dear ImGui), the widgets built in each frame and their drawing, and the
// public calls that create controls. Switches stand in a column at the top
// left, vertical scrollbars side by side along the right edge and
// horizontal ones stacked along the bottom, so the centre of the scene
// stays clear.
#include <imgui.h>
#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clipboard.h"
#include "paste.h"
#include "change.h"
#include "font.h"
#include "frame.h"
#include "gl_state.h"
#include "messages.h"
#include "pick.h"
#include "scene_text.h"
#include "state.h"
#include "state_line.h"
#include "text.h"
#include "ui_cache.h"
#include "widgets.h"

namespace q4v {
namespace {

constexpr float kMargin = 8.0f;
constexpr float kPixelsPerWidthStep = 4.0f;
// The widest a vertical scrollbar's label makes its column, as a share of
// the window; a longer label is cut.
constexpr float kVerticalLabelShare = 0.15f;
// The widest a tooltip grows before it wraps, in lines of text.
constexpr float kTooltipLines = 35.0f;
// Panels size themselves to their controls, up to the room they are given;
// past that they scroll.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoNav;

UiState &ui() { return state().ui; }

// `text` as it fits in `room` pixels: whole, or cut at a character with
// an ellipsis at the end.
std::string fitted(const std::string &text, float room) {
    if (ImGui::CalcTextSize(text.c_str()).x <= room) return text;
    const char *ellipsis = "\u2026";
    float left = std::max(0.0f, room - ImGui::CalcTextSize(ellipsis).x);
    const char *end = nullptr;
    ImFont *font = ImGui::GetFont();
    font->CalcTextSizeA(font->FontSize, left, 0.0f, text.c_str(), text.c_str() + text.size(), &end);
    size_t keep = static_cast<size_t>(end - text.c_str());
    while (keep > 0 && text[keep - 1] == ' ') --keep;
    return text.substr(0, keep) + ellipsis;
}

// The help, and the whole label when the panel shows it cut, wrapped to
// fit inside the window wherever the pointer is.
void tooltip(const Control &c, bool cut = false) {
    if ((c.help.empty() && !cut) || !ImGui::IsItemHovered()) return;
    const ImGuiStyle &style = ImGui::GetStyle();
    ImVec2 display = ImGui::GetIO().DisplaySize;
    float margin = kMargin * ui().scale;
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

// Shows which scrollbar the arrow keys step: a frame around the last item.
void focus_highlight(int index) {
    if (ui_arrow_target() != index || ui().editing == index) return;
    // Four solid strips on whole pixels just outside the item: the same
    // pixels however the controls are drawn (a stroked outline samples the
    // atlas's line texture at texel edges, where the result may flip).
    float t = std::max(1.0f, std::round(2.0f * ui().scale));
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

float thickness(const Control &c) {
    return std::max(8.0f, c.width * kPixelsPerWidthStep) * ui().scale;
}

// Double-click or right-click puts a control back to where it started.
bool reset_requested(bool double_click) {
    if (!ImGui::IsItemHovered()) return false;
    return ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
           (double_click && state().events.double_clicked);
}

void reset(Control &c, int index) {
    change_value(c, admit(c, c.initial));
    ui().reset_hold = index;
}

void draw_switch(Control &c, int index, float room) {
    bool on = *c.ivar != 0;
    bool toggled = ImGui::Checkbox("##switch", &on);
    if (reset_requested(true))
        reset(c, index);
    else if (toggled && ui().reset_hold != index)
        change_value(c, on ? 1 : 0);
    tooltip(c);
    ImGui::SameLine();
    std::string label = fitted(c.label, room - ImGui::GetCursorPosX());
    ImGui::TextUnformatted(label.c_str());
    if (reset_requested(true))
        reset(c, index);
    else if (ImGui::IsItemClicked() && ui().reset_hold != index)
        change_value(c, *c.ivar ? 0 : 1);
    tooltip(c, label != c.label);
}

// The field in which an exact value is typed; Enter sets it, Escape or a
// click elsewhere leaves the variable as it was.
void draw_editor(Control &c, float width) {
    ImGui::SetNextItemWidth(std::max(width, 64.0f * ui().scale));
    if (!ui().edit_started) ImGui::SetKeyboardFocusHere();
    bool entered = ImGui::InputDouble("##edit", &ui().edit_value, 0.0, 0.0, "%.10g",
                                      ImGuiInputTextFlags_EnterReturnsTrue |
                                          ImGuiInputTextFlags_AutoSelectAll);
    ui_note_text_field();
    if (entered) {
        change_value(c, admit(c, ui().edit_value));
        ui().editing = -1;
    } else if (ui().edit_started && !ImGui::IsItemActive()) {
        ui().editing = -1;
    }
    ui().edit_started = true;
}

// After a scrollbar widget: hover, focus, typed values and reset. `t` is
// where the slider now stands, from 0 to 1.
void scrollbar_behaviour(Control &c, int index, bool changed, double t) {
    ImGuiIO &io = ImGui::GetIO();
    if (ImGui::IsItemHovered()) ui().hovered = index;
    if (ImGui::IsItemActivated()) {
        ui().focused = index;
        if (io.KeyCtrl) {
            ui().editing = index;
            ui().edit_started = false;
            ui().edit_value = clamp_value(c, read_value(c));
            return;
        }
    }
    if (reset_requested(true)) {
        reset(c, index);
        return;
    }
    if (changed && !io.KeyCtrl && ui().reset_hold != index)
        change_value(c, admit(c, value_at(c, t)));
}

// The sliders move a position from 0 to 1, which the control maps to its
// range: Dear ImGui's own sliders refuse ranges wider than half of what a
// double holds, and would round the value to the text they show.
constexpr double kStart = 0.0, kEnd = 1.0;
constexpr ImGuiSliderFlags kSliderFlags = ImGuiSliderFlags_AlwaysClamp |
                                          ImGuiSliderFlags_NoRoundToFormat;

// The width of a vertical scrollbar's column: its bar, its value and its
// label, a long label cut to a share of the window.
float vertical_column(const Control &c) {
    float label_w = ImGui::CalcTextSize(c.label.c_str()).x;
    float share = kVerticalLabelShare * ImGui::GetIO().DisplaySize.x;
    return std::max({thickness(c), ImGui::CalcTextSize("0.000").x, std::min(label_w, share)});
}

// Slides a copy of the value so that nothing outside the range ever reaches
// the program's variable.
void draw_vertical(Control &c, int index, float height) {
    double t = position_of(c, read_value(c));
    float w = thickness(c);
    ImGui::BeginGroup();
    float column = vertical_column(c);
    std::string label = fitted(c.label, column);
    float label_w = ImGui::CalcTextSize(label.c_str()).x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (column - label_w) * 0.5f);
    ImGui::TextUnformatted(label.c_str());
    tooltip(c, label != c.label);
    float x0 = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(x0 + (column - w) * 0.5f);
    bool changed = ImGui::VSliderScalar("##v", ImVec2(w, height), ImGuiDataType_Double, &t, &kStart,
                                        &kEnd, "", kSliderFlags);
    scrollbar_behaviour(c, index, changed, t);
    focus_highlight(index);
    tooltip(c, label != c.label);
    std::string text = value_text(c, read_value(c));
    ImGui::SetCursorPosX(x0);
    if (ui().editing == index) {
        draw_editor(c, column);
    } else {
        float text_w = ImGui::CalcTextSize(text.c_str()).x;
        ImGui::SetCursorPosX(x0 + std::max(0.0f, (column - text_w) * 0.5f));
        ImGui::TextUnformatted(text.c_str());
        tooltip(c, label != c.label);
    }
    ImGui::EndGroup();
}

void draw_horizontal(Control &c, int index, float length, float room) {
    if (ui().editing == index) {
        draw_editor(c, length);
    } else {
        double t = position_of(c, read_value(c));
        // Shown as it is, whatever the position: the value's own text.
        std::string text;
        for (char ch : value_text(c, read_value(c))) text += ch == '%' ? "%%" : std::string(1, ch);
        float h = thickness(c);
        float pad = std::max(1.0f, (h - ImGui::GetFontSize()) * 0.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f * ui().scale, pad));
        ImGui::SetNextItemWidth(length);
        bool changed = ImGui::SliderScalar("##h", ImGuiDataType_Double, &t, &kStart, &kEnd,
                                           text.c_str(), kSliderFlags | ImGuiSliderFlags_NoInput);
        ImGui::PopStyleVar();
        scrollbar_behaviour(c, index, changed, t);
        focus_highlight(index);
    }
    ImGui::SameLine();
    std::string label = fitted(c.label, room - ImGui::GetCursorPosX());
    tooltip(c, label != c.label);
    ImGui::TextUnformatted(label.c_str());
    tooltip(c, label != c.label);
}

template <class Draw>
void panel(const char *name, ImVec2 pos, ImVec2 pivot, ImVec2 room, ImGuiWindowFlags flags,
           Column column, Draw draw) {
    State &s = state();
    bool any = std::any_of(s.controls.begin(), s.controls.end(),
                           [column](const Control &c) { return column_of(c.kind) == column; });
    if (!any) return;
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                        ImVec2(std::max(room.x, 1.0f), std::max(room.y, 1.0f)));
    ImGui::SetNextWindowBgAlpha(0.35f);
    if (ImGui::Begin(name, nullptr, kPanelFlags | flags)) {
        bool first = true;
        for (size_t i = 0; i < s.controls.size(); ++i) {
            Control &c = s.controls[i];
            if (column_of(c.kind) != column) continue;
            ImGui::PushID(static_cast<int>(i));
            draw(c, static_cast<int>(i), first);
            first = false;
            ImGui::PopID();
        }
        ui_remember_panel();
    }
    ImGui::End();
}

// Dear ImGui starts a new vertex offset (VtxOffset) in a window's list
// whenever its vertices would overrun 16-bit indices, but the OpenGL2
// renderer of this version always draws from the start of a list's
// vertices. So each run of commands that share one offset is handed over
// as a list of its own, its vertices starting at that offset.
// These buffers stay outside the state record: they are scratch memory of
// Dear ImGui's own types, rebuilt at every frame and kept only so that
// their memory is reused; nothing in them carries over to the next frame.
std::vector<std::unique_ptr<ImDrawList>> g_pieces;
std::vector<ImDrawList *> g_lists;
ImDrawData g_split;

ImDrawList *next_piece(size_t &used) {
    if (used == g_pieces.size())
        g_pieces.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    return g_pieces[used++].get();
}

// Copies the commands first..end-1, which share one vertex offset, with
// the indices they use and the vertices those reach. Offsets need not grow
// from command to command: a table draws its columns into channels of
// their own, merged one after the other.
void copy_run(const ImDrawList &from, int first, int end, ImDrawList &to) {
    const ImVector<ImDrawCmd> &cmds = from.CmdBuffer;
    unsigned i0 = cmds[first].IdxOffset;
    unsigned i1 = cmds[end - 1].IdxOffset + cmds[end - 1].ElemCount;
    unsigned v0 = cmds[first].VtxOffset, v1 = v0;
    for (unsigned i = i0; i < i1; ++i)
        v1 = std::max(v1, v0 + from.IdxBuffer[static_cast<int>(i)] + 1u);
    v1 = std::min(v1, static_cast<unsigned>(from.VtxBuffer.Size));
    to.CmdBuffer.resize(end - first);
    for (int k = first; k < end; ++k) {
        ImDrawCmd cmd = cmds[k];
        cmd.VtxOffset = 0;
        cmd.IdxOffset -= i0;
        to.CmdBuffer[k - first] = cmd;
    }
    to.IdxBuffer.resize(static_cast<int>(i1 - i0));
    if (i1 > i0)
        std::memcpy(to.IdxBuffer.Data, from.IdxBuffer.Data + i0, (i1 - i0) * sizeof(ImDrawIdx));
    to.VtxBuffer.resize(static_cast<int>(v1 - v0));
    if (v1 > v0)
        std::memcpy(to.VtxBuffer.Data, from.VtxBuffer.Data + v0, (v1 - v0) * sizeof(ImDrawVert));
}

ImDrawData *drawable(ImDrawData *data) {
    if (!data) return data;
    g_lists.clear();
    size_t used = 0;
    bool split = false;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        ImDrawList *list = data->CmdLists[n];
        const ImVector<ImDrawCmd> &cmds = list->CmdBuffer;
        bool offset = std::any_of(cmds.begin(), cmds.end(),
                                  [](const ImDrawCmd &c) { return c.VtxOffset != 0; });
        if (!offset) {
            g_lists.push_back(list);
            continue;
        }
        split = true;
        for (int first = 0; first < cmds.Size;) {
            int end = first + 1;
            while (end < cmds.Size && cmds[end].VtxOffset == cmds[first].VtxOffset) ++end;
            ImDrawList *piece = next_piece(used);
            copy_run(*list, first, end, *piece);
            g_lists.push_back(piece);
            first = end;
        }
    }
    if (!split) return data;
    g_split = *data;
    g_split.CmdLists = g_lists.data();
    g_split.CmdListsCount = static_cast<int>(g_lists.size());
    return &g_split;
}

void release_pieces() {
    g_pieces.clear();
    g_lists.clear();
}

}  // namespace

void ui_init(float scale) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to the program's folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ui().scale = scale;
    ImGui::GetStyle().ScaleAllSizes(scale);
    // The font file is read now; the atlas is built at the first frame
    // that shows a control, a panel or a label, from the texts known then.
    font_init(scale);
    panels_cover_texts();
    ImGui_ImplGLUT_Init();
    ImGui_ImplOpenGL2_Init();
    // Typed values are copied to and pasted from the X clipboard.
    io.SetClipboardTextFn = [](void *, const char *text) { clipboard_copy(text ? text : ""); };
    io.GetClipboardTextFn = [](void *) -> const char * { return paste_for_field(); };
    // Lets a window hold more vertices than 16-bit indices reach; see
    // drawable() for how the renderer is handed them.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ui_cache_init();
    ui().live = true;
}

void ui_shutdown() {
    if (!ui().live) return;
    ui().live = false;
    release_pieces();
    ui_cache_release();
    scene_text_shutdown();
    pick_shutdown();
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGLUT_Shutdown();
    ImGui::DestroyContext();
    font_shutdown();
}

namespace {

void new_frame() {
    // No ImGui_ImplOpenGL2_NewFrame: all it does is make the font texture
    // under a generated name, which font.cpp makes under one of the
    // toolkit's own instead.
    ImGui_ImplGLUT_NewFrame();
    ui().panels.clear();
    ui().hovered = -1;
    ui().text_active = false;
    // Held through the frame of the release too: a checkbox toggles then.
    if (!ImGui::IsAnyMouseDown() && !ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
        !ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
        ui().reset_hold = -1;
    }
}

// The width the vertical scrollbars want side by side.
float vertical_panel_width(const State &s) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float value_w = ImGui::CalcTextSize("0.000").x;
    float total = 2 * style.WindowPadding.x;
    for (const Control &c : s.controls)
        if (c.kind == ControlKind::ScrollV)
            total += std::max(vertical_column(c), value_w) + style.ItemSpacing.x;
    return total;
}

// The width the switches want, their labels whole.
float switch_panel_width(const State &s) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float widest = 0;
    // Buttons, colours, choices and values share the column; their widgets
    // are wider than a switch's box.
    float widget = 200.0f * ui().scale;
    for (const Control &c : s.controls) {
        if (column_of(c.kind) != Column::Left) continue;
        float label = ImGui::CalcTextSize(c.label.c_str()).x;
        widest = std::max(widest, c.kind == ControlKind::Switch ? label : label + widget);
    }
    if (widest == 0) return 0;
    return 2 * style.WindowPadding.x + ImGui::GetFrameHeight() + style.ItemSpacing.x + widest +
           style.ScrollbarSize;
}

// How many controls stand in a column.
int count(const State &s, Column column) {
    return static_cast<int>(
        std::count_if(s.controls.begin(), s.controls.end(),
                      [column](const Control &c) { return column_of(c.kind) == column; }));
}

void build(int width, int height) {
    State &s = state();
    if (!s.controls_hidden) {
        const ImGuiStyle &style = ImGui::GetStyle();
        float line = ImGui::GetTextLineHeightWithSpacing();
        float margin = kMargin * ui().scale;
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
        float above = std::max(1.0f, h - 2 * margin - (hbar_area > 0 ? hbar_area + margin : 0.0f));

        // Above them, the switches at the left take what they need, up to
        // almost half the width; the vertical bars get the rest. A margin
        // stays between any two panels, and each scrolls past its room.
        float across = std::max(1.0f, w - 2 * margin);
        int switches = count(s, Column::Left), verticals = count(s, Column::Right);
        float sroom = 0;
        if (switches > 0)
            sroom = verticals > 0 ? std::min(switch_panel_width(s), 0.45f * (across - margin))
                                  : across;
        float vroom_w = std::max(1.0f, across - (switches > 0 ? sroom + margin : 0.0f));

        bool switches_scroll =
            switches * ImGui::GetFrameHeightWithSpacing() + 2 * style.WindowPadding.y > above;
        float slabel = sroom - style.WindowPadding.x - (switches_scroll ? style.ScrollbarSize : 0);
        panel("##switches", ImVec2(margin, margin), ImVec2(0, 0), ImVec2(sroom, above), 0,
              Column::Left, [slabel](Control &c, int i, bool) {
                  if (c.kind == ControlKind::Switch)
                      draw_switch(c, i, slabel);
                  else
                      draw_widget(c, i);
              });

        ImVec2 vroom(vroom_w, above);
        float vlen = std::max(16.0f * ui().scale, above - 2 * style.WindowPadding.y - 2 * line -
                                                      2 * style.ItemSpacing.y);
        if (vertical_panel_width(s) > vroom.x) vlen -= style.ScrollbarSize;
        vlen = std::max(8.0f * ui().scale, vlen);
        panel("##vertical", ImVec2(w - margin, margin), ImVec2(1, 0), vroom,
              ImGuiWindowFlags_HorizontalScrollbar, Column::Right,
              [vlen](Control &c, int i, bool first) {
                  if (!first) ImGui::SameLine();
                  draw_vertical(c, i, vlen);
              });

        float hlen = std::clamp(w * 0.3f, 40.0f * ui().scale, 360.0f * ui().scale);
        bool hbars_scroll = hbar_area >= 0.45f * h;
        float hlabel = across - style.WindowPadding.x - (hbars_scroll ? style.ScrollbarSize : 0);
        panel("##horizontal", ImVec2(margin, h - margin), ImVec2(0, 1), ImVec2(across, hbar_area),
              0, Column::Bottom,
              [hlen, hlabel](Control &c, int i, bool) { draw_horizontal(c, i, hlen, hlabel); });
    }
    panels_frame(width, height);
}

}  // namespace

void ui_frame(int width, int height, bool input) {
    UiCache &cache = ui().cache;
    cache.built = false;
    bool show = ui_cache_anything_to_show();
    // Between frames: new characters since the last frame join the atlas,
    // once there is one (the labels may have made it) or something shows.
    // A new atlas makes the controls built again (their look holds its
    // generation).
    if (show || font_generation() > 0) font_update();
    if (!show) {
        // Nothing of Dear ImGui shows: it is not run, and what it showed
        // takes no input.
        cache.shown = false;
        cache.look.width = -1;  // built again as soon as something shows
        ui().panels.clear();
        ui().hovered = -1;
        ui().text_active = false;
        return;
    }
    if (!ui_cache_must_build(input)) return;
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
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
    ImDrawData *data = ImGui::GetDrawData();
    cache.built = true;
    cache.shown = data && data->TotalVtxCount > 0;
    ui_cache_built();
}

void ui_remember_panel() {
    ImVec2 p = ImGui::GetWindowPos(), sz = ImGui::GetWindowSize();
    ui().panels.push_back(Rect{p.x, p.y, p.x + sz.x, p.y + sz.y});
}

// Whatever the draw function left on (texturing, fog, clip planes, tests,
// masks...) must not reach the controls, and must still be on afterwards.
// With nothing of them to show, no GL call is made at all. Kept in a
// texture, they are drawn into it only in the frames that built them;
// otherwise Dear ImGui's last frame is drawn directly.
void ui_render() {
    const UiCache &cache = ui().cache;
    ImDrawData *data = ImGui::GetDrawData();
    if (!cache.shown || !data) return;
    NeutralDrawing neutral;
    if (ui_cache_kept() && ui_cache_draw(cache.built ? data : nullptr)) return;
    ImGui_ImplOpenGL2_RenderDrawData(drawable(data));
}

bool ui_contains(int x, int y) {
    for (const Rect &r : ui().panels)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

// Whether a field held the keyboard at the end of the last frame. Dear
// ImGui's own WantTextInput lags a frame behind a click that leaves the
// field, which would hand the next key to a field no longer there.
void ui_note_text_field() {
    if (ImGui::IsItemActive()) ui().text_active = true;
}

bool ui_typing() {
    return ui().live && (ui().text_active || ui().editing >= 0 || widgets_typing());
}

int ui_arrow_target() {
    if (state().controls_hidden) return -1;
    return ui().hovered >= 0 ? ui().hovered : ui().focused;
}

void ui_clear_focus() { ui().focused = -1; }

void ui_note_hover(int index, bool activated) {
    if (ImGui::IsItemHovered()) ui().hovered = index;
    if (activated) ui().focused = index;
}

bool ui_reset_gesture(bool double_click) { return reset_requested(double_click); }
void ui_hold_after_reset(int index) { ui().reset_hold = index; }
bool ui_held(int index) { return ui().reset_hold == index; }

// The checks that every control's creation shares. Creating the same
// control again (same label, kind and variable) is accepted and adds
// nothing: a draw function that makes its controls at every frame then
// shows them once.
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

using namespace q4v;

namespace {

void add_scroll(const char *what, ControlKind kind, const char *label, int *ivar, double *dvar,
                double min, double max, double factor, const char *help) {
    const void *var = ivar ? static_cast<const void *>(ivar) : static_cast<const void *>(dvar);
    if (!acceptable(what, kind, label, var, "the variable pointer")) return;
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
    if (!acceptable(__func__, ControlKind::Switch, label, value, "the variable pointer")) return;
    Control &c = add_control(label, help, ControlKind::Switch);
    c.is_int = true;
    c.ivar = value;
    c.min = 0;
    c.max = 1;
    c.initial = *value;
}

extern "C" Q4V_API void q4v_SetScrollWidth(int width) {
    if (!check_ready(__func__)) return;
    int kept = std::clamp(width, 2, 16);
    if (kept != width) warn(Msg::BadScrollWidth, __func__, width, kept);
    state().scroll_width = kept;
}

extern "C" Q4V_API void q4v_CreateScrollv_d(const char *label, double *value, double min,
                                            double max, double factor, const char *help) {
    add_scroll(__func__, ControlKind::ScrollV, label, nullptr, value, min, max, factor, help);
}

extern "C" Q4V_API void q4v_CreateScrollh_d(const char *label, double *value, double min,
                                            double max, double factor, const char *help) {
    add_scroll(__func__, ControlKind::ScrollH, label, nullptr, value, min, max, factor, help);
}

extern "C" Q4V_API void q4v_CreateScrollv_i(const char *label, int *value, int min, int max,
                                            double factor, const char *help) {
    add_scroll(__func__, ControlKind::ScrollV, label, value, nullptr, min, max, factor, help);
}

extern "C" Q4V_API void q4v_CreateScrollh_i(const char *label, int *value, int min, int max,
                                            double factor, const char *help) {
    add_scroll(__func__, ControlKind::ScrollH, label, value, nullptr, min, max, factor, help);
}
