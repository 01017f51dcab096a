// The property numbers of the objects the engine and the program share, one table per object in
// properties/<family>/<object>.tbl, read by both sides so that the two never drift:
//   DEVERIR_PROPERTY(object, program name, engine name, number)
//   DEVERIR_PROGRAM_PROPERTY(object, program name, number)
//   DEVERIR_ENGINE_PROPERTY(object, engine name, number)
// A row names the object its table describes, the property's name on each side that reads it
// (the program's enumerator and the engine's constant) and its number. A row of a property the
// program reads through an accessor of its wrapper names that accessor and the value's type too:
//   DEVERIR_PROPERTY_GET(object, program name, engine name, number, type, getter)
//   DEVERIR_PROPERTY_GET_SET(object, program name, engine name, number, type, getter, setter)
//   DEVERIR_PROGRAM_PROPERTY_GET(object, program name, number, type, getter)
//   DEVERIR_PROGRAM_PROPERTY_GET_SET(object, program name, number, type, getter, setter)
// and a list property the program reads by count and index its counter and element reader:
//   DEVERIR_PROPERTY_LIST(object, program name, engine name, number, element type, counter, element)
//   DEVERIR_PROGRAM_PROPERTY_LIST(object, program name, number, element type, counter, element)
// A class's property enum takes its table's program names:
//   enum TProperty : int32_t {
//   #define DEVERIR_PROPERTY_TABLE "properties/charts/DataSource.tbl"
//   #include "PropertyEnumerators.inc"
//   };
// or, with the accessors its rows name, in the class's public part:
//   #define DEVERIR_PROPERTY_TABLE "properties/charts/DataSource.tbl"
//   #include "model/PropertyMembers.inc"
// and an engine namespace takes the engine names of one or more tables (an object's namespace
// holds those its base classes define too):
//   namespace DataSourceProp {
//   #define DEVERIR_PROPERTY_TABLE "properties/charts/DataSource.tbl"
//   #include "PropertyConstants.inc"
//   }
#pragma once

#include <cstdint>
