#!/usr/bin/env bash
# Installs Zevurer-Oviv for the current user from the files packed behind this script, and adds
# it to the desktop's application menu.
#
# Usage: "Zevurer-Oviv v1.0 Installer.msi" [--prefix FOLDER]
#   FOLDER defaults to $XDG_DATA_HOME/zevurer-oviv (~/.local/share/zevurer-oviv). The program keeps
#   its settings, logs and calibration copies beside itself, so the folder must stay writable.
set -euo pipefail

fail() {
    echo "Zevurer-Oviv installation failed: $*" >&2
    exit 1
}

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
prefix=$data_home/zevurer-oviv
while (($#)); do
    case $1 in
        --prefix)
            (($# >= 2)) || fail "--prefix needs a folder"
            prefix=$2
            shift 2
            ;;
        -h | --help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) fail "unknown option $1" ;;
    esac
done
prefix=$(realpath -m -- "$prefix")
[[ $prefix != *$'\n'* ]] || fail "a folder name with a line break cannot go into a menu entry"

# The desktop entry reads Exec as a command line: the path is quoted, and the file's own string
# escaping then doubles every backslash once more.
desktop_exec() {
    local arg=$1
    arg=${arg//\\/\\\\}
    arg=${arg//\"/\\\"}
    arg=${arg//\`/\\\`}
    arg=${arg//\$/\\\$}
    arg="\"$arg\""
    arg=${arg//\\/\\\\}
    printf '%s' "${arg//%/%%}"
}

payload_line=$(awk '/^__PACKED_FILES__$/ { print NR + 1; exit }' "$0")
[[ -n $payload_line ]] || fail "the package carries no files"
unpacked=$(mktemp -d)
trap 'rm -rf -- "$unpacked"' EXIT
tail -n "+$payload_line" -- "$0" | tar -xzf - -C "$unpacked" || fail "the package is damaged"
[[ -x $unpacked/zevurer-oviv ]] || fail "the package lacks the program zevurer-oviv"

mkdir -p -- "$prefix"
for file in "$unpacked"/*; do
    cp -p -- "$file" "$prefix/"
    echo "Installed ${file##*/} into $prefix"
done

applications=$data_home/applications
entry=$applications/zevurer-oviv.desktop
mkdir -p -- "$applications"
cat >"$entry" <<ENTRY
[Desktop Entry]
Type=Application
Name=Zevurer-Oviv
Comment=Control software of the tunable optical band-pass filter
Exec=$(desktop_exec "$prefix/zevurer-oviv")
Terminal=false
Categories=Science;Engineering;
ENTRY
echo "Added the menu entry $entry"
echo "Zevurer-Oviv is installed. Start it from the application menu or with $prefix/zevurer-oviv"
exit 0
