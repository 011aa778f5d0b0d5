#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine; the cross builds' test emulator.
#
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# - Uses the Wine prefix in WINEPREFIX, by default build-wine/prefix in the work tree,
#   and makes it (wineboot) when it does not exist yet.
# - Arguments that are absolute paths of this machine (also in --name=/path form) become
#   Windows paths on drive Z:, which Wine maps to the root folder: Windows programs do not
#   take "/tmp/file" for an absolute path.
# - Wine's own messages are off, a crashing program exits instead of waiting in the debugger,
#   and no Mono or Gecko installer is offered.
# - Wine runs in the C.UTF-8 locale whatever the caller's is (a fresh machine sets none):
#   Wine converts file names and arguments between Windows' wide strings and the machine's
#   bytes through the locale's character set, and without UTF-8 it cannot name a file with
#   characters outside ASCII.
# - Carriage returns are dropped from the program's standard output (Windows text mode
#   writes CR LF), so that test listings read the same as on Linux. The exit code is the
#   program's.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

export WINEPREFIX=${WINEPREFIX:-$root/build-wine/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE

# Parallel test runs may all find the prefix missing: one of them makes it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        mkdir -p "$WINEPREFIX"
        wineboot --init </dev/null >/dev/null 2>&1
        wineserver -w
    fi
) 9>"$WINEPREFIX.lock"

# The wine server and Wine's own services (explorer, winedevice, ...) are started here,
# detached from our output: started by the program they would inherit its standard output
# and hold the pipe open after it ends. The server stays a while after its last client, so
# that the next run starts fast, then ends by itself with its services. "wineserver -p"
# exits with 0 only when it started a new server.
if wineserver -p"${ORVANTA_WINESERVER_LINGER:-30}" </dev/null >/dev/null 2>&1; then
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1
fi

to_windows() {
    local path=$1
    printf 'Z:%s' "${path//\//\\}"
}

# A path of this machine: absolute, and in an existing folder other than the root folder
# (so that switches such as "/c" stay as they are).
is_local_path() {
    local parent
    parent=$(dirname -- "$1")
    [[ "$1" == /* && "$parent" != / && -d "$parent" ]]
}

args=()
for arg in "$@"; do
    if is_local_path "$arg"; then
        args+=("$(to_windows "$arg")")
    elif [[ "$arg" =~ ^(--?[A-Za-z0-9_-]+=)(/.*)$ ]] && is_local_path "${BASH_REMATCH[2]}"; then
        args+=("${BASH_REMATCH[1]}$(to_windows "${BASH_REMATCH[2]}")")
    else
        args+=("$arg")
    fi
done

wine "${args[@]}" | tr -d '\r'
exit "${PIPESTATUS[0]}"
