// The view library's property accessors. Diagrams of this port carry no editable property
// model, so no object has an accessor and every accessor entry answers "none".
#include "vf.h"
#include "vf_exports.h"

// Each entry gets a body that ignores its arguments and is either empty or returns a constant
// zero, so nothing here holds state or depends on call order. Four entries are written out, and
// the macros below generate the rest by pasting a kind into the entry names.
VF_EXPORT_vf_getPropertyAccessor { return 0; }
VF_EXPORT_vf_markOldProperty {}
VF_EXPORT_vf_propertyChanged {}
VF_EXPORT_vf_propertyAccessorObtainVFRect { return 0; }

// VFRect uses this layer directly: its single-value Obtain entry is already written out above, and
// VF_NO_PROPERTY would define it a second time.
#define VF_NO_PROPERTY_FAMILY(KIND)                                                                                    \
  VF_EXPORT_vf_propertyAccessorObtainVector##KIND { return 0; }                                                        \
  VF_EXPORT_vf_propertyAccessorObtain##KIND##VectorCount { return 0; }                                                 \
  VF_EXPORT_vf_propertyAccessorUpdate##KIND { return 0; }                                                              \
  VF_EXPORT_vf_propertyAccessorUpdateVector##KIND { return 0; }

// Adds the single-value Obtain entry to the four of the family.
#define VF_NO_PROPERTY(KIND)                                                                                           \
  VF_EXPORT_vf_propertyAccessorObtain##KIND { return 0; }                                                              \
  VF_NO_PROPERTY_FAMILY(KIND)

// Adds the Clear entry, so VF_NO_VECTOR_PROPERTY(Bool) yields six definitions, from
// ObtainVectorBool to ClearVectorBool.
#define VF_NO_VECTOR_PROPERTY(KIND)                                                                                    \
  VF_NO_PROPERTY(KIND)                                                                                                 \
  VF_EXPORT_vf_propertyAccessorClearVector##KIND { return 0; }

VF_NO_VECTOR_PROPERTY(Bool)
VF_NO_VECTOR_PROPERTY(String)
VF_NO_VECTOR_PROPERTY(Int)
VF_NO_VECTOR_PROPERTY(UInt)
VF_NO_VECTOR_PROPERTY(Int64)
VF_NO_VECTOR_PROPERTY(UInt64)
VF_NO_VECTOR_PROPERTY(Double)
VF_NO_PROPERTY(VFPoint)
VF_NO_PROPERTY(VFSize)
VF_NO_PROPERTY_FAMILY(VFRect)
VF_NO_PROPERTY(VFColor)
VF_NO_PROPERTY(VFRectEdge)
VF_NO_PROPERTY(VFTextOption)
VF_NO_PROPERTY(VFAlign)
VF_NO_PROPERTY(VFPosition)
VF_NO_PROPERTY(VFHintPosition)
VF_NO_PROPERTY(VFArrangement)
VF_NO_PROPERTY(VFSymbolStyle)
