#include "rubrikon/version.h"

#ifndef RUBRIKON_VERSION
#define RUBRIKON_VERSION "unknown"
#endif

namespace rubrikon {

const char* version() { return RUBRIKON_VERSION; }

}  // namespace rubrikon
