# shellcheck shell=bash
# Sourced by the scripts that start the reference update server: finding free loopback ports.

# True when something accepts connections on the port of 127.0.0.1.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The first port from $1 on (trying up to 100) that is free and is not $2.
free_port() {
    local port=$1
    while port_in_use "$port" || [ "$port" = "${2:-}" ]; do
        port=$((port + 1))
        if [ "$port" -ge $(($1 + 100)) ]; then
            echo "$(basename "$0"): no free port between $1 and $port" >&2
            exit 1
        fi
    done
    echo "$port"
}
