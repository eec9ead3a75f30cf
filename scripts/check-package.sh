#!/usr/bin/env bash
# Checks what scripts/package.sh made, installing nothing on this machine:
#   the .deb: every library the program links is declared through its package, apt can resolve the
#   dependencies, the expected files are there; unpacked into a scratch root, the program prints its
#   version and help without a display, and the menu entry is valid;
#   the .run: installs into a scratch prefix with -ad and starts the installed program (--version).
#   check-package.sh [BUILD]   (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-${VELMORA_PACKAGE_BUILD_DIR:-build-package}}
fail() {
    echo "check-package: $*" >&2
    exit 1
}

shopt -s nullglob
debs=("$BUILD_DIR"/package/velmora_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one velmora_*.deb in $BUILD_DIR/package, found ${#debs[@]}"
deb=${debs[0]}
run="$BUILD_DIR/velmora-download.run"
[ -x "$run" ] || fail "no $run"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-package-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# No display of any kind: --version and --help must not need one.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

version=$(dpkg-deb --field "$deb" Version)
depends=$(dpkg-deb --field "$deb" Depends)
echo "$(basename "$deb"): version $version"
echo "Depends: $depends"
# The package names of Depends, one a line (alternatives included).
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
declared() { grep -qxF "$1" <<<"$depends_names"; }

# The files of the install tree.
contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
expected=(./usr/bin/velmora ./usr/share/applications/velmora.desktop ./usr/share/doc/velmora/README.md)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/velmora.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done

dpkg -x "$deb" "$scratch/root"
program="$scratch/root/usr/bin/velmora"

# Each library the program names, by the package that holds it here, must be a dependency.
owner_of() { # a library path as the loader found it; dpkg may know it with or without /usr (merged /usr)
    local path=$1
    dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null
}
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "the program names no libraries"
libraries=$(ldd "$program")
for soname in $needed; do
    path=$(awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }' <<<"$libraries")
    [ -n "$path" ] || path=$(awk -v name="$soname" '$1 ~ "/" name "$" { print $1 }' <<<"$libraries")
    [ -n "$path" ] || fail "the loader does not find $soname"
    owner=$(owner_of "$path" | head -n 1 | cut -d: -f1) || true
    [ -n "$owner" ] || fail "no installed package holds $path"
    declared "$owner" || fail "$soname ($owner) is linked but not a dependency"
done
for package in libqt6core6 libqt6widgets6 libqt6network6 libssh2-1; do
    declared "$package" || fail "$package is not a dependency"
done
apt-get install --simulate --quiet "./$deb" >"$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log" >&2
    fail "apt cannot install the package"
}

shown=$("${headless[@]}" "$program" --version)
[ "$shown" = "Velmora $version" ] || fail "--version printed '$shown', the package is $version"
"${headless[@]}" "$program" --help | grep -q -- "--version" || fail "--help does not describe --version"
desktop-file-validate "$scratch/root/usr/share/applications/velmora.desktop"
file "$scratch/root/usr/share/icons/hicolor/48x48/apps/velmora.png" | grep -q "PNG image data, 48 x 48" ||
    fail "the 48x48 icon is not a 48x48 PNG"
echo "package: installs, and the installed program prints '$shown'"

# The installer, as the self-update starts it, into a scratch prefix.
[ "$("$run" --version)" = "$version" ] || fail "the installer says it installs $("$run" --version), not $version"
started=$("${headless[@]}" "$run" -ad --prefix "$scratch/prefix" -- --version | tail -n 1)
[ "$started" = "Velmora $version" ] || fail "the installer started a program that printed '$started'"
[ "$("${headless[@]}" "$scratch/prefix/bin/velmora" --version)" = "Velmora $version" ] ||
    fail "the installed program does not print its version"
echo "installer: installs under a prefix and starts the program, which printed '$started'"
