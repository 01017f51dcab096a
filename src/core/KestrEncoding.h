// The code-page routines that the program and the engine share (libs/codepages).
#pragma once

#include "CodePageConversion.h"
