#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR FORTIFIED: builds the Debian package of a built tree with
# CPack and checks what it holds: exactly the expected files, runnable programs of the package's
# version, manual pages that render cleanly, the documentation, valid desktop entries, icons of
# their stated sizes, the types that send *.qrl and *.pdn files to quorl, and lintian's verdict.
# FORTIFIED is ON when the build checks libc calls (not in debug or sanitizer builds).
set -u
build=$1
source=$2
fortified=$3
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog desktop-file-validate \
    update-mime-database update-desktop-database xdg-mime mimetype man lintian; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; echo "FAIL: cpack -G DEB failed" >&2; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one .deb, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

programs="quorl checkers checkers-dos Tixo quorl-engine"
doc=./usr/share/doc/quorl

# The whole list of files, nothing more and nothing less.
expected=$(
    for p in $programs; do
        echo "./usr/games/$p"
        echo "./usr/share/man/man6/$p.6.gz"
    done
    for d in quorl tixo; do
        echo "./usr/share/applications/$d.desktop"
        for s in 16 32 48 128; do echo "./usr/share/icons/hicolor/${s}x$s/apps/$d.png"; done
    done
    echo "./usr/share/mime/packages/quorl.xml"
    echo "./usr/share/quorl/three-move-openings.pdn"
    echo "./usr/share/quorl/quorl.book"
    echo "./usr/share/quorl/quorl-1.qnet"
    for f in copyright changelog.gz README.md.gz readme.txt; do echo "$doc/$f"; done
    for f in "$source"/docs/*.md; do echo "$doc/$(basename "$f").gz"; done
    for f in "$source"/docs/*.png; do echo "$doc/$(basename "$f")"; done
)
dpkg-deb -c "$deb" >"$work/list" || { echo "FAIL: dpkg-deb -c cannot read $deb" >&2; exit 1; }
actual=$(awk '$1 !~ /^d/ { print $6 }' "$work/list" | sort)
if [ "$actual" != "$(echo "$expected" | sort)" ]; then
    fail "package files differ from the expected list:"
    diff <(echo "$expected" | sort) <(echo "$actual") >&2
fi
for p in $programs; do
    grep -Eq "^-rwxr-xr-x .* \./usr/games/$p\$" "$work/list" || fail "usr/games/$p is not an executable file"
done

[ "$(dpkg-deb -f "$deb" Package)" = quorl ] || fail "the package is not named quorl"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
[ "$(dpkg-deb -f "$deb" Recommends)" = quorl-egdb ] || fail "the package does not recommend quorl-egdb"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
    *libqt6widgets6*) ;;
    *) fail "Depends does not name the Qt widgets library: $depends" ;;
esac

root=$work/root
dpkg-deb -x "$deb" "$root"
games=$root/usr/games
export QT_QPA_PLATFORM=offscreen

# A console program from the package runs: closing its input ends it quietly.
"$games/checkers" </dev/null >/dev/null 2>&1 || fail "the packaged checkers does not run"

# One version everywhere: the package's, its changelog's latest entry, each program's.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/$doc/changelog.gz" >"$work/changelog" 2>/dev/null || fail "changelog.gz is not gzip data"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/parse.log")
[ -s "$work/parse.log" ] && { fail "dpkg-parsechangelog complains about changelog.gz:"; cat "$work/parse.log" >&2; }
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's latest entry is ${changelog_version:-unreadable}, the package $version"
for p in $programs; do
    answer=$("$games/$p" --version </dev/null 2>&1 | head -n 1)
    [ "$answer" = "$p $version" ] || fail "$p --version says '$answer', not '$p $version'"
done

# The documentation: the files of the source tree, the copyright in Debian's machine-readable
# format, and the file the console banner names.
zcat "$root/$doc/README.md.gz" 2>/dev/null | cmp -s - "$source/README.md" ||
    fail "$doc/README.md.gz is not the source tree's README.md"
for f in "$source"/docs/*.md; do
    zcat "$root/$doc/$(basename "$f").gz" 2>/dev/null | cmp -s - "$f" ||
        fail "$doc/$(basename "$f").gz is not the source tree's docs/$(basename "$f")"
done
cmp -s "$root/$doc/readme.txt" "$source/readme.txt" || fail "$doc/readme.txt is not the source tree's"
# New from Opening reads its openings from ../share/quorl beside /usr/games.
cmp -s "$root/usr/share/quorl/three-move-openings.pdn" "$source/packaging/three-move-openings.pdn" ||
    fail "usr/share/quorl/three-move-openings.pdn is not the source tree's"
head -n 1 "$root/$doc/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright does not declare Debian's machine-readable format"
grep -q '^Files: \*$' "$root/$doc/copyright" || fail "copyright has no paragraph for every file"
named=$("$games/checkers" </dev/null 2>/dev/null | grep -o 'see the file [^ ]*' | sed 's/see the file //')
[ -n "$named" ] && [ -f "$root/$doc/$named" ] || fail "the banner names '${named:-nothing}', which $doc lacks"

# Manual pages: each found by its program's name (Tixo also as tixo), rendered without a
# warning, with the sections a reader looks for.
for p in $programs tixo; do
    found=$(man -M "$root/usr/share/man" -w 6 "$p" 2>/dev/null)
    case "$found" in
        */man6/*.6.gz) ;;
        *) fail "man 6 $p finds '${found:-nothing}'" ;;
    esac
done
for p in $programs; do
    page=$root/usr/share/man/man6/$p.6.gz
    [ -f "$page" ] || continue
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $p.6.gz warns: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
    headings=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES "SEE ALSO")
    [ "$p" = quorl-engine ] && headings+=("PROTOCOL COMMANDS")
    for h in "${headings[@]}"; do
        grep -qx "$h" <<<"$text" || fail "the manual page of $p has no $h section"
    done
    for option in --help --version; do
        grep -q -- "^ *$option" <<<"$text" || fail "the manual page of $p does not list $option"
    done
    for named in $(zcat "$page" | grep -o '/usr/share/doc/quorl/[A-Za-z0-9._-]*' | sort -u); do
        [ -f "$root$named" ] || fail "the manual page of $p names $named, which the package lacks"
    done
done

# The engine's page describes the very commands its --help names, and the engine knows each.
commands=$(zcat "$root/usr/share/man/man6/quorl-engine.6.gz" 2>/dev/null |
    awk '/^\.SH "?PROTOCOL COMMANDS/ { on = 1; next } /^\.SH/ { on = 0 } on && previous == ".TP" { print } { previous = $0 }' |
    sed -E 's/^\.[A-Z]+ //; s/\\f[BIR]//g; s/"//g; s/\\-/-/g' | awk '{ print $1 }' | sort -u)
named=$("$games/quorl-engine" --help | sed -n '/^Protocol commands:/,/^$/p' |
    sed 's/^Protocol commands://' | tr ',.' '  ' | xargs -n 1 | sort -u)
[ -n "$named" ] || fail "quorl-engine --help names no protocol commands"
[ "$commands" = "$named" ] ||
    fail "the engine's page describes '$(echo $commands)', its --help names '$(echo $named)'"
for c in $commands; do
    answer=$(printf '%s\nquit\n' "$c" | timeout 60 "$games/quorl-engine" 2>&1)
    case "$answer" in
        *"unknown command"*) fail "the engine's page lists '$c', which quorl-engine does not know" ;;
    esac
done

# The installed engine evaluates with the installed network, saying nothing of a missing one.
eval_of() { printf 'position startpos moves 11-15 22-18\neval\nquit\n' | timeout 60 "$games/quorl-engine" "$@" 2>&1; }
with_net=$(eval_of)
case "$with_net" in
    *"by hand"*) fail "the installed quorl-engine finds no network: $with_net" ;;
esac
[ "$with_net" != "$(eval_of --net off)" ] || fail "the installed quorl-engine evaluates by hand"

for d in quorl tixo; do
    entry=$root/usr/share/applications/$d.desktop
    desktop-file-validate "$entry" >&2 || fail "$d.desktop is not a valid desktop entry"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    program=${exec_line%% *}
    [ -x "$games/$program" ] || fail "$d.desktop starts $program, which the package lacks"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for s in 16 32 48 128; do
        png=$root/usr/share/icons/hicolor/${s}x$s/apps/$icon.png
        # A PNG's width and height are the big-endian words at bytes 16 and 20.
        size=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{ print $1*2^24+$2*2^16+$3*2^8+$4 "x" $5*2^24+$6*2^16+$7*2^8+$8 }')
        [ "$size" = "${s}x$s" ] || fail "$icon.png in ${s}x$s is ${size:-missing}"
    done
done

# The package's types, beside the system's own (a PDN file begins as a chess PGN file does),
# as a desktop's file manager sees them through xdg-mime: each file's type, and quorl as the
# program for it.
update-mime-database "$root/usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database rejects quorl.xml"
update-desktop-database "$root/usr/share/applications" >/dev/null 2>&1 || fail "update-desktop-database fails"
mkdir -p "$work/home" "$work/xdg"
desktop() {
    env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/xdg" \
        XDG_DATA_DIRS="$root/usr/share:/usr/share" "$@"
}
printf '[Event "?"]\n[Result "*"]\n1. 11-15 23-19 *\n' >"$work/game.pdn"
cp "$work/game.pdn" "$work/OLD.PDN"
printf 'not a game\n' >"$work/game.qrl"
while read -r file type; do
    found=$(desktop xdg-mime query filetype "$work/$file" 2>&1)
    [ "$found" = "$type" ] || fail "xdg-mime takes $file for '$found', not $type"
    app=$(desktop xdg-mime query default "$type" 2>&1)
    [ "$app" = quorl.desktop ] || fail "xdg-mime opens $type with '$app', not quorl.desktop"
    grep -q "^MimeType=.*$type;" "$root/usr/share/applications/quorl.desktop" ||
        fail "quorl.desktop does not name $type"
done <<'EOF'
game.qrl application/x-quorl-game
game.pdn application/x-portable-draughts-notation
OLD.PDN application/x-portable-draughts-notation
EOF

# lintian finds nothing to say, not even for information; only a build without checked libc
# calls is excused the tag that says so.
suppress=()
[ "$fortified" = ON ] || suppress=(--suppress-tags hardening-no-fortify-functions)
if ! lintian --fail-on error,warning,info --display-info "${suppress[@]}" "$deb" >"$work/lintian" 2>&1 ||
    grep -q '^[EWI]: ' "$work/lintian"; then
    fail "lintian finds faults in the package:"
    cat "$work/lintian" >&2
fi

[ "$failures" -eq 0 ] && echo "package $(basename "$deb") holds what it should"
exit $((failures > 0))
