"""report.py NAME=RSS=INSTRUCTIONS... -- ROUND.json...: a Markdown table of
each command's median wall time (the median over the rounds of hyperfine's
medians), peak RSS and instruction count, with hello-thread's ratio to each."""
import json
import statistics
import sys

split = sys.argv.index("--")
measures = {}
for arg in sys.argv[1:split]:
    name, rss, insns = arg.split("=")
    measures[name] = {"rss": int(rss), "insns": int(insns), "rounds": []}
for path in sys.argv[split + 1:]:
    with open(path, encoding="utf-8") as f:
        for result in json.load(f)["results"]:
            measures[result["command"]]["rounds"].append(result["median"] * 1e6)
for m in measures.values():
    m["time"] = statistics.median(m["rounds"])

me = measures["hello-thread"]
print("| command | median wall time (µs) | round medians (µs) | peak RSS (KiB) "
      "| instructions | hello-thread / this: time | RSS | instructions |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for name, m in measures.items():
    print(f"| `{name}` | {m['time']:.0f} "
          f"| {min(m['rounds']):.0f}–{max(m['rounds']):.0f} | {m['rss']} "
          f"| {m['insns']} | {me['time'] / m['time']:.3f} "
          f"| {me['rss'] / m['rss']:.3f} | {me['insns'] / m['insns']:.4f} |")
