#!/usr/bin/env bash
# egdb_package_test.sh ENGINE SOURCE_DIR: builds the package quorl-egdb from three-piece
# databases with packaging/egdb/build-package.sh and checks what it holds (every slice's files
# where quorl looks, and nothing else but its documentation), that the installed folder opens,
# lintian's verdict, and that a folder of damaged or missing databases makes no package.
set -u
engine=$1
source=$2
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
script=$source/packaging/egdb/build-package.sh

for tool in dpkg-deb lintian md5sum; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

"$engine" egdb build "$work/db" --pieces 3 --threads 2 >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; echo "FAIL: the databases were not built" >&2; exit 1; }

for variant in with without; do
    flags=()
    [ $variant = without ] && flags=(--no-distances)
    deb=$(QUORL_ENGINE=$engine bash "$script" "$work/db" "$work/out-$variant" --version 2.1 "${flags[@]}" 2>"$work/err") ||
        { cat "$work/err" >&2; fail "no package $variant distances"; continue; }
    [ "$deb" = "$work/out-$variant/quorl-egdb_2.1_all.deb" ] || fail "the package is at $deb"
    expected=$(
        for f in "$work"/db/*.wld; do echo "./usr/share/quorl/egdb/$(basename "$f")"; done
        if [ $variant = with ]; then
            for f in "$work"/db/*.dist; do echo "./usr/share/quorl/egdb/$(basename "$f")"; done
        fi
        echo ./usr/share/doc/quorl-egdb/copyright
        echo ./usr/share/doc/quorl-egdb/changelog.gz
    )
    actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
    if [ "$actual" != "$(echo "$expected" | sort)" ]; then
        fail "the package $variant distances holds other files:"
        diff <(echo "$expected" | sort) <(echo "$actual") >&2
    fi
    for field in Package=quorl-egdb Version=2.1 Architecture=all Section=games Enhances=quorl; do
        [ "$(dpkg-deb -f "$deb" "${field%%=*}")" = "${field#*=}" ] || fail "$variant: ${field%%=*} is not ${field#*=}"
    done
    dpkg-deb -f "$deb" Description | head -1 | grep -q "up to 3 pieces" || fail "$variant: the description does not say up to 3 pieces"
    # The files as installed, their sums as the package lists them, and the folder opens.
    root=$work/root-$variant
    dpkg-deb -x "$deb" "$root" && dpkg-deb -e "$deb" "$root/DEBIAN" || fail "$variant: cannot unpack"
    (cd "$root" && md5sum --quiet -c DEBIAN/md5sums) || fail "$variant: md5sums differ"
    for f in "$root"/usr/share/quorl/egdb/*; do
        cmp -s "$f" "$work/db/$(basename "$f")" || fail "$variant: $(basename "$f") differs from the built one"
    done
    opened=$(printf 'egdb %s\nquit\n' "$root/usr/share/quorl/egdb" | "$engine" 2>&1)
    [ "$opened" = "info egdb 3 pieces" ] || fail "$variant: the installed folder opens as: $opened"
    lintian --fail-on error,warning,info "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian" >&2; fail "$variant: lintian is not clean"; }
done

# Folders that make no package, each with its reason.
mkdir -p "$work/empty" "$work/damaged"
cp "$work"/db/* "$work/damaged/"
some=$(ls "$work"/damaged/*.wld | head -1)
truncate -s -1 "$some"
for bad in "$work/nonexistent:no folder" "$work/empty:no databases" "$work/damaged:do not open cleanly"; do
    folder=${bad%%:*}
    reason=${bad#*:}
    if QUORL_ENGINE=$engine bash "$script" "$folder" "$work/out-bad" >/dev/null 2>"$work/err"; then
        fail "a package was made from $folder"
    fi
    grep -q "$reason" "$work/err" || { cat "$work/err" >&2; fail "$folder: not said: $reason"; }
done
[ ! -e "$work/out-bad" ] || [ -z "$(ls "$work/out-bad")" ] || fail "a refused folder left a package"
exit $((failures > 0))
