// Prints the lines of the message table, each once or every time as the
// table says. Owns where lines go, which were said already and the name
// they start with (g_log); it calls nothing of the toolkit but the reset
// list, so that every module may say something, the state record included.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "messages.h"
#include "q4v.h"
#include "resets.h"

namespace q4v {
namespace {

struct LogState {
    LogSink sink = nullptr;  // null: stderr
    std::string program;     // the name lines start with; empty: the process's
    std::unordered_set<std::string> said;
    std::unordered_map<int, size_t> texts;  // distinct lines remembered, per message
};

LogState g_log;
const bool g_log_reset = on_reset([] { g_log = LogState{}; });

struct Entry {
    Say policy;
    const char *format;
};

const Entry kTable[] = {
#define Q4V_MESSAGE_ENTRY(id, policy, text) {Say::policy, text},
    Q4V_MESSAGES(Q4V_MESSAGE_ENTRY)
#undef Q4V_MESSAGE_ENTRY
};

// Each message remembers this many distinct lines; past them it says once
// that it goes quiet, and then prints nothing new, so that a line said once
// is never said again and the memory kept stays bounded however many
// different texts a program makes.
constexpr size_t kTextsPerMessage = 256;

enum class Verdict { Print, Quiet, LastOne };

Verdict verdict(Msg id, const Entry &entry, const std::string &line) {
    if (entry.policy == Say::Every) return Verdict::Print;
    LogState &log = g_log;
    if (log.said.count(line)) return Verdict::Quiet;
    size_t &texts = log.texts[static_cast<int>(id)];
    if (texts > kTextsPerMessage) return Verdict::Quiet;
    ++texts;
    if (texts > kTextsPerMessage) return Verdict::LastOne;
    log.said.insert(line);
    return Verdict::Print;
}

void print(const std::string &text) {
    if (LogSink sink = g_log.sink) {
        sink(text.c_str());
    } else {
        std::string line = text + '\n';
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

void set_log_sink(LogSink sink) { g_log.sink = sink; }

void set_log_program(const std::string &name) { g_log.program = name; }

}  // namespace q4v

extern "C" Q4V_API void q4v_SetMessageFunction(q4v_MessageFunction function) {
    q4v::set_log_sink(function);
}

namespace q4v {

void say(Msg id, ...) {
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

    const std::string &name = g_log.program;
    std::string prefix = (name.empty() ? std::string(program_invocation_short_name) : name) + ": ";
    std::string line = prefix + body;
    switch (verdict(id, entry, line)) {
    case Verdict::Print: print(line); break;
    case Verdict::LastOne: warn(Msg::MoreSilenced, body.c_str()); break;
    case Verdict::Quiet: break;
    }
    errno = saved_errno;
}

}  // namespace q4v
