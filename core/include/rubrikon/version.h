#pragma once
// The version of the build, from the CMake project version.

namespace rubrikon {

const char* version();

}  // namespace rubrikon
