#!/usr/bin/python3
"""Writes q4v/_docs.py from the toolkit's header: for each operation, the
comment that documents it there, so that help() on the Python face shows the
same text as the C guide.

    /usr/bin/python3 python/make_docs.py toolkit/q4v.h python/q4v/_docs.py
"""
import re
import sys


def header_docs(text):
    """{operation: its comment} for every Q4V_API declaration; a comment
    shared by a run of declarations documents each of them, and a section
    comment (one that is followed by a blank line) documents none."""
    docs = {}
    comment = None
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        if line.startswith("/*"):
            block = [line]
            while "*/" not in lines[i]:
                i += 1
                block.append(lines[i].strip())
            body = []
            for b in block:
                b = re.sub(r"^/\*+", "", b)
                b = re.sub(r"\*+/$", "", b)
                b = re.sub(r"^\* ?", "", b)
                body.append(b.rstrip())
            comment = "\n".join(body).strip()
            if "[SECTION]" in comment:
                comment = None
            i += 1
            if i < len(lines) and not lines[i].strip():
                comment = None
            continue
        m = re.match(r"Q4V_API\s+[\w\s\*]+?\b(q4v_\w+)\s*\(", line)
        if m:
            docs[m.group(1)] = comment or ""
        elif line and not line.startswith(("Q4V_API", "double", "const", "int", "float")) \
                and not line.endswith((",", ");")):
            comment = None
        i += 1
    return docs


def operations(text):
    """The operations the header declares, in its order."""
    return re.findall(r"Q4V_API\s+[\w\s\*]+?\b(q4v_\w+)\s*\(", text)


def main(header, out):
    with open(header, encoding="utf-8") as f:
        text = f.read()
    docs = header_docs(text)
    with open(out, "w", encoding="utf-8") as f:
        f.write("# Written by make_docs.py from q4v.h; do not edit.\n")
        f.write("DOCS = {\n")
        for name in operations(text):
            f.write(f"    {name!r}: {docs[name]!r},\n")
        f.write("}\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
