#!/bin/bash
# Stand-in Minecraft (Java) server for the test host. Pure bash and coreutils, no Java.
#
# Runs in a server folder (the current directory), prints the console of a vanilla 1.20 dedicated
# server and reads console commands from standard input, one per line. It keeps whitelist.json,
# ops.json, banned-players.json and banned-ips.json in the vanilla format: they are read once at
# start and rewritten whole (atomically) after every change, as the real server does.
#
# Commands: stop, save-all, list, say, help, seed, whitelist (add|remove|list|on|off|reload), op, deop,
# ban, ban-ip, banlist, pardon, pardon-ip, kick. Test hooks, never sent by a real player:
#   #join NAME        NAME joins (refused when banned, or not whitelisted while the whitelist is on)
#   #leave NAME       NAME leaves
#   #chat NAME TEXT   NAME says TEXT in chat
#   #print TEXT       prints TEXT as it is, backslash escapes (\e for ESC) expanded
# Knobs, files in the server folder holding a number of seconds:
#   .start-delay      wait before the "Done" line
#   .stop-delay       wait between "Stopping server" and the saving lines, to observe a slow stop
set -u

readonly SEP=$'\x1f'
readonly YELLOW=$'\e[33m' RESET=$'\e[0m'

ONLINE=()   # names of the players online, in joining order
WL=()       # uuid SEP name
OPS=()      # uuid SEP name SEP level SEP bypassesPlayerLimit
BANS=()     # uuid SEP name SEP created SEP source SEP expires SEP reason
IP_BANS=()  # ip SEP created SEP source SEP expires SEP reason
NEXT_ENTITY_ID=150

# ---------------------------------------------------------------------------------------------
# Console output

log() { # thread level text
    printf '[%(%H:%M:%S)T] [%s/%s]: %s\n' -1 "$1" "$2" "$3"
}
info() { log 'Server thread' INFO "$*"; }
warn() { # yellow, as coloured server consoles show warnings
    printf '%s[%(%H:%M:%S)T] [%s/WARN]: %s%s\n' "$YELLOW" -1 'Server thread' "$*" "$RESET"
}

# Vanilla's answer to a command it cannot parse: the message, then the end of the typed text.
syntax_error() { # message command
    local context=$2
    [ ${#context} -gt 10 ] && context="...${context: -10}"
    info "$1"
    info "$context<--[HERE]"
}
unknown_command() { syntax_error 'Unknown or incomplete command, see below for error' "$1"; }

# ---------------------------------------------------------------------------------------------
# Files of the server folder

property() { # key default
    local line
    if [ -r server.properties ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            line=${line%$'\r'}
            if [[ $line == "$1="* ]]; then
                printf '%s\n' "${line#*=}"
                return
            fi
        done <server.properties
    fi
    printf '%s\n' "$2"
}

set_property() { # key value
    [ -f server.properties ] || return
    local tmp=.server.properties.tmp line found=0
    while IFS= read -r line || [ -n "$line" ]; do
        if [[ $line == "$1="* ]]; then
            line="$1=$2"
            found=1
        fi
        printf '%s\n' "$line"
    done <server.properties >"$tmp"
    [ $found -eq 1 ] || printf '%s=%s\n' "$1" "$2" >>"$tmp"
    mv -f "$tmp" server.properties
}

seconds_knob() { # file -> seconds, 0 when missing or not a number
    local value=0
    [ -r "$1" ] && read -r value <"$1"
    [[ $value =~ ^[0-9]+(\.[0-9]+)?$ ]] || value=0
    printf '%s\n' "$value"
}

# The offline-mode UUID of a name, as the server derives it: MD5 of "OfflinePlayer:NAME", version 3.
player_uuid() {
    local hex variant
    hex=$(printf 'OfflinePlayer:%s' "$1" | md5sum)
    hex=${hex%% *}
    variant=$(printf '%x' $(((16#${hex:16:1} & 3) | 8)))
    printf '%s-%s-3%s-%s%s-%s\n' "${hex:0:8}" "${hex:8:4}" "${hex:13:3}" "$variant" "${hex:17:3}" "${hex:20:12}"
}

now_stamp() { printf '%(%Y-%m-%d %H:%M:%S %z)T' -1; }

# JSON string as Gson writes it (HTML-safe escaping included).
json_string() {
    local s=$1
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    s=${s//</\\u003c}
    s=${s//>/\\u003e}
    s=${s//&/\\u0026}
    s=${s//=/\\u003d}
    s=${s//\'/\\u0027}
    s=${s//$'\t'/\\t}
    s=${s//$'\n'/\\n}
    s=${s//$'\r'/\\r}
    printf '"%s"' "$s"
}

json_unescape() {
    local s=$1 out="" code
    while [[ $s == *\\* ]]; do
        out+=${s%%\\*}
        s=${s#*\\}
        case ${s:0:1} in
            n) out+=$'\n' ;;
            t) out+=$'\t' ;;
            r) out+=$'\r' ;;
            u)
                code=${s:1:4}
                if [[ $code =~ ^[0-9a-fA-F]{4}$ ]]; then
                    printf -v code '%b' "\\u$code"
                    out+=$code
                    s=${s:4}
                fi
                ;;
            *) out+=${s:0:1} ;;
        esac
        s=${s:1}
    done
    printf '%s' "$out$s"
}

# Value of a field of one flat JSON object (the text between its braces); strings are unescaped.
json_field() { # object key
    local re="\"$2\"[[:space:]]*:[[:space:]]*(\"(([^\"\\\\]|\\\\.)*)\"|[^,[:space:]}]+)"
    [[ $1 =~ $re ]] || return 1
    if [ -n "${BASH_REMATCH[2]}" ] || [[ ${BASH_REMATCH[1]} == '""' ]]; then
        json_unescape "${BASH_REMATCH[2]}"
    else
        printf '%s' "${BASH_REMATCH[1]}"
    fi
}

# Calls "$2 OBJECT" for every object of the JSON array in file $1. Files that are missing or not an
# array read as empty.
json_each_object() {
    local text object
    [ -r "$1" ] || return 0
    text=$(<"$1")
    [[ $text =~ ^[[:space:]]*\[ ]] || return 0
    while [[ $text =~ \{([^{}]*)\} ]]; do
        object=${BASH_REMATCH[1]}
        text=${text#*"${BASH_REMATCH[0]}"}
        "$2" "$object"
    done
}

# Entries without a "uuid" (written by hand) are kept and given the name's UUID.
load_whitelist_entry() {
    local name uuid
    name=$(json_field "$1" name) || return
    uuid=$(json_field "$1" uuid) || uuid=$(player_uuid "$name")
    WL+=("$uuid$SEP$name")
}
load_op_entry() {
    local name uuid level bypass
    name=$(json_field "$1" name) || return
    uuid=$(json_field "$1" uuid) || uuid=$(player_uuid "$name")
    level=$(json_field "$1" level) || level=$(property op-permission-level 4)
    bypass=$(json_field "$1" bypassesPlayerLimit) || bypass=false
    OPS+=("$uuid$SEP$name$SEP$level$SEP$bypass")
}
load_ban_entry() {
    local name uuid created source expires reason
    name=$(json_field "$1" name) || return
    uuid=$(json_field "$1" uuid) || uuid=$(player_uuid "$name")
    created=$(json_field "$1" created) || created=$(now_stamp)
    source=$(json_field "$1" source) || source='(Unknown)'
    expires=$(json_field "$1" expires) || expires=forever
    reason=$(json_field "$1" reason) || reason='Banned by an operator.'
    BANS+=("$uuid$SEP$name$SEP$created$SEP$source$SEP$expires$SEP$reason")
}
load_ip_ban_entry() {
    local ip created source expires reason
    ip=$(json_field "$1" ip) || return
    created=$(json_field "$1" created) || created=$(now_stamp)
    source=$(json_field "$1" source) || source='(Unknown)'
    expires=$(json_field "$1" expires) || expires=forever
    reason=$(json_field "$1" reason) || reason='Banned by an operator.'
    IP_BANS+=("$ip$SEP$created$SEP$source$SEP$expires$SEP$reason")
}

load_lists() {
    json_each_object whitelist.json load_whitelist_entry
    json_each_object ops.json load_op_entry
    json_each_object banned-players.json load_ban_entry
    json_each_object banned-ips.json load_ip_ban_entry
}

# Writes a JSON array of objects the way Gson pretty-prints it. Arguments: file, field spec, entries.
# The field spec lists "key:kind" pairs (kind s = string, r = raw) in the order of the entry's fields.
write_json_list() {
    local file=$1 spec=$2
    shift 2
    local tmp=".$file.tmp" entry i first_entry=1
    local -a keys values
    read -r -a keys <<<"$spec"
    {
        if [ $# -eq 0 ]; then
            printf '[]'
        else
            printf '['
            for entry in "$@"; do
                [ $first_entry -eq 1 ] || printf ','
                first_entry=0
                IFS=$SEP read -r -a values <<<"$entry"
                printf '\n  {'
                for i in "${!keys[@]}"; do
                    [ "$i" -eq 0 ] || printf ','
                    printf '\n    "%s": ' "${keys[i]%%:*}"
                    if [ "${keys[i]#*:}" = r ]; then
                        printf '%s' "${values[i]}"
                    else
                        json_string "${values[i]}"
                    fi
                done
                printf '\n  }'
            done
            printf '\n]'
        fi
    } >"$tmp" && mv -f "$tmp" "$file"
}

save_whitelist() { write_json_list whitelist.json 'uuid:s name:s' "${WL[@]}"; }
save_ops() { write_json_list ops.json 'uuid:s name:s level:r bypassesPlayerLimit:r' "${OPS[@]}"; }
save_bans() { write_json_list banned-players.json 'uuid:s name:s created:s source:s expires:s reason:s' "${BANS[@]}"; }
save_ip_bans() { write_json_list banned-ips.json 'ip:s created:s source:s expires:s reason:s' "${IP_BANS[@]}"; }

# Index of the entry whose field number $1 (0-based) equals $2 ignoring case, in the array named $3.
find_entry() {
    local field=$1 wanted=${2,,} i
    local -n list=$3
    local -a values
    for i in "${!list[@]}"; do
        IFS=$SEP read -r -a values <<<"${list[i]}"
        if [ "${values[field],,}" = "$wanted" ]; then
            echo "$i"
            return 0
        fi
    done
    return 1
}

entry_field() { # entry index
    local -a values
    IFS=$SEP read -r -a values <<<"$1"
    printf '%s' "${values[$2]}"
}

remove_entry() { # array-name index
    local -n list=$1
    unset "list[$2]"
    list=("${list[@]}")
}

online_index() {
    local i wanted=${1,,}
    for i in "${!ONLINE[@]}"; do
        [ "${ONLINE[i],,}" = "$wanted" ] && {
            echo "$i"
            return 0
        }
    done
    return 1
}

valid_player_name() { [[ $1 =~ ^[A-Za-z0-9_]{1,16}$ ]]; }
valid_ip() {
    local re='^(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}$'
    [[ $1 =~ $re ]]
}

join_names() { # prints the arguments separated by ", "
    local out="" name
    for name in "$@"; do
        out+=${out:+, }$name
    done
    printf '%s' "$out"
}

# ---------------------------------------------------------------------------------------------
# Players

disconnect() { # name reason
    local i
    i=$(online_index "$1") || return 1
    info "${ONLINE[i]} lost connection: $2"
    info "${ONLINE[i]} left the game"
    remove_entry ONLINE "$i"
}

player_join() {
    local name=$1 port=$((40000 + RANDOM % 20000))
    if ! valid_player_name "$name"; then
        info "Disconnecting $name (/127.0.0.1:$port): Invalid characters in username"
        return
    fi
    if find_entry 1 "$name" BANS >/dev/null; then
        info "Disconnecting $name (/127.0.0.1:$port): You are banned from this server."
        info "$name (/127.0.0.1:$port) lost connection: You are banned from this server."
        return
    fi
    if [ "$(property white-list false)" = true ] && ! find_entry 1 "$name" WL >/dev/null &&
        ! find_entry 1 "$name" OPS >/dev/null; then
        info "Disconnecting $name (/127.0.0.1:$port): You are not white-listed on this server!"
        info "$name (/127.0.0.1:$port) lost connection: You are not white-listed on this server!"
        return
    fi
    disconnect "$name" 'You logged in from another location' || true
    ONLINE+=("$name")
    NEXT_ENTITY_ID=$((NEXT_ENTITY_ID + 1))
    log 'User Authenticator #1' INFO "UUID of player $name is $(player_uuid "$name")"
    info "${name}[/127.0.0.1:$port] logged in with entity id $NEXT_ENTITY_ID at (8.5, 64.0, 8.5)"
    info "$name joined the game"
}

# ---------------------------------------------------------------------------------------------
# Commands

cmd_whitelist() { # full-command sub-command [name] [extra...]
    local full=$1 sub=${2:-} name=${3:-} i
    case $sub in
        on)
            if [ "$(property white-list false)" = true ]; then
                info 'Whitelist is already turned on'
            else
                set_property white-list true
                info 'Whitelist is now turned on'
            fi
            ;;
        off)
            if [ "$(property white-list false)" != true ]; then
                info 'Whitelist is already turned off'
            else
                set_property white-list false
                info 'Whitelist is now turned off'
            fi
            ;;
        reload)
            WL=()
            json_each_object whitelist.json load_whitelist_entry
            info 'Reloaded the whitelist'
            ;;
        list)
            local -a names=()
            local entry
            for entry in "${WL[@]}"; do names+=("${entry#*"$SEP"}"); done
            if [ ${#names[@]} -eq 0 ]; then
                info 'There are no whitelisted players'
            else
                info "There are ${#names[@]} whitelisted player(s): $(join_names "${names[@]}")"
            fi
            ;;
        add | remove)
            if [ -z "$name" ]; then
                unknown_command "$full"
                return
            fi
            if [ $# -gt 3 ]; then
                syntax_error 'Incorrect argument for command' "$full"
                return
            fi
            if ! valid_player_name "$name"; then
                info 'That player does not exist'
                return
            fi
            if [ "$sub" = add ]; then
                if find_entry 1 "$name" WL >/dev/null; then
                    info 'Player is already whitelisted'
                else
                    WL+=("$(player_uuid "$name")$SEP$name")
                    save_whitelist
                    info "Added $name to the whitelist"
                fi
            else
                if i=$(find_entry 1 "$name" WL); then
                    name=$(entry_field "${WL[i]}" 1)
                    remove_entry WL "$i"
                    save_whitelist
                    info "Removed $name from the whitelist"
                else
                    info 'Player is not whitelisted'
                fi
            fi
            ;;
        *) unknown_command "$full" ;;
    esac
}

cmd_op() { # full op|deop name [extra]
    local full=$1 verb=$2 name=${3:-} i
    if [ -z "$name" ]; then
        unknown_command "$full"
        return
    fi
    if [ $# -gt 3 ]; then
        syntax_error 'Incorrect argument for command' "$full"
        return
    fi
    if ! valid_player_name "$name"; then
        info 'That player does not exist'
        return
    fi
    if [ "$verb" = op ]; then
        if find_entry 1 "$name" OPS >/dev/null; then
            info 'Nothing changed. The player already is an operator'
        else
            OPS+=("$(player_uuid "$name")$SEP$name$SEP$(property op-permission-level 4)${SEP}false")
            save_ops
            info "Made $name a server operator"
        fi
    else
        if i=$(find_entry 1 "$name" OPS); then
            name=$(entry_field "${OPS[i]}" 1)
            remove_entry OPS "$i"
            save_ops
            info "Made $name no longer a server operator"
        else
            info 'Nothing changed. The player is not an operator'
        fi
    fi
}

cmd_ban() { # full name [reason...]
    local full=$1 name=${2:-}
    if [ -z "$name" ]; then
        unknown_command "$full"
        return
    fi
    shift 2
    local reason="$*"
    [ -n "$reason" ] || reason='Banned by an operator.'
    if ! valid_player_name "$name"; then
        info 'That player does not exist'
        return
    fi
    if find_entry 1 "$name" BANS >/dev/null; then
        info 'Nothing changed. The player is already banned'
        return
    fi
    BANS+=("$(player_uuid "$name")$SEP$name$SEP$(now_stamp)${SEP}Server${SEP}forever$SEP$reason")
    save_bans
    info "Banned $name: $reason"
    disconnect "$name" 'You are banned from this server.' || true
}

cmd_pardon() { # full name [extra]
    local full=$1 name=${2:-} i
    if [ -z "$name" ]; then
        unknown_command "$full"
        return
    fi
    if [ $# -gt 2 ]; then
        syntax_error 'Incorrect argument for command' "$full"
        return
    fi
    if i=$(find_entry 1 "$name" BANS); then
        name=$(entry_field "${BANS[i]}" 1)
        remove_entry BANS "$i"
        save_bans
        info "Unbanned $name"
    else
        info "Nothing changed. The player isn't banned"
    fi
}

cmd_ban_ip() { # full address [reason...]
    local full=$1 ip=${2:-}
    if [ -z "$ip" ]; then
        unknown_command "$full"
        return
    fi
    shift 2
    local reason="$*"
    [ -n "$reason" ] || reason='Banned by an operator.'
    if ! valid_ip "$ip"; then
        info 'Invalid IP address or unknown player'
        return
    fi
    if find_entry 0 "$ip" IP_BANS >/dev/null; then
        info 'Nothing changed. That IP is already banned'
        return
    fi
    IP_BANS+=("$ip$SEP$(now_stamp)${SEP}Server${SEP}forever$SEP$reason")
    save_ip_bans
    info "Banned IP $ip: $reason"
}

cmd_pardon_ip() { # full address [extra]
    local full=$1 ip=${2:-} i
    if [ -z "$ip" ]; then
        unknown_command "$full"
        return
    fi
    if [ $# -gt 2 ]; then
        syntax_error 'Incorrect argument for command' "$full"
        return
    fi
    if ! valid_ip "$ip"; then
        info 'Invalid IP address'
        return
    fi
    if i=$(find_entry 0 "$ip" IP_BANS); then
        remove_entry IP_BANS "$i"
        save_ip_bans
        info "Unbanned IP $ip"
    else
        info "Nothing changed. That IP isn't banned"
    fi
}

cmd_banlist() {
    local total=$((${#BANS[@]} + ${#IP_BANS[@]})) entry
    local -a f
    if [ $total -eq 0 ]; then
        info 'There are no bans'
        return
    fi
    info "There are $total ban(s):"
    for entry in "${BANS[@]}"; do
        IFS=$SEP read -r -a f <<<"$entry"
        info "${f[1]} was banned by ${f[3]}: ${f[5]}"
    done
    for entry in "${IP_BANS[@]}"; do
        IFS=$SEP read -r -a f <<<"$entry"
        info "${f[0]} was banned by ${f[2]}: ${f[4]}"
    done
}

cmd_kick() { # full name [reason...]
    local full=$1 name=${2:-} i
    if [ -z "$name" ]; then
        unknown_command "$full"
        return
    fi
    shift 2
    local reason="$*"
    [ -n "$reason" ] || reason='Kicked by an operator'
    if ! i=$(online_index "$name"); then
        info 'No player was found'
        return
    fi
    name=${ONLINE[i]}
    info "Kicked $name: $reason"
    disconnect "$name" "$reason"
}

cmd_list() {
    info "There are ${#ONLINE[@]} of a max of $(property max-players 20) players online: $(join_names "${ONLINE[@]}")"
}

cmd_help() {
    local line
    for line in '/advancement (grant|revoke)' '/ban <targets> [<reason>]' '/ban-ip <target> [<reason>]' \
        '/banlist [ips|players]' '/deop <targets>' '/help [<command>]' '/kick <targets> [<reason>]' \
        '/list [uuids]' '/op <targets>' '/pardon <targets>' '/pardon-ip <target>' '/save-all [flush]' \
        '/say <message>' '/seed' '/stop' '/whitelist (on|off|list|add|remove|reload)'; do
        info "$line"
    done
}

cmd_save_all() {
    info 'Saving the game (this may take a moment!)'
    info 'Saved the game'
}

stop_server() {
    local delay name
    info 'Stopping the server'
    info 'Stopping server'
    delay=$(seconds_knob .stop-delay)
    [ "$delay" = 0 ] || sleep "$delay"
    info 'Saving players'
    for name in "${ONLINE[@]}"; do
        disconnect "$name" 'Server closed'
    done
    info 'Saving worlds'
    info "Saving chunks for level 'ServerLevel[$LEVEL]'/minecraft:overworld"
    info "Saving chunks for level 'ServerLevel[$LEVEL]'/minecraft:the_nether"
    info "Saving chunks for level 'ServerLevel[$LEVEL]'/minecraft:the_end"
    info "ThreadedAnvilChunkStorage ($LEVEL): All chunks are saved"
    info 'ThreadedAnvilChunkStorage (DIM-1): All chunks are saved'
    info 'ThreadedAnvilChunkStorage (DIM1): All chunks are saved'
    info 'ThreadedAnvilChunkStorage: All dimensions are saved'
    exit 0
}

run_command() {
    local line=$1
    local -a words
    read -r -a words <<<"$line"
    [ ${#words[@]} -gt 0 ] || return
    local verb=${words[0]}
    case $verb in
        '#join') [ -n "${words[1]:-}" ] && player_join "${words[1]}" ;;
        '#leave') [ -n "${words[1]:-}" ] && disconnect "${words[1]}" Disconnected ;;
        '#chat')
            # The text keeps its own spacing: drop the hook word and the name only.
            local text=${line#*'#chat'}
            text=${text#"${text%%[![:space:]]*}"}
            text=${text#"${words[1]:-}"}
            info "<${words[1]:-}> ${text# }"
            ;;
        '#print')
            local text=${line#*'#print'}
            printf '%b\n' "${text# }"
            ;;
        *)
            line=${line#/}
            read -r -a words <<<"$line"
            case ${words[0]} in
                stop) stop_server ;;
                save-all) cmd_save_all ;;
                list) cmd_list ;;
                help | '?') cmd_help ;;
                seed) info "Seed: [$(property level-seed 0)]" ;;
                say)
                    if [ ${#words[@]} -lt 2 ]; then
                        unknown_command "$line"
                    else
                        local text=${line#*say }
                        info "[Server] $text"
                    fi
                    ;;
                whitelist) cmd_whitelist "$line" "${words[@]:1}" ;;
                op | deop) cmd_op "$line" "${words[@]}" ;;
                ban) cmd_ban "$line" "${words[@]:1}" ;;
                pardon) cmd_pardon "$line" "${words[@]:1}" ;;
                ban-ip) cmd_ban_ip "$line" "${words[@]:1}" ;;
                pardon-ip) cmd_pardon_ip "$line" "${words[@]:1}" ;;
                banlist) cmd_banlist ;;
                kick) cmd_kick "$line" "${words[@]:1}" ;;
                *) unknown_command "$line" ;;
            esac
            ;;
    esac
}

# ---------------------------------------------------------------------------------------------
# Start-up

read_jar_version() {
    local text=""
    if command -v unzip >/dev/null 2>&1; then
        text=$(unzip -p server.jar version.properties 2>/dev/null) || text=""
    fi
    [ -n "$text" ] || text=$(grep -a -o 'version=[0-9A-Za-z.+-]*' server.jar 2>/dev/null | head -n 1)
    text=$(printf '%s\n' "$text" | sed -n 's/^version=//p' | head -n 1)
    printf '%s\n' "${text:-1.20.4}"
}

if [ ! -f server.jar ]; then
    echo 'Error: Unable to access jarfile server.jar'
    exit 1
fi
VERSION=$(read_jar_version)
LEVEL=$(property level-name world)
# A polite kill (SIGTERM) stops the server cleanly, as the real one does.
trap stop_server TERM

log ServerMain INFO "Environment: Environment[sessionHost=https://sessionserver.mojang.com, servicesHost=https://api.minecraftservices.com, name=PROD]"
if ! grep -q '^eula=true' eula.txt 2>/dev/null; then
    [ -f eula.txt ] || printf '#By changing the setting below to TRUE you are indicating your agreement to our EULA (https://aka.ms/MinecraftEULA).\n#%(%a %b %d %H:%M:%S %Z %Y)T\neula=false\n' -1 >eula.txt
    printf '%s[%(%H:%M:%S)T] [ServerMain/WARN]: Failed to load eula.txt%s\n' "$YELLOW" -1 "$RESET"
    log ServerMain INFO 'You need to agree to the EULA in order to run the server. Go to eula.txt for more info.'
    exit 0
fi
load_lists
log ServerMain INFO 'Loaded 7 recipes'
log ServerMain INFO 'Loaded 1271 advancements'
info "Starting minecraft server version $VERSION"
info 'Loading properties'
info "Default game type: $(property gamemode survival | tr '[:lower:]' '[:upper:]')"
info 'Generating keypair'
info "Starting Minecraft server on $(property server-ip '*' | sed 's/^$/*/'):$(property server-port 25565)"
info 'Using epoll channel type'
if [ "$(property online-mode true)" = false ]; then
    warn '**** SERVER IS RUNNING IN OFFLINE/INSECURE MODE!'
    warn 'The server will make no attempt to authenticate usernames. Beware.'
fi
warn "Ambiguity between arguments [teleport, location] and [teleport, destination] with inputs: [0.1 -0.5 .9, 0 0 0]"
info "Preparing level \"$LEVEL\""
info 'Preparing start region for dimension minecraft:overworld'
log Worker-Main-1 INFO 'Preparing spawn area: 0%'
log Worker-Main-1 INFO 'Preparing spawn area: 51%'
info 'Time elapsed: 1234 ms'
START_DELAY=$(seconds_knob .start-delay)
[ "$START_DELAY" = 0 ] || sleep "$START_DELAY"
info 'Done (1.234s)! For help, type "help"'

while IFS= read -r input; do
    run_command "${input%$'\r'}"
done
