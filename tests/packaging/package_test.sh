#!/usr/bin/env bash
# package_test.sh BUILD_DIR: builds the Debian package of a built tree with CPack and checks
# what it holds: exactly the expected files, runnable programs, valid desktop entries, icons
# of their stated sizes, and a MIME type that sends *.qrl files to quorl.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate update-mime-database; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; echo "FAIL: cpack -G DEB failed" >&2; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one .deb, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

# The whole list of files, nothing more and nothing less.
expected=$(
    for p in quorl checkers checkers-dos Tixo quorl-engine; do echo "./usr/bin/$p"; done
    for d in quorl tixo; do
        echo "./usr/share/applications/$d.desktop"
        for s in 16 32 48 128; do echo "./usr/share/icons/hicolor/${s}x$s/apps/$d.png"; done
    done
    echo "./usr/share/mime/packages/quorl.xml"
)
dpkg-deb -c "$deb" >"$work/list" || { echo "FAIL: dpkg-deb -c cannot read $deb" >&2; exit 1; }
actual=$(awk '$1 !~ /^d/ { print $6 }' "$work/list" | sort)
if [ "$actual" != "$(echo "$expected" | sort)" ]; then
    fail "package files differ from the expected list:"
    diff <(echo "$expected" | sort) <(echo "$actual") >&2
fi
for p in quorl checkers checkers-dos Tixo quorl-engine; do
    grep -Eq "^-rwxr-xr-x .* \./usr/bin/$p\$" "$work/list" || fail "usr/bin/$p is not an executable file"
done

[ "$(dpkg-deb -f "$deb" Package)" = quorl ] || fail "the package is not named quorl"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
    *libqt6widgets6*) ;;
    *) fail "Depends does not name the Qt widgets library: $depends" ;;
esac

root=$work/root
dpkg-deb -x "$deb" "$root"

# A console program from the package runs: closing its input ends it quietly.
"$root/usr/bin/checkers" </dev/null >/dev/null 2>&1 || fail "the packaged checkers does not run"

for d in quorl tixo; do
    entry=$root/usr/share/applications/$d.desktop
    desktop-file-validate "$entry" >&2 || fail "$d.desktop is not a valid desktop entry"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    program=${exec_line%% *}
    [ -x "$root/usr/bin/$program" ] || fail "$d.desktop starts $program, which the package lacks"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for s in 16 32 48 128; do
        png=$root/usr/share/icons/hicolor/${s}x$s/apps/$icon.png
        # A PNG's width and height are the big-endian words at bytes 16 and 20.
        size=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{ print $1*2^24+$2*2^16+$3*2^8+$4 "x" $5*2^24+$6*2^16+$7*2^8+$8 }')
        [ "$size" = "${s}x$s" ] || fail "$icon.png in ${s}x$s is ${size:-missing}"
    done
done

# The MIME database built from the package maps *.qrl to the type quorl's entry opens.
update-mime-database "$root/usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database rejects quorl.xml"
grep -q ':application/x-quorl-game:\*\.qrl$' "$root/usr/share/mime/globs2" ||
    fail "*.qrl is not mapped to application/x-quorl-game"
grep -q '^MimeType=.*application/x-quorl-game;' "$root/usr/share/applications/quorl.desktop" ||
    fail "quorl.desktop does not open application/x-quorl-game"

[ "$failures" -eq 0 ] && echo "package $(basename "$deb") holds what it should"
exit $((failures > 0))
