#!/usr/bin/env bash
# Installs every Debian and npm package the project uses. Idempotent: a second run with
# nothing missing touches neither apt nor npm.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  # build tools
  build-essential cmake ninja-build pkg-config git nodejs
  # Qt 6 and the web engine
  qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  libgl-dev qtkeychain-qt6-dev
  # networking, text, data
  libcurl4-openssl-dev libbrotli-dev nlohmann-json3-dev libicu-dev
  # capture and encoding
  libopenh264-dev libturbojpeg0-dev libva-dev libavcodec-dev libavutil-dev libyuv-dev
  libx11-dev libxrandr-dev libxext-dev libxfixes-dev libxcomposite-dev libxdamage-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth x11-utils dbus dbus-x11 gnome-keyring libsecret-tools libglib2.0-bin
  chromium fonts-noto-cjk fonts-noto-color-emoji ffmpeg coturn
  # dead network paths in the connection checks (iproute2's ss lists the connections)
  nftables iproute2
  # the toolkit's own texts (file dialogs) in the user's language, and the user's folders
  qt6-translations-l10n xdg-user-dirs
  # Wayland sessions: the window on the compositor, screen sharing through the desktop portal
  # and PipeWire, and the headless Wayland desktop the host checks also run on
  qt6-wayland libpipewire-0.3-dev libsystemd-dev libwayland-dev libwayland-bin
  sway xwayland xdg-desktop-portal xdg-desktop-portal-wlr pipewire wireplumber
)

# One dpkg query for the whole list: a query per package costs seconds on every run.
declare -A installed=()
while read -r pkg status; do
  [[ $status == "install ok installed" ]] && installed[$pkg]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${DEBIAN_PACKAGES[@]}" 2>/dev/null || true)
missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  [[ -n ${installed[$pkg]:-} ]] || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  # Another apt (an update running in the background) is waited for, not given up on.
  apt_wait=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${apt_wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${apt_wait[@]}" install -y -qq "${missing[@]}" >/dev/null
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)); then
  echo "deps: Node.js 20 or newer is required (found $(node --version))" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.nuvik-lock-hash
lock_hash=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f $stamp || $(cat "$stamp") != "$lock_hash" ]]; then
  echo "deps: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_hash" >"$stamp"
fi
