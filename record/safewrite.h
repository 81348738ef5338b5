#pragma once

// The safe file write lives with the rules core, so that the endgame databases use it too.
#include "core/safefile.h"
