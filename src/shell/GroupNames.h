// The groups of objects whose lists change together (the object model's TGroupName).
#pragma once

#include "model/GroupNames.h"
