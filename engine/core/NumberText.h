#pragma once
// Numbers typed on the console, read from scripts or from text fields. The
// whole text must be the number; a value outside the range the caller can
// hold is refused rather than wrapped, and NaN or infinity never passes.
#include <string>

namespace engine {

// A whole decimal number within [lo, hi].
bool ParseIntIn(const std::string& s, long long lo, long long hi, long long* out);
bool ParseIntIn(const std::string& s, int lo, int hi, int* out);
// A finite number (no "nan", "inf" or overflow to infinity).
bool ParseFinite(const std::string& s, double* out);
// A finite number that also fits a float.
bool ParseFiniteFloat(const std::string& s, float* out);

}  // namespace engine
