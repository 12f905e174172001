#!/usr/bin/env bash
# Installs Zevurer-Oviv. Run as root beside the Debian package (zevurer-oviv_*.deb), it installs
# that package for all users with apt-get. Otherwise it installs for the current user from the
# files packed behind this script, and adds the program to the desktop's application menu.
#
# Usage: "Zevurer-Oviv v1.0 Installer.msi" [--prefix FOLDER]
#   --prefix installs for the current user into FOLDER, even as root. FOLDER defaults to
#   $XDG_DATA_HOME/zevurer-oviv (~/.local/share/zevurer-oviv). The program keeps its settings,
#   logs and calibration copies beside itself, so the folder must stay writable.
set -euo pipefail

fail() {
    echo "Zevurer-Oviv installation failed: $*" >&2
    exit 1
}

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
prefix=$data_home/zevurer-oviv
prefix_given=0
while (($#)); do
    case $1 in
        --prefix)
            (($# >= 2)) || fail "--prefix needs a folder"
            prefix=$2
            prefix_given=1
            shift 2
            ;;
        -h | --help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) fail "unknown option $1" ;;
    esac
done

# The Debian package beside this script, if the medium carries one.
debian_package() {
    local found
    for found in "$(dirname -- "$(realpath -- "$0")")"/zevurer-oviv_*.deb; do
        if [[ -f $found ]]; then
            echo "$found"
            return
        fi
    done
}

deb=$(debian_package)
if [[ -n $deb ]] && ((!prefix_given)); then
    if ((EUID == 0)) && command -v apt-get >/dev/null; then
        echo "Installing ${deb##*/} for all users with apt-get"
        DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" || fail "apt-get could not install ${deb##*/}"
        echo "Zevurer-Oviv is installed. Start it from the application menu or with zevurer-oviv"
        exit 0
    fi
    if ((EUID == 0)); then
        echo "This system has no apt-get to install ${deb##*/}: installing for this user only."
    else
        echo "Installing ${deb##*/} for all users needs administrator rights: installing for this user only."
        printf 'To install for all users, run:\n    sudo %q\n' "$(realpath -- "$0")"
    fi
fi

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
