#!/usr/bin/env bash
# The README's main job (the first command of "Set-up") configured on a fresh build folder, as a user
# who only wants to convert would run it: it must build the programs and no test target.
#
#   main_job.sh SOURCE_DIR [CMAKE] [SCHEMA_DIR]   (SCHEMA_DIR: where this machine keeps the schema set)
set -euo pipefail
source_dir=$1
cmake=${2:-cmake}
schema=${3:-}
fail() { echo "FAILED: $*" >&2; exit 1; }

# The first shell block after "## Set-up".
line=$(awk '/^## Set-up/ {on=1} on && /^```sh/ {getline; print; exit}' "$source_dir/README.md")
[ -n "$line" ] || fail "no command under Set-up in README.md"
# Its configure step: "cmake -S . -B build ARGS" up to the next "&&".
configure=$(printf '%s\n' "$line" | grep -o 'cmake -S \. -B build [^&]*' | head -n 1)
[ -n "$configure" ] || fail "the main job configures no build: $line"
read -r -a words <<<"${configure#cmake -S . -B build }"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
extra=()
[ -z "$schema" ] || extra=("-DJPKWB_SCHEMA_DIR=$schema")
"$cmake" -S "$source_dir" -B "$tmp/build" "${words[@]}" "${extra[@]}" >"$tmp/configure.log" 2>&1 ||
    { cat "$tmp/configure.log" >&2; fail "the main job does not configure"; }

# The programs the build links (the README's job uses Ninja).
programs=$(cd "$tmp/build" && ninja -t targets all | grep 'EXECUTABLE_LINKER' | cut -d: -f1 | sort)
printf '%s\n' "$programs" | grep -qx 'jpkwb-cli' || fail "the main job builds no jpkwb-cli: $(echo $programs)"
tests=$(printf '%s\n' "$programs" | grep -E '_tests?$|^tst_|^bench_' || true)
[ -z "$tests" ] || fail "the main job builds test targets: $(echo $tests)"
echo "README main job: programs only"
