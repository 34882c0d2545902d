#!/usr/bin/env bash
# Installs the build into a temporary prefix, makes the prefix read-only and runs the installed
# programs from there with a temporary home, as a user of an installed package would. They must
# find the schema set and the example under share/jpkwb/, keep settings in the user's configuration
# folder, and write nothing under the prefix.
#
#   installed_programs.sh BUILD_DIR cli [CMAKE]     jpkwb-cli convert --validate; --cnf from the config folder
#   installed_programs.sh BUILD_DIR window [CMAKE]  the window with -cnf:05 saves its settings there
set -euo pipefail
build=$1
part=$2
cmake=${3:-cmake}

tmp=$(mktemp -d)
cleanup() { chmod -R u+w "$tmp" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share/jpkwb
for f in "$prefix/bin/jpkwb-cli" "$share/Schemat_JPK_WB(1)_v1-0.xsd" "$share/examples/ustawienia_przyklad.ini" \
         "$share/examples/wyciag_2024_03.txt" "$prefix/share/man/man1/jpkwb-cli.1.gz" \
         "$prefix/share/man/pl/man1/jpkwb-cli.1.gz"; do
    [ -e "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
ls "$prefix/bin"/*.xsd >/dev/null 2>&1 && fail "schema files beside the installed programs"

# The user's side: a home of its own, where only the user may write.
home=$tmp/home
work=$tmp/work
config=$home/.config
runtime=$tmp/runtime
mkdir -p "$home" "$work" "$runtime"
chmod 700 "$runtime"
# root passes every permission check: the programs then run as an ordinary user, so that the
# read-only prefix means what it says.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$tmp"
    chown -R nobody:nogroup "$home" "$work" "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
run() {
    "${as_user[@]}" env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" XDG_CONFIG_HOME="$config" \
        XDG_RUNTIME_DIR="$runtime" LC_ALL=C.UTF-8 \
        http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 "$@"
}

# A program run quietly; what it printed is shown only when it fails.
quietly() {
    local log=$tmp/last.log status=0
    "$@" >"$log" 2>&1 || status=$?
    [ $status -eq 0 ] || cat "$log" >&2
    return $status
}

chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %y %s %T@\n' | sort); }
before=$(listing)

without_creation_time() { grep -v '<DataWytworzeniaJPK>' "$1"; }

case $part in
cli)
    quietly run jpkwb-cli convert -c "$share/examples/ustawienia_przyklad.ini" "$share/examples/wyciag_2024_03.txt" \
        -o "$work/out.xml" --validate --yes || fail "jpkwb-cli convert --validate exited with $?"
    [ -s "$work/out.xml" ] || fail "no JPK file written"
    diff <(without_creation_time "$work/out.xml") <(without_creation_time "$share/examples/JPK_WB_2024_03.xml") \
        || fail "the installed example converts to another file than the one shipped with it"

    # The report finds its typeface and paints without a display.
    quietly run jpkwb-cli report "$share/examples/JPK_WB_2024_03.xml" -o "$work/raport.pdf" \
        || fail "jpkwb-cli report exited with $?"
    [ "$(head -c 5 "$work/raport.pdf")" = "%PDF-" ] || fail "no PDF report written"

    # --cnf reads JPK_WB1_Config<name>.ini from the user's configuration folder, as bin/ is not writable.
    run mkdir -p "$config/jpkwb"
    run cp "$share/examples/ustawienia_przyklad.ini" "$config/jpkwb/JPK_WB1_Config05.ini"
    quietly run jpkwb-cli convert --cnf 05 "$share/examples/wyciag_2024_03.txt" -o "$work/out05.xml" --yes \
        || fail "jpkwb-cli convert --cnf 05 exited with $?"
    diff <(without_creation_time "$work/out05.xml") <(without_creation_time "$work/out.xml") \
        || fail "--cnf 05 did not read the settings from the user's configuration folder"
    ;;
window)
    # The window is closed the way a desktop session closes it (SIGTERM at log-out); closing, it
    # saves its settings under the -cnf name.
    [ -x "$prefix/bin/jpkwb" ] || fail "the window is not installed"
    quietly run env QT_QPA_PLATFORM=offscreen timeout -k 10 -s TERM 5 jpkwb -cnf:05 || [ $? -eq 124 ] \
        || fail "the window did not end cleanly"
    [ -s "$config/jpkwb/JPK_WB1_Config05.ini" ] || fail "no JPK_WB1_Config05.ini in the user's configuration folder"
    ;;
*)
    fail "unknown part: $part"
    ;;
esac

[ "$(listing)" = "$before" ] || { diff <(echo "$before") <(listing) >&2; fail "something was written under the prefix"; }
echo "installed programs ($part): passed"
