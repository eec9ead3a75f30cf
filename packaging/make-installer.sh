#!/bin/sh
# Makes velmora-download.run: the installer stub (installer.sh) with a tar.gz of an install tree
# appended.
#   make-installer.sh [--as-version NEW] STAGE OUTPUT VERSION
# STAGE is an install tree (cmake --install BUILD --prefix STAGE) of the program whose version is
# VERSION (four parts, 1.11.4.0). --as-version stamps the program in a copy of that tree with another
# version of the same length (1.11.5.0): the demo and the tests serve it as a newer version without
# building the program a second time.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

usage() {
    echo "usage: $0 [--as-version NEW] STAGE OUTPUT VERSION" >&2
    exit 2
}

as_version=
if [ "${1:-}" = --as-version ]; then
    [ $# -ge 2 ] || usage
    as_version=$2
    shift 2
fi
[ $# -eq 3 ] || usage
stage=$1
output=$2
version=$3
[ -x "$stage/bin/velmora" ] || { echo "$0: no program in $stage/bin" >&2; exit 1; }

work=$(mktemp -d "$(dirname "$output")/.velmora-installer.XXXXXX")
trap 'rm -rf "$work"' EXIT

tree=$stage
if [ -n "$as_version" ]; then
    if [ "${#as_version}" -ne "${#version}" ]; then
        echo "$0: $as_version and $version differ in length" >&2
        exit 1
    fi
    tree=$work/tree
    cp -a "$stage" "$tree"
    # The version is one string constant in the program: replace it in place, so every offset in the
    # file stays as it was. No replacement at all is an error (the program no longer carries it so).
    OLD=$version NEW=$as_version perl -0777 -i -pe \
        '$count += s/(?<![0-9.])\Q$ENV{OLD}\E(?=\0)/$ENV{NEW}/g; END { $? = 3 unless $count }' \
        "$tree/bin/velmora" || { echo "$0: version $version not found in the program" >&2; exit 1; }
    version=$as_version
fi

# Shown as the program shows it: three parts unless there is a build number.
case $version in
*.*.*.0) shown=${version%.0} ;;
*) shown=$version ;;
esac

# The payload starts on the line after the stub.
payload_line=$(($(wc -l <"$here/installer.sh") + 1))
sed -e "s/@VERSION@/$shown/g" -e "s/@PAYLOAD_LINE@/$payload_line/" "$here/installer.sh" >"$work/run"
[ "$(wc -l <"$work/run")" -eq $((payload_line - 1)) ] || { echo "$0: the stub changed length" >&2; exit 1; }
tar -C "$tree" --sort=name --owner=0 --group=0 --numeric-owner -czf - . >>"$work/run"
chmod 755 "$work/run"
mv -f "$work/run" "$output"
