#!/bin/sh
# Starts or stops the reference update server for a CTest fixture.
#   fixture.sh start DIR PROGRAM [ARGUMENTS...]  starts it on free ports, waits until it listens;
#                                                 DIR/ports holds its "listening on" lines
#   fixture.sh stop DIR                           stops it and waits until it is gone
# The server also ends by itself after 15 minutes, should a stop never come.
set -u
command=$1
dir=$2
shift 2

stop() {
    [ -f "$dir/pid" ] || return 0
    pid=$(cat "$dir/pid")
    rm -f "$dir/pid"
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    return 0
}

case $command in
start)
    stop
    mkdir -p "$dir"
    rm -f "$dir/ports"
    program=$1
    shift
    "$program" --port 0 --alt-port 0 --lifetime-s 900 "$@" >"$dir/ports" 2>"$dir/log" &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
        [ "$(grep -c '^listening on' "$dir/ports")" -ge 2 ] && exit 0
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "the update server did not start:" >&2
    cat "$dir/log" >&2
    stop
    exit 1
    ;;
stop)
    stop
    ;;
*)
    echo "usage: fixture.sh start DIR PROGRAM [ARGUMENTS...] | stop DIR" >&2
    exit 2
    ;;
esac
