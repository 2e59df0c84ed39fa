// The labels of q4v_DrawText and q4v_DrawTextAt: gathered while the draw
// function or the overlay function runs, drawn over the scene in the
// controls' font. It owns the labels of the drawing under way; it calls
// Dear ImGui, the font atlas, the GL door (the neutral drawing, whether the
// draw function runs), the click pass's projection and the messages.
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl_state.h"
#include "internal.h"
#include "messages.h"
#include "pick.h"
#include "resets.h"
#include "state.h"
#include "text.h"

namespace q4v {
namespace {

// The labels given in this drawing, where they show in the window (y down),
// and whether the overlay function gives them.
struct SceneTextState {
    struct Label {
        double x, y;
        std::string text;
        // How the text stands at (x, y) on each axis: 0 centred, 1 its left
        // (top) edge there, -1 its right (bottom) edge there.
        int align_x = 0, align_y = 0;
    };
    std::vector<Label> labels;
    bool overlay = false;  // the overlay function runs: q4v_DrawTextAt is welcome
};
SceneTextState g_scene_text;
const bool g_scene_text_reset = on_reset([] { g_scene_text = SceneTextState{}; });

using Label = SceneTextState::Label;

// Dear ImGui's draw lists the labels are drawn with, reused from frame to
// frame. Outside the state record: they belong to Dear ImGui's context and
// go with it (scene_text_shutdown).
std::vector<std::unique_ptr<ImDrawList>> g_lists;

// A list holds at most this many vertices, so that 16-bit indices reach
// them all; a text takes four a character.
constexpr int kMaxVertices = 60000;
// More labels than a window can show legibly are left out.
constexpr size_t kMaxLabels = 10000;

ImDrawList *start_list(size_t &used, int width, int height) {
    if (used == g_lists.size())
        g_lists.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    ImDrawList *list = g_lists[used++].get();
    list->_ResetForNewFrame();
    list->Flags &= ~ImDrawListFlags_AllowVtxOffset;
    list->PushTextureID(ImGui::GetIO().Fonts->TexID);
    list->PushClipRect(ImVec2(0, 0), ImVec2(static_cast<float>(width), static_cast<float>(height)));
    return list;
}

// What Dear ImGui's new frame gives the draw lists (the atlas's white
// pixel and lines, the font, the tessellation and the flags), given here:
// the controls' frame runs only when they change, or not at all while they
// are hidden, and the atlas may have been made again since.
void share_frame_data(ImFont *font) {
    const ImGuiStyle &style = ImGui::GetStyle();
    const ImFontAtlas &atlas = *ImGui::GetIO().Fonts;
    ImDrawListSharedData &d = *ImGui::GetDrawListSharedData();
    d.Font = font;
    d.FontSize = font->FontSize;
    d.TexUvWhitePixel = atlas.TexUvWhitePixel;
    d.TexUvLines = atlas.TexUvLines;
    d.CurveTessellationTol = style.CurveTessellationTol;
    if (d.CircleSegmentMaxError != style.CircleTessellationMaxError)
        d.SetCircleTessellationMaxError(style.CircleTessellationMaxError);
    d.InitialFlags = ImDrawListFlags_None;
    if (style.AntiAliasedLines) d.InitialFlags |= ImDrawListFlags_AntiAliasedLines;
    if (style.AntiAliasedLinesUseTex && !(atlas.Flags & ImFontAtlasFlags_NoBakedLines))
        d.InitialFlags |= ImDrawListFlags_AntiAliasedLinesUseTex;
    if (style.AntiAliasedFill) d.InitialFlags |= ImDrawListFlags_AntiAliasedFill;
}

}  // namespace

void scene_text_begin(bool overlay) {
    g_scene_text.labels.clear();
    g_scene_text.overlay = overlay;
}

void scene_text_render(int width, int height) {
    SceneTextState &t = g_scene_text;
    t.overlay = false;
    if (t.labels.empty()) return;
    // The first labels of a program whose controls have not shown yet
    // make the atlas (between the draw function and the labels, outside
    // any frame of the controls).
    if (font_generation() == 0) font_update();
    ImGuiIO &io = ImGui::GetIO();
    if (io.Fonts->Fonts.Size == 0) return;
    ImFont *font = io.Fonts->Fonts[0];
    share_frame_data(font);
    float size = font->FontSize;
    float pad = std::round(3.0f * ui_scale());
    size_t used = 0;
    ImDrawList *list = start_list(used, width, height);
    for (const Label &l : t.labels) {
        int need = 4 * static_cast<int>(l.text.size()) + 16;
        if (list->VtxBuffer.Size + need > kMaxVertices) list = start_list(used, width, height);
        ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, l.text.c_str());
        // On whole pixels: the font is sampled without filtering.
        auto place = [](double at, float extent, int align) {
            float shift = align == 0 ? extent * 0.5f : align < 0 ? extent : 0.0f;
            return std::round(static_cast<float>(at) - shift);
        };
        ImVec2 at(place(l.x, extent.x, l.align_x), place(l.y, extent.y, l.align_y));
        list->AddRectFilled(ImVec2(at.x - pad, at.y - pad),
                            ImVec2(at.x + extent.x + pad, at.y + extent.y + pad),
                            IM_COL32(0, 0, 0, 150), pad);
        list->AddText(font, size, at, IM_COL32(255, 255, 255, 255), l.text.c_str());
    }
    std::vector<ImDrawList *> lists;
    ImDrawData data;
    for (size_t i = 0; i < used; ++i) {
        ImDrawList *piece = g_lists[i].get();
        piece->_PopUnusedDrawCmd();
        lists.push_back(piece);
        data.TotalVtxCount += piece->VtxBuffer.Size;
        data.TotalIdxCount += piece->IdxBuffer.Size;
    }
    data.Valid = true;
    data.CmdLists = lists.data();
    data.CmdListsCount = static_cast<int>(lists.size());
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    data.FramebufferScale = ImVec2(1, 1);
    NeutralDrawing neutral;
    ImGui_ImplOpenGL2_RenderDrawData(&data);
}

void scene_text_shutdown() {
    g_lists.clear();
    g_scene_text.labels.clear();
}

}  // namespace q4v

extern "C" Q4V_API void q4v_DrawText(const Point3 *at, const char *text) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!at) return warn(Msg::NullArgument, __func__, "the point");
    if (!text) return warn(Msg::NullArgument, __func__, "the text");
    if (!in_draw_function()) return warn(Msg::TextOutsideDraw, __func__);
    if (!std::isfinite(at->x) || !std::isfinite(at->y) || !std::isfinite(at->z))
        return warn(Msg::BadNumber, __func__, "the point");
    SceneTextState &t = g_scene_text;
    if (!*text) return;
    if (t.labels.size() >= kMaxLabels)
        return warn(Msg::TooManyLabels, __func__, static_cast<int>(kMaxLabels));
    double x = 0, y = 0;
    if (!project_to_window(*at, x, y)) return;  // behind the camera
    const State &s = state();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    t.labels.push_back(Label{x, y, cut_text(to_utf8(text))});
    // A character new to the atlas shows as the mark in this frame and as
    // itself from the next one on.
    font_cover(t.labels.back().text);
}

extern "C" Q4V_API void q4v_DrawTextAt(int x, int y, const char *text) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!text) return warn(Msg::NullArgument, __func__, "the text");
    if (!in_draw_function() && !g_scene_text.overlay) return warn(Msg::OutsideOverlay, __func__);
    SceneTextState &t = g_scene_text;
    if (!*text || t.labels.size() >= kMaxLabels) return;
    const State &s = state();
    Label l{x >= 0 ? x : static_cast<double>(s.width) + x,
            y >= 0 ? y : static_cast<double>(s.height) + y, cut_text(to_utf8(text))};
    l.align_x = x >= 0 ? 1 : -1;
    l.align_y = y >= 0 ? 1 : -1;
    t.labels.push_back(std::move(l));
    font_cover(t.labels.back().text);
}
