# Shared by run.sh and test.sh: installs the Debian packages the build and the tests need (only
# those missing, after one apt-get update) and configures and builds into build/.
# What building and running the bar needs (run.sh), and everything the tests need on top.
QD_RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libsqlite3-dev libglib2.0-dev libcups2-dev libcanberra-dev
  libxcb1-dev libxcb-keysyms1-dev libxcb-ewmh-dev libfontconfig-dev fonts-liberation2
)
QD_PACKAGES=(
  "${QD_RUN_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox xdotool x11-apps imagemagick x11-utils trayer desktop-file-utils faketime
)

qd_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qd_build DIR [CMAKE-OPTION ...] [--target TARGET]; QD_BUILD_JOBS limits the parallel jobs.
qd_build() {
  local dir="$1"; shift
  local configure=() build=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --target) build+=(--target "$2"); shift ;;
      *) configure+=("$1") ;;
    esac
    shift
  done
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
  cmake --build "$dir" -j "${QD_BUILD_JOBS:-$(nproc)}" "${build[@]}"
}
