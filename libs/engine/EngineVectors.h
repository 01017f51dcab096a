// The three vector kinds through which lists cross the core library's boundary: handles, UTF-8
// texts and 32-bit integers. An unknown handle, or one of another kind, is refused: appends do
// nothing, counts are 0 and items nil or 0. Out-of-range indexes answer nil or 0 as well.
#pragma once

#include "DeverirAbi.h"

namespace Engine {

TDeverirHandle PtrVectorCreate();
void PtrVectorAppend(TDeverirHandle vector, TDeverirHandle item);
int64_t PtrVectorCount(TDeverirHandle vector);
TDeverirHandle PtrVectorItem(TDeverirHandle vector, int64_t index);
void PtrVectorFree(TDeverirHandle vector);

TDeverirHandle StrVectorCreate();
void StrVectorAppend(TDeverirHandle vector, const char* text);
int64_t StrVectorCount(TDeverirHandle vector);
// The text stays owned by the vector and lives until the vector is freed.
const char* StrVectorItem(TDeverirHandle vector, int64_t index);
void StrVectorFree(TDeverirHandle vector);

TDeverirHandle IntVectorCreate();
void IntVectorAppend(TDeverirHandle vector, int32_t value);
int64_t IntVectorCount(TDeverirHandle vector);
int32_t IntVectorItem(TDeverirHandle vector, int64_t index);
void IntVectorFree(TDeverirHandle vector);

} // namespace Engine
