#pragma once
// The texts of the core the program shows (stage captions and status texts,
// the maintenance commands' status texts and dialog title), listed here so
// that lupdate finds them; Ui::core translates them where they are shown.

#include <vector>

namespace rubrikon::app {

const std::vector<const char*>& core_texts();

}  // namespace rubrikon::app
