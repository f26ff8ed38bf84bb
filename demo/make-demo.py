#!/usr/bin/env python3
"""Builds the demo store's content: the installer archives in files/ and catalog.json, whose
"sha256" entries match their archives (the demo store signs its catalogue, and a signed
catalogue's downloads must each have one). The output is committed; run this again after changing the
installers or the product list: python3 demo/make-demo.py
"""
import hashlib
import json
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = os.path.join(HERE, "files")

PRODUCTS = [
    ("aurora", "Aurora Reverb", "1.4.2", "Lush halls, plates and shimmering spaces with a gentle modulated tail.",
     "Shimmer mode, and the tail now follows the host's tempo.", "zip"),
    ("tapeline", "Tapeline Delay", "2.1", "Warm tape echo with wow, flutter and a saturating feedback path.",
     "Ping-pong mode.", "zip"),
    ("grain", "Grain Compressor", "1.10", "A fast, characterful bus compressor.", "", "sh"),
    ("prism", "Prism EQ", "3.0", "Six-band equaliser with dynamic bands and a spectrum display.", "", None),
    ("northgate", "Northgate", "0.9", "Transparent noise gate with a sidechain filter.", "", "zip"),
]
APP_VERSION = "1.1.0"


def template(name, **values):
    with open(os.path.join(HERE, "installers", name)) as f:
        text = f.read()
    for key, value in values.items():
        text = text.replace("@" + key + "@", value)
    return text.encode()


def write_zip(path, entries):
    # Fixed dates and modes, so the same input always gives the same bytes and checksum.
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    os.makedirs(FILES, exist_ok=True)
    for old in os.listdir(FILES):
        os.remove(os.path.join(FILES, old))

    products = []
    for pid, name, version, description, notes, kind in PRODUCTS:
        entry = {"id": pid, "name": name, "version": version, "description": description}
        if notes:
            entry["notes"] = notes
        script = template("plugin-install.sh", NAME=name, VERSION=version)
        if kind == "zip":
            file_name = "%s-%s-linux.zip" % (name.replace(" ", ""), version)
            write_zip(os.path.join(FILES, file_name),
                      [("%s/README.txt" % name, ("%s %s demo installer\n" % (name, version)).encode(), 0o644),
                       ("%s/install.sh" % name, script, 0o755)])
            entry["downloads"] = {"linux": file_name}
        elif kind == "sh":
            file_name = "%s-%s-setup.sh" % (name.replace(" ", ""), version)
            with open(os.path.join(FILES, file_name), "wb") as f:
                f.write(script)
            entry["downloads"] = {"linux": file_name}
        else:
            entry["downloads"] = {"windows": "%s-%s-setup.exe" % (name.replace(" ", ""), version)}
        if kind:
            entry["sha256"] = {"linux": sha256(os.path.join(FILES, entry["downloads"]["linux"]))}
        products.append(entry)

    app_file = "MirelundAudio-%s-linux.sh" % APP_VERSION
    with open(os.path.join(FILES, app_file), "wb") as f:
        f.write(template("app-install.sh", VERSION=APP_VERSION))

    catalogue = {"products": products, "app": {"version": APP_VERSION, "downloads": {"linux": app_file},
                                               "sha256": {"linux": sha256(os.path.join(FILES, app_file))}}}
    with open(os.path.join(HERE, "catalog.json"), "w") as f:
        json.dump(catalogue, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
