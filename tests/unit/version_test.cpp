// The version the header announces is the one the build gives the library.
#include <gtest/gtest.h>

#include "q4v.h"

#if !defined(PROJECT_VERSION_MAJOR) || !defined(PROJECT_VERSION_MINOR) ||                          \
    !defined(PROJECT_VERSION_PATCH)
#error "the build must pass the project's version"
#endif

TEST(Version, HeaderMacrosMatchTheProjectVersion) {
    EXPECT_EQ(Q4V_VERSION_MAJOR, PROJECT_VERSION_MAJOR);
    EXPECT_EQ(Q4V_VERSION_MINOR, PROJECT_VERSION_MINOR);
    EXPECT_EQ(Q4V_VERSION_PATCH, PROJECT_VERSION_PATCH);
}

// The macros are plain integers a C preprocessor can compare.
#if Q4V_VERSION_MAJOR < 0 || Q4V_VERSION_MINOR < 0 || Q4V_VERSION_PATCH < 0
#error "version numbers are not negative"
#endif
