// Prints the lines of the message table, each once or every time as the
// table says.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "messages.h"
#include "q4v.h"
#include "state.h"

namespace q4v {
namespace {

struct Entry {
    Say policy;
    const char *format;
};

const Entry kTable[] = {
#define Q4V_MESSAGE_ENTRY(id, policy, text) {Say::policy, text},
    Q4V_MESSAGES(Q4V_MESSAGE_ENTRY)
#undef Q4V_MESSAGE_ENTRY
};

// Once full, further new warnings are printed every time rather than kept.
constexpr size_t kMaxRemembered = 512;

bool already_said(const Entry &entry, const std::string &line) {
    if (entry.policy == Say::Every) return false;
    std::unordered_set<std::string> &said = state().log.said;
    if (said.count(line)) return true;
    if (said.size() < kMaxRemembered) said.insert(line);
    return false;
}

}  // namespace

void set_log_sink(LogSink sink) { state().log.sink = sink; }

}  // namespace q4v

extern "C" Q4V_API void q4v_SetMessageFunction(q4v_MessageFunction function) {
    q4v::set_log_sink(function);
}

namespace q4v {

void warn(Msg id, ...) {
    int saved_errno = errno;  // callers may still need the error they report
    // Formatted whole, however long the arguments, so the end of the line
    // (what the toolkit did about it) is never cut off.
    const Entry &entry = kTable[static_cast<int>(id)];
    const char *format = entry.format;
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
    if (already_said(entry, line)) {
        errno = saved_errno;
        return;
    }
    if (LogSink sink = state().log.sink) {
        sink(line.c_str());
    } else {
        line += '\n';
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
    errno = saved_errno;
}

}  // namespace q4v
