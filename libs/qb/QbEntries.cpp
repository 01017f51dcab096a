// The query-builder library. The program only checks that it is present and complete.
#include "qb_exports.h"

QB_EXPORT_qbEntry12231 {}
QB_EXPORT_qbEntry28481 {}
QB_EXPORT_qbEntry46001 {}
QB_EXPORT_qbEntry12806 {}
QB_EXPORT_qbEntry1205 {}
QB_EXPORT_qbEntry6721 {}
QB_EXPORT_qbEntry40142 {}
QB_EXPORT_qbEntry34674 {}
QB_EXPORT_qbEntry56377 {}
