#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again; works as root or through sudo.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git clang-19 libclang-rt-19-dev
    libbullet-dev libsdl2-dev libimgui-dev libsqlite3-dev nlohmann-json3-dev libglm-dev
    libepoxy-dev libstb-dev libspng-dev libgl1-mesa-dri libegl-mesa0 sqlite3 libcli11-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
)

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: run as root or install sudo" >&2
    exit 1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
