/*
 * Answers lookups of named images for two libraries through one shared path: the library-specific
 * entries fix the library, and the shared functions turn the name into a QString and ask
 * ThemeImages. Only the load functions hand out raw memory. It comes from malloc, so it must go
 * back through a free entry and not through delete.
 */
#include "store/EngineImages.h"

#include "ThemeImages.h"
#include "rescharts_engine.h"
#include "resxl_engine.h"

#include <cstdlib>
#include <cstring>

namespace Engine {

namespace {

ThemeImages::TImageModule ModuleOf(TResourceLibrary library)
{
  return library == TResourceLibrary::ResXL ? ThemeImages::TImageModule::ResXL : ThemeImages::TImageModule::ResCharts;
}

QString NameText(const char* name) { return name ? QString::fromUtf8(name) : QString(); }

} // namespace

bool ResourceImageExists(TResourceLibrary library, const char* name)
{
  const QString text = NameText(name);
  // Only the parsed base name is looked up and no PNG is made, so a true answer does not promise
  // that a later load succeeds.
  return ThemeImages::FindResourceRow(ModuleOf(library), ThemeImages::ParseResourceName(text).Base) != nullptr;
}

QByteArray ResourceImagePng(TResourceLibrary library, const char* name)
{
  return ThemeImages::ResourcePng(ModuleOf(library), NameText(name));
}

bool LoadResourceImage(TResourceLibrary library, const char* name, uint8_t** data, int64_t* size)
{
  if (!data || !size)
    return false;
  *data = nullptr;
  *size = 0;
  const QByteArray png = ResourceImagePng(library, name);
  if (png.isEmpty())
    return false;
  *data = static_cast<uint8_t*>(std::malloc(png.size()));
  if (!*data)
    return false;
  // The QByteArray releases its bytes on return, so the caller gets a copy of its own.
  std::memcpy(*data, png.constData(), png.size());
  *size = png.size();
  return true;
}

uint8_t ReschartsFindImage(const char* name) { return ResourceImageExists(TResourceLibrary::ResCharts, name); }
uint8_t ReschartsLoadImage(const char* name, uint8_t** data, int64_t* size)
{
  return LoadResourceImage(TResourceLibrary::ResCharts, name, data, size);
}
void ReschartsFreeData(uint8_t* data) { std::free(data); }

uint8_t ResxlFindImage(const char* name) { return ResourceImageExists(TResourceLibrary::ResXL, name); }
uint8_t ResxlLoadImage(const char* name, uint8_t** data, int64_t* size)
{
  return LoadResourceImage(TResourceLibrary::ResXL, name, data, size);
}
void ResxlFreeData(uint8_t* data) { std::free(data); }

} // namespace Engine
