// q4v-compare: says how close two pictures, or two folders of pictures
// paired by name, are, and whether each pair passes.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "image.h"

using namespace q4v_compare;

namespace {

// The defaults here are also written out as text in kHelp, so a change to one needs the same
// change there.
constexpr double kDefaultThreshold = 0.95;
constexpr int kDefaultTolerance = 16;
constexpr double kDefaultMaxDiffering = 1.0;  // percent

// Printed with fputs and not used as a printf format, so its percent signs stay single.
const char kHelp[] =
    "Usage: q4v-compare [OPTION]... EXPECTED ACTUAL\n"
    "Says how close the picture ACTUAL is to EXPECTED, or, given two folders, each\n"
    "PNG picture of EXPECTED to the one of the same name in ACTUAL.\n"
    "\n"
    "For each pair it prints:\n"
    "  ssim      the mean structural similarity of the two pictures' luminance\n"
    "            (0.299 R + 0.587 G + 0.114 B), from 1 (the same) down to 0 or below\n"
    "            (unrelated): local means, contrasts and correlation compared under an\n"
    "            11 x 11 Gaussian window of sigma 1.5, C1 = (0.01*255)^2,\n"
    "            C2 = (0.03*255)^2, averaged over the pixels 5 or more from the border\n"
    "  differ    the share of pixels that differ visibly: one of R, G, B differs by\n"
    "            more than the tolerance (see --tolerance)\n"
    "  largest   the largest difference of one channel of one pixel, 0 to 255\n"
    "and the verdict: pass when ssim is at least the threshold and no more than\n"
    "--max-differing of the pixels differ visibly, else fail. Both are needed: ssim\n"
    "on luminance is blind to a change of hue and is forgiving of a shape moved over a\n"
    "flat background; the share of differing pixels is blind to fine noise.\n"
    "\n"
    "Options:\n"
    "  --threshold T   the least ssim that passes, from 0 to 1 (default 0.95: other\n"
    "                  tessellation, 0.999, and noise of 2 levels, 0.97, pass; the\n"
    "                  light moved, 0.92, and noise of 3 levels, 0.94, fail)\n"
    "  --max-differing P\n"
    "                  the largest share of visibly differing pixels that passes, in\n"
    "                  percent (default 1: other tessellation, 0.01%, passes; a blur\n"
    "                  of 2 pixels, 2%, the camera turned 5 degrees, 6%, or another\n"
    "                  colour, 6%, fail)\n"
    "  --tolerance N   a channel difference up to N (0 to 255) is not visible\n"
    "                  (default 16)\n"
    "  --diff DIR      write a difference picture per pair into DIR, under the pair's\n"
    "                  name: the visibly differing pixels in red over a faded copy of\n"
    "                  the expected picture\n"
    "  --json FILE     write every pair's figures and verdict as JSON\n"
    "  --report FILE   write one HTML page with, per pair, the expected, actual and\n"
    "                  difference pictures side by side (embedded: the page reads\n"
    "                  offline, alone) and the figures\n"
    "  --title TEXT    the report's title\n"
    "  -q, --quiet     print only errors\n"
    "  -h, --help      print this help\n"
    "\n"
    "Exit status: 0 when every pair passes, 1 when any fails, 2 on an error (an\n"
    "unreadable picture, pictures of different sizes, a picture without its pair,\n"
    "each said in one line naming the file).\n";

// Filled once by parse and only read after that. An empty diff_dir, json or report means that
// output was not asked for.
struct Options {
    double threshold = kDefaultThreshold;
    // In percent, 0 to 100, whereas Figures::differing is a fraction from 0 to 1. compare_pair
    // multiplies the fraction by 100 before comparing the two, and json_of divides this one by 100
    // so that both appear in the same unit.
    double max_differing = kDefaultMaxDiffering;
    int tolerance = kDefaultTolerance;
    std::string diff_dir, json, report, title = "Pictures compared";
    bool quiet = false;
    std::string expected, actual;
};

// One line of the results. main fills the name and paths, and already sets error when one side is
// missing; compare_pair fills in the rest. A set error outranks pass, so code that shows a pair
// must look at error first.
struct Pair {
    std::string name, expected, actual;
    std::string error;  // not empty: the pair could not be compared
    // Holds measured values only once both pictures have been read and found equal in size; the
    // output functions skip it when error is set.
    Figures figures;
    bool pass = false;
    // Stays empty unless the difference picture was written to diff_dir, which is how json_of
    // knows whether to name it.
    std::string diff_path;
    // Whole PNG files, kept only when a report is asked for, because those of all pairs stay in
    // memory until report_of embeds them.
    std::vector<uint8_t> expected_png, actual_png, diff_png;
};

// Ends with status 2, like other errors, so that a caller can tell a wrong command line from
// pictures that differ, which is 1.
[[noreturn]] void usage_error(const std::string &what) {
    std::fprintf(stderr, "q4v-compare: %s\nTry 'q4v-compare --help'.\n", what.c_str());
    std::exit(2);
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that does not
// exist gives false.
bool is_dir(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Both "out" and "out/" joined with "a.png" give "out/a.png"; an empty dir gives the bare name and
// not a path at the root.
std::string joined(const std::string &dir, const std::string &name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string base_name(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Needs at least one character before the extension and skips hidden files. The length test must
// come first: with fewer than 4 characters, size() - 4 would wrap round and substr would throw.
bool png_name(const std::string &name) {
    if (name.size() < 5 || name[0] == '.') return false;
    std::string ext = name.substr(name.size() - 4);
    // Only this copy is lowercased. The name itself keeps its case, so "A.PNG" is accepted but
    // does not pair with "A.png".
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ext == ".png";
}

// The PNG names in a folder, sorted; false and errno when unreadable.
bool png_names(const std::string &dir, std::vector<std::string> &names) {
    DIR *d = ::opendir(dir.c_str());
    // errno is left as opendir set it, and main prints it.
    if (!d) return false;
    while (const dirent *e = ::readdir(d))
        if (png_name(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    // readdir gives no particular order. main searches these lists with binary_search, which needs
    // them sorted, and the sorting also makes the output order repeatable.
    std::sort(names.begin(), names.end());
    return true;
}

bool read_bytes(const std::string &path, std::vector<uint8_t> &bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Stream buffer iterators take the raw bytes; formatted reading would skip those that look
    // like white space.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Succeeds only if every byte was accepted and the file closed without error. fclose counts
// because stdio buffers the data, so a full disk may show up only when the last of it is flushed.
bool write_bytes(const std::string &path, const void *data, size_t size) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

// Writes through a temporary file so that a reader never sees half a page.
bool write_text(const std::string &path, const std::string &text) {
    // The temporary file sits beside the target, so both are on the same file system and rename
    // can replace the target in one step.
    std::string temp = path + ".part";
    if (!write_bytes(temp, text.data(), text.size())) {
        // remove may change errno, and main prints errno as the reason, so the first failure's
        // value is saved and put back.
        int error = errno;
        std::remove(temp.c_str());
        errno = error;
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// Takes one pair from paths to verdict: read both pictures, check their sizes, measure, then make
// the difference picture if anyone wants it. Each failure sets p.error and returns, so one bad
// pair does not stop the others. keep_bytes is true when a report will embed the pictures.
void compare_pair(Pair &p, const Options &o, bool keep_bytes) {
    Image e, a;
    std::string why;
    if (!read_png(p.expected, e, why)) {
        p.error = p.expected + ": cannot read the picture: " + why;
        return;
    }
    if (!read_png(p.actual, a, why)) {
        p.error = p.actual + ": cannot read the picture: " + why;
        return;
    }
    // Different sizes make the pair an error and not a fail: there is no pixel by pixel match to
    // measure.
    if (e.width != a.width || e.height != a.height) {
        p.error = p.actual + ": is " + std::to_string(a.width) + " x " + std::to_string(a.height) +
                  " pixels, " + p.expected + " is " + std::to_string(e.width) + " x " +
                  std::to_string(e.height);
        return;
    }
    p.figures = compare(e, a, o.tolerance);
    // Both limits are inclusive and both must hold. With 150 of 20000 pixels differing, the
    // fraction 0.0075 becomes 0.75 percent, which passes the default of 1; 400 pixels give 2
    // percent and fail, however high ssim is.
    p.pass = p.figures.ssim >= o.threshold && 100 * p.figures.differing <= o.max_differing;
    // The verdict is complete here, so without --diff or --report the cost of drawing and encoding
    // is saved.
    if (o.diff_dir.empty() && !keep_bytes) return;
    std::vector<uint8_t> diff = encode_png(difference_picture(e, a, o.tolerance), why);
    // An empty result is taken as the encoder's failure, with the reason in why. From here on pass
    // may already be true, but verdict and main test error first, so the pair still counts as an
    // error.
    if (diff.empty()) {
        p.error = p.name + ": cannot make the difference picture: " + why;
        return;
    }
    if (!o.diff_dir.empty()) {
        p.diff_path = joined(o.diff_dir, p.name);
        if (!write_bytes(p.diff_path, diff.data(), diff.size())) {
            p.error =
                p.diff_path + ": cannot write the difference picture: " + std::strerror(errno);
            // Cleared so that diff_path never names a picture that was not written whole.
            p.diff_path.clear();
            return;
        }
    }
    if (keep_bytes) {
        // The move empties diff, so it has to come after the file has been written.
        p.diff_png = std::move(diff);
        // The report gets the files as they are on disk, not the decoded images encoded again.
        read_bytes(p.expected, p.expected_png);
        read_bytes(p.actual, p.actual_png);
    }
}

// Quotes and escapes a string for JSON. Bytes from 0x80 up pass through unchanged, so UTF-8 names
// stay as they are.
std::string json_string(const std::string &s) {
    std::string out = "\"";
    // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and fall
    // into the control character branch.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Enough digits to read back the same double.
std::string json_number(double v) {
    char buf[32];
    // Tries the shortest form first: 0.95 reads back exactly at 6 digits, while 1.0/3 goes on to
    // 16. For a finite double 17 digits are enough, so the loop ends with a faithful text.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// The word is also used as a CSS class in report_of and as the value in the JSON, so changing it
// means changing the style rules and whatever reads the JSON.
std::string verdict(const Pair &p) { return !p.error.empty() ? "error" : p.pass ? "pass" : "fail"; }

std::string json_of(const std::vector<Pair> &pairs, const Options &o) {
    // max_differing is turned from percent into a fraction, the default 1 becoming 0.01, to match
    // "differing" in each pair.
    std::string j = "{\n  \"threshold\": " + json_number(o.threshold) +
                    ",\n  \"max_differing\": " + json_number(o.max_differing / 100) +
                    ",\n  \"tolerance\": " + std::to_string(o.tolerance) + ",\n  \"pairs\": [";
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair &p = pairs[i];
        // The comma goes before each pair but the first, so none trails after the last, which JSON
        // forbids.
        j += i ? ",\n    {" : "\n    {";
        j += "\"name\": " + json_string(p.name) + ", \"expected\": " + json_string(p.expected) +
             ", \"actual\": " + json_string(p.actual) + ", \"verdict\": \"" + verdict(p) + "\"";
        // A pair has either figures or an error message, never both, so that unmeasured zeros are
        // not taken for results.
        if (p.error.empty()) {
            j += ", \"ssim\": " + json_number(p.figures.ssim) +
                 ", \"differing\": " + json_number(p.figures.differing) +
                 ", \"differing_pixels\": " + std::to_string(p.figures.differing_pixels) +
                 ", \"largest\": " + std::to_string(p.figures.largest);
            if (!p.diff_path.empty()) j += ", \"diff\": " + json_string(p.diff_path);
        } else {
            j += ", \"error\": " + json_string(p.error);
        }
        j += "}";
    }
    return j + "\n  ]\n}\n";
}

// Escapes the double quote too, because the results also go inside attributes such as id and href.
std::string html(const std::string &s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Turns each 3 bytes into 4 characters of 6 bits, padding a short last group with '='. The two
// bytes 77 and 97 make v = 0x4D6100, whose groups 19, 22 and 4 give "TWE", and the absent third
// byte gives "=".
std::string base64(const std::vector<uint8_t> &in) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Dividing before multiplying rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8
    // characters.
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < in.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? table[v & 63] : '=';
    }
    return out;
}

// The format must take exactly one double and yield fewer than 64 characters, or the text is cut
// short.
std::string figure(const char *format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// With the PNG placed in a data URI the page needs no other file. The caption goes in unescaped,
// so it has to be plain text, as the fixed words from report_of are.
std::string picture(const std::vector<uint8_t> &png, const char *caption) {
    std::string img = png.empty() ? "<div class=\"none\">(none)</div>"
                                  : "<img alt=\"" + std::string(caption) +
                                        "\" src=\"data:image/png;base64," + base64(png) + "\">";
    return "<figure>" + img + "<figcaption>" + caption + "</figcaption></figure>";
}

// Builds the page in two passes over the pairs: a summary table, then a section per pair with its
// pictures. Text from outside, such as the title, names and errors, goes through html() first.
std::string report_of(const std::vector<Pair> &pairs, const Options &o) {
    std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" +
                    html(o.title) +
                    "</title>\n<style>\n"
                    "body{font-family:sans-serif;margin:1.5em;color:#222}\n"
                    "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.3em .6em;"
                    "text-align:left}\n"
                    ".pass{background:#d7f5d7}.fail{background:#f9d0d0}.error{background:#f4e2b0}\n"
                    "section{margin-top:2em}.row{display:flex;gap:1em;align-items:flex-start}\n"
                    "figure{flex:1;margin:0;min-width:0}img{width:100%;border:1px solid #999}\n"
                    "figcaption{text-align:center;font-size:90%}\n</style></head><body>\n<h1>" +
                    html(o.title) + "</h1>\n<p>Passes when ssim is at least " +
                    figure("%g", o.threshold) + " and at most " + figure("%g", o.max_differing) +
                    "% of the pixels differ visibly; a pixel differs visibly when one of its "
                    "channels differs by more than " +
                    std::to_string(o.tolerance) +
                    " of 255.</p>\n<table><tr><th>picture</th><th>ssim</th>"
                    "<th>differing</th><th>largest</th><th>verdict</th></tr>\n";
    for (const Pair &p : pairs) {
        // The link target is the pair's name and must be built just like the section's id below,
        // or the link leads nowhere.
        h += "<tr class=\"" + verdict(p) + "\"><td><a href=\"#" + html(p.name) + "\">" +
             html(p.name) + "</a></td>";
        // The figures are rounded for reading but judged unrounded: an ssim of 0.94996 shows as
        // 0.9500 and still fails a threshold of 0.95. An error fills the three figure columns with
        // one cell.
        if (p.error.empty())
            h += "<td>" + figure("%.4f", p.figures.ssim) + "</td><td>" +
                 figure("%.2f%%", 100 * p.figures.differing) + "</td><td>" +
                 std::to_string(p.figures.largest) + "</td>";
        else
            h += "<td colspan=\"3\">" + html(p.error) + "</td>";
        h += "<td>" + verdict(p) + "</td></tr>\n";
    }
    h += "</table>\n";
    for (const Pair &p : pairs) {
        h += "<section id=\"" + html(p.name) + "\" class=\"" + verdict(p) + "-border\"><h2>" +
             html(p.name) + ": " + verdict(p) + "</h2>\n";
        // A pair with an error gets its message alone; the section is closed here because continue
        // skips the closing tag below.
        if (!p.error.empty()) {
            h += "<p>" + html(p.error) + "</p></section>\n";
            continue;
        }
        h += "<p>ssim " + figure("%.4f", p.figures.ssim) + ", " +
             figure("%.2f%%", 100 * p.figures.differing) + " of the pixels differ visibly (" +
             std::to_string(p.figures.differing_pixels) + "), largest difference " +
             std::to_string(p.figures.largest) + "</p>\n";
        h += "<div class=\"row\">" + picture(p.expected_png, "expected") +
             picture(p.actual_png, "actual") + picture(p.diff_png, "differences") +
             "</div>\n</section>\n";
    }
    return h + "</body></html>\n";
}

bool read_double(const char *s, double &v) {
    char *end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an older value would look
    // like a failure.
    errno = 0;
    v = std::strtod(s, &end);
    // Accepts only a text that is a number as a whole: "" fails on *s, "0.9x" on *end, "1e999" on
    // errno, and "inf" and "nan" on isfinite. v is overwritten even when the result is false.
    return *s && !*end && errno == 0 && std::isfinite(v);
}

// Options and names may come in any order, and an option given twice keeps its last value. Any
// mistake ends the program through usage_error, so what is returned has passed the range checks.
Options parse(int argc, char **argv) {
    Options o;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, which is why i is
        // captured by reference. The value is not examined, so after --title even "-q" is taken as
        // the text.
        auto value = [&](const char *what) -> const char * {
            if (i + 1 >= argc) usage_error(a + " needs " + what);
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (a == "--threshold") {
            const char *v = value("a number from 0 to 1");
            if (!read_double(v, o.threshold) || o.threshold < 0 || o.threshold > 1)
                usage_error("--threshold " + std::string(v) + ": needs a number from 0 to 1");
        } else if (a == "--max-differing") {
            const char *v = value("a percentage from 0 to 100");
            if (!read_double(v, o.max_differing) || o.max_differing < 0 || o.max_differing > 100)
                usage_error("--max-differing " + std::string(v) +
                            ": needs a percentage from 0 to 100");
        } else if (a == "--tolerance") {
            const char *v = value("a whole number from 0 to 255");
            double t;
            // Read as a double, so "16.0" and "1.6e1" are accepted as 16 while "16.5" is refused.
            // The range and whole number tests make the cast below exact.
            if (!read_double(v, t) || t < 0 || t > 255 || t != std::floor(t))
                usage_error("--tolerance " + std::string(v) +
                            ": needs a whole number from 0 to 255");
            o.tolerance = static_cast<int>(t);
        } else if (a == "--diff") {
            o.diff_dir = value("a folder");
        } else if (a == "--json") {
            o.json = value("a file name");
        } else if (a == "--report") {
            o.report = value("a file name");
        } else if (a == "--title") {
            o.title = value("a text");
        } else if (a == "-q" || a == "--quiet") {
            o.quiet = true;
        } else if (a == "--") {
            // Everything after "--" is a name, even with a leading dash. The inner loop runs the
            // shared i to the end, which finishes the outer loop too.
            for (++i; i < argc; ++i) names.emplace_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here, because of the length test; it is taken as a name.
            usage_error("unknown option " + a);
        } else {
            names.push_back(a);
        }
    }
    if (names.size() != 2) usage_error("needs two pictures or two folders: EXPECTED ACTUAL");
    o.expected = names[0];
    o.actual = names[1];
    return o;
}

}  // namespace

// Lists the pairs, compares them one by one while printing, then writes the JSON and the report
// from the finished list. Mistakes that concern the whole run return 2 at once; trouble with one
// pair is kept in that pair, so the rest are still compared and reported.
int main(int argc, char **argv) {
    Options o = parse(argc, argv);
    std::vector<Pair> pairs;
    bool de = is_dir(o.expected), da = is_dir(o.actual);
    if (de != da) {
        std::fprintf(stderr, "q4v-compare: %s: is %s, %s is %s; give two pictures or two folders\n",
                     o.actual.c_str(), da ? "a folder" : "no folder", o.expected.c_str(),
                     de ? "a folder" : "no folder");
        return 2;
    }
    if (de) {
        std::vector<std::string> want, have;
        // The tuple holds pointers, so the names land in want and have themselves and not in
        // copies.
        for (auto [dir, names] : {std::pair{&o.expected, &want}, std::pair{&o.actual, &have}})
            if (!png_names(*dir, *names)) {
                std::fprintf(stderr, "q4v-compare: %s: cannot read the folder: %s\n", dir->c_str(),
                             std::strerror(errno));
                return 2;
            }
        for (const std::string &n : want) {
            Pair p;
            p.name = n;
            p.expected = joined(o.expected, n);
            p.actual = joined(o.actual, n);
            // A missing partner becomes a pair with an error rather than ending the run, so it
            // also shows up in the JSON and the report.
            if (!std::binary_search(have.begin(), have.end(), n))
                p.error = p.actual + ": missing, the pair of " + p.expected;
            pairs.push_back(p);
        }
        // Second half of the match: names found only in ACTUAL, added after all those of EXPECTED.
        // Names in both were handled above and are left out here.
        for (const std::string &n : have)
            if (!std::binary_search(want.begin(), want.end(), n)) {
                Pair p;
                p.name = n;
                p.expected = joined(o.expected, n);
                p.actual = joined(o.actual, n);
                p.error = p.expected + ": missing, the pair of " + p.actual;
                pairs.push_back(p);
            }
        // Reached only when neither folder has a PNG name, as a name in just one of them already
        // makes a pair. Without this, comparing nothing would exit with 0.
        if (pairs.empty()) {
            std::fprintf(stderr, "q4v-compare: %s: holds no PNG pictures\n", o.expected.c_str());
            return 2;
        }
    } else {
        Pair p;
        // The pair takes its name from ACTUAL, and that is also the file name of its difference
        // picture under --diff.
        p.name = base_name(o.actual);
        p.expected = o.expected;
        p.actual = o.actual;
        pairs.push_back(p);
    }
    // Done before any comparing, so a folder that cannot be made is noticed early. One that
    // already exists is fine, and mkdir makes only the last part of the path, not its parents.
    if (!o.diff_dir.empty() && ::mkdir(o.diff_dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "q4v-compare: %s: cannot make the folder: %s\n", o.diff_dir.c_str(),
                     std::strerror(errno));
        return 2;
    }
    bool any_error = false, any_fail = false;
    for (Pair &p : pairs) {
        // Pairs already marked as missing skip the comparison but are still printed and counted
        // below.
        if (p.error.empty()) compare_pair(p, o, !o.report.empty());
        if (!p.error.empty()) {
            std::fprintf(stderr, "q4v-compare: %s\n", p.error.c_str());
            any_error = true;
            // Keeps an errored pair out of any_fail, as its pass says nothing reliable.
            continue;
        }
        any_fail |= !p.pass;
        if (!o.quiet)
            std::printf("%s: ssim %.4f, differ %.2f%%, largest %d: %s\n", p.name.c_str(),
                        p.figures.ssim, 100 * p.figures.differing, p.figures.largest,
                        p.pass ? "pass" : "fail");
    }
    // Sends out the buffered result lines before any later message on stderr, so the order holds
    // when both go to the same place.
    std::fflush(stdout);
    // Written even when pairs failed or had errors, since that is when the details are wanted. If
    // it cannot be written, the report is not attempted.
    if (!o.json.empty() && !write_text(o.json, json_of(pairs, o))) {
        std::fprintf(stderr, "q4v-compare: %s: cannot write: %s\n", o.json.c_str(),
                     std::strerror(errno));
        return 2;
    }
    if (!o.report.empty() && !write_text(o.report, report_of(pairs, o))) {
        std::fprintf(stderr, "q4v-compare: %s: cannot write: %s\n", o.report.c_str(),
                     std::strerror(errno));
        return 2;
    }
    // An error outranks a failure: with one pair failing and another unreadable the status is 2.
    return any_error ? 2 : any_fail ? 1 : 0;
}
