#!/usr/bin/env bash
# Lets the desktop user open USB serial adapters. Linux carries the adapters' drivers itself; an
# adapter shows up as /dev/ttyUSB<n>, readable and writable by the group that owns it (usually
# dialout), so the user has to be a member of that group.
#
# Usage: CDM_Setup.exe [--dry-run]
#   Tells what it would change and changes it only when run with the rights to (as root, for
#   instance through sudo or pkexec, which name the user to set up). --dry-run never changes anything.
# Ends with 0 when nothing is left to do, 3 when a change is still needed, 2 on a wrong option.
set -euo pipefail

dry_run=0
for arg in "$@"; do
    case $arg in
        --dry-run) dry_run=1 ;;
        -h | --help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "Unknown option: $arg" >&2; exit 2 ;;
    esac
done

# Whom to set up: the user who asked for the rights, or else whoever runs this.
target_user() {
    if ((EUID == 0)) && [[ -n ${SUDO_USER:-} ]]; then
        echo "$SUDO_USER"
    elif ((EUID == 0)) && [[ -n ${PKEXEC_UID:-} ]]; then
        id -nu "$PKEXEC_UID"
    else
        id -nu
    fi
}

# The group owning the adapters that are plugged in, or the usual one when none is.
serial_group() {
    local device
    for device in /dev/ttyUSB*; do
        if [[ -e $device ]]; then
            stat -c %G "$device"
            return
        fi
    done
    if getent group dialout >/dev/null; then
        echo dialout
    fi
}

echo "Zevurer-Oviv USB serial adapter setup"
user=$(target_user)
group=$(serial_group)

if [[ -z $group ]]; then
    echo "No USB serial adapter is plugged in and this system has no group dialout: nothing to change."
    exit 0
fi
if [[ $user == root ]]; then
    echo "The user root opens every serial device already: nothing to change."
    exit 0
fi
if [[ $group == root ]]; then
    echo "The USB serial adapters belong to the group root; adding $user to it would hand out far more than"
    echo "the adapters: nothing changed. Ask your administrator for a device rule instead."
    exit 3
fi
if id -nG "$user" | tr ' ' '\n' | grep -qx -- "$group"; then
    echo "The user $user is a member of the group $group already: nothing to change."
    exit 0
fi

echo "To open USB serial adapters, the user $user must become a member of the group $group."
if ((dry_run)); then
    echo "Dry run: nothing changed."
    exit 3
fi
if ((EUID != 0)); then
    echo "This needs administrator rights: nothing changed. Run it again with them, for example:"
    printf '    sudo %q\n' "$(realpath -- "$0")"
    exit 3
fi
usermod -a -G "$group" "$user"
echo "Added the user $user to the group $group. It takes effect at $user's next login."
