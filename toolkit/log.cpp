#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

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
    if (g_sink) {
        g_sink(line.c_str());
        return;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace q4v
