// The script editor as the editor a code-complete list completes in: its UTF-8 text and byte
// positions read and written as characters.
#pragma once

#include "widgets/CodeCompleteListBox.h"

#include <memory>

class TEEMemo;

std::unique_ptr<TCodeCompleteTarget> EEMemoCompleteTarget(TEEMemo* memo);
