// The parsers that the parser library hands out. A parser owns the statements of the last script
// it split: splitting again releases them, so a program that never frees anything (the library has
// no free entry) holds one statement list per parser. Thread-safe.
#pragma once

#include "DeverirAbi.h"

namespace Engine {

TDeverirHandle ParserCreate();
// The statements of script as a text vector (EngineVectors.h) that lives until parser splits again;
// nil for an unknown parser or a nil script.
TDeverirHandle ParserSplit(TDeverirHandle parser, const char* script);
// text without one level of quotes, in a buffer of the calling thread that stays valid until that
// thread's next call; nil for nil.
const char* ParserDequote(const char* text);

} // namespace Engine
