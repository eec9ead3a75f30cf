#!/bin/bash
# Checks the stand-in Minecraft server and the service-script template without SSH or tmux: each case
# runs fake-minecraft.sh in a fresh server folder with the case's console input (followed by "stop")
# and looks for the expected console line and file content. Exits non-zero when a case fails.
# Usage: check-fake-minecraft.sh
set -uo pipefail

HERE=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd -P)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
    echo "FAIL $1: $2" >&2
    failures=$((failures + 1))
}

# A server folder as the tree has it, made once and copied for every case.
PRISTINE="$WORK/pristine"
mkdir -p "$PRISTINE"
cp "$HERE/templates/eula.txt" "$PRISTINE/"
printf 'software=Paper\nversion=1.20.4\n' >"$WORK/version.properties"
(cd "$WORK" && zip -q server.jar version.properties) && mv "$WORK/server.jar" "$PRISTINE/"
printf '#Minecraft server properties\nmax-players=20\nserver-port=25570\nlevel-name=world\nwhite-list=false\nop-permission-level=4\n' \
    >"$PRISTINE/server.properties"
for list in whitelist ops banned-players banned-ips; do printf '[]' >"$PRISTINE/$list.json"; done

# name | setup (shell, run in the folder) | console input, ";" between lines | expected console text | file:expected text
trim() {
    local s=$1
    s=${s#"${s%%[! ]*}"}
    printf '%s' "${s%"${s##*[! ]}"}"
}

while IFS= read -r row; do
    [[ $row =~ ^[[:space:]]*(#|$) ]] && continue
    IFS='|' read -r name setup input expect file_expect extra <<<"$row"
    name=$(trim "$name")
    if [ -z "$name" ] || [ -z "$(trim "${expect:-}")" ] || [ -n "${extra:-}" ]; then
        fail "table" "malformed row: $row"
        continue
    fi
    setup=$(trim "$setup")
    input=$(trim "$input")
    expect=$(trim "$expect")
    file_expect=$(trim "$file_expect")

    dir="$WORK/case"
    rm -rf "$dir"
    cp -r "$PRISTINE" "$dir"
    if [ -n "$setup" ] && ! (cd "$dir" && eval "$setup"); then
        fail "$name" "setup failed"
        continue
    fi
    output=$(cd "$dir" && { [ -n "$input" ] && printf '%s\n' "${input//;/$'\n'}"; echo stop; } |
        timeout 20 bash "$HERE/fake-minecraft.sh" nogui 2>&1)
    [[ $output == *"$expect"* ]] || fail "$name" "console lacks '$expect'; got:"$'\n'"$output"
    if [ -n "$file_expect" ]; then
        file=${file_expect%%:*}
        text=${file_expect#*:}
        if [[ $text == '!'* ]]; then
            grep -qF -- "${text#!}" "$dir/$file" 2>/dev/null && fail "$name" "$file still holds '${text#!}'"
        else
            grep -qF -- "$text" "$dir/$file" 2>/dev/null || fail "$name" "$file lacks '$text': $(cat "$dir/$file" 2>&1)"
        fi
    fi
done <<'CASES'
# start-up and stop
banner names the jar's version  |                                  |                                  | Starting minecraft server version 1.20.4          |
done line                       |                                  |                                  | Done (1.234s)! For help, type "help"              |
warning line is coloured        |                                  |                                  | [33m[                                            |
stop saves and ends             |                                  |                                  | Saving chunks for level 'ServerLevel[world]'      |
stop kicks players              |                                  | #join Alex                       | Alex lost connection: Server closed               |
missing jar                     | rm server.jar                    |                                  | Error: Unable to access jarfile server.jar        |
eula not accepted               | echo eula=false >eula.txt        |                                  | You need to agree to the EULA                     |
eula missing is written false   | rm eula.txt                      |                                  | Failed to load eula.txt                           | eula.txt:eula=false
unknown command                 |                                  | frobnicate now                   | Unknown or incomplete command, see below for error |
unknown command context         |                                  | frobnicate now                   | ...nicate now<--[HERE]                            |
leading slash accepted          |                                  | /say hello                       | [Server] hello                                    |
# players
join                            |                                  | #join Alex                       | Alex joined the game                              |
list                            |                                  | #join Alex;#join Steve;list      | There are 2 of a max of 20 players online: Alex, Steve |
list empty                      |                                  | list                             | There are 0 of a max of 20 players online:        |
leave                           |                                  | #join Alex;#leave Alex;list      | There are 0 of a max of 20 players online:        |
chat                            |                                  | #chat Alex hi  there             | <Alex> hi  there                                  |
print raw                       |                                  | #print plain\ttext               | plain	text                                       |
kick                            |                                  | #join Alex;kick Alex             | Kicked Alex: Kicked by an operator                |
kick with reason                |                                  | #join Alex;kick alex go home     | Alex lost connection: go home                     |
kick nobody                     |                                  | kick Ghost                       | No player was found                               |
whitelist refuses join          | sed -i s/white-list=false/white-list=true/ server.properties | #join Alex | You are not white-listed on this server! |
whitelisted player joins        | sed -i s/white-list=false/white-list=true/ server.properties | whitelist add Alex;#join Alex | Alex joined the game |
banned player refused           |                                  | ban Alex;#join Alex              | Disconnecting Alex (/127.0.0.1                    |
# whitelist
whitelist add                   |                                  | whitelist add Steve              | Added Steve to the whitelist                      | whitelist.json:"name": "Steve"
whitelist offline uuid          |                                  | whitelist add Notch              | Added Notch                                       | whitelist.json:"uuid": "b50ad385-829d-3141-a216-7e7d7539ba7f"
whitelist add twice             |                                  | whitelist add Steve;whitelist add steve | Player is already whitelisted              |
whitelist remove any case       |                                  | whitelist add Steve;whitelist remove steve | Removed Steve from the whitelist        | whitelist.json:!Steve
whitelist remove absent         |                                  | whitelist remove Steve           | Player is not whitelisted                         |
whitelist add without name      |                                  | whitelist add                    | Unknown or incomplete command                     |
whitelist add two words         |                                  | whitelist add Steve Jobs         | Incorrect argument for command                    | whitelist.json:[]
whitelist bad name              |                                  | whitelist add Bad-Name!          | That player does not exist                        |
whitelist on                    |                                  | whitelist on                     | Whitelist is now turned on                        | server.properties:white-list=true
whitelist list                  |                                  | whitelist add Steve;whitelist add Alex;whitelist list | There are 2 whitelisted player(s): Steve, Alex |
hand-written entries load       | printf '[\n    {\n        "name": "Zed"\n    }\n]' >whitelist.json | whitelist list | There are 1 whitelisted player(s): Zed |
hand-written entries kept       | printf '[\n    {\n        "name": "Zed"\n    }\n]' >whitelist.json | whitelist add Amy | Added Amy | whitelist.json:"name": "Zed"
broken file reads empty         | echo 'not json' >whitelist.json  | whitelist add Amy                | Added Amy to the whitelist                        | whitelist.json:"name": "Amy"
# operators
op                              |                                  | op Alex                          | Made Alex a server operator                       | ops.json:"bypassesPlayerLimit": false
op level                        |                                  | op Alex                          | Made Alex                                         | ops.json:"level": 4
op twice                        |                                  | op Alex;op Alex                  | Nothing changed. The player already is an operator |
deop                            |                                  | op Alex;deop ALEX                | Made Alex no longer a server operator             | ops.json:[]
deop absent                     |                                  | deop Alex                        | Nothing changed. The player is not an operator    |
# bans
ban default reason              |                                  | ban Griefer                      | Banned Griefer: Banned by an operator.            | banned-players.json:"expires": "forever"
ban with reason                 |                                  | ban Griefer too much lava        | Banned Griefer: too much lava                     | banned-players.json:"reason": "too much lava"
ban source                      |                                  | ban Griefer                      | Banned Griefer                                    | banned-players.json:"source": "Server"
ban escapes as the server does  |                                  | ban Eve a<b>="c"                 | Banned Eve                                        | banned-players.json:"reason": "a\u003cb\u003e\u003d\"c\""
ban online player               |                                  | #join Alex;ban Alex              | Alex lost connection: You are banned from this server. |
ban twice                       |                                  | ban Alex;ban Alex                | Nothing changed. The player is already banned     |
pardon                          |                                  | ban Alex;pardon alex             | Unbanned Alex                                     | banned-players.json:[]
pardon absent                   |                                  | pardon Alex                      | Nothing changed. The player isn't banned          |
ban-ip                          |                                  | ban-ip 10.0.0.7                  | Banned IP 10.0.0.7: Banned by an operator.        | banned-ips.json:"ip": "10.0.0.7"
ban-ip invalid                  |                                  | ban-ip 10.0.0.300                | Invalid IP address or unknown player              | banned-ips.json:[]
ban-ip twice                    |                                  | ban-ip 10.0.0.7;ban-ip 10.0.0.7  | Nothing changed. That IP is already banned        |
pardon-ip                       |                                  | ban-ip 10.0.0.7;pardon-ip 10.0.0.7 | Unbanned IP 10.0.0.7                            | banned-ips.json:[]
pardon-ip absent                |                                  | pardon-ip 10.0.0.7               | Nothing changed. That IP isn't banned             |
banlist                         |                                  | ban Alex;ban-ip 10.0.0.7;banlist | There are 2 ban(s):                               |
hand-written ip ban loads       | printf '[{"ip": "1.2.3.4", "expires": "forever"}]' >banned-ips.json | pardon-ip 1.2.3.4 | Unbanned IP 1.2.3.4 | banned-ips.json:[]
CASES

# The service-script template: exactly two placeholders and no other percent directive, as the
# program fills it; and filled, it parses.
template="$HERE/templates/template.sh"
directives=$(grep -o '%.' "$template" | tr '\n' ' ')
[ "$directives" = "%S %S " ] || fail "template placeholders" "expected two %S and nothing else, found: $directives"
filled=$(sed '0,/%S/s//lobby/; 0,/%S/s//lobby/' "$template")
bash -n <<<"$filled" || fail "template" "filled template does not parse"
[[ $filled == *"SERVER_ID='lobby'"* ]] || fail "template" "first placeholder is not the server ID"

if [ $failures -ne 0 ]; then
    echo "check-fake-minecraft: $failures failure(s)" >&2
    exit 1
fi
echo "check-fake-minecraft: all cases pass"
