#pragma once
// The plain-integer rules now live with the HUD text forms.
#include "contracts/TextParse.h"
