#!/bin/bash
# Service script of one Minecraft server, made from ~/Servers/Data/Templates/template.sh when the
# server is created or its ID or folder changes. Of the two placeholders below, the first receives
# the server ID (the name of its tmux session) and the second the name of its folder under ~/Servers.
# No other percent sign may appear in this file except doubled.
SERVER_ID='%S'
SERVER_DIR="$HOME/Servers/"'%S'

if [ ! -d "$SERVER_DIR" ]; then
    echo "Server folder $SERVER_DIR does not exist" >&2
    exit 2
fi
if [ ! -f "$SERVER_DIR/start.sh" ]; then
    echo "Server folder $SERVER_DIR has no start.sh" >&2
    exit 2
fi
if tmux has-session -t "=$SERVER_ID" 2>/dev/null; then
    echo "Server $SERVER_ID is already running" >&2
    exit 3
fi

export LANG="${LANG:-C.UTF-8}"
# Detached, so that this script returns at once; the wide window keeps long console lines unwrapped.
tmux new-session -d -s "$SERVER_ID" -x 250 -y 50 -c "$SERVER_DIR" "bash ./start.sh" || exit 1
exit 0
