# Helpers of the project's CMake files, for the main build and the fuzz build.

# rubrikon_require(PACKAGE DEBIAN_PACKAGES WHAT_ELSE [find_package arguments...]):
# find_package, and when the package is missing, stop the configure step with
# a message naming the Debian packages that provide it and what else to do.
macro(rubrikon_require package debian what_else)
  find_package(${package} ${ARGN} QUIET)
  if(NOT ${package}_FOUND)
    string(REPLACE ";" " " _rubrikon_wanted "${package} ${ARGN}")
    message(FATAL_ERROR "${_rubrikon_wanted} was not found. On Debian: apt-get install ${debian} "
                        "(scripts/install-deps installs every package the build needs). ${what_else}")
  endif()
endmacro()

# rubrikon_listed_sources(VAR DIR PATTERNS glob... FILES file... [ELSEWHERE file...])
# VAR holds FILES, each under DIR. The files are listed by hand, so that what a
# target builds is written down; a file under DIR that matches PATTERNS and is
# neither in FILES nor ELSEWHERE (built by another target) stops the configure
# step, so that a new file is never left out of the build unnoticed, and so
# does a listed file that is not there.
function(rubrikon_listed_sources var dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PATTERNS;FILES;ELSEWHERE")
  list(TRANSFORM arg_PATTERNS PREPEND ${dir}/ OUTPUT_VARIABLE globs)
  file(GLOB_RECURSE on_disk RELATIVE ${dir} ${globs})
  set(missing)
  foreach(f ${on_disk})
    if(NOT f IN_LIST arg_FILES AND NOT f IN_LIST arg_ELSEWHERE)
      list(APPEND missing ${f})
    endif()
  endforeach()
  set(gone)
  foreach(f ${arg_FILES})
    if(NOT EXISTS ${dir}/${f})
      list(APPEND gone ${f})
    endif()
  endforeach()
  file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
  if(missing)
    list(JOIN missing " " missing)
    message(FATAL_ERROR "${where} does not list these files of ${dir}: ${missing}. Add them to its list.")
  endif()
  if(gone)
    list(JOIN gone " " gone)
    message(FATAL_ERROR "${where} lists files that are not in ${dir}: ${gone}")
  endif()
  list(TRANSFORM arg_FILES PREPEND ${dir}/)
  set(${var} ${arg_FILES} PARENT_SCOPE)
endfunction()
