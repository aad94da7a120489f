/*
 * Registers Recorder in one place, so scene text can name it.
 */
#include "TestComponents.h"

LONGSHOT_COMPONENT(enginetest::Recorder);
