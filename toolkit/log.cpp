#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "messages.h"
#include "state.h"

namespace q4v {
namespace {

const char *const kFormats[] = {
#define Q4V_MESSAGE_TEXT(id, text) text,
    Q4V_MESSAGES(Q4V_MESSAGE_TEXT)
#undef Q4V_MESSAGE_TEXT
};

LogSink g_sink = nullptr;

// Lines a user asked for are printed every time; a warning about a misuse
// is printed once, so that a bad call made at every frame says so once
// instead of sixty times a second.
bool said_on_request(Msg id) {
    switch (id) {
    case Msg::CameraLine:
    case Msg::Saved:
    case Msg::SaveFailed:
    case Msg::RecordStarted:
    case Msg::RecordStopped:
    case Msg::RecordVideoStarted:
    case Msg::RecordedVideo:
    case Msg::VideoNotStarted:
    case Msg::VideoInterrupted:
    case Msg::VideoLost: return true;
    default: return false;
    }
}

// Once full, further new warnings are printed every time rather than kept.
constexpr size_t kMaxRemembered = 512;

bool already_said(Msg id, const std::string &line) {
    static std::unordered_set<std::string> said;
    if (said_on_request(id)) return false;
    if (said.count(line)) return true;
    if (said.size() < kMaxRemembered) said.insert(line);
    return false;
}

}  // namespace

void set_log_sink(LogSink sink) { g_sink = sink; }

void warn(Msg id, ...) {
    char body[512];
    va_list args;
    va_start(args, id);
    std::vsnprintf(body, sizeof body, kFormats[static_cast<int>(id)], args);
    va_end(args);

    const std::string &name = state().program;
    std::string line =
        (name.empty() ? std::string(program_invocation_short_name) : name) + ": " + body;
    if (already_said(id, line)) return;
    if (g_sink) {
        g_sink(line.c_str());
        return;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace q4v
