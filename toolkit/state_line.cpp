// The state line (state_line.h): one table of how each kind of control
// writes and reads its value, and one of the toolkit's own fields.
#include "state_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "change.h"

namespace q4v {
namespace {

bool read_flag(const std::string &s, bool &out) {
    if (s != "0" && s != "1") return false;
    out = s == "1";
    return true;
}

// A value as the line holds it: its text, and whether it was quoted.
struct Text {
    std::string text;
    bool quoted = false;
};

enum class Read { Ok, WrongKind, OutOfRange };

// How each kind of control writes, reads and applies its value. Adding a
// kind of control to the line is one entry here; kinds without an entry
// (those that hold no value) are not part of it.
struct KindSyntax {
    ControlKind kind;
    std::string (*format)(const Control &);
    std::string (*expected)(const Control &);
    Read (*read)(const Control &, const Text &, std::vector<double> &);
    void (*apply)(const Control &, const std::vector<double> &);
};

std::string switch_format(const Control &c) { return c.ivar && *c.ivar ? "1" : "0"; }
std::string switch_expected(const Control &) { return "0 or 1"; }
Read switch_read(const Control &, const Text &t, std::vector<double> &out) {
    bool on = false;
    if (t.quoted || !read_flag(t.text, on)) return Read::WrongKind;
    out = {on ? 1.0 : 0.0};
    return Read::Ok;
}

// What the scrollbar shows: a variable outside the range is written as the
// range's end, so that the line always reads back.
std::string scroll_format(const Control &c) { return number(clamp_value(c, read_value(c))); }
std::string scroll_expected(const Control &c) {
    return std::string(c.is_int ? "a whole number" : "a number") + " from " + number(c.min) +
           " to " + number(c.max);
}
Read scroll_read(const Control &c, const Text &t, std::vector<double> &out) {
    double v = 0;
    if (t.quoted || !read_number(t.text, v)) return Read::WrongKind;
    if (c.is_int && v != std::round(v)) return Read::WrongKind;
    if (v < c.min || v > c.max) return Read::OutOfRange;
    out = {v};
    return Read::Ok;
}

// Switches, scrollbars and choices alike: what a user's change writes.
void single_apply(const Control &c, const std::vector<double> &v) {
    if (!v.empty()) change_value(c, admit(c, v[0]));
}

// A colour is its four components, r,g,b,a, each from 0 to 1, written as
// the control shows them (a component that is not a number shows as 0),
// with the fewest digits that read back to the same float.
float shown_component(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
float *component(Color &c, int k) {
    float *parts[4] = {&c.r, &c.g, &c.b, &c.a};
    return parts[k];
}
std::string colour_format(const Control &c) {
    std::string out;
    for (int k = 0; k < 4; ++k) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, shown_component(*component(*c.colour, k)));
        out += (k ? "," : "") + std::string(buf, r.ptr);
    }
    return out;
}
std::string colour_expected(const Control &) { return "four numbers R,G,B,A from 0 to 1"; }
Read colour_read(const Control &, const Text &t, std::vector<double> &out) {
    if (t.quoted) return Read::WrongKind;
    std::vector<double> parts;
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        size_t comma = k < 3 ? t.text.find(',', at) : t.text.size();
        if (comma == std::string::npos) return Read::WrongKind;
        double v = 0;
        if (!read_number(t.text.substr(at, comma - at), v)) return Read::WrongKind;
        parts.push_back(v);
        at = comma + 1;
    }
    for (double v : parts)
        if (v < 0 || v > 1) return Read::OutOfRange;
    out = parts;
    return Read::Ok;
}
// As the colour's sliders write it: each component that moves is a change.
void colour_apply(const Control &c, const std::vector<double> &v) {
    if (v.size() != 4 || !c.colour) return;
    for (int k = 0; k < 4; ++k) change_component(c, k, v[k]);
}

std::string written_label(const std::string &label);  // below, with the quoting

// A choice writes its index, as the choice shows it (the nearest name); it
// reads an index or one of its names. A quoted value is always a name, a
// bare one an index when it reads as a number.
std::string choice_format(const Control &c) { return number(clamp_value(c, read_value(c))); }
std::string choice_expected(const Control &c) {
    std::string names;
    for (size_t i = 0; i < c.names.size(); ++i)
        names += (i ? ", " : "") + written_label(c.names[i]);
    return "a whole number from 0 to " + number(c.max) + ", or one of " + names;
}
Read choice_read(const Control &c, const Text &t, std::vector<double> &out) {
    double v = 0;
    if (!t.quoted && read_number(t.text, v)) {
        if (v != std::round(v)) return Read::WrongKind;
        if (v < c.min || v > c.max) return Read::OutOfRange;
        out = {v};
        return Read::Ok;
    }
    auto it = std::find(c.names.begin(), c.names.end(), t.text);
    if (it == c.names.end()) return Read::WrongKind;
    out = {static_cast<double>(it - c.names.begin())};
    return Read::Ok;
}

const KindSyntax kKinds[] = {
    {ControlKind::Switch, switch_format, switch_expected, switch_read, single_apply},
    {ControlKind::ScrollV, scroll_format, scroll_expected, scroll_read, single_apply},
    {ControlKind::ScrollH, scroll_format, scroll_expected, scroll_read, single_apply},
    {ControlKind::Colour, colour_format, colour_expected, colour_read, colour_apply},
    {ControlKind::Choice, choice_format, choice_expected, choice_read, single_apply},
};

const KindSyntax *syntax_of(ControlKind kind) {
    for (const KindSyntax &k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// The toolkit's own fields, in the order the line writes them.
struct ToolkitField {
    const char *name;
    bool camera;
    const char *expected;
    std::string (*format)(const ToolkitState &);
    bool (*read)(const std::string &, ToolkitState &);
};

bool read_target(const std::string &s, ToolkitState &t) {
    size_t c1 = s.find(',');
    if (c1 == std::string::npos) return false;
    size_t c2 = s.find(',', c1 + 1);
    if (c2 == std::string::npos) return false;
    Point3 p{};
    if (!read_number(s.substr(0, c1), p.x) || !read_number(s.substr(c1 + 1, c2 - c1 - 1), p.y) ||
        !read_number(s.substr(c2 + 1), p.z)) {
        return false;
    }
    t.view.target = p;
    return true;
}

const ToolkitField kFields[] = {
    {"target", true, "three numbers X,Y,Z",
     [](const ToolkitState &t) {
         const Point3 &p = t.view.target;
         return number(p.x) + "," + number(p.y) + "," + number(p.z);
     },
     read_target},
    {"theta", true, "a number (radians)",
     [](const ToolkitState &t) { return number(t.view.theta); },
     [](const std::string &s, ToolkitState &t) { return read_number(s, t.view.theta); }},
    {"phi", true, "a number (radians)", [](const ToolkitState &t) { return number(t.view.phi); },
     [](const std::string &s, ToolkitState &t) { return read_number(s, t.view.phi); }},
    {"d", true, "a number above 0", [](const ToolkitState &t) { return number(t.view.d); },
     [](const std::string &s, ToolkitState &t) {
         double d = 0;
         if (!read_number(s, d) || !(d > 0)) return false;
         t.view.d = d;
         return true;
     }},
    {"fovy", true, "a number above 0 and below 180",
     [](const ToolkitState &t) { return number(t.view.fovy); },
     [](const std::string &s, ToolkitState &t) {
         double f = 0;
         if (!read_number(s, f) || !(f > 0 && f < 180)) return false;
         t.view.fovy = f;
         return true;
     }},
    {"hidden", false, "0 or 1",
     [](const ToolkitState &t) { return std::string(t.controls_hidden ? "1" : "0"); },
     [](const std::string &s, ToolkitState &t) { return read_flag(s, t.controls_hidden); }},
    {"paused", false, "0 or 1",
     [](const ToolkitState &t) { return std::string(t.paused ? "1" : "0"); },
     [](const std::string &s, ToolkitState &t) { return read_flag(s, t.paused); }},
};

const ToolkitField *field_named(const std::string &name) {
    for (const ToolkitField &f : kFields)
        if (name == f.name) return &f;
    return nullptr;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool bare_char(char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f && c != '"' && c != '\\' && c != '#' && c != '=';
}

bool reserved(const std::string &name) {
    return name == "state" || name == "camera" || field_named(name);
}

std::string quoted(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;  // UTF-8 as it is
        }
    }
    return out + "\"";
}

std::string written_label(const std::string &label) {
    bool bare = !label.empty() && !reserved(label);
    for (char c : label) bare = bare && bare_char(c);
    return bare ? label : quoted(label);
}

std::string trimmed(const std::string &s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the quoted strings of one line. A quote that does not close fails
// where its scan stops, and so does every quote that scan passed over: each
// of those was the second half of an escape, so a scan from it goes on
// exactly as the first one did. Knowing that, a line is read in one sweep
// whatever the number of quotes it holds.
class QuoteReader {
public:
    explicit QuoteReader(const std::string &line) : line_(line) {}

    // Reads a quoted string starting at line[i] == '"'; leaves i after the
    // closing quote. False on an unclosed quote or an unknown escape.
    bool read(size_t &i, std::string &out) {
        out.clear();
        size_t from = i;
        if (from >= failed_from_ && from < failed_at_) return false;
        for (++i; i < line_.size(); ++i) {
            char c = line_[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++i >= line_.size()) break;
            char e = line_[i];
            if (e == '"' || e == '\\') {
                out += e;
            } else if (e == 'x' && i + 2 < line_.size() && hex_digit(line_[i + 1]) >= 0 &&
                       hex_digit(line_[i + 2]) >= 0) {
                out += static_cast<char>(hex_digit(line_[i + 1]) * 16 + hex_digit(line_[i + 2]));
                i += 2;
            } else {
                break;
            }
        }
        failed_from_ = from;
        failed_at_ = i;
        return false;
    }

private:
    const std::string &line_;
    size_t failed_from_ = 0, failed_at_ = 0;
};

// One part of the line as it was read.
struct Token {
    std::string raw;  // as written
    Text name;
    int order = 0;             // 0 when no "#n" was written
    std::string written_name;  // the name and its "#n" as written
    bool has_value = false;
    Text value;
};

// Reads the token at line[i] (not a blank); false when it is malformed, in
// which case i is left after it.
bool read_token(const std::string &line, QuoteReader &quotes, size_t &i, Token &t) {
    size_t start = i;
    auto fail = [&] {
        i = start;
        while (i < line.size() && !is_space(line[i])) {
            // A quote that closes keeps its blanks; one that does not is
            // an ordinary character, so that the rest of the line is read.
            size_t j = i;
            std::string ignored;
            if (line[i] == '"' && quotes.read(j, ignored)) {
                i = j;
            } else {
                ++i;
            }
        }
        t.raw = line.substr(start, i - start);
        return false;
    };
    if (line[i] == '"') {
        if (!quotes.read(i, t.name.text)) return fail();
        t.name.quoted = true;
    } else {
        while (i < line.size() && !is_space(line[i]) && line[i] != '=' && line[i] != '#') {
            if (line[i] == '"' || line[i] == '\\') return fail();
            t.name.text += line[i++];
        }
    }
    if (i < line.size() && line[i] == '#') {
        size_t d = ++i;
        int order = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && order < 100000)
            order = order * 10 + (line[i++] - '0');
        if (i == d || order < 1) return fail();
        t.order = order;
    }
    t.written_name = line.substr(start, i - start);
    if (i < line.size() && line[i] == '=') {
        ++i;
        t.has_value = true;
        if (i < line.size() && line[i] == '"') {
            if (!quotes.read(i, t.value.text)) return fail();
            t.value.quoted = true;
        } else {
            while (i < line.size() && !is_space(line[i])) {
                if (line[i] == '"') return fail();
                t.value.text += line[i++];
            }
        }
    }
    if (i < line.size() && !is_space(line[i])) return fail();
    t.raw = line.substr(start, i - start);
    return true;
}

// The index of the control that `name` (the n-th of that label) names, or
// -1. A bare name also finds a label padded with blanks.
long find_control(const std::vector<Control> &controls, const Text &name, int order) {
    int n = order > 0 ? order : 1;
    for (int pass = 0; pass < (name.quoted ? 1 : 2); ++pass) {
        int seen = 0;
        for (size_t i = 0; i < controls.size(); ++i) {
            if (!syntax_of(controls[i].kind)) continue;
            const std::string &label = pass == 0 ? controls[i].label : trimmed(controls[i].label);
            if (label == name.text && ++seen == n) return static_cast<long>(i);
        }
        if (seen > 0) return -1;  // the label is there, with fewer controls
    }
    return -1;
}

// A name the line cannot set: a read-only value's or a button's, or none.
StateProblem why_unknown(const std::vector<Control> &controls, const Text &name) {
    for (const Control &c : controls) {
        if (c.label != name.text && (name.quoted || trimmed(c.label) != name.text)) continue;
        if (c.kind == ControlKind::Value) return StateProblem::ReadOnly;
        if (c.kind == ControlKind::Button) return StateProblem::Button;
    }
    return StateProblem::Unknown;
}

}  // namespace

std::string state_name(const std::vector<Control> &controls, size_t index) {
    const Control &c = controls[index];
    int order = 1;
    for (size_t i = 0; i < index; ++i)
        if (syntax_of(controls[i].kind) && controls[i].label == c.label) ++order;
    std::string name = written_label(c.label);
    return order > 1 ? name + "#" + std::to_string(order) : name;
}

std::string format_state(const ToolkitState &toolkit, const std::vector<Control> &controls) {
    std::string line = "state camera";
    for (const ToolkitField &f : kFields)
        line += std::string(" ") + f.name + "=" + f.format(toolkit);
    for (size_t i = 0; i < controls.size(); ++i)
        if (const KindSyntax *k = syntax_of(controls[i].kind))
            line += " " + state_name(controls, i) + "=" + k->format(controls[i]);
    return line;
}

ParsedState parse_state(const std::string &line, const std::vector<Control> &controls,
                        const ToolkitState &current) {
    ParsedState out;
    out.toolkit = current;
    bool first = true;
    size_t i = 0;
    QuoteReader quotes(line);
    for (;;) {
        while (i < line.size() && is_space(line[i])) ++i;
        if (i >= line.size()) break;
        Token t;
        bool ok = read_token(line, quotes, i, t);
        bool was_first = first;
        first = false;
        if (ok && !t.has_value && !t.name.quoted && t.order == 0) {
            const std::string &w = t.name.text;
            // The program's name, as the toolkit prints the line.
            if (was_first && w.size() > 1 && w.back() == ':') continue;
            if (w == "state" || w == "camera") {
                out.recognised = true;
                continue;
            }
        }
        if (!ok || !t.has_value || t.name.text.empty()) {
            out.errors.push_back({StateProblem::Unreadable, t.raw, "", "name=value"});
            continue;
        }
        const ToolkitField *f = t.name.quoted || t.order ? nullptr : field_named(t.name.text);
        if (f) {
            if (t.value.quoted || !f->read(t.value.text, out.toolkit)) {
                out.errors.push_back(
                    {StateProblem::WrongKind, t.written_name, t.value.text, f->expected});
                continue;
            }
            out.recognised = true;
            out.camera_set = out.camera_set || f->camera;
            continue;
        }
        long index = find_control(controls, t.name, t.order);
        const std::string &shown_name = t.written_name;
        if (index < 0) {
            out.errors.push_back({why_unknown(controls, t.name), shown_name, t.value.text, ""});
            continue;
        }
        const Control &c = controls[static_cast<size_t>(index)];
        const KindSyntax &k = *syntax_of(c.kind);
        Assignment a;
        a.control = static_cast<size_t>(index);
        Read r = k.read(c, t.value, a.values);
        if (r != Read::Ok) {
            StateProblem p = r == Read::OutOfRange ? StateProblem::OutOfRange
                                                   : StateProblem::WrongKind;
            out.errors.push_back({p, shown_name, t.value.text, k.expected(c)});
            continue;
        }
        out.recognised = true;
        out.assignments.push_back(std::move(a));
    }
    return out;
}

void apply_assignment(const std::vector<Control> &controls, const Assignment &a) {
    if (a.control >= controls.size()) return;
    const Control &c = controls[a.control];
    if (const KindSyntax *k = syntax_of(c.kind)) k->apply(c, a.values);
}

}  // namespace q4v
