#include "rubrikon/passes/c_to_s.h"

namespace rubrikon {

// The stage exists for its place in the chain (its button, its pending flag,
// its step on the overall bar); its pass leaves the text exactly as it is.
void c_to_s(WorkingText& /*text*/, const PassContext& /*ctx*/) {}

}  // namespace rubrikon
