# SPDX-License-Identifier: MIT
"""report.py SVG NAME=RSS=INSTRUCTIONS... -- ROUND.json...: a Markdown table
of each command's median wall time (the median over the rounds of
hyperfine's medians), peak RSS and instruction count, each also as a
multiple of the first command's, the floor; and a chart of the two
multiples, written to SVG."""
import json
import statistics
import sys

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

svg = sys.argv[1]
split = sys.argv.index("--")
measures = {}
for arg in sys.argv[2:split]:
    name, rss, insns = arg.split("=")
    measures[name] = {"rss": int(rss), "insns": int(insns), "rounds": []}
for path in sys.argv[split + 1:]:
    with open(path, encoding="utf-8") as f:
        for result in json.load(f)["results"]:
            measures[result["command"]]["rounds"].append(result["median"] * 1e6)
for m in measures.values():
    m["time"] = statistics.median(m["rounds"])

floor = next(iter(measures.values()))
print("| command | median wall time (µs) | round medians (µs) | × floor "
      "| peak RSS (KiB) | × floor | instructions |")
print("|---|---:|---:|---:|---:|---:|---:|")
for name, m in measures.items():
    print(f"| `{name}` | {m['time']:.0f} "
          f"| {min(m['rounds']):.0f}–{max(m['rounds']):.0f} "
          f"| {m['time'] / floor['time']:.2f} | {m['rss']} "
          f"| {m['rss'] / floor['rss']:.2f} | {m['insns']} |")

names = list(measures)
fig, axes = plt.subplots(1, 2, figsize=(9, 3.2), sharey=True)
for ax, key, title in ((axes[0], "time", "median wall time"),
                       (axes[1], "rss", "peak RSS")):
    ratios = [measures[n][key] / floor[key] for n in names]
    ax.barh(names, ratios, color="#4c72b0")
    ax.axvline(1, color="black", linewidth=0.8)
    ax.set_title(f"{title}, × the floor")
    for y, r in enumerate(ratios):
        ax.text(r, y, f" {r:.2f}", va="center", fontsize=8)
    ax.set_xlim(0, max(ratios) * 1.2)
axes[0].invert_yaxis()
fig.tight_layout()
plt.rcParams["svg.hashsalt"] = "hello-thread"
fig.savefig(svg, metadata={"Date": None})
