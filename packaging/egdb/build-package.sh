#!/usr/bin/env bash
# build-package.sh DATABASES OUT_DIR [--version V] [--no-distances]
#
# Builds the Debian package quorl-egdb from a folder of endgame databases built by
# `quorl-engine egdb build`: their win/loss/draw files (NAME.wld) and, unless told not to, their
# distance files (NAME.dist), installed in /usr/share/quorl/egdb, where quorl installed in
# /usr/games finds them (../share/quorl/egdb from the program) and quorl-engine reads them with
# --egdb /usr/share/quorl/egdb. Every slice up to the largest number of pieces in the folder
# must be there and open cleanly: the databases are checked with quorl-engine first (QUORL_ENGINE,
# else quorl-engine on the PATH). Prints the package's path.
set -euo pipefail

usage() {
    echo "usage: build-package.sh DATABASES OUT_DIR [--version V] [--no-distances]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
databases=$1
out=$2
shift 2
version=1.0.0
distances=yes
while [ $# -gt 0 ]; do
    case "$1" in
        --version) [ $# -ge 2 ] || usage; version=$2; shift 2 ;;
        --no-distances) distances=no; shift ;;
        *) usage ;;
    esac
done
case "$version" in
    [0-9]*) ;;
    *) echo "build-package.sh: the version must start with a digit: $version" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
engine=${QUORL_ENGINE:-quorl-engine}
for tool in dpkg-deb gzip md5sum "$engine"; do
    command -v "$tool" >/dev/null || { echo "build-package.sh: $tool is missing" >&2; exit 1; }
done
[ -d "$databases" ] || { echo "build-package.sh: no folder $databases" >&2; exit 1; }
shopt -s nullglob
wld=("$databases"/db*.wld)
[ ${#wld[@]} -gt 0 ] || { echo "build-package.sh: no databases (db*.wld) in $databases" >&2; exit 1; }

# The engine opens the folder as quorl would and names every slice it cannot use.
check=$(printf 'egdb %s\nquit\n' "$databases" | "$engine" 2>&1) || true
pieces=$(printf '%s\n' "$check" | sed -n 's/^info egdb \([0-9]*\) pieces$/\1/p' | head -1)
if [ -z "$pieces" ] || printf '%s\n' "$check" | grep -q '^error'; then
    echo "build-package.sh: the databases in $databases do not open cleanly:" >&2
    printf '%s\n' "$check" >&2
    exit 1
fi

mkdir -p "$out"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
target=$stage/usr/share/quorl/egdb
doc=$stage/usr/share/doc/quorl-egdb
mkdir -p "$target" "$doc" "$stage/DEBIAN"
install -m 0644 "${wld[@]}" "$target/"
if [ "$distances" = yes ]; then
    dist=("$databases"/db*.dist)
    [ ${#dist[@]} -gt 0 ] && install -m 0644 "${dist[@]}" "$target/"
fi
install -m 0644 "$here/../copyright" "$doc/copyright"
gzip -9n <"$here/changelog" >"$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"
find "$stage" -type d -exec chmod 0755 {} +

what=" The endgame databases of quorl's checkers engine: whether each position
 of up to $pieces pieces on the board is won, lost or drawn."
[ "$distances" = yes ] &&
    what="$what For the long wins they
 also give the moves to the next capture, crowning or leading man's step."
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<EOF
Package: quorl-egdb
Version: $version
Architecture: all
Maintainer: The Quorl Project Team <team@quorl.example.org>
Installed-Size: $size
Section: games
Priority: optional
Enhances: quorl
Homepage: https://quorl.example.org
Description: endgame databases for quorl, up to $pieces pieces
$what
 With them quorl and its engine play such endings perfectly.
 .
 They are installed in /usr/share/quorl/egdb, where quorl finds them at
 start-up; quorl-engine reads them with --egdb /usr/share/quorl/egdb.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb=$out/quorl-egdb_${version}_all.deb
# The blocks are packed already: the quickest compression does as well as any.
dpkg-deb --root-owner-group -Zgzip -z1 --build "$stage" "$deb" >/dev/null
echo "$deb"
