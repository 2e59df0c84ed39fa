// The top of the controls (see internal.h): their frame. Dear ImGui's
// life, the layout of the panels, the switches and scrollbars drawn in each
// frame, what the controls show (the look) computed and handed to the
// cache, their drawing over the scene, and the public calls that make
// switches, scrollbars and sections and set how controls show. Switches
// stand in a column at the top left, vertical scrollbars side by side
// along the right edge and horizontal ones stacked along the bottom, so
// the centre of the scene stays clear; sections fold under their titles
// below the switches. All the panels together cover at most about a third
// of the window: past that, they scroll. It owns the look and the pieces
// the renderer is handed; it calls the files below it here (widgets,
// panels, the cache, the labels, the base, the font), the change functions,
// the GL door's neutral drawing, the clipboard and paste, the click pass's
// end, the notice of what shows (in_view) and the loop's requests.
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "change.h"
#include "platform/clipboard.h"
#include "gl_state.h"
#include "internal.h"
#include "messages.h"
#include "paste.h"
#include "pick.h"
#include "loop_requests.h"
#include "in_view.h"
#include "resets.h"
#include "state.h"
#include "text.h"

namespace q4v {
namespace {

constexpr float kPixelsPerWidthStep = 4.0f;
// The widest a vertical scrollbar's label makes its column, as a share of
// the window; a longer label is cut.
constexpr float kVerticalLabelShare = 0.15f;
// How tall a vertical scrollbar is, in points, when the window has room.
constexpr float kBarPoints = 200.0f;
// The share of the window the panels may cover together: a little below a
// third, for what the estimate of each panel's size leaves out (borders,
// rounding, the scrollbars).
constexpr float kCoveredShare = 0.31f;
// Panels size themselves to their controls, up to the room they are given;
// past that they scroll.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoNav;

// What the controls' frame remembers: the look it computes at every frame
// (its memory reused), and whether the crowded panels were said.
struct FrameState {
    UiLook look;
    bool said_crowded = false;  // the panels were first cut to their share of the window
    bool built = false;         // Dear ImGui built this frame's controls
    bool shown = false;         // the last controls built draw anything
};
FrameState g_frame;
const bool g_frame_reset = on_reset([] { g_frame = FrameState{}; });

// Shows which scrollbar the arrow keys step.
void focus_highlight(int index) {
    if (ui_arrow_target() != index || ui_editing(index)) return;
    ui_frame_item();
}

float thickness(const Control &c) {
    return std::max(8.0f, c.width * kPixelsPerWidthStep) * ui_scale();
}

void reset(Control &c, int index) {
    change_value(c, admit(c, c.initial));
    ui_hold_after_reset(index);
}

void draw_switch(Control &c, int index, float room) {
    bool on = *c.ivar != 0;
    bool toggled = ImGui::Checkbox("##switch", &on);
    if (ui_reset_gesture(true))
        reset(c, index);
    else if (toggled && !ui_held(index))
        change_value(c, on ? 1 : 0);
    ui_tooltip(c);
    ImGui::SameLine();
    std::string label = ui_fitted_label(c.label, room - ImGui::GetCursorPosX());
    ImGui::TextUnformatted(label.c_str());
    if (ui_reset_gesture(true))
        reset(c, index);
    else if (ImGui::IsItemClicked() && !ui_held(index))
        change_value(c, *c.ivar ? 0 : 1);
    ui_tooltip(c, label != c.label);
}

// The field in which a scrollbar's exact value is typed.
void draw_editor(Control &c, float width) {
    double value = 0.0;
    if (ui_edit_field(width, "%.10g", value)) change_value(c, admit_typed(c, value));
}

// After a scrollbar widget: hover, focus, typed values and reset. `t` is
// where the slider now stands, from 0 to 1.
void scrollbar_behaviour(Control &c, int index, bool changed, double t) {
    ImGuiIO &io = ImGui::GetIO();
    bool activated = ImGui::IsItemActivated();
    ui_note_hover(index, activated);
    if (activated && io.KeyCtrl) {
        ui_start_edit(index, -1, clamp_value(c, read_value(c)));
        return;
    }
    if (ui_reset_gesture(true)) {
        reset(c, index);
        return;
    }
    if (changed && !io.KeyCtrl && !ui_held(index)) change_value(c, admit(c, value_at(c, t)));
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
    float value_w = ImGui::CalcTextSize("0.000").x;
    // A program's format may write more (a unit, say) at either end.
    if (!c.format.empty())
        value_w = std::max({ImGui::CalcTextSize(value_text(c, c.min).c_str()).x,
                            ImGui::CalcTextSize(value_text(c, c.max).c_str()).x,
                            std::min(value_w, share)});
    return std::max({thickness(c), value_w, std::min(label_w, share)});
}

// Slides a copy of the value so that nothing outside the range ever reaches
// the program's variable.
void draw_vertical(Control &c, int index, float height) {
    double t = position_of(c, read_value(c));
    float w = thickness(c);
    ImGui::BeginGroup();
    float column = vertical_column(c);
    std::string label = ui_fitted_label(c.label, column);
    float label_w = ImGui::CalcTextSize(label.c_str()).x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (column - label_w) * 0.5f);
    ImGui::TextUnformatted(label.c_str());
    ui_tooltip(c, label != c.label);
    float x0 = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(x0 + (column - w) * 0.5f);
    bool changed = ImGui::VSliderScalar("##v", ImVec2(w, height), ImGuiDataType_Double, &t, &kStart,
                                        &kEnd, "", kSliderFlags);
    scrollbar_behaviour(c, index, changed, t);
    focus_highlight(index);
    ui_tooltip(c, label != c.label);
    std::string text = value_text(c, read_value(c));
    ImGui::SetCursorPosX(x0);
    if (ui_editing(index)) {
        draw_editor(c, column);
    } else {
        float text_w = ImGui::CalcTextSize(text.c_str()).x;
        ImGui::SetCursorPosX(x0 + std::max(0.0f, (column - text_w) * 0.5f));
        ImGui::TextUnformatted(text.c_str());
        ui_tooltip(c, label != c.label);
    }
    ImGui::EndGroup();
}

void draw_horizontal(Control &c, int index, float length, float room) {
    if (ui_editing(index)) {
        draw_editor(c, length);
    } else {
        double t = position_of(c, read_value(c));
        // Shown as it is, whatever the position: the value's own text.
        std::string text;
        for (char ch : value_text(c, read_value(c))) text += ch == '%' ? "%%" : std::string(1, ch);
        float h = thickness(c);
        float pad = std::max(1.0f, (h - ImGui::GetFontSize()) * 0.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f * ui_scale(), pad));
        ImGui::SetNextItemWidth(length);
        bool changed = ImGui::SliderScalar("##h", ImGuiDataType_Double, &t, &kStart, &kEnd,
                                           text.c_str(), kSliderFlags | ImGuiSliderFlags_NoInput);
        ImGui::PopStyleVar();
        scrollbar_behaviour(c, index, changed, t);
        focus_highlight(index);
    }
    ImGui::SameLine();
    std::string label = ui_fitted_label(c.label, room - ImGui::GetCursorPosX());
    ui_tooltip(c, label != c.label);
    ImGui::TextUnformatted(label.c_str());
    ui_tooltip(c, label != c.label);
}

// Whether a control stands in `column` itself: shown and in no section.
bool stands_in(const Control &c, Column column) {
    return c.shown && c.section < 0 && column_of(c.kind) == column;
}

// A disabled control is drawn dimmed and takes no input.
template <class Draw>
void with_state(Control &c, Draw draw) {
    if (!c.enabled) ImGui::BeginDisabled();
    draw();
    if (!c.enabled) ImGui::EndDisabled();
}

template <class Draw>
void panel(const char *name, ImVec2 pos, ImVec2 pivot, ImVec2 room, ImGuiWindowFlags flags,
           bool any, Draw draw) {
    if (!any) return;
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always, pivot);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                        ImVec2(std::max(room.x, 1.0f), std::max(room.y, 1.0f)));
    ImGui::SetNextWindowBgAlpha(0.35f);
    if (ImGui::Begin(name, nullptr, kPanelFlags | flags)) {
        draw();
        ui_remember_panel();
    }
    ImGui::End();
}

// Each section's shown controls, by index, in the order they were made.
std::vector<std::vector<int>> section_members(const State &s) {
    std::vector<std::vector<int>> out(s.sections.size());
    for (size_t i = 0; i < s.controls.size(); ++i) {
        const Control &c = s.controls[i];
        if (c.shown && c.section >= 0 && c.section < static_cast<int>(out.size()))
            out[static_cast<size_t>(c.section)].push_back(static_cast<int>(i));
    }
    return out;
}

// A section's title: a click folds or unfolds it, and so do the arrow keys
// (Left folds, Right unfolds) once it was clicked or while the pointer is
// over it.
bool section_title(int k) {
    ControlSection &sec = state().sections[static_cast<size_t>(k)];
    ImGui::PushID(k);
    ImGui::SetNextItemOpen(sec.open, ImGuiCond_Always);
    bool open = ImGui::TreeNodeEx(
        "##section", ImGuiTreeNodeFlags_CollapsingHeader | ImGuiTreeNodeFlags_NoTreePushOnOpen,
        "%s", sec.title.c_str());
    if (ImGui::IsItemHovered()) ui().section_hovered = k;
    if (ImGui::IsItemActivated()) {
        ui_clear_focus();
        ui().section_focused = k;
    }
    if (ui_section_target() == k) ui_frame_item();
    ImGui::PopID();
    if (open != sec.open) {
        sec.open = open;
        request_redraw();
    }
    return open;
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

void ui_init() {
    float scale = ui_scale();
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to the program's folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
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
    ui_notes_new_frame();
}

// The width the vertical scrollbars want side by side.
float vertical_panel_width(const State &s) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float value_w = ImGui::CalcTextSize("0.000").x;
    float total = 2 * style.WindowPadding.x;
    for (const Control &c : s.controls)
        if (stands_in(c, Column::Right))
            total += std::max(vertical_column(c), value_w) + style.ItemSpacing.x;
    return total;
}

// The widest a row of the left column is: a switch's label, another
// widget with its label, a section's horizontal bar or row of vertical bars.
float left_row_width(const Control &c, float hlen) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float label = ImGui::CalcTextSize(c.label.c_str()).x;
    // Buttons, colours, choices and values share the column; their widgets
    // are wider than a switch's box.
    float widget = 200.0f * ui_scale();
    switch (c.kind) {
    case ControlKind::Switch: return label;
    case ControlKind::ScrollH: return hlen + style.ItemSpacing.x + label;
    case ControlKind::ScrollV: return vertical_column(c) + style.ItemSpacing.x;
    default: return label + widget;
    }
}

// The width the switches want, their labels whole, with the sections'
// rows.
float switch_panel_width(const State &s, const std::vector<std::vector<int>> &members, float hlen) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float widest = 0;
    for (const Control &c : s.controls)
        if (stands_in(c, Column::Left)) widest = std::max(widest, left_row_width(c, hlen));
    for (size_t k = 0; k < members.size(); ++k) {
        if (members[k].empty()) continue;
        widest = std::max(widest, ImGui::CalcTextSize(s.sections[k].title.c_str()).x +
                                      ImGui::GetFontSize());
        if (!s.sections[k].open) continue;
        float row = 0;
        for (int i : members[k]) {
            const Control &c = s.controls[static_cast<size_t>(i)];
            if (c.kind == ControlKind::ScrollV) {
                row += left_row_width(c, hlen);
                widest = std::max(widest, row - ImGui::GetFrameHeight());
            } else {
                row = 0;
                widest = std::max(widest, left_row_width(c, hlen));
            }
        }
    }
    if (widest == 0) return 0;
    return 2 * style.WindowPadding.x + ImGui::GetFrameHeight() + style.ItemSpacing.x + widest +
           style.ScrollbarSize;
}

// The height the left column wants.
float switch_panel_height(const State &s, const std::vector<std::vector<int>> &members,
                          float vlen) {
    const ImGuiStyle &style = ImGui::GetStyle();
    float row = ImGui::GetFrameHeightWithSpacing();
    float line = ImGui::GetTextLineHeightWithSpacing();
    float h = 2 * style.WindowPadding.y;
    for (const Control &c : s.controls)
        if (stands_in(c, Column::Left)) h += row;
    for (size_t k = 0; k < members.size(); ++k) {
        if (members[k].empty()) continue;
        h += row;
        if (!s.sections[k].open) continue;
        bool after_vertical = false;
        for (int i : members[k]) {
            const Control &c = s.controls[static_cast<size_t>(i)];
            if (c.kind == ControlKind::ScrollV) {
                if (!after_vertical) h += vlen + 2 * line + 2 * style.ItemSpacing.y;
            } else if (c.kind == ControlKind::ScrollH) {
                h += std::max(thickness(c), line) + style.ItemSpacing.y;
            } else {
                h += row;
            }
            after_vertical = c.kind == ControlKind::ScrollV;
        }
    }
    return h;
}

// How many controls stand in a column.
int count(const State &s, Column column) {
    return static_cast<int>(
        std::count_if(s.controls.begin(), s.controls.end(),
                      [column](const Control &c) { return stands_in(c, column); }));
}

// One control of the left column, or of a section.
void draw_left(Control &c, int i, float room, float hlen, float vlen) {
    ImGui::PushID(i);
    with_state(c, [&] {
        switch (c.kind) {
        case ControlKind::Switch: draw_switch(c, i, room); break;
        case ControlKind::ScrollH: draw_horizontal(c, i, hlen, room); break;
        case ControlKind::ScrollV: draw_vertical(c, i, vlen); break;
        default: draw_widget(c, i, room); break;
        }
    });
    ImGui::PopID();
}

void build(int width, int height) {
    State &s = state();
    if (!s.controls_hidden) {
        const ImGuiStyle &style = ImGui::GetStyle();
        float line = ImGui::GetTextLineHeightWithSpacing();
        float margin = kMargin * ui_scale();
        float w = static_cast<float>(width), h = static_cast<float>(height);
        std::vector<std::vector<int>> members = section_members(s);
        bool any_section = std::any_of(members.begin(), members.end(),
                                       [](const std::vector<int> &m) { return !m.empty(); });

        // The horizontal bars take the bottom, up to almost half the height.
        float hbar_area = 0.0f, hbar_label = 0.0f;
        for (const Control &c : s.controls)
            if (stands_in(c, Column::Bottom)) {
                hbar_area += std::max(thickness(c), line) + style.ItemSpacing.y;
                hbar_label = std::max(hbar_label, ImGui::CalcTextSize(c.label.c_str()).x);
            }
        if (hbar_area > 0) {
            hbar_area += 2 * style.WindowPadding.y;
            hbar_area = std::min(hbar_area, 0.45f * h);
        }
        float above = std::max(1.0f, h - 2 * margin - (hbar_area > 0 ? hbar_area + margin : 0.0f));

        // Vertical bars are as tall as a fixed length, or the room there is.
        float vbar_room = above - 2 * style.WindowPadding.y - 2 * line - 2 * style.ItemSpacing.y;
        float vlen = std::min(kBarPoints * ui_scale(), vbar_room);
        // In a section they share the left column's room.
        float hlen = std::clamp(w * 0.3f, 40.0f * ui_scale(), 360.0f * ui_scale());
        float section_hlen = std::clamp(w * 0.2f, 40.0f * ui_scale(), 200.0f * ui_scale());

        // Above them, the switches at the left take what they need, up to
        // almost half the width; the vertical bars get the rest. A margin
        // stays between any two panels, and each scrolls past its room.
        float across = std::max(1.0f, w - 2 * margin);
        int switches = count(s, Column::Left) + (any_section ? 1 : 0);
        int verticals = count(s, Column::Right);
        float sroom = 0;
        if (switches > 0)
            sroom = verticals > 0 ? std::min(switch_panel_width(s, members, section_hlen),
                                             0.45f * (across - margin))
                                  : across;
        float vroom_w = std::max(1.0f, across - (switches > 0 ? sroom + margin : 0.0f));
        float sroom_h = above, vroom_h = above, hroom_h = hbar_area;

        // What each panel would cover, and the share of the window they may
        // cover together: past it, each gives up the same part of its
        // length and scrolls (the vertical bars across, then down).
        float swant_h = switches > 0 ? std::min(switch_panel_height(s, members, vlen), above) : 0;
        float swant_w = switches > 0 ? std::min(switch_panel_width(s, members, section_hlen), sroom)
                                     : 0;
        float vwant_w = verticals > 0 ? std::min(vertical_panel_width(s), vroom_w) : 0;
        float vwant_h = verticals > 0
                            ? 2 * style.WindowPadding.y + 2 * line + 2 * style.ItemSpacing.y + vlen
                            : 0;
        float hwant_w = hbar_area > 0
                            ? std::min(across, hlen + hbar_label + 2 * style.WindowPadding.x +
                                                   style.ItemSpacing.x)
                            : 0;
        float covered = swant_w * swant_h + vwant_w * vwant_h + hwant_w * hbar_area;
        float budget = kCoveredShare * w * h;
        if (covered > budget && covered > 0) {
            float f = budget / covered;
            float least = ImGui::GetFrameHeightWithSpacing() + 2 * style.WindowPadding.y;
            sroom_h = std::max(least, swant_h * f);
            hroom_h = std::min(hbar_area, std::max(least, hbar_area * f));
            if (verticals > 0) {
                float column = vertical_panel_width(s) / static_cast<float>(verticals);
                float vw = std::max(column + 2 * style.WindowPadding.x, vwant_w * f);
                vroom_w = std::min(vroom_w, vw);
                // One column narrower than its share: the bars get shorter.
                float rest = vwant_w * vwant_h * f / std::max(1.0f, vroom_w);
                if (rest < vwant_h) {
                    vlen = std::max(16.0f * ui_scale(), vlen - (vwant_h - rest));
                    vroom_h = std::min(above, rest + style.ScrollbarSize);
                }
            }
            if (!g_frame.said_crowded) {
                g_frame.said_crowded = true;
                warn(Msg::ControlsCrowded);
            }
        }

        bool switches_scroll = swant_h > sroom_h || switch_panel_height(s, members, vlen) > sroom_h;
        float slabel = sroom - style.WindowPadding.x - (switches_scroll ? style.ScrollbarSize : 0);
        float svlen = std::max(8.0f * ui_scale(), vlen);
        panel("##switches", ImVec2(margin, margin), ImVec2(0, 0), ImVec2(sroom, sroom_h), 0,
              switches > 0, [&] {
                  for (size_t i = 0; i < s.controls.size(); ++i)
                      if (stands_in(s.controls[i], Column::Left))
                          draw_left(s.controls[i], static_cast<int>(i), slabel, section_hlen,
                                    svlen);
                  for (size_t k = 0; k < members.size(); ++k) {
                      if (members[k].empty() || !section_title(static_cast<int>(k))) continue;
                      bool after_vertical = false;
                      for (int i : members[k]) {
                          Control &c = s.controls[static_cast<size_t>(i)];
                          bool vertical = c.kind == ControlKind::ScrollV;
                          if (vertical && after_vertical) ImGui::SameLine();
                          draw_left(c, i, slabel, section_hlen, svlen);
                          after_vertical = vertical;
                      }
                  }
              });

        ImVec2 vroom(vroom_w, vroom_h);
        if (vertical_panel_width(s) > vroom.x) vlen -= style.ScrollbarSize;
        vlen = std::max(8.0f * ui_scale(), vlen);
        panel("##vertical", ImVec2(w - margin, margin), ImVec2(1, 0), vroom,
              ImGuiWindowFlags_HorizontalScrollbar, verticals > 0, [&] {
                  bool first = true;
                  for (size_t i = 0; i < s.controls.size(); ++i) {
                      Control &c = s.controls[i];
                      if (!stands_in(c, Column::Right)) continue;
                      if (!first) ImGui::SameLine();
                      first = false;
                      ImGui::PushID(static_cast<int>(i));
                      with_state(c, [&] { draw_vertical(c, static_cast<int>(i), vlen); });
                      ImGui::PopID();
                  }
              });

        bool hbars_scroll = hbar_area >= 0.45f * h || hroom_h < hbar_area;
        float hlabel = across - style.WindowPadding.x - (hbars_scroll ? style.ScrollbarSize : 0);
        panel("##horizontal", ImVec2(margin, h - margin), ImVec2(0, 1), ImVec2(across, hroom_h), 0,
              hbar_area > 0, [&] {
                  for (size_t i = 0; i < s.controls.size(); ++i) {
                      Control &c = s.controls[i];
                      if (!stands_in(c, Column::Bottom)) continue;
                      ImGui::PushID(static_cast<int>(i));
                      with_state(c, [&] { draw_horizontal(c, static_cast<int>(i), hlen, hlabel); });
                      ImGui::PopID();
                  }
              });
    }
    panels_frame(width, height);
}

// Whether any control or panel would show at all; when none would, Dear
// ImGui is not run and nothing of it is drawn.
bool anything_to_show() {
    const State &s = state();
    return (!s.controls_hidden && !s.controls.empty()) || s.show_help || s.show_camera_panel ||
           s.show_stats || (s.paused && s.anim) || s.recording || view_notice();
}

// What decides the controls' layout besides their number: the sections'
// states and each control's shown, enabled and format.
size_t layout_signature() {
    const State &s = state();
    size_t h = s.sections.size();
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (const ControlSection &sec : s.sections) mix(sec.open);
    for (const Control &c : s.controls) {
        mix((c.shown ? 1u : 0u) | (c.enabled ? 2u : 0u) |
            (static_cast<size_t>(c.section) + 1) << 2);
        if (!c.format.empty()) mix(std::hash<std::string>{}(c.format));
    }
    mix(static_cast<size_t>(ui_section_target()) + 1);
    return h;
}

// The program's keys as the help lists them, as one number.
unsigned program_keys(const State &s) {
    unsigned n = 0;
    s.keys.for_each([&n](unsigned char k, const KeyBinding &b) { n += k + 7u * b.help.size(); });
    for (int id : s.held_asked.ids) n += 13u * static_cast<unsigned>(id);
    if (s.pointer_function) n += 0x9e3779b9u;
    for (const auto &[key, b] : s.special_keys.table)
        n += 31u * static_cast<unsigned>(key) + 7u * static_cast<unsigned>(b.help.size());
    return n;
}

// Each number a control shows, in order: a scrollbar's, switch's or
// choice's variable, a colour's four components, the variable a read-only
// value shows (the program may change it at any time). A button shows none:
// how it looks pressed or hovered follows input.
template <class F>
void for_each_shown(const Control &c, F &&f) {
    switch (c.kind) {
    case ControlKind::Colour:
        if (c.colour) f(c.colour->r), f(c.colour->g), f(c.colour->b), f(c.colour->a);
        break;
    case ControlKind::Value:
        if (c.shown_i)
            f(*c.shown_i);
        else if (c.shown_d)
            f(*c.shown_d);
        break;
    case ControlKind::Button: break;
    default: f(read_value(c)); break;
    }
}

// The look as the state gives it now, into `l` (whose memory is reused);
// what does not show keeps its default.
void read_look(UiLook &l) {
    const State &s = state();
    l.width = s.width;
    l.height = s.height;
    l.hidden = s.controls_hidden;
    l.help = s.show_help;
    l.camera_panel = s.show_camera_panel;
    l.stats = s.show_stats && !l.camera_panel;
    l.paused = s.paused && s.anim;
    l.recording = s.recording;
    l.frames = l.stats ? s.frames : 0;
    l.fps = l.stats ? s.fps : 0.0;
    // The length of the take as the status line shows it, in whole seconds.
    l.record_seconds = l.recording ? s.record_frame / 60 : 0;
    l.orbit = l.camera_panel ? s.orbit : Orbit{};
    l.fovy = l.camera_panel ? s.projection.fovy : 0.0;
    l.controls = s.controls.size();
    l.keys = l.help ? program_keys(s) : 0;
    l.atlas = font_generation();
    l.arrow_target = ui_arrow_target();
    l.notice = view_notice();
    l.layout = layout_signature();
    l.values.clear();
    if (!l.hidden)
        for (const Control &c : s.controls)
            for_each_shown(c, [&l](double v) { l.values.push_back(v); });
}

// Whether the pointer is over a panel of the last build, as Dear ImGui
// last heard of it.
bool pointer_on_panel() {
    const ImGuiIO &io = ImGui::GetIO();
    return io.MousePos.x >= -1e29f &&
           ui_contains(static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y));
}

}  // namespace

void ui_frame(int width, int height, bool input) {
    g_frame.built = false;
    bool show = anything_to_show();
    // Between frames: new characters since the last frame join the atlas,
    // once there is one (the labels may have made it) or something shows.
    // A new atlas makes the controls built again (their look holds its
    // generation).
    if (show || font_generation() > 0) font_update();
    if (!show) {
        // Nothing of Dear ImGui shows: it is not run, and what it showed
        // takes no input; it is built again as soon as something shows.
        g_frame.shown = false;
        ui_cache_forget();
        ui().panels.clear();
        ui().hovered = -1;
        ui().text_active = false;
        return;
    }
    read_look(g_frame.look);
    if (!ui_cache_must_build(input, g_frame.look, pointer_on_panel(), ui_typing())) return;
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
    g_frame.built = true;
    g_frame.shown = data && data->TotalVtxCount > 0;
    // What they show now: a build may change the arrow keys' target.
    read_look(g_frame.look);
    ui_cache_built(g_frame.look, pointer_on_panel() || io.WantCaptureMouse);
}

// Whatever the draw function left on (texturing, fog, clip planes, tests,
// masks...) must not reach the controls, and must still be on afterwards.
// With nothing of them to show, no GL call is made at all. Kept in a
// texture, they are drawn into it only in the frames that built them (and
// drawn directly the first time, see ui_cache_draw); otherwise Dear ImGui's
// last frame is drawn directly.
void ui_render(bool saved) {
    ImDrawData *data = ImGui::GetDrawData();
    if (!g_frame.shown || !data) return;
    NeutralDrawing neutral;
    if (ui_cache_kept() && ui_cache_draw(*data, g_frame.built, saved)) return;
    ImGui_ImplOpenGL2_RenderDrawData(drawable(data));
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

extern "C" Q4V_API void q4v_BeginSection(const char *title, int open) {
    if (!check_ready(__func__)) return;
    if (!title) return warn(Msg::NullArgument, __func__, "the title");
    if (!*title) return warn(Msg::EmptyTitle, __func__);
    State &s = state();
    std::string shown = cut_text(to_utf8(title));
    if (s.open_section >= 0) {
        const std::string &now = s.sections[static_cast<size_t>(s.open_section)].title;
        return warn(Msg::SectionNested, __func__, shown.c_str(), now.c_str());
    }
    // The same title again goes on with that section, as the same control
    // made again adds nothing: its state stays the user's.
    for (size_t k = 0; k < s.sections.size(); ++k)
        if (s.sections[k].title == shown) {
            s.open_section = static_cast<int>(k);
            return;
        }
    font_cover(shown);
    s.sections.push_back(ControlSection{shown, open != 0});
    s.open_section = static_cast<int>(s.sections.size()) - 1;
    request_redraw();
}

extern "C" Q4V_API void q4v_EndSection(void) {
    if (!check_ready(__func__)) return;
    State &s = state();
    if (s.open_section < 0) return warn(Msg::SectionNotOpen, __func__);
    s.open_section = -1;
}

namespace {

// The controls bound to `variable`, after the checks these calls share;
// empty when the call is ignored (and said why).
std::vector<Control *> bound_to(const char *what, const void *variable) {
    std::vector<Control *> out;
    if (!check_ready(what)) return out;
    if (!variable) return warn(Msg::NullArgument, what, "the variable pointer"), out;
    for (Control &c : state().controls)
        if (control_variable(c) == variable) out.push_back(&c);
    if (out.empty()) warn(Msg::UnknownVariable, what);
    return out;
}

}  // namespace

extern "C" Q4V_API void q4v_SetControlShown(const void *variable, int shown) {
    for (Control *c : bound_to(__func__, variable)) c->shown = shown != 0;
    request_redraw();
}

extern "C" Q4V_API void q4v_SetControlEnabled(const void *variable, int enabled) {
    std::vector<Control *> controls = bound_to(__func__, variable);
    for (Control *c : controls) c->enabled = enabled != 0;
    // A disabled control lets go of the arrow keys and of a typed value.
    if (!enabled) {
        State &s = state();
        for (Control *c : controls) {
            int index = static_cast<int>(c - s.controls.data());
            if (ui().editing.control == index) ui_end_edit();
            if (ui().focused == index) ui().focused = -1;
        }
    }
    request_redraw();
}

extern "C" Q4V_API void q4v_SetControlFormat(const void *variable, const char *format) {
    std::vector<Control *> controls = bound_to(__func__, variable);
    if (controls.empty()) return;
    std::vector<Control *> numbers;
    for (Control *c : controls)
        if (c->kind == ControlKind::ScrollV || c->kind == ControlKind::ScrollH ||
            c->kind == ControlKind::Value)
            numbers.push_back(c);
    if (numbers.empty())
        return warn(Msg::NoNumberToFormat, __func__, controls.front()->label.c_str());
    // Null puts the default back.
    std::string text = format ? cut_text(to_utf8(format)) : std::string();
    if (format) {
        bool integer = numbers.front()->is_int || numbers.front()->shown_i;
        if (Outcome fits = check_format(text, integer); !fits)
            return warn(Msg::BadFormat, __func__, numbers.front()->label.c_str(), text.c_str(),
                        fits.reason().c_str());
        font_cover(text);
    }
    for (Control *c : numbers) c->format = text;
    request_redraw();
}
