#!/usr/bin/env python3
"""The toolkit's call graph between its source files, read from the object
files: file A calls file B when A's object leaves undefined a function that
B's object defines. Prints the graph and any loop in it; exits 1 when there
is a loop.

    call_graph.py [--allow SYMBOL ...] OBJECT...

--allow names functions whose calls do not count (a flag set for the loop
to read, say). An argument may hold several object files joined with ';',
as CMake hands over a target's objects ($<TARGET_OBJECTS:...>)."""
import argparse
import os
import subprocess
import sys


def symbols(obj):
    out = subprocess.run(["nm", "-g", obj], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "U":
            undefined.add(parts[1])
        elif len(parts) == 3 and parts[1] in "TWBDRVu":
            defined.add(parts[2])
    return defined, undefined


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return dict(zip(names, out))


def module(obj):
    base = os.path.basename(obj)
    if base.endswith(".o"):
        base = base[:-2]
    if base.endswith(".cpp"):
        base = base[:-4]
    parent = os.path.basename(os.path.dirname(obj))
    return base if parent.endswith(".dir") else parent + "/" + base


def loops(graph):
    """Strongly connected components of more than one file, or a file that
    calls itself, by Tarjan's algorithm."""
    index, low, on, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                found.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--allow", action="append", default=[])
    ap.add_argument("objects", nargs="+")
    args = ap.parse_args()
    objects = [o for arg in args.objects for o in arg.split(";") if o]
    defs, undefs = {}, {}
    for obj in objects:
        defs[module(obj)], undefs[module(obj)] = symbols(obj)
    owner = {}
    for m, names in defs.items():
        for n in names:
            owner.setdefault(n, m)
    allnames = sorted(set().union(*undefs.values()))
    plain = demangle(allnames)
    allowed = set(args.allow)
    graph = {m: set() for m in defs}
    why = {}
    for m, names in undefs.items():
        for n in names:
            o = owner.get(n)
            if o is None or o == m:
                continue
            short = plain.get(n, n).split("(")[0].replace("q4v::", "")
            if short in allowed:
                continue
            graph[m].add(o)
            why.setdefault((m, o), []).append(short)
    for m in sorted(graph):
        if graph[m]:
            print(f"{m}: {' '.join(sorted(graph[m]))}")
    found = loops(graph)
    for comp in found:
        print(f"loop of {len(comp)} files: {' '.join(comp)}")
        members = set(comp)
        for a in comp:
            for b in sorted(graph[a] & members):
                print(f"  {a} -> {b}: {', '.join(sorted(set(why[(a, b)]))[:6])}")
    if not found:
        print("no loop")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
