#include "engine/LibQDrawing.h"

using namespace Qt::StringLiterals;

namespace LibQDrawing {
#define DEVERIR_ENTRY DEVERIR_DEFINE_ENTRY
#include "qdrawing.tbl"
#undef DEVERIR_ENTRY

namespace {
const TLibraryEntry Entries[] = {
#define DEVERIR_ENTRY DEVERIR_ENTRY_SLOT
#include "qdrawing.tbl"
#undef DEVERIR_ENTRY
};

QString FailureText(const char* name)
{
  return u"QDrawing function "_s + QString::fromUtf8(name) + u" cannot be linked"_s;
}

TLibraryBinding Binding("libqdrawing.so", "qdrawing", Entries, FailureText);

} // namespace
} // namespace LibQDrawing

void LoadLibQDrawing() { LibQDrawing::Binding.Load(); }

void UnloadLibQDrawing() { LibQDrawing::Binding.Unload(); }

TLibraryLoadState LibQDrawingLoadState() { return LibQDrawing::Binding.State(); }
