/*
 * Opens an offscreen window and checks that it reports the asked size and holds a core-profile
 * OpenGL context of at least version 3.3.
 */
#include "platform/render/window.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "render_test_support.h"

namespace {

TEST(Window, GivesAnOpenGl33CoreContextOfTheAskedSize) {
    auto window = render_test::OffscreenWindow(320, 180);
    EXPECT_EQ(window->width(), 320);
    EXPECT_EQ(window->height(), 180);
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folds the version into one number: 4.1 gives 41 and passes, 3.2 gives 32 and fails.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
}

}  // namespace
