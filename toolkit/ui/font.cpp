// The controls' font atlas. Building an atlas of every glyph the font has
// would take seconds and tens of megabytes; one of the characters the texts
// really use costs no more than ASCII alone. So each text that the controls
// show registers its characters (font_cover), and the atlas is built again
// between frames when one brings characters it does not hold yet. The
// font's own character map tells at once which characters it lacks: those
// show as the replacement mark, which the atlas always holds. It owns the
// atlas's record (the font file, the characters wanted and missing, its
// texture); it calls Dear ImGui, the GL door, the messages and the loop's
// requests.
#define GL_GLEXT_PROTOTYPES 1
#include <imgui.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <vector>

#include "gl_state.h"
#include "internal.h"
#include "messages.h"
#include "loop_requests.h"
#include "resets.h"
#include "settings.h"
#include "text.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace q4v {
namespace {

constexpr const char *kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char32_t kReplacement = U'\uFFFD';
constexpr char32_t kEllipsis = U'\u2026';

// The characters the atlas holds, and the font.
struct AtlasState {
    // The font file (null: Dear ImGui's own font), in Dear ImGui's memory:
    // its atlas owns it once built, and keeps it through every rebuild.
    unsigned char *ttf = nullptr;
    int ttf_size = 0;
    float pixels = 15.0f;        // the glyphs' height
    std::set<char32_t> wanted;   // every character a text on screen uses
    std::set<char32_t> missing;  // characters the font lacks, said once each
    std::vector<unsigned short>
        ranges;               // what the atlas was built from (Dear ImGui keeps a pointer)
    bool stale = true;        // a character in `wanted` is not in the atlas yet
    unsigned generation = 0;  // atlases built so far
    unsigned texture = 0;     // the atlas's GL texture, under one of the toolkit's names
};
AtlasState g_atlas;
const bool g_atlas_reset = on_reset([] { g_atlas = AtlasState{}; });

AtlasState &atlas() { return g_atlas; }

bool parse(stbtt_fontinfo &info, const unsigned char *ttf) {
    return stbtt_InitFont(&info, ttf, stbtt_GetFontOffsetForIndex(ttf, 0)) != 0;
}

// Whether the font file has a glyph for `c`. Dear ImGui holds characters
// up to U+FFFF only, and shows the others as the replacement mark.
bool font_has(char32_t c) {
    const AtlasState &a = atlas();
    if (c > 0xFFFF) return false;
    if (!a.ttf) return c >= 0x20 && c < 0x7F;  // Dear ImGui's own font: ASCII
    stbtt_fontinfo info;
    return parse(info, a.ttf) && stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0;
}

// The atlas's texture, under one of the toolkit's own names (a program may
// bind texture 1 without glGenTextures) and under the unpack state GL
// starts with whatever the program left bound or set: the atlas may be
// made or remade in any frame. Glyphs land on whole pixels, so nearest
// sampling looks the same and costs a software renderer far less. The
// atlas is white with its coverage as alpha, and Dear ImGui's renderer
// modulates it by each vertex's colour: an alpha texture gives the same
// pixels, from a quarter of the memory and with no conversion to RGBA.
void create_texture() {
    AtlasState &a = atlas();
    ImGuiIO &io = ImGui::GetIO();
    unsigned char *pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    a.texture = own_gl_name(GlObject::Texture);
    glBindTexture(GL_TEXTURE_2D, a.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    {
        NeutralUnpack unpack(1);  // the glyphs pass unchanged, rows of single bytes
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     pixels);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    // Dear ImGui keeps a texture as a pointer-sized handle that its backend
    // turns back into the GL name: the cast holds no address.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(a.texture)));
}

void delete_texture() {
    AtlasState &a = atlas();
    if (a.texture && gl_context_current()) glDeleteTextures(1, &a.texture);
    a.texture = 0;
}

}  // namespace

void font_init(float scale) {
    AtlasState &a = atlas();
    // Read in one piece, at its exact size, into memory that Dear ImGui's
    // atlas takes over: the file is most of the controls' memory, and the
    // atlas would copy memory it does not own.
    std::ifstream in(kFontPath, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size > 0 && size < (1 << 30)) {
        a.ttf = static_cast<unsigned char *>(ImGui::MemAlloc(static_cast<size_t>(size)));
        a.ttf_size = static_cast<int>(size);
        stbtt_fontinfo info;
        if (!in.seekg(0).read(reinterpret_cast<char *>(a.ttf), size) || !parse(info, a.ttf)) {
            ImGui::MemFree(a.ttf);
            a.ttf = nullptr;
            a.ttf_size = 0;
        }
    }
    a.pixels = std::round((a.ttf ? 15.0f : 13.0f) * scale);
    // What the toolkit itself writes: values, typed numbers, its panels'
    // words; the mark for what the font lacks, and the ellipsis that ends
    // a text cut to fit.
    for (char32_t c = 0x20; c < 0x7F; ++c) a.wanted.insert(c);
    if (a.ttf) a.wanted.insert({kReplacement, kEllipsis});
    a.stale = true;
}

void font_cover(const std::string &utf8) {
    AtlasState &a = atlas();
    bool added = false;
    for (char32_t c : code_points(utf8)) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // line breaks, tabs, controls
        if (a.wanted.count(c) || a.missing.count(c)) continue;
        if (font_has(c)) {
            a.wanted.insert(c);
            added = true;
            continue;
        }
        a.missing.insert(c);
        warn(Msg::NoGlyph, static_cast<unsigned>(c), shown_value(utf8.c_str(), 40).c_str(),
             a.ttf ? "the mark U+FFFD" : "?");
    }
    if (added) {
        a.stale = true;
        request_redraw();
    }
}

bool font_update() {
    AtlasState &a = atlas();
    if (!a.stale) return false;
    a.stale = false;
    ImGuiIO &io = ImGui::GetIO();
    if (a.generation > 0) delete_texture();
    // The font file goes from the old atlas to the new one, not freed.
    for (ImFontConfig &config : io.Fonts->ConfigData) config.FontDataOwnedByAtlas = false;
    io.Fonts->Clear();
    if (!a.ttf) {
        ImFontConfig config;
        config.SizePixels = a.pixels;
        io.Fonts->AddFontDefault(&config);
    } else {
        // The ranges (first, last pairs, then 0) straight from the sorted
        // set: Dear ImGui's builder would walk all of 64k characters.
        a.ranges.clear();
        for (char32_t c : a.wanted) {
            auto code = static_cast<unsigned short>(c);
            if (!a.ranges.empty() && a.ranges.back() + 1u == code)
                a.ranges.back() = code;
            else
                a.ranges.insert(a.ranges.end(), {code, code});
        }
        a.ranges.push_back(0);
        io.Fonts->AddFontFromMemoryTTF(a.ttf, a.ttf_size, a.pixels, nullptr, a.ranges.data());
    }
    create_texture();
    ++a.generation;
    return true;
}

unsigned font_generation() { return atlas().generation; }

bool font_stale() { return atlas().generation > 0 && atlas().stale; }

void font_shutdown() {
    AtlasState &a = atlas();
    // Dear ImGui's context freed the file with its atlas, if one was built.
    if (a.generation == 0 && a.ttf) ImGui::MemFree(a.ttf);
    if (a.generation > 0) delete_texture();
    a.ttf = nullptr;
    a.ttf_size = 0;
    a.generation = 0;
    a.stale = true;
}

}  // namespace q4v
