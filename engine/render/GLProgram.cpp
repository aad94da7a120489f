/*
 * Turns two shader sources into a linked GL program and remembers where its uniforms live. Link
 * compiles both stages behind one shared header and reports the first failure as text; Loc then
 * answers from the program's own cache, so it has meaning only once Link has set the id.
 */
#include "engine/render/GLProgram.h"

#include <epoxy/gl.h>

namespace engine {

namespace {

GLuint Compile(GLenum type, const std::string& source, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

int GLProgram::Loc(const char* name) {
  auto it = locations.find(name);
  if (it != locations.end()) return it->second;
  const GLint l = glGetUniformLocation(id, name);
  // A name the program lacks gives -1, which is cached as well; glUniform calls ignore that
  // location.
  locations.emplace(name, l);
  return l;
}

bool GLProgram::Link(const std::string& header, const std::string& vs, const std::string& fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, header + vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  // Only flags the attached shaders: GL frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    return false;
  }
  return true;
}

}  // namespace engine
