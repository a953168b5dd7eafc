# shellcheck shell=bash disable=SC2034  # the variables set here are for the scripts sourcing it
# Sourced by the measuring scripts (scripts/bench, scripts/stop-latency): a release build of the
# clients for the reference update server on 127.0.0.1, the server itself, and a temporary folder
# for the client's settings and lock. The caller sets `set -euo pipefail` and runs from the
# project root.
#
#   loopback_build            builds build/bench (or LUMAFORT_LOOPBACK_BUILD: Release, benchmarks
#                             on) for two free ports; sets build, port, alt_port, dnsd, dns,
#                             server and bench
#   loopback_work             makes the temporary folder $work, points XDG_CONFIG_HOME and
#                             XDG_RUNTIME_DIR into it; removed, with every process in $pids, on exit
#   start_server LOG ARGS...  starts the server on the build's ports and waits until it listens
#   stop_server               stops it
#   configure HOST PASSWORD   stores the client's settings in $work
#   wait_for_text FILE TEXT   waits (30 s at most) until FILE holds TEXT

readonly loopback_host="bench.lumafort.example"
readonly loopback_password="bench-password"
readonly build=${LUMAFORT_LOOPBACK_BUILD:-build/bench}

# Progress goes to standard error; standard output carries only the results.
say() { echo "$*" >&2; }

# shellcheck source=scripts/lib/ports.sh
source scripts/lib/ports.sh

cached_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null || true
}

loopback_build() {
    # The ports are fixed in the build: keep those of the last build while they are free.
    port=$(cached_value LUMAFORT_UPDATE_PORT)
    alt_port=$(cached_value LUMAFORT_ALT_PORT)
    if [ -z "$port" ] || [ "$port" = 0 ] || port_in_use "$port" || [ -z "$alt_port" ] ||
        port_in_use "$alt_port" || [ "$port" = "$alt_port" ]; then
        port=$(free_port 18180)
        alt_port=$(free_port 18877 "$port")
    fi
    say "Building the release configuration for 127.0.0.1:$port (alternative $alt_port) in $build..."
    cmake --preset release -B "$build" -DLUMAFORT_UPDATE_HOST=127.0.0.1 \
        -DLUMAFORT_UPDATE_PORT="$port" -DLUMAFORT_ALT_PORT="$alt_port" \
        -DLUMAFORT_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" -j "$(nproc)" >/dev/null
    dnsd="$build/src/platform/linux/daemon/lumafort-dnsd"
    dns="$build/src/platform/linux/desktop/lumafort-dns"
    server="$build/tools/update-server/lumafort-update-server"
    bench="$build/bench/lumafort_bench"
}

pids=()
server_pid=""

loopback_cleanup() {
    local pid
    for pid in "${pids[@]}" $server_pid; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}" $server_pid; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

loopback_work() {
    work=$(mktemp -d)
    trap loopback_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    export XDG_CONFIG_HOME="$work/config"
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export LC_ALL=C
}

wait_for_text() {
    local _
    for _ in $(seq 300); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    say "waited 30 s in vain for \"$2\" in $1:"
    cat "$1" >&2
    exit 1
}

start_server() {
    local log=$1
    shift
    # A new file each time: the text awaited must not be found in a previous run's log.
    rm -f "$log" "$log.out"
    "$server" --port "$port" --alt-port "$alt_port" --lifetime-s 7200 \
        --account "$loopback_host:$loopback_password" "$@" >"$log.out" 2>"$log" &
    server_pid=$!
    wait_for_text "$log.out" "listening on $alt_port"
}

stop_server() {
    [ -n "$server_pid" ] || return 0
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}

configure() {
    printf '%s\n' "$2" | "$dnsd" --configure --hostname "$1" --password-stdin >/dev/null
}
