#!/bin/bash
# Starts the disposable SSH host of the tests on 127.0.0.1:
#   - a password user (VELMORA_TEST_USER, default quarryman; VELMORA_TEST_PASSWORD, default quarry-pass-1),
#   - our own sshd with password login, a second one that accepts public keys only, and a third one
#     that shows an ECDSA host key (the others show ed25519 or RSA), and a fourth one with password login
#     that allows one channel per connection at a time (as some hardened hosts do),
#   - the ~/Servers tree of that user (laid out by reset-tree.sh when it is missing),
#   - STATE_DIR/host.env, which the tests read.
# Usage: start.sh [--adopt] [STATE_DIR]   (default /tmp/velmora-testhost). Safe to run again while the host is up.
# A user that this script makes carries a marker file (see lib.sh); an existing user without it is
# refused, unless this state folder already served it (its sshd_config allows that user: an earlier
# run made it), --adopt says once that it is a test user, or it is the default test user on a CI
# runner (CI=true), where an older checkout may have made it before the marker existed.
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

ADOPT=0
STATE_ARG=""
for arg in "$@"; do
    case $arg in
        --adopt) ADOPT=1 ;;
        -*) die "unknown option $arg (usage: start.sh [--adopt] [STATE_DIR])" ;;
        *) STATE_ARG=$arg ;;
    esac
done

STATE=$(resolve_state_dir "$STATE_ARG")
TEST_USER=${VELMORA_TEST_USER:-$DEFAULT_TEST_USER}
TEST_PASSWORD=${VELMORA_TEST_PASSWORD:-$DEFAULT_TEST_PASSWORD}
SSHD=/usr/sbin/sshd
FIRST_PORT=42200
LAST_PORT=42999

install_missing_tools() {
    # command -> Debian package; only what is missing is installed.
    local -a wanted=(
        "$SSHD:openssh-server" "ssh-keygen:openssh-client" "tmux:tmux" "xxd:xxd" "zip:zip" "unzip:unzip"
        "curl:curl" "bash:bash" "chpasswd:passwd" "useradd:passwd" "runuser:util-linux" "gzip:gzip"
        "md5sum:coreutils" "timeout:coreutils" "pgrep:procps"
    )
    local -a packages=()
    local item cmd package
    for item in "${wanted[@]}"; do
        cmd=${item%%:*}
        package=${item#*:}
        if ! command -v "$cmd" >/dev/null 2>&1 && [[ " ${packages[*]} " != *" $package "* ]]; then
            packages+=("$package")
        fi
    done
    [ ${#packages[@]} -eq 0 ] && return 0
    note "installing ${packages[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null >/dev/null ||
        die "apt-get update failed"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}" \
        </dev/null >/dev/null || die "apt-get install ${packages[*]} failed"
}

write_marker() {
    local home
    home=$(user_home "$TEST_USER")
    [ -n "$home" ] && $SUDO test -d "$home" || die "user $TEST_USER has no home folder"
    printf 'Test user of the Velmora test host (tests/host/start.sh); its ~/Servers is reset by the tests.\n' |
        $SUDO tee "$home/$HOST_MARKER_NAME" >/dev/null || die "cannot write $home/$HOST_MARKER_NAME"
    $SUDO chmod 644 "$home/$HOST_MARKER_NAME"
}

# An earlier run of this script with this state folder served the user.
served_before() {
    grep -qx "AllowUsers $TEST_USER" "$STATE/sshd_config" 2>/dev/null
}

ensure_user() {
    if ! id "$TEST_USER" >/dev/null 2>&1; then
        $SUDO useradd --create-home --home-dir "/home/$TEST_USER" --shell /bin/bash "$TEST_USER" ||
            die "cannot create user $TEST_USER"
        write_marker
    elif ! is_test_user "$TEST_USER"; then
        if [ $ADOPT -eq 1 ] || served_before ||
            { [ "${CI:-}" = true ] && [ "$TEST_USER" = "$DEFAULT_TEST_USER" ]; }; then
            note "adopting $TEST_USER as a test user"
            write_marker
        else
            die "$(refusal_text "$TEST_USER")"
        fi
    fi
    local shell home
    shell=$(getent passwd "$TEST_USER" | cut -d: -f7)
    [ "$shell" = /bin/bash ] || $SUDO usermod --shell /bin/bash "$TEST_USER" || die "cannot set the shell of $TEST_USER"
    home=$(user_home "$TEST_USER")
    [ -n "$home" ] || die "user $TEST_USER has no home folder"
    if [ ! -d "$home" ]; then
        { $SUDO mkdir -p "$home" && $SUDO chown "$TEST_USER:" "$home" && $SUDO chmod 755 "$home"; } ||
            die "cannot create $home"
    fi
    printf '%s:%s\n' "$TEST_USER" "$TEST_PASSWORD" | $SUDO chpasswd || die "cannot set the password of $TEST_USER"
    TEST_HOME=$home
}

ensure_host_keys() {
    local type
    for type in ed25519 rsa ecdsa; do
        if [ ! -s "$STATE/ssh_host_${type}_key" ]; then
            rm -f "$STATE/ssh_host_${type}_key" "$STATE/ssh_host_${type}_key.pub"
            ssh-keygen -q -t "$type" -N '' -C "velmora-testhost" -f "$STATE/ssh_host_${type}_key" </dev/null ||
                die "ssh-keygen -t $type failed"
        fi
        chmod 600 "$STATE/ssh_host_${type}_key"
        chmod 644 "$STATE/ssh_host_${type}_key.pub"
    done
}

port_in_use() {
    local port=$1
    if command -v ss >/dev/null 2>&1; then
        [ -n "$(ss -ltnH "sport = :$port" 2>/dev/null)" ]
    else
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
    fi
}

# True when the port is one of the blank-separated excluded ports.
port_excluded() {
    [[ " $2 " == *" $1 "* ]]
}

# Prints the first free port of our range that is not one of the excluded ones.
pick_port() {
    local exclude=$1 port
    for ((port = FIRST_PORT; port <= LAST_PORT; port++)); do
        port_excluded "$port" "$exclude" && continue
        port_in_use "$port" || {
            echo "$port"
            return 0
        }
    done
    return 1
}

config_port() {
    local config=$1 line
    [ -r "$config" ] || return 1
    while IFS= read -r line; do
        if [[ $line =~ ^Port[[:space:]]+([0-9]+) ]]; then
            echo "${BASH_REMATCH[1]}"
            return 0
        fi
    done <"$config"
    return 1
}

# True once something on the port greets like an SSH server.
ssh_banner_seen() {
    local banner
    # shellcheck disable=SC2016  # the port is the inner shell's $1
    banner=$(timeout 2 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && head -c 4 <&3' _ "$1" 2>/dev/null) || true
    [ "$banner" = "SSH-" ]
}

write_sshd_config() {
    local config=$1 port=$2 password_auth=$3 pid_file=$4 key_types=$5 max_sessions=${6:-64} type host_keys=""
    for type in $key_types; do
        host_keys+="HostKey $STATE/ssh_host_${type}_key"$'\n'
    done
    cat >"$config.tmp" <<EOF
# sshd of the Velmora test host; written by tests/host/start.sh.
Port $port
ListenAddress 127.0.0.1
${host_keys%$'\n'}
PidFile $pid_file
PasswordAuthentication $password_auth
KbdInteractiveAuthentication no
PermitEmptyPasswords no
UsePAM no
PubkeyAuthentication yes
AuthorizedKeysFile .ssh/authorized_keys
PermitRootLogin no
AllowUsers $TEST_USER
MaxSessions $max_sessions
MaxStartups 100:30:200
MaxAuthTries 6
LoginGraceTime 30
LogLevel INFO
UseDNS no
PrintMotd no
PrintLastLog no
X11Forwarding no
Subsystem sftp internal-sftp
EOF
    mv -f "$config.tmp" "$config"
    chmod 644 "$config"
}

# Starts (or keeps) one sshd. Sets STARTED_PORT.
# Arguments: name (file prefix in STATE), PasswordAuthentication value, ports the new one must not take
# (blank-separated), the types of its host keys, the channels a connection may have open (default 64).
start_sshd() {
    local name=$1 password_auth=$2 exclude=$3 key_types=$4 max_sessions=${5:-64}
    local config="$STATE/${name}_config" pid_file="$STATE/$name.pid" log="$STATE/$name.log"
    local pid port

    if pid=$(read_pid_file "$pid_file") && is_our_sshd "$pid" "$config" && port=$(config_port "$config") &&
        ! port_excluded "$port" "$exclude"; then
        if ssh_banner_seen "$port"; then
            STARTED_PORT=$port
            return 0
        fi
        note "$name (pid $pid) does not answer on port $port; restarting it"
        $SUDO kill "$pid" 2>/dev/null || true
        sleep 0.5
    fi

    # Reuse the previous port when it is free, so that a restarted host keeps its address.
    if ! port=$(config_port "$config") || port_excluded "$port" "$exclude" || port_in_use "$port"; then
        port=$(pick_port "$exclude") || die "no free port between $FIRST_PORT and $LAST_PORT"
    fi
    write_sshd_config "$config" "$port" "$password_auth" "$pid_file" "$key_types" "$max_sessions"
    $SUDO rm -f "$pid_file"
    # Made here, so that whoever runs this script can read the log even when sshd runs as root.
    [ -e "$log" ] || : >"$log"
    $SUDO chmod 644 "$log" 2>/dev/null || true
    local check
    check=$($SUDO "$SSHD" -t -f "$config" 2>&1) || die "sshd rejects $config: $check"
    $SUDO "$SSHD" -f "$config" -E "$log" </dev/null >/dev/null 2>&1 ||
        die "$name did not start; see $log: $(tail -n 5 "$log" 2>/dev/null | tr '\n' ' ')"

    local tries
    for ((tries = 0; tries < 100; tries++)); do
        if ssh_banner_seen "$port"; then
            STARTED_PORT=$port
            return 0
        fi
        sleep 0.1
    done
    die "$name did not come up on 127.0.0.1:$port within 10 s; see $log: $(tail -n 5 "$log" 2>/dev/null | tr '\n' ' ')"
}

quote_value() {
    local value=$1
    printf "'%s'" "${value//\'/\'\\\'\'}"
}

write_env_file() {
    local tmp="$STATE/host.env.tmp"
    {
        echo "# Test host of Velmora; written by tests/host/start.sh"
        echo "VELMORA_HOST=$(quote_value 127.0.0.1)"
        echo "VELMORA_PORT=$(quote_value "$MAIN_PORT")"
        echo "VELMORA_NOPASS_PORT=$(quote_value "$NOPASS_PORT")"
        echo "VELMORA_ECDSA_PORT=$(quote_value "$ECDSA_PORT")"
        echo "VELMORA_ONE_SESSION_PORT=$(quote_value "$ONE_SESSION_PORT")"
        echo "VELMORA_USER=$(quote_value "$TEST_USER")"
        echo "VELMORA_PASSWORD=$(quote_value "$TEST_PASSWORD")"
        echo "VELMORA_HOME=$(quote_value "$TEST_HOME")"
        echo "VELMORA_STATE=$(quote_value "$STATE")"
    } >"$tmp"
    chmod 644 "$tmp"
    mv -f "$tmp" "$STATE/host.env"
}

install_missing_tools
ensure_user
ensure_host_keys
# The privilege-separation folder that sshd insists on.
{ $SUDO mkdir -p /run/sshd && $SUDO chmod 755 /run/sshd; } || die "cannot create /run/sshd"

start_sshd sshd yes "" "ed25519 rsa"
MAIN_PORT=$STARTED_PORT
start_sshd sshd-nopass no "$MAIN_PORT" "ed25519 rsa"
NOPASS_PORT=$STARTED_PORT
# The same host under another key type, for the host-key checks.
start_sshd sshd-ecdsa no "$MAIN_PORT $NOPASS_PORT" "ecdsa"
ECDSA_PORT=$STARTED_PORT
start_sshd sshd-onesession yes "$MAIN_PORT $NOPASS_PORT $ECDSA_PORT" "ed25519 rsa" 1
ONE_SESSION_PORT=$STARTED_PORT

write_env_file

if ! $SUDO test -d "$TEST_HOME/Servers"; then
    VELMORA_TEST_USER=$TEST_USER bash "$HOST_SCRIPTS_DIR/reset-tree.sh" "$STATE" || die "cannot lay out ~/Servers"
fi

echo "test host up: $TEST_USER@127.0.0.1:$MAIN_PORT"
