// The detail column values that the kinds' wrappers make alike: a text that sorts as itself, and
// a Yes/No flag that sorts as its Boolean.
#pragma once

#include "model/CMDbObjects.h"

#include "core/TextRoutines.h"

inline TCMColumnValue TextColumnValue(const QString& text) { return {text, text}; }
inline TCMColumnValue FlagColumnValue(bool value) { return {YesNoText(value), value}; }
