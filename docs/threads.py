#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""docs/threads.py [BUILD]: traces three runs of BUILD's hello-thread
(default build/default, configured with the tests, whose steering library it
preloads) with strace -f -ttt: a free run, and each order forced. Draws
docs/threads.svg from the traces: a timeline a run, with the main thread's
life and the worker's as two bars, the worker's creation, the greeting's
write, each thread's end and the process's exit. Needs strace and Debian's
python3-matplotlib; not part of CI."""
import os
import re
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                        os.path.join(ROOT, "build", "default"))
PROGRAM = os.path.join(BUILD, "hello-thread")
HOOKS = os.path.join(BUILD, "tests", "steer.so")
RUNS = (("free run: no thread is held", ""),
        ("worker-last: the worker starts only once the main thread has ended",
         "worker-last"),
        ("main-last: the main thread's pthread_exit is held until the worker "
         "has ended", "main-last"))
LINE = re.compile(r"^(\d+) +(\d+\.\d+) (.*)$")


def trace(order):
    """The events of one run: {name: seconds}, and which pid is which."""
    with tempfile.NamedTemporaryFile("r", suffix=".trace") as out:
        env = dict(os.environ, HT_HOOK_ORDER=order)
        env.pop("HT_HOOK_LOG", None)
        subprocess.run(
            ["strace", "-f", "-ttt", "-q", "-o", out.name,
             "-e", "trace=execve,clone,clone3,write,clock_nanosleep,"
             "nanosleep,exit,exit_group",
             "-E", "LD_PRELOAD=" + HOOKS, PROGRAM],
            env=env, stdout=subprocess.DEVNULL, check=True)
        lines = [LINE.match(line).groups() for line in out]
    main = lines[0][0]
    events = {}
    holds = {}
    for pid, when, call in lines:
        when = float(when)
        who = "main" if pid == main else "worker"
        if "nanosleep" in call:
            # The steering library polls: the thread is held from its first
            # poll to its next other call.
            holds.setdefault(who, [when, None])
            continue
        if who in holds and holds[who][1] is None:
            holds[who][1] = when
        if call.startswith("execve("):
            events["start"] = when
        elif call.startswith(("clone(", "clone3(")) and pid == main:
            events["created"] = when
        elif call.startswith("write(1,"):
            events["greeting"] = when
        elif call.startswith(("exit(", "exit_group(")):
            events[who + " ends"] = when
        elif call.startswith("+++ exited"):
            events["exit"] = when
    start = events["start"]
    ms = {name: (when - start) * 1e3 for name, when in events.items()}
    return ms, {who: ((a - start) * 1e3, (b - start) * 1e3)
                for who, (a, b) in holds.items()}


def draw(ax, title, ev, holds):
    rows = {"main": 1, "worker": 0}
    ax.barh(1, ev["main ends"], left=0, height=0.5, color="#4c72b0")
    ax.barh(0, ev["worker ends"] - ev["created"], left=ev["created"],
            height=0.5, color="#dd8452")
    for who, (first, last) in holds.items():
        ax.barh(rows[who], last - first, left=first, height=0.5,
                color="white", alpha=0.6, hatch="///", edgecolor="black",
                linewidth=0)
        ax.annotate("held", ((first + last) / 2, rows[who]), ha="center",
                    va="center", fontsize=8)
    # Each bar's two marks: the first labelled to its left, the second to
    # its right, so that close marks never hide each other's labels.
    marks = ((1, ev["created"], "worker created", "v", "right"),
             (1, ev["main ends"], "main thread ends", "X", "left"),
             (0, ev["greeting"], "greeting written", "*", "right"),
             (0, ev["worker ends"], "worker ends", "X", "left"))
    for y, x, label, marker, side in marks:
        ax.plot(x, y, marker=marker, color="black", markersize=8)
        ax.annotate(label, (x, y), xytext=(-4 if side == "right" else 4, 14),
                    textcoords="offset points", ha=side, fontsize=8)
    ax.axvline(ev["exit"], color="#c44e52", linewidth=1.5)
    ax.annotate("process exits, status 0", (ev["exit"], 1.6),
                xytext=(4, 0), textcoords="offset points", color="#c44e52",
                fontsize=8, va="center")
    ax.set_yticks([0, 1], ["worker", "main thread"])
    ax.set_ylim(-0.6, 1.9)
    ax.set_xlim(0, ev["exit"] * 1.35)
    ax.set_title(title, loc="left", fontsize=10)
    ax.set_xlabel("ms since the process started (under strace)", fontsize=8)


def main():
    fig, axes = plt.subplots(len(RUNS), 1, figsize=(9, 7.5))
    for ax, (title, order) in zip(axes, RUNS):
        draw(ax, title, *trace(order))
    fig.tight_layout()
    plt.rcParams["svg.hashsalt"] = "hello-thread"
    fig.savefig(os.path.join(ROOT, "docs", "threads.svg"),
                metadata={"Date": None})


main()
