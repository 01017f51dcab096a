// The pictures an avatar may be made from: a bitmap, GIF, JPEG or PNG, told by its first bytes
// whatever its name, of at most 32 MB, that can be read. The client crops and scales it.
#pragma once

#include <QString>

// Why the file cannot become an avatar; empty when it can.
QString AvatarFileRefusal(const QString& path);
