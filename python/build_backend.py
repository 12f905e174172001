"""Builds the package's wheel and source archive with the Python standard library alone.

pip runs this (see pyproject.toml) when the package is installed, so installing needs neither
network access nor any build tool: `pip install --no-build-isolation ./python` works in a bare
virtual environment. The wheel holds the package folder and the metadata of pyproject.toml."""

import base64
import hashlib
import io
import os
import tarfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = "zevurer_oviv"
WHEEL_TAG = "py3-none-any"


def _project():
    with open(os.path.join(HERE, "pyproject.toml"), "rb") as file:
        text = file.read()
    try:
        import tomllib
    except ImportError:  # Python before 3.11: the few plain keys this file uses
        return _plain_project_keys(text.decode("utf-8"))
    return tomllib.loads(text.decode("utf-8"))["project"]


def _plain_project_keys(text):
    project, inside = {}, False
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            inside = line == "[project]"
        elif inside and "=" in line:
            key, _, value = line.partition("=")
            value = value.strip()
            if value.startswith('"') and value.endswith('"'):
                project[key.strip()] = value[1:-1]
    return project


def _metadata():
    project = _project()
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project.get('description', '')}",
        f"Requires-Python: {project.get('requires-python', '>=3')}",
        "Description-Content-Type: text/markdown",
    ]
    for classifier in project.get("classifiers", []):
        lines.append(f"Classifier: {classifier}")
    with open(os.path.join(HERE, project.get("readme", "README.md")), encoding="utf-8") as readme:
        return project, "\n".join(lines) + "\n\n" + readme.read()


def _distribution(project):
    return f"{project['name'].replace('-', '_')}-{project['version']}"


def _package_files():
    root = os.path.join(HERE, PACKAGE)
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d != "__pycache__")
        for name in sorted(files):
            if not name.endswith((".pyc", ".pyo")):
                path = os.path.join(folder, name)
                yield path, os.path.relpath(path, HERE).replace(os.sep, "/")


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return f"{name},sha256={digest},{len(data)}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    """Writes the package's <name>-<version>.dist-info with its METADATA; also what the Debian
    package installs beside the package folder, so that importlib.metadata knows it."""
    project, metadata = _metadata()
    dist_info = f"{_distribution(project)}.dist-info"
    os.makedirs(os.path.join(metadata_directory, dist_info), exist_ok=True)
    with open(os.path.join(metadata_directory, dist_info, "METADATA"), "w", encoding="utf-8", newline="\n") as file:
        file.write(metadata)
    return dist_info


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project, metadata = _metadata()
    distribution = _distribution(project)
    dist_info = f"{distribution}.dist-info"
    entries = [(name, open(path, "rb").read()) for path, name in _package_files()]
    entries.append((f"{dist_info}/METADATA", metadata.encode("utf-8")))
    entries.append((f"{dist_info}/WHEEL", (
        "Wheel-Version: 1.0\nGenerator: zevurer-oviv build_backend\nRoot-Is-Purelib: true\n"
        f"Tag: {WHEEL_TAG}\n").encode("ascii")))
    record_name = f"{dist_info}/RECORD"
    record = "\n".join([_record_line(name, data) for name, data in entries] + [f"{record_name},,", ""])
    wheel_name = f"{distribution}-{WHEEL_TAG}.whl"
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in entries:
            wheel.writestr(name, data)
        wheel.writestr(record_name, record)
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    project, metadata = _metadata()
    distribution = _distribution(project)
    archive_name = f"{distribution}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, archive_name), "w:gz") as archive:
        for name in ("pyproject.toml", "README.md", "build_backend.py"):
            archive.add(os.path.join(HERE, name), f"{distribution}/{name}")
        for path, name in _package_files():
            archive.add(path, f"{distribution}/{name}")
        info = tarfile.TarInfo(f"{distribution}/PKG-INFO")
        data = metadata.encode("utf-8")
        info.size = len(data)
        archive.addfile(info, io.BytesIO(data))
    return archive_name
