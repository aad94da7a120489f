#pragma once
// Shared by the input tests.
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

namespace inputtest {

using testsupport::LogCapture;

}  // namespace inputtest
