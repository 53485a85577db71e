#pragma once
// Whether a database directory holds every base a run of the chain reads, so
// that a missing file is reported before the first stage changes the text
// rather than by the stage that meets it.

#include <QString>
#include <optional>
#include <string>

namespace rubrikon::app {

enum class RunScope {
  WholeChain,     // "Start": every stage
  AccentsAndIat,  // "Place accents and iat": the accent and iat stages
};

// nullopt when every base is there and readable; otherwise the message for
// the error box, naming the directory and each missing base.
std::optional<QString> missing_bases(const std::string& base_dir, RunScope scope);

}  // namespace rubrikon::app
