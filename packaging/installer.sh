#!/bin/sh
# Velmora @VERSION@ installer: this shell script with a tar.gz of the install tree appended to it.
# The self-update downloads it and starts it with -ad. Run it with --help for its options.
set -eu

version='@VERSION@'
payload_line=@PAYLOAD_LINE@

usage() {
    cat <<EOF
Usage: $0 [-ad] [--prefix DIR] [-- PROGRAM-ARGUMENTS]
Installs Velmora $version under a prefix: DIR/bin/velmora, and its menu entry, icons and README
under DIR/share.

  -ad           start the installed program afterwards (the self-update asks for this),
                with the arguments after --
  --prefix DIR  install under DIR. Without it: \$VELMORA_INSTALL_PREFIX (a running Velmora
                hands over its own installation), falling back to the default when that
                cannot be written to or holds the Debian package's Velmora; the default
                is ~/.local (/usr/local for root)
  --version     print the version it installs
  -h, --help    print this help
EOF
}

fail() {
    echo "velmora installer: $*" >&2
    exit 1
}

start=false
prefix=
while [ $# -gt 0 ]; do
    case $1 in
    -ad) start=true ;;
    --prefix)
        [ $# -ge 2 ] || { usage >&2; exit 2; }
        prefix=$2
        shift
        ;;
    --prefix=*) prefix=${1#--prefix=} ;;
    --version)
        echo "$version"
        exit 0
        ;;
    -h | --help)
        usage
        exit 0
        ;;
    --)
        shift
        break
        ;;
    *)
        echo "velmora installer: unknown option $1" >&2
        usage >&2
        exit 2
        ;;
    esac
    shift
done
if ! $start && [ $# -gt 0 ]; then
    echo "velmora installer: program arguments are given only with -ad" >&2
    exit 2
fi

default_prefix() {
    if [ "$(id -u)" -eq 0 ]; then
        echo /usr/local
    else
        echo "${HOME:?}/.local"
    fi
}

# The prefix exists (or can be made) and this user can write where the files go.
writable() {
    mkdir -p "$1" 2>/dev/null || return 1
    for dir in "$1" "$1/bin" "$1/share"; do
        [ ! -e "$dir" ] || [ -w "$dir" ] || return 1
    done
}

# A program the package manager installed is left to it (its next upgrade would undo ours).
packaged() {
    command -v dpkg >/dev/null 2>&1 && dpkg -S "$1/bin/velmora" >/dev/null 2>&1
}

if [ -z "$prefix" ] && [ -n "${VELMORA_INSTALL_PREFIX:-}" ]; then
    prefix=$VELMORA_INSTALL_PREFIX
    reason=
    if packaged "$prefix"; then
        reason="the package manager installed the Velmora in $prefix"
    elif ! writable "$prefix"; then
        reason="cannot write to $prefix"
    fi
    if [ -n "$reason" ]; then
        prefix=$(default_prefix)
        echo "velmora installer: $reason, installing under $prefix instead" >&2
    fi
fi
[ -n "$prefix" ] || prefix=$(default_prefix)
writable "$prefix" || fail "cannot write to $prefix"
prefix=$(cd "$prefix" && pwd)

# Unpacked next to its destination first: a damaged download leaves the installed copy alone, and
# each file then moves into place by a rename, which replaces even the program of a running copy.
stage=$(mktemp -d "$prefix/.velmora-install.XXXXXX") || fail "cannot write to $prefix"
trap 'rm -rf "$stage"' EXIT
trap 'exit 1' HUP INT TERM
tail -n +"$payload_line" "$0" | tar -xzf - --no-same-owner -C "$stage" || fail "the installer is damaged"
[ -x "$stage/bin/velmora" ] || fail "the installer is damaged"

# The menu entry starts this copy by its path, whatever PATH holds (paths that need quoting in a
# desktop entry keep the plain name).
case $prefix in
*[!A-Za-z0-9/._+-]*) ;;
*) sed -i "s|^Exec=velmora\$|Exec=$prefix/bin/velmora|" "$stage/share/applications/velmora.desktop" ;;
esac

(cd "$stage" && find . -type d) | while IFS= read -r dir; do
    mkdir -p "$prefix/$dir"
done
(cd "$stage" && find . ! -type d) | while IFS= read -r file; do
    mv -f "$stage/$file" "$prefix/$file"
done
rm -rf "$stage"
trap - EXIT
# A newer folder than its cache makes the desktop read the icon folder afresh.
touch "$prefix/share/icons/hicolor" 2>/dev/null || true

echo "Velmora $version installed under $prefix"
if $start; then
    exec "$prefix/bin/velmora" "$@"
fi
exit 0
