#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine {

// One linked GLSL program. Compile and link failures throw std::runtime_error carrying the
// driver's log, so a broken shader stops the renderer at start-up rather than drawing nothing.
class ShaderProgram {
  public:
    ShaderProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint id() const { return program_; }
    void Use() const { glUseProgram(program_); }
    // -1 for a uniform the driver optimised away; setting it is then a harmless no-op.
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

  private:
    GLuint program_ = 0;
};

}  // namespace engine
