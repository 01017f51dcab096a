// The named images of the two resource libraries. The libraries hold no pictures of their own:
// the engine makes each one from the installed icon theme when it is asked for, by the rules of
// the program's image table.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace Engine {

enum class TResourceLibrary : uint8_t { ResXL, ResCharts };

// Whether the library has the image; the name may end in "_DARK" and then "_150" or "_200".
bool ResourceImageExists(TResourceLibrary library, const char* name);
// The image as PNG data, empty when the library lacks it.
QByteArray ResourceImagePng(TResourceLibrary library, const char* name);
// Copies the PNG data into a buffer the caller releases with the library's free entry
// (reschartsFreeData, resxlFreeData); false, with nil and 0, when the library lacks the image.
bool LoadResourceImage(TResourceLibrary library, const char* name, uint8_t** data, int64_t* size);

} // namespace Engine
