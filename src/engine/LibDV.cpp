#include "engine/LibDV.h"

using namespace Qt::StringLiterals;

namespace {

QString FailureText(const char* name)
{
  return u"DV function "_s + QString::fromUtf8(name) + u" cannot linked"_s;
}

TLibraryBinding Binding("libdv.so", "dv", {}, FailureText);

} // namespace

void LoadLibDV()
{
  Binding.Load();
}

void UnloadLibDV()
{
  Binding.Unload();
}

TLibraryLoadState LibDVLoadState()
{
  return Binding.State();
}
