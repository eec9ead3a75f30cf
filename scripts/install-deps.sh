#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and the demo need (only what is missing).
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

PACKAGES=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev qt6-multimedia-dev
    libssh2-1-dev libquazip1-qt6-dev libgl-dev
    # tests: keys typed as the window system delivers them (qpa/qwindowsysteminterface.h)
    qt6-base-private-dev
    # the disposable SSH host and the tools the program drives on it
    openssh-server openssh-client tmux xxd zip unzip curl openssl passwd procps
    # running the window: X11 platform plugin, virtual display for screenshots, fonts
    qt6-qpa-plugins xvfb xauth fonts-dejavu-core imagemagick
    # the Debian package: its dependencies from the linked libraries, the menu entry's check
    dpkg-dev file desktop-file-utils
)

missing=()
for package in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
