#!/usr/bin/env python3
"""Prints what the launcher checks need to know about a Windows program,
read straight from its PE headers, one fact per line:

    machine i386|x86_64      optional-header PE32|PE32+
    subsystem gui|console    import DLL!Function (one line each)
    resource TYPE (one line per resource type present: icon, group-icon,
    version, manifest or the number)

Only the standard library, so the check runs where no 32-bit program can.
"""
import struct
import sys

RESOURCE_TYPES = {3: "icon", 14: "group-icon", 16: "version", 24: "manifest"}


def main(path):
    data = open(path, "rb").read()
    if data[:2] != b"MZ":
        sys.exit(f"{path}: not an MZ executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{path}: no PE signature")
    machine, nsections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    opt = pe + 24
    magic = struct.unpack_from("<H", data, opt)[0]
    pe32_plus = magic == 0x20B
    print("machine", {0x14C: "i386", 0x8664: "x86_64"}.get(machine, hex(machine)))
    print("optional-header", "PE32+" if pe32_plus else "PE32" if magic == 0x10B else hex(magic))
    subsystem = struct.unpack_from("<H", data, opt + 68)[0]
    print("subsystem", {2: "gui", 3: "console"}.get(subsystem, str(subsystem)))
    dirs = opt + (112 if pe32_plus else 96)
    sections = []
    for i in range(nsections):
        s = opt + opt_size + 40 * i
        vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", data, s + 8)
        sections.append((va, max(vsize, rawsize), rawptr))

    def offset(rva):
        for va, size, raw in sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} outside every section")

    def cstring(off):
        return data[off:data.index(b"\0", off)].decode("ascii", "replace")

    import_rva = struct.unpack_from("<I", data, dirs + 8)[0]
    if import_rva:
        d = offset(import_rva)
        while True:
            lookup, _, _, name_rva, thunk = struct.unpack_from("<IIIII", data, d)
            if name_rva == 0:
                break
            dll = cstring(offset(name_rva))
            t = offset(lookup or thunk)
            width, flag = (8, 1 << 63) if pe32_plus else (4, 1 << 31)
            while True:
                entry = int.from_bytes(data[t:t + width], "little")
                if entry == 0:
                    break
                if not entry & flag:
                    print("import", f"{dll}!{cstring(offset(entry & 0x7FFFFFFF) + 2)}")
                t += width
            d += 20

    resource_rva = struct.unpack_from("<I", data, dirs + 16)[0]
    if resource_rva:
        root = offset(resource_rva)
        named, ids = struct.unpack_from("<HH", data, root + 12)
        for i in range(named + ids):
            type_id = struct.unpack_from("<I", data, root + 16 + 8 * i)[0]
            if not type_id & 0x80000000:
                print("resource", RESOURCE_TYPES.get(type_id, str(type_id)))


if __name__ == "__main__":
    main(sys.argv[1])
