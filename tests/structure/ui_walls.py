#!/usr/bin/env python3
"""The walls of the controls' folder (toolkit/ui/), read from the toolkit's
object files: Dear ImGui is called from the folder's files only, the calls
between the folder's files have no loop, and the controls' cache calls none
of the other files of the folder (it is handed what the controls show).
Prints what it found; exits 1 when a wall does not hold.

    ui_walls.py OBJECT..."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import call_graph  # noqa: E402


def main():
    # One argument may hold several paths separated by ";" (a CMake list).
    objects = [o for a in sys.argv[1:] for o in a.split(";") if o]
    if not objects:
        print("ui_walls.py: no object files given")
        return 2
    defined, undefined = {}, {}
    for obj in objects:
        name = call_graph.module(obj)
        d, u = call_graph.symbols(obj)
        defined[name] = d
        undefined[name] = u
    ui = sorted(n for n in defined if n.startswith("ui/"))
    if not ui:
        print("no object of ui/ among those given")
        return 2
    faults = []
    # Dear ImGui's names: the ImGui namespace and backends, its types
    # (ImGuiIO, ImDrawList, ImFont...) and their members.
    def imgui(sym):
        return any(k in sym for k in ("ImGui", "ImDraw", "ImFont"))

    for name in sorted(undefined):
        if name in ui:
            continue
        calls = sorted(s for s in undefined[name] if imgui(s))
        if calls:
            faults.append(f"{name} calls Dear ImGui: {len(calls)} functions, such as {calls[0]}")
    owner = {}
    for name in ui:
        for sym in defined[name]:
            owner[sym] = name
    graph = {name: set() for name in ui}
    for name in ui:
        for sym in undefined[name]:
            if sym in owner and owner[sym] != name:
                graph[name].add(owner[sym])
    for name in ui:
        print(f"{name}: {' '.join(sorted(graph[name]))}")
    for loop in call_graph.loops(graph):
        faults.append("loop of calls: " + " ".join(sorted(loop)))
    if graph.get("ui/cache"):
        faults.append("ui/cache calls " + " ".join(sorted(graph["ui/cache"])))
    for f in faults:
        print(f)
    print(f"{len(ui)} files of ui/, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
