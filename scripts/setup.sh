# Shared by ./run and ./test: install what is missing, configure and build.
# Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# help2man writes the manual pages from the programs' --help during the build.
BASE_PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev help2man libzstd-dev"
# The package test builds a Debian package, checks its desktop entries, MIME types (as xdg-mime
# sees them, with mimetype from libfile-mimeinfo-perl) and manual pages, and runs lintian on it.
# The cluster test starts a one-node Slurm cluster (munged, slurmctld, slurmd) on loopback.
TEST_PACKAGES="dpkg-dev desktop-file-utils shared-mime-info lintian man-db xdg-utils libfile-mimeinfo-perl slurm-wlm munge"

ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        sh -c "$cmd"
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo sh -c "$cmd"
    else
        echo "Missing packages. Please run:" >&2
        echo "  sudo sh -c '$cmd'" >&2
        exit 1
    fi
}

# The options of build/, the same for ./run and ./test: a compile option that differs between
# the two would have each rebuild everything the other built.
MAIN_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORL_WERROR=ON)

# build_tree DIR [--target T] [cmake options...]: configure once (again only to set options
# given), then build T, or everything, incrementally.
build_tree() {
    local dir=$1 only=()
    shift
    if [ "${1:-}" = --target ]; then
        only=(--target "$2")
        shift 2
    fi
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "$@" || exit 1
    elif [ $# -gt 0 ]; then
        cmake "$dir" "$@" >/dev/null || exit 1
    fi
    cmake --build "$dir" "${only[@]}" || exit 1
}
