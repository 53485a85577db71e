#pragma once
// The database directory the program starts in.

#include <QString>
#include <exception>
#include <functional>

namespace rubrikon::app {

// The directory find_database_dir chooses for the current directory: the
// current one when it holds bases, else the user's database (made from the
// installed one on first start). When making it fails, `report` gets the
// error and the current directory is used, as before.
QString start_database_dir(const std::function<void(const std::exception&)>& report);

}  // namespace rubrikon::app
