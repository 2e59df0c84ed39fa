// Every operation used before the window exists says so in one line that
// starts with the program's name, and changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "q4v.h"

namespace {

// Runs the call with descriptor 2 pointing at a temporary file and returns what was written there.
// Working on the descriptor catches output whichever way it is written.
std::string stderr_of(const std::function<void()> &call) {
    // Text still buffered from before must reach the real stderr, not the file.
    std::fflush(stderr);
    // A writable array, because mkstemp puts the chosen name over the X's.
    char path[] = "/tmp/q4v-misuse-XXXXXX";
    int fd = mkstemp(path);
    int saved = dup(2);
    dup2(fd, 2);
    call();
    // Flushed before descriptor 2 is put back, or buffered output would miss the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buf[512];
    // After dup2 both descriptors share one file offset, which the writes left at the end; without
    // the seek nothing would be read.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
    close(fd);
    unlink(path);
    return text;
}

void noop() {}
// At namespace scope, so the lambdas below can use them without a capture.
int g_flag = 1;
double g_value = 0.5;
int g_count = 7;

}  // namespace

TEST(Misuse, EveryOperationBeforeInitWindowIsRefusedWithOneLine) {
    Color colours[3] = {};
    Point3 origin = {0, 0, 0};
    struct Case {
        const char *name;
        std::function<void()> call;
    } cases[] = {
        {"q4v_SetPerspective", [] { q4v_SetPerspective(40, 100, 1); }},
        {"q4v_SetCameraSpheric", [&] { q4v_SetCameraSpheric(0, 0, 5, &origin); }},
        {"q4v_SetLightAmbient", [] { q4v_SetLightAmbient(1, 1, 1); }},
        {"q4v_SetLightDiffuse", [] { q4v_SetLightDiffuse(1, 1, 1); }},
        {"q4v_SetLightSpecular", [] { q4v_SetLightSpecular(1, 1, 1); }},
        {"q4v_SetLightPosition", [] { q4v_SetLightPosition(1, 1, 1); }},
        {"q4v_SetLightDirection", [] { q4v_SetLightDirection(0, 0, 0); }},
        {"q4v_CreateSwitch", [] { q4v_CreateSwitch("s", &g_flag, "h"); }},
        {"q4v_SetScrollWidth", [] { q4v_SetScrollWidth(4); }},
        {"q4v_CreateScrollv_d", [] { q4v_CreateScrollv_d("v", &g_value, 0, 1, 1, "h"); }},
        {"q4v_CreateScrollh_d", [] { q4v_CreateScrollh_d("h", &g_value, 0, 1, 1, "h"); }},
        {"q4v_CreateScrollv_i", [] { q4v_CreateScrollv_i("i", &g_count, 0, 9, 1, "h"); }},
        {"q4v_CreateScrollh_i", [] { q4v_CreateScrollh_i("i", &g_count, 0, 9, 1, "h"); }},
        {"q4v_SetKeyAction", [] { q4v_SetKeyAction('g', noop, "h"); }},
        {"q4v_FillColorMap", [&] { q4v_FillColorMap(colours, 3); }},
        {"q4v_SetInitFunction", [] { q4v_SetInitFunction(noop); }},
        {"q4v_SetDrawFunction", [] { q4v_SetDrawFunction(noop); }},
        {"q4v_SetAnimFunction", [] { q4v_SetAnimFunction(noop); }},
        {"q4v_SetExitFunction", [] { q4v_SetExitFunction(noop); }},
        {"q4v_Material", [&] { q4v_Material(&colours[0], 1, 1, 1, 1, 1); }},
        {"q4v_GetCamera", [] { EXPECT_NE(q4v_GetCamera(), nullptr); }},
    };
    // glibc's name for the running program, without its directory.
    const std::string prefix = std::string(program_invocation_short_name) + ": ";
    for (const Case &c : cases) {
        std::string err = stderr_of(c.call);
        // Comparing the whole text also fails on a second line or any stray output.
        EXPECT_EQ(err, prefix + c.name + ": called before q4v_InitWindow; call ignored\n");
    }
    EXPECT_FLOAT_EQ(colours[0].r, 0.0f) << "the colour map was left alone";
}

TEST(Misuse, MainStartWithoutAWindowReturnsFailure) {
    // Starts at 0, so the 1 expected below can only come from the call.
    int result = 0;
    std::string err = stderr_of([&] { result = q4v_MainStart(); });
    EXPECT_EQ(result, 1);
    EXPECT_NE(err.find("q4v_MainStart: called before q4v_InitWindow"), std::string::npos) << err;
}

TEST(Misuse, TheCameraRecordIsAlwaysReadable) {
    Camera *cam = nullptr;
    stderr_of([&] { cam = q4v_GetCamera(); });
    // ASSERT, because the next lines read through the pointer.
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->position, nullptr);
    ASSERT_NE(cam->target, nullptr);
    // The same address must come back each time, so a caller may keep the pointer. This call runs
    // outside stderr_of, so its refusal goes to the real stderr.
    EXPECT_EQ(cam, q4v_GetCamera());
}
