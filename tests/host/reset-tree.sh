#!/bin/bash
# Puts the test user's ~/Servers back to the pristine tree: the registry, the templates, the software
# library, the service scripts and one folder per server. Ends the user's tmux server first, so that
# no stand-in server keeps writing into the old tree.
# Usage: reset-tree.sh [STATE_DIR] [--demo]
#   --demo  five servers instead of three, with players on the lists and console logs.
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"

DEMO=0
STATE_ARG=""
for arg in "$@"; do
    case $arg in
        --demo) DEMO=1 ;;
        -*) die "unknown option $arg (usage: reset-tree.sh [STATE_DIR] [--demo])" ;;
        *) STATE_ARG=$arg ;;
    esac
done

STATE=$(resolve_state_dir "$STATE_ARG")
TEST_USER=$(test_user_name "$STATE")
id "$TEST_USER" >/dev/null 2>&1 || die "user $TEST_USER does not exist (run start.sh first)"
require_test_user "$TEST_USER"
TEST_HOME=$(user_home "$TEST_USER")
[ -n "$TEST_HOME" ] || die "user $TEST_USER has no home folder"
command -v zip >/dev/null 2>&1 || die "zip is missing (run start.sh first)"

# Everything is dated at one fixed moment, so that a reset tree is the same byte for byte every time.
readonly FIXED_DATE='2024-01-05 10:00:00'
readonly PROPERTIES_DATE='Fri Jan 05 10:00:00 UTC 2024'

umask 022
STAGE=$(mktemp -d "$STATE/tree.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT
S="$STAGE/Servers"

# ---------------------------------------------------------------------------------------------
# Helpers

# Fills a service-script template as the program does: the first placeholder takes the ID, the
# second the folder, and a doubled percent sign becomes one.
fill_template() { # template-file id folder
    local text out="" rest value
    local -a values=("$2" "$3")
    IFS= read -r -d '' text <"$1" || true
    rest=$text
    while [[ $rest == *%* ]]; do
        out+=${rest%%\%*}
        rest=${rest#*\%}
        case ${rest:0:1} in
            S | s)
                [ ${#values[@]} -gt 0 ] || die "$1 has more than two placeholders"
                value=${values[0]}
                values=("${values[@]:1}")
                out+=$value
                ;;
            %) out+=% ;;
            *) die "$1 holds a percent directive other than a placeholder" ;;
        esac
        rest=${rest:1}
    done
    printf '%s' "$out$rest"
}

# A small jar (a zip archive) that tells the stand-in server which version it is.
make_jar() { # path version software
    local work
    work=$(mktemp -d "$STAGE/jar.XXXXXX")
    mkdir -p "$work/META-INF"
    printf 'Manifest-Version: 1.0\nMain-Class: net.minecraft.bundler.Main\nImplementation-Title: %s\nImplementation-Version: %s\n' \
        "$3" "$2" >"$work/META-INF/MANIFEST.MF"
    printf 'software=%s\nversion=%s\n' "$3" "$2" >"$work/version.properties"
    find "$work" -exec touch -d "$FIXED_DATE" {} +
    (cd "$work" && TZ=UTC zip -q -X -r "$work.zip" META-INF version.properties)
    mv "$work.zip" "$1"
    rm -rf "$work"
}

# A zip holding one data pack.
make_datapack() { # path pack-name
    local work
    work=$(mktemp -d "$STAGE/pack.XXXXXX")
    mkdir -p "$work/data/$2/functions"
    printf '{\n  "pack": {\n    "pack_format": 26,\n    "description": "%s"\n  }\n}\n' "$2" >"$work/pack.mcmeta"
    printf 'say %s loaded\n' "$2" >"$work/data/$2/functions/load.mcfunction"
    find "$work" -exec touch -d "$FIXED_DATE" {} +
    (cd "$work" && TZ=UTC zip -q -X -r "$work.zip" pack.mcmeta data)
    mv "$work.zip" "$1"
    rm -rf "$work"
}

zeros() { # path bytes
    mkdir -p "$(dirname -- "$1")"
    head -c "$2" /dev/zero >"$1"
}

write_properties() { # folder port gamemode difficulty max-players white-list motd seed pvp allow-flight online-mode
    cat >"$1/server.properties" <<EOF
#Minecraft server properties
#$PROPERTIES_DATE
allow-flight=${10}
allow-nether=true
broadcast-console-to-ops=true
broadcast-rcon-to-ops=true
difficulty=$4
enable-command-block=false
enable-jmx-monitoring=false
enable-query=false
enable-rcon=false
enable-status=true
enforce-secure-profile=true
enforce-whitelist=false
entity-broadcast-range-percentage=100
force-gamemode=false
function-permission-level=2
gamemode=$3
generate-structures=true
generator-settings={}
hardcore=false
hide-online-players=false
initial-disabled-packs=
initial-enabled-packs=vanilla
level-name=world
level-seed=$8
level-type=minecraft\:normal
log-ips=true
max-chained-neighbor-updates=1000000
max-players=$5
max-tick-time=60000
max-world-size=29999984
motd=$7
network-compression-threshold=256
online-mode=${11}
op-permission-level=4
player-idle-timeout=0
prevent-proxy-connections=false
pvp=$9
query.port=$2
rate-limit=0
rcon.password=
rcon.port=25575
require-resource-pack=false
resource-pack=
resource-pack-id=
resource-pack-prompt=
resource-pack-sha1=
server-ip=
server-port=$2
simulation-distance=10
spawn-monsters=true
spawn-protection=16
sync-chunk-writes=true
text-filtering-config=
use-native-transport=true
view-distance=10
white-list=$6
EOF
}

# The world of one server. "vanilla" keeps the nether and the end inside world/, "split" puts them
# into world_nether/ and world_the_end/ as Paper does.
make_world() { # folder layout id
    local w="$1/world"
    mkdir -p "$w"/{data,entities,poi,playerdata,stats,advancements,datapacks}
    printf 'stand-in level data of %s\n' "$3" | gzip -n >"$w/level.dat"
    cp "$w/level.dat" "$w/level.dat_old"
    printf 'stand-in raid data\n' | gzip -n >"$w/data/raids.dat"
    zeros "$w/region/r.0.0.mca" 12288
    zeros "$w/region/r.-1.0.mca" 8192
    zeros "$w/entities/r.0.0.mca" 4096
    zeros "$w/poi/r.0.0.mca" 4096
    make_datapack "$w/datapacks/velmora-tools.zip" velmora_tools
    if [ "$2" = split ]; then
        zeros "$1/world_nether/DIM-1/region/r.0.0.mca" 8192
        zeros "$1/world_the_end/DIM1/region/r.0.0.mca" 4096
        printf 'stand-in level data of %s nether\n' "$3" | gzip -n >"$1/world_nether/level.dat"
        printf 'stand-in level data of %s end\n' "$3" | gzip -n >"$1/world_the_end/level.dat"
    else
        zeros "$w/DIM-1/region/r.0.0.mca" 8192
        zeros "$w/DIM1/region/r.0.0.mca" 4096
    fi
}

# Copies a software item into a server folder the way the program installs it.
install_software() { # folder item
    local item="$S/Data/Software/$2"
    rm -f "$1/server.jar"
    if [[ $2 == *.jar ]]; then
        cp "$item" "$1/server.jar"
    else
        cp -r "$item"/* "$1/"
    fi
}

# One registered server: folder, files, service script and its line in info.conf.
# Arguments: name id folder software port gamemode difficulty max-players white-list motd seed pvp
#            allow-flight layout icon(or -)
add_server() {
    local name=$1 id=$2 folder=$3 software=$4 icon=${15}
    local dir="$S/$folder"
    mkdir -p "$dir"
    cp "$S/Data/Templates/eula.txt" "$S/Data/Templates/start.sh" "$dir/"
    install_software "$dir" "$software"
    write_properties "$dir" "$5" "$6" "$7" "$8" "$9" "${10}" "${11}" "${12}" "${13}" true
    local list
    for list in whitelist ops banned-players banned-ips; do
        printf '[]' >"$dir/$list.json"
    done
    make_world "$dir" "${14}" "$id"
    [ "$icon" = - ] || cp "$HOST_SCRIPTS_DIR/fixtures/$icon" "$dir/server-icon.png"
    if [[ $software == paper* ]]; then
        mkdir -p "$dir/plugins" "$dir/plugins_disabled"
        make_jar "$dir/plugins/SpawnTools-1.2.jar" 1.2 SpawnTools
        make_jar "$dir/plugins_disabled/OldChat-0.9.jar" 0.9 OldChat
    elif [[ $software == forge* ]]; then
        mkdir -p "$dir/mods" "$dir/mods_disabled"
        make_jar "$dir/mods/ExampleMod-1.0.jar" 1.0 ExampleMod
    fi
    fill_template "$S/Data/Templates/template.sh" "$id" "$folder" >"$S/Services/$id.sh"
    chmod 755 "$S/Services/$id.sh"
    printf '%s,%s,%s,%s\n' "$name" "$id" "$folder" "$software" >>"$S/Data/info.conf"
}

# ---------------------------------------------------------------------------------------------
# The skeleton, templates and software library

mkdir -p "$S/Services" "$S/Data/Templates" "$S/Data/Software" "$S/Data/Temp" \
    "$S/Data/Accounts/Active" "$S/Data/Accounts/Inactive"
install -m 755 "$HOST_SCRIPTS_DIR/templates/template.sh" "$HOST_SCRIPTS_DIR/templates/start.sh" \
    "$HOST_SCRIPTS_DIR/fake-minecraft.sh" "$S/Data/Templates/"
install -m 644 "$HOST_SCRIPTS_DIR/templates/eula.txt" "$S/Data/Templates/"

make_jar "$S/Data/Software/paper_1.20.4.jar" 1.20.4 Paper
make_jar "$S/Data/Software/vanilla_1.20.1.jar" 1.20.1 Vanilla
FORGE="$S/Data/Software/forge_1.20.1"
mkdir -p "$FORGE/libraries/net/minecraftforge/forge/1.20.1-47.2.0"
make_jar "$FORGE/server.jar" 1.20.1 Forge
make_jar "$FORGE/libraries/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-universal.jar" 47.2.0 Forge
printf '# Xmx and other JVM arguments of the server go here.\n-Xmx4G\n' >"$FORGE/user_jvm_args.txt"
cat >"$FORGE/run.sh" <<'EOF'
#!/usr/bin/env sh
# Forge installer's launcher; this host's start.sh runs the server instead.
java @user_jvm_args.txt -jar server.jar "$@"
EOF
chmod 755 "$FORGE/run.sh"

printf '# Velmora server registry: Name,ID,Folder,Software\n' >"$S/Data/info.conf"

# ---------------------------------------------------------------------------------------------
# The servers

#          name             id        folder          software          port  gamemode  difficulty max wl    motd                         seed                  pvp   flight layout  icon
add_server 'Lobby'          lobby     lobby           paper_1.20.4.jar  25565 adventure peaceful   50  false 'Velmora Lobby'              ''                    false false  vanilla icon-lobby.png
add_server 'Survival World' survival  survival-world  paper_1.20.4.jar  25566 survival  hard       20  false 'Survival World'             '-4172144997902289642' true  false  split   icon-survival.png
add_server 'Creative'       creative  creative        forge_1.20.1      25567 creative  peaceful   10  true  'Creative building server'   '12345'               true  true   vanilla -

if [ $DEMO -eq 1 ]; then
    add_server 'Skyblock'     skyblock  skyblock      vanilla_1.20.1.jar 25568 survival normal    16  false 'Skyblock - one block at a time' '' true false vanilla -
    add_server 'Modpack Test' modpack   Modpack-Test  forge_1.20.1       25569 survival easy      8   false 'Modpack test bed'  '' true false vanilla icon-lobby.png

    cat >"$S/survival-world/whitelist.json" <<'EOF'
[
  {
    "uuid": "36532b5e-c442-3dbb-a24c-c7e55d0f979a",
    "name": "Alex"
  },
  {
    "uuid": "5627dd98-e6be-3c21-b8a8-e92344183641",
    "name": "Steve"
  }
]
EOF
    cat >"$S/survival-world/ops.json" <<'EOF'
[
  {
    "uuid": "36532b5e-c442-3dbb-a24c-c7e55d0f979a",
    "name": "Alex",
    "level": 4,
    "bypassesPlayerLimit": false
  }
]
EOF
    cat >"$S/survival-world/banned-players.json" <<'EOF'
[
  {
    "uuid": "81586198-452f-38ed-8402-00cd24c313ff",
    "name": "Griefer42",
    "created": "2024-01-04 21:13:07 +0000",
    "source": "Server",
    "expires": "forever",
    "reason": "Burning down the spawn"
  }
]
EOF
    cat >"$S/survival-world/banned-ips.json" <<'EOF'
[
  {
    "ip": "203.0.113.7",
    "created": "2024-01-04 21:14:55 +0000",
    "source": "Server",
    "expires": "forever",
    "reason": "Banned by an operator."
  }
]
EOF
    for folder in lobby survival-world skyblock; do
        mkdir -p "$S/$folder/logs"
        cat >"$S/$folder/logs/latest.log" <<'EOF'
[09:58:12] [Server thread/INFO]: Starting minecraft server version 1.20.4
[09:58:12] [Server thread/INFO]: Loading properties
[09:58:13] [Server thread/INFO]: Preparing level "world"
[09:58:15] [Server thread/INFO]: Done (2.871s)! For help, type "help"
[10:02:40] [Server thread/INFO]: Alex joined the game
[10:03:02] [Server thread/INFO]: <Alex> anyone up for the nether?
[10:05:47] [Server thread/INFO]: Steve joined the game
[10:31:19] [Server thread/INFO]: Steve left the game
[10:45:03] [Server thread/INFO]: Stopping the server
EOF
        printf 'demo log of an earlier day\n' | gzip -n >"$S/$folder/logs/2024-01-04-1.log.gz"
    done
fi

find "$S" -exec touch -h -d "$FIXED_DATE" {} +

# ---------------------------------------------------------------------------------------------
# Swap the new tree in

kill_user_tmux "$TEST_USER"
$SUDO rm -rf -- "$TEST_HOME/Servers"
$SUDO cp -a -- "$S" "$TEST_HOME/Servers"
$SUDO chown -R -- "$TEST_USER:" "$TEST_HOME/Servers"
