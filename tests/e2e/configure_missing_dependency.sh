#!/usr/bin/env bash
# The configure step stops, naming the Debian package to install, when a
# dependency is missing, and goes through without the program when asked
# to build without it.
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
src=${RUBRIKON_SOURCE_DIR:?RUBRIKON_SOURCE_DIR is not set}
cmake=${RUBRIKON_CMAKE:-cmake}
make_work

# configure NAME ARGS...: configure the project into $work/NAME; the output
# in $work/NAME.log, flattened to one line (CMake wraps its messages).
configure() {
  local name=$1
  shift
  "$@" > "$work/$name.raw" 2>&1
  local rc=$?
  tr -s ' \n' ' ' < "$work/$name.raw" > "$work/$name.log"
  return $rc
}

# Label, the package find_package is kept from, the words the message must hold.
while IFS='|' read -r label package words; do
  if configure "$label" "$cmake" -G Ninja -S "$src" -B "$work/$label" -DCMAKE_DISABLE_FIND_PACKAGE_"$package"=ON; then
    fail "$label: configured without $package"
  else
    grep -qF -- "$words" "$work/$label.log" || fail "$label: no '$words' in: $(cat "$work/$label.log")"
  fi
done <<'CASES'
qt|Qt6|Qt6 6.2 COMPONENTS Widgets was not found. On Debian: apt-get install qt6-base-dev
qt-way-out|Qt6|To build without the desktop program: -DRUBRIKON_BUILD_APP=OFF.
gtest|GTest|GTest was not found. On Debian: apt-get install libgtest-dev libgmock-dev
icu|ICU|ICU COMPONENTS uc was not found. On Debian: apt-get install libicu-dev
lzma|LibLZMA|LibLZMA was not found. On Debian: apt-get install liblzma-dev
zip|LibZip|LibZip was not found. On Debian: apt-get install libzip-dev
CASES

# Asked to build without the program, the same machine configures.
configure no-app "$cmake" -G Ninja -S "$src" -B "$work/no-app" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DRUBRIKON_BUILD_APP=OFF ||
  fail "-DRUBRIKON_BUILD_APP=OFF without Qt: $(cat "$work/no-app.log")"

# Qt really gone: its CMake package folder hidden under an empty tmpfs, in a
# mount namespace of this test's own.
qt_dir=""
for d in /usr/lib/*/cmake/Qt6 /usr/lib/cmake/Qt6; do
  [[ -f $d/Qt6Config.cmake ]] && qt_dir=$d && break
done
if [[ -n $qt_dir ]] && unshare -m --propagation private true 2> /dev/null; then
  configure hidden unshare -m --propagation private bash -c \
    'mount -t tmpfs tmpfs "$1" && exec "$2" -G Ninja -S "$3" -B "$4"' - "$qt_dir" "$cmake" "$src" "$work/hidden"
  rc=$?
  grep -qF "Qt6 6.2 COMPONENTS Widgets was not found. On Debian: apt-get install qt6-base-dev" "$work/hidden.log" ||
    fail "Qt's package folder hidden: exit $rc: $(cat "$work/hidden.log")"
else
  echo "note: Qt's CMake folder not found or no private mount namespace: the hidden-Qt case is left out"
fi
finish
