#pragma once
// How an error is put into words for a message box: the system's message
// first, then the file (and line) it concerns.

#include <QString>
#include <exception>

namespace rubrikon::app {

// Lines separated by CR, as the system's messages are.
QString error_text(const std::exception& e);

}  // namespace rubrikon::app
