#!/bin/bash
# Runs the Minecraft server of the folder this script lies in, in the foreground: the service script
# starts it inside the server's tmux session. On this test host the server is the stand-in script
# that speaks the vanilla console; a production host runs
#   java -Xms1G -Xmx2G -jar server.jar nogui
cd -- "$(dirname -- "$0")" || exit 1
exec bash "$HOME/Servers/Data/Templates/fake-minecraft.sh" nogui
