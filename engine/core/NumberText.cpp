/*
 * Parses text to numbers with the C library, then refuses leftovers and values out of range. Each
 * function writes its output only on success, so a caller's default survives a failure.
 */
#include "engine/core/NumberText.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace engine {

bool ParseIntIn(const std::string& s, long long lo, long long hi, long long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would refuse good
  // input.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != 0 || errno == ERANGE || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseIntIn(const std::string& s, int lo, int hi, int* out) {
  long long v = 0;
  if (!ParseIntIn(s, static_cast<long long>(lo), static_cast<long long>(hi), &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseFinite(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (*end != 0 || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseFiniteFloat(const std::string& s, float* out) {
  double v = 0;
  // Checked before narrowing: 1e39 is a finite double but too large for a float.
  if (!ParseFinite(s, &v) || std::fabs(v) > FLT_MAX) return false;
  *out = static_cast<float>(v);
  return true;
}

}  // namespace engine
