#!/usr/bin/env bash
# Lets the desktop user open USB serial adapters. Linux carries the adapters' drivers itself; an
# adapter shows up as /dev/ttyUSB<n>, readable and writable by the group that owns it (usually
# dialout), so the user has to be a member of that group.
#
# Usage: CDM_Setup.exe [--dry-run]
#   Tells what it would change and changes it. Run by the user from a desktop, it asks for the
#   rights through the desktop's usual prompt (pkexec); run as root (through sudo or pkexec, which
#   name the user to set up) it needs no prompt. On a desktop, what it changed or what is still
#   needed also comes up in a dialog. --dry-run never changes anything and shows no dialog.
# Ends with 0 when nothing is left to do, 3 when a change is still needed, 2 on a wrong option.
set -euo pipefail

dry_run=0
for arg in "$@"; do
    case $arg in
        --dry-run) dry_run=1 ;;
        -h | --help) sed -n '2,12s/^# \{0,1\}//p' "$0"; exit 0 ;;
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

# The installer shows no output of this setup: on a desktop the user reads the outcome in a box.
tell() {
    local kind=$1 text=$2
    echo "$text"
    ((dry_run)) && return 0
    [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] || return 0
    local title="Zevurer-Oviv USB serial adapter setup"
    if command -v zenity >/dev/null; then
        zenity "--$kind" --title="$title" --no-wrap --text="$text" || true
    elif command -v kdialog >/dev/null; then
        kdialog --title "$title" "--$([[ $kind == info ]] && echo msgbox || echo sorry)" "$text" || true
    elif command -v xmessage >/dev/null; then
        xmessage -center -title "$title" "$text" || true
    fi
}

still_needed() {
    tell warning "$1"
    exit 3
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
    still_needed "The USB serial adapters belong to the group root; adding $user to it would hand out far more than
the adapters: nothing changed. Ask your administrator for a device rule instead."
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
remedy="sudo usermod -aG $group $user, then log in again"
if ((EUID == 0)); then
    usermod -a -G "$group" "$user"
elif [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && command -v pkexec >/dev/null; then
    echo "Asking for administrator rights..."
    # A desktop user's search path often lacks the administrator's programs.
    pkexec "$(PATH=$PATH:/usr/sbin:/sbin command -v usermod)" -a -G "$group" "$user" ||
        still_needed "The administrator rights were not given: nothing changed. To use the instrument, run
    $remedy"
else
    still_needed "This needs administrator rights: nothing changed. Run it again with them, for example
    sudo $(printf '%q' "$(realpath -- "$0")")
or run: $remedy"
fi
tell info "Added the user $user to the group $group. It takes effect at $user's next login."
