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
    case Msg::RecordNameTaken:
    case Msg::RecordStopped:
    case Msg::RecordVideoStarted:
    case Msg::RecordedVideo:
    case Msg::VideoNotStarted:
    case Msg::VideoInterrupted:
    case Msg::VideoLost:
    case Msg::StateLine:
    case Msg::StateUnreadable:
    case Msg::StateUnknown:
    case Msg::StateWrongKind:
    case Msg::StateOutOfRange:
    case Msg::StateFileFailed:
    case Msg::PasteEmpty:
    case Msg::PasteNotState: return true;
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
    int saved_errno = errno;  // callers may still need the error they report
    // Formatted whole, however long the arguments, so the end of the line
    // (what the toolkit did about it) is never cut off.
    const char *format = kFormats[static_cast<int>(id)];
    va_list args, again;
    va_start(args, id);
    va_copy(again, args);
    int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string body(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(body.data(), body.size() + 1, format, again);
    va_end(again);
    // One message, one line.
    for (char &c : body)
        if (c == '\n' || c == '\r') c = ' ';

    const std::string &name = state().program;
    std::string line =
        (name.empty() ? std::string(program_invocation_short_name) : name) + ": " + body;
    if (already_said(id, line)) {
        errno = saved_errno;
        return;
    }
    if (g_sink) {
        g_sink(line.c_str());
    } else {
        line += '\n';
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
    errno = saved_errno;
}

}  // namespace q4v
