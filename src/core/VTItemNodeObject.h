// The data object of a simple tree node: its text and its image. Kinds of node data derive from it.
#pragma once

#include <QString>

class TVTItemNodeObject {
public:
  virtual ~TVTItemNodeObject() = default;

  QString Name;
  // -1 for none.
  int ImageIndex = 0;
};
