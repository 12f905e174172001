"""The optional modules some parts of the package use (NumPy, spectral, h5py, PyMeasure), and the
message that says what to do when one is missing.

Debian installs these modules for its own Python only, into /usr/lib/python3/dist-packages. A
virtual environment made with a bare `python3 -m venv` does not see that folder, so a module the
system has is still missing there; the message tells that case apart from a module the system
lacks, since the remedy differs (`python3 -m venv --system-site-packages`, not another package)."""

import importlib
import os
import sys
from typing import Any

SYSTEM_MODULES = "/usr/lib/python3/dist-packages"

_HINTS = {
    "numpy": ("NumPy", "python3-numpy"),
    "spectral": ("the 'spectral' package", "python3-spectral"),
    "h5py": ("the 'h5py' package", "python3-h5py"),
    "pymeasure": ("PyMeasure", "python3-pymeasure"),
}


def in_virtual_environment_of_the_systems_python() -> bool:
    """A virtual environment made from the system's own /usr/bin/python3, which could see the
    system's modules had it been made to."""
    return sys.prefix != sys.base_prefix and os.path.realpath(sys.base_prefix) == "/usr"


def on_the_system(name: str, folder: str = SYSTEM_MODULES) -> bool:
    """Whether the system's Python has the module, as a package folder or a single file."""
    return os.path.isdir(os.path.join(folder, name)) or os.path.isfile(os.path.join(folder, name + ".py"))


def missing_message(name: str, purpose: str, folder: str = SYSTEM_MODULES) -> str:
    what, debian = _HINTS[name]
    if in_virtual_environment_of_the_systems_python() and on_the_system(name, folder):
        return (f"{purpose} needs {what}, which the system has ({folder}) but this virtual environment "
                f"({sys.prefix}) does not see: make the environment with "
                f"`python3 -m venv --system-site-packages` and install this package into it again")
    return f"{purpose} needs {what} (Debian: {debian}), which is not installed"


def require(name: str, purpose: str) -> Any:
    """The module, or an ImportError that says how to get it."""
    try:
        return importlib.import_module(name)
    except ImportError as missing:
        raise ImportError(missing_message(name, purpose)) from missing
