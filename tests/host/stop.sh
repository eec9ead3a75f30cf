#!/bin/bash
# Stops what start.sh started: its sshd instances (and the connections they serve) and the test
# user's tmux server with every stand-in Minecraft server in it. Leaves the user, the host keys and
# ~/Servers in place. Usage: stop.sh [STATE_DIR]. Exits 0 when nothing runs.
set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

STATE=$(resolve_state_dir "${1:-}")
TEST_USER=$(test_user_name "$STATE")

# Children of a pid whose command line names sshd: the per-connection processes of our listener.
sshd_children() {
    local parent=$1 stat pid rest ppid
    for stat in /proc/[0-9]*/stat; do
        read -r pid rest <"$stat" 2>/dev/null || continue
        # Field 4 (ppid) follows the command name, which is in parentheses and may hold blanks.
        rest=${rest##*) }
        read -r _ ppid _ <<<"$rest"
        [ "$ppid" = "$parent" ] || continue
        [[ $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) == *sshd* ]] && echo "$pid"
    done
}

stop_sshd() {
    local name=$1
    local pid_file="$STATE/$name.pid" config="$STATE/${name}_config" pid tries
    if pid=$(read_pid_file "$pid_file") && is_our_sshd "$pid" "$config"; then
        local -a pids
        mapfile -t pids < <(sshd_children "$pid")
        $SUDO kill "$pid" "${pids[@]}" 2>/dev/null || true
        for ((tries = 0; tries < 50; tries++)); do
            is_our_sshd "$pid" "$config" || break
            sleep 0.1
        done
        if is_our_sshd "$pid" "$config"; then
            note "$name (pid $pid) ignored SIGTERM; killing it"
            $SUDO kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    $SUDO rm -f "$pid_file"
}

stop_sshd sshd
stop_sshd sshd-nopass
stop_sshd sshd-ecdsa
stop_sshd sshd-onesession
kill_user_tmux "$TEST_USER"
# Without a running sshd the environment file would only point the tests at a dead port.
rm -f "$STATE/host.env"
exit 0
