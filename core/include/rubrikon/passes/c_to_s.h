#pragma once
// The C--->S stage. It keeps its place in the chain, but changes neither
// characters nor faces and reports no progress: its worker only ends and hands
// over to the next stage.

#include "rubrikon/pass_context.h"
#include "rubrikon/working_text.h"

namespace rubrikon {

void c_to_s(WorkingText& text, const PassContext& ctx);

}  // namespace rubrikon
