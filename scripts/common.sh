# Shared by scripts/run and scripts/test: install what is missing, then build.
# Sourced, not run.

QS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QS_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libqt6svg6
  libqt6sql6-sqlite
  xvfb xauth
  xdotool openbox imagemagick fonts-dejavu-core fontconfig
  libsodium-dev qtkeychain-qt6-dev
  dbus-daemon gnome-keyring libsecret-1-0
  librsvg2-bin
  desktop-file-utils
  appstream
  dpkg-dev
  lintian reuse
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  weston qt6-wayland
  radicale apache2-utils
  clang-format clang-tidy
)

qs_install_packages() {
  local missing=()
  local pkg
  for pkg in "${QS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages ${missing[*]}; run this as root or install sudo." >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  # Fonts just installed are indexed now, not by the program's first start,
  # which would otherwise read every font file before its first window.
  "${sudo[@]}" fc-cache -s || true
}

# When started through sudo, install as root but build and run as the user who
# asked, so the build folder and the settings stay theirs.
qs_drop_root() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "${SUDO_USER}" != root ]; then
    exec sudo -u "$SUDO_USER" -H --preserve-env=QS_BUILD_DIR "$@"
  fi
}

# qs_build DIR [cmake options...]
qs_build() {
  local dir=$1
  shift
  cmake -S "$QS_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
