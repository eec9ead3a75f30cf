# Shared helpers of the test host scripts (start.sh, stop.sh, reset-tree.sh). Sourced, never run.
# shellcheck shell=bash disable=SC2034  # the settings here are used by the scripts that source this

# Administrative tools live in the sbin folders, which an ordinary user's PATH often leaves out.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

HOST_SCRIPTS_DIR=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd -P)
DEFAULT_STATE_DIR=/tmp/velmora-testhost
DEFAULT_TEST_USER=quarryman
DEFAULT_TEST_PASSWORD=quarry-pass-1

# Privileged steps go through sudo only when we are not root; -n so that a missing sudo rule fails
# at once instead of waiting for a password nobody will type.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo -n"

die() {
    echo "test host: $*" >&2
    exit 1
}

note() {
    echo "test host: $*" >&2
}

# Makes the state folder and prints its absolute path.
resolve_state_dir() {
    local dir=${1:-$DEFAULT_STATE_DIR}
    mkdir -p -- "$dir" || die "cannot create state folder '$dir'"
    (cd -- "$dir" && pwd -P)
}

# Reads one value from a host.env file (KEY='value' lines) without sourcing it.
env_file_value() {
    local file=$1 key=$2 line value
    [ -r "$file" ] || return 1
    while IFS= read -r line; do
        if [[ $line == "$key="* ]]; then
            value=${line#*=}
            value=${value#\'}
            value=${value%\'}
            printf '%s\n' "$value"
            return 0
        fi
    done <"$file"
    return 1
}

# The test user: an explicit VELMORA_TEST_USER wins, then what the running host recorded, then the default.
test_user_name() {
    local state=$1 recorded
    if [ -n "${VELMORA_TEST_USER:-}" ]; then
        printf '%s\n' "$VELMORA_TEST_USER"
    elif recorded=$(env_file_value "$state/host.env" VELMORA_USER) && [ -n "$recorded" ]; then
        printf '%s\n' "$recorded"
    else
        printf '%s\n' "$DEFAULT_TEST_USER"
    fi
}

user_home() {
    getent passwd "$1" | cut -d: -f6
}

# Runs a command as the test user, with a clean tmux environment so that a tmux of the caller
# (TMUX, TMUX_TMPDIR) never redirects us to another server socket.
as_user() {
    local user=$1
    shift
    if [ "$(id -un)" = "$user" ]; then
        env -u TMUX -u TMUX_TMPDIR "$@"
    elif [ "$(id -u)" -eq 0 ]; then
        runuser -u "$user" -- env -u TMUX -u TMUX_TMPDIR "$@"
    else
        sudo -n -u "$user" -- env -u TMUX -u TMUX_TMPDIR "$@"
    fi
}

# start.sh leaves this file in the home of every user it made. Without it no script sets a password,
# ends a tmux server or removes ~/Servers: a mistyped VELMORA_TEST_USER must never reach a real account.
HOST_MARKER_NAME=.velmora-test-host

# True when the user exists and carries the marker.
is_test_user() {
    local user=$1 home
    id "$user" >/dev/null 2>&1 || return 1
    home=$(user_home "$user")
    [ -n "$home" ] && $SUDO test -f "$home/$HOST_MARKER_NAME"
}

refusal_text() {
    echo "user $1 was not made by the test host scripts (no ~/$HOST_MARKER_NAME): refusing to touch its" \
        "password, tmux server, processes or ~/Servers. If it is a test user made before the scripts left" \
        "that file, run once: tests/host/start.sh --adopt [STATE_DIR]"
}

require_test_user() {
    is_test_user "$1" || die "$(refusal_text "$1")"
}

# Ends the user's tmux server and with it every stand-in server running in it.
kill_user_tmux() {
    local user=$1
    id "$user" >/dev/null 2>&1 || return 0
    if ! is_test_user "$user"; then
        note "$(refusal_text "$user")"
        return 0
    fi
    command -v tmux >/dev/null 2>&1 || return 0
    as_user "$user" tmux kill-server >/dev/null 2>&1 || true
    # The panes get SIGHUP; give the stand-in servers a moment to be gone before their files are touched.
    command -v pgrep >/dev/null 2>&1 || return 0
    local tries
    for ((tries = 0; tries < 30; tries++)); do
        pgrep -u "$user" -f 'Templates/fake-minecraft\.sh' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
}

# True when the pid is alive and is an sshd started with the given configuration file.
is_our_sshd() {
    local pid=$1 config=$2 cmdline
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    [ -r "/proc/$pid/cmdline" ] || return 1
    cmdline=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
    [[ $cmdline == *sshd* && $cmdline == *"$config"* ]]
}

read_pid_file() {
    local file=$1 pid
    [ -r "$file" ] || return 1
    read -r pid <"$file" || [ -n "${pid:-}" ] || return 1
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    printf '%s\n' "$pid"
}
