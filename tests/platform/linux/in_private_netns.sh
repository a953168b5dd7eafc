#!/bin/sh
# Runs a test program in a private network namespace of its own (with a private mount namespace
# for the sysfs that shows its links), loopback up and nothing else, and tells the program so in
# LUMAFORT_TEST_PRIVATE_NETNS. Only root can make one; elsewhere the test is skipped (exit 77).
set -u
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: a private network namespace needs root" >&2
    exit 77
fi
if ! command -v ip >/dev/null 2>&1 || ! unshare -n -m true 2>/dev/null; then
    echo "SKIPPED: unshare -n -m or ip is not available here" >&2
    exit 77
fi
exec unshare -n -m sh -c '
    mount -t sysfs sysfs /sys || exit 1
    ip link set lo up || exit 1
    LUMAFORT_TEST_PRIVATE_NETNS=1 exec "$@"' in_private_netns "$@"
