#!/usr/bin/env python3
"""Checks a cross-built Windows plug-in DLL from the file itself.

  check-dll.py --objdump TOOL --machine x86_64|i686 --exports NAME[,NAME...] DLL

- the PE machine type matches the architecture;
- the export table (objdump -p) holds exactly the given names;
- every imported DLL is a Windows system DLL (nothing of the compiler's runtime,
  no libpng/libjpeg/zlib DLL): the build links those statically;
- the version resource, read from the .rsrc section: fixed file version 1.0.1.0,
  fixed product version 0.0.0.0, and the strings CompanyName "Quintal",
  FileDescription "OrvantaDravel", FileVersion "1.0.1", ProductName
  "OrvantaDravel", ProductVersion "1.0.1";
- stripped, as a Release deliverable is: no COFF symbol table and no debug sections
  (".debug_*", which the PE file names "/<offset>" through the symbol table's strings).

Prints one line per check and exits non-zero when any fails.
"""

import argparse
import re
import struct
import subprocess
import sys

MACHINES = {"x86_64": 0x8664, "i686": 0x14C}

# DLLs that every Windows installation has (and that Wine implements).
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "d2d1.dll", "d3d11.dll",
    "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "opengl32.dll", "rpcrt4.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "uuid.dll", "version.dll", "winhttp.dll", "wininet.dll", "winmm.dll",
    "ws2_32.dll", "wsock32.dll", "uxtheme.dll", "dwmapi.dll", "setupapi.dll",
}

EXPECTED_FIXED_FILE_VERSION = (1, 0, 1, 0)
EXPECTED_FIXED_PRODUCT_VERSION = (0, 0, 0, 0)
EXPECTED_STRINGS = {
    "CompanyName": "Quintal",
    "FileDescription": "OrvantaDravel",
    "FileVersion": "1.0.1",
    "ProductName": "OrvantaDravel",
    "ProductVersion": "1.0.1",
}

RT_VERSION = 16


class PeFile:
    """Just enough of the PE format to find the machine type and the resources."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, self.symbol_table, self.symbol_count, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.resource_rva, self.resource_size = struct.unpack_from(
            "<II", data, directories + 8 * 2)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            entry = table + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            vsize, vaddr, raw_size, raw_pointer = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((name, vaddr, max(vsize, raw_size), raw_pointer))

    def offset(self, rva):
        for _, vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise ValueError("address 0x%x lies in no section" % rva)

    def resources(self, type_id):
        """Yields the data of every resource of the given numeric type."""
        if not self.resource_rva:
            return
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield ident, target

        def leaves(directory):
            for _, target in entries(directory):
                if target & 0x80000000:
                    yield from leaves(target & 0x7FFFFFFF)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(rva)
                    yield self.data[start:start + size]

        for ident, target in entries(0):
            if ident == type_id and target & 0x80000000:
                yield from leaves(target & 0x7FFFFFFF)


def parse_version_info(block):
    """Returns (fixed file version, fixed product version, {string name: value})."""

    def align(n):
        return (n + 3) & ~3

    def read_node(pos):
        length, value_length, value_type = struct.unpack_from("<HHH", block, pos)
        key_end = pos + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[pos + 6:key_end].decode("utf-16-le")
        value_start = align(key_end + 2)
        return length, value_length, value_type, key, value_start

    length, value_length, _, key, value_start = read_node(0)
    if key != "VS_VERSION_INFO":
        raise ValueError("version resource has key %r" % key)
    fixed = struct.unpack_from("<13I", block, value_start)
    if fixed[0] != 0xFEEF04BD:
        raise ValueError("no VS_FIXEDFILEINFO signature")

    def version(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    file_version = version(fixed[2], fixed[3])
    product_version = version(fixed[4], fixed[5])

    strings = {}

    def walk(pos, end, depth):
        while pos < end:
            node_length, node_value_length, node_type, node_key, node_value = read_node(pos)
            if node_length == 0:
                break
            node_end = pos + node_length
            if depth == 2:  # a String inside a StringTable inside StringFileInfo
                raw = block[node_value:node_value + 2 * node_value_length]
                strings[node_key] = raw.decode("utf-16-le").split("\0")[0]
            elif node_key == "StringFileInfo" or depth == 1:
                walk(align(node_value + (0 if node_type == 1 else node_value_length)),
                     node_end, depth + 1)
            pos = align(node_end)

    walk(align(value_start + value_length), length, 0)
    return file_version, product_version, strings


def objdump_private_headers(objdump, path):
    return subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                          text=True).stdout


def exported_names(dump):
    names = []
    section = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\t\[.*\n)*)", dump)
    if section:
        for line in section.group(1).splitlines():
            names.append(line.split("]", 1)[1].strip())
    return names


def imported_dlls(dump):
    return re.findall(r"DLL Name: (\S+)", dump)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--machine", required=True, choices=sorted(MACHINES))
    parser.add_argument("--exports", required=True)
    parser.add_argument("dll")
    args = parser.parse_args()

    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    with open(args.dll, "rb") as f:
        pe = PeFile(f.read())
    check(pe.machine == MACHINES[args.machine],
          "machine 0x%x (%s wants 0x%x)" % (pe.machine, args.machine, MACHINES[args.machine]))

    dump = objdump_private_headers(args.objdump, args.dll)
    exports = sorted(exported_names(dump))
    wanted = sorted(args.exports.split(","))
    check(exports == wanted, "exports %s (wanted %s)" % (exports, wanted))

    imports = imported_dlls(dump)
    foreign = [name for name in imports if name.lower() not in SYSTEM_DLLS]
    check(bool(imports) and not foreign,
          "imports only system DLLs (%d imported%s)"
          % (len(imports), ", not system: " + ", ".join(foreign) if foreign else ""))

    check(pe.symbol_table == 0 and pe.symbol_count == 0,
          "no symbol table (%d symbols)" % pe.symbol_count)
    debug_sections = [name for name, _, _, _ in pe.sections
                      if name.startswith(".debug") or name.startswith("/")]
    check(not debug_sections, "no debug sections%s"
          % (" (found %s)" % ", ".join(debug_sections) if debug_sections else ""))

    blocks = list(pe.resources(RT_VERSION))
    check(len(blocks) == 1, "one version resource (found %d)" % len(blocks))
    if blocks:
        file_version, product_version, strings = parse_version_info(blocks[0])
        check(file_version == EXPECTED_FIXED_FILE_VERSION,
              "fixed file version %s" % ".".join(map(str, file_version)))
        check(product_version == EXPECTED_FIXED_PRODUCT_VERSION,
              "fixed product version %s" % ".".join(map(str, product_version)))
        for key, value in EXPECTED_STRINGS.items():
            check(strings.get(key) == value,
                  "%s %r (wanted %r)" % (key, strings.get(key), value))

    if failures:
        print("%s: %d check(s) failed" % (args.dll, len(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
