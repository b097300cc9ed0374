#!/usr/bin/env python3
"""Turns the JSON of one corvant_bench run into docs/benchmarks.md.

    bench_report.py RESULTS.json OUTPUT.md   writes the report
    bench_report.py --check RESULTS.json     fails when a benchmark failed

Benchmark names are BM_<member>_<implementation>[/<input>...]. The
implementation of this library is "StringHelper" (or "BasicDataDAO",
"Library"); every other implementation of the same member and input is a
peer. Throughput is bytes per second when the benchmark counts bytes, else
items per second, else calls per second; medians over the repetitions.
"""

import json
import os
import platform
import re
import sys
from collections import OrderedDict, defaultdict

OURS = ("StringHelper", "BasicDataDAO", "Library", "Corvant")

# (member pattern, peer pattern, input pattern or None, goal ratio). A ratio
# is our median throughput divided by the peer's on the same input.
GOALS = [
    (r"^doubleTostring", r"to_?chars", None, 1.0),
    (r"^doubleTostring", r"snprintf", None, 3.0),
    (r"^doubleTostring", r"ostringstream|ostream|sstream", None, 6.0),
    (r"^stringTodouble", r"from_?chars", None, 0.9),
    (r"^stringTodouble", r"fast_?float", None, 1.0),
    (r"^stringTodouble", r"strtod", None, 3.0),
    (r"^string2(int|long)", r"from_?chars", None, 0.8),
    (r"^string2(int|long)", r"atoi", None, 1.5),
    (r"^(int|long)2String", r"to_?chars", None, 0.9),
    (r"^(int|long)2String", r"snprintf", None, 5.0),
    (r"^GBKToUTF8", r"iconv", r"ascii", 10.0),
    (r"^GBKToUTF8", r"iconv", r"mixed|alternat|runs|punct", 3.0),
    (r"^GBKToUTF8", r"icu", r"mixed|alternat|runs|punct", 3.0),
    (r"^UTF8ToGBK", r"iconv", r"ascii", 10.0),
    (r"^UTF8ToGBK", r"iconv", r"mixed|alternat|runs|punct", 3.0),
    (r"^UTF8ToGBK", r"icu", r"mixed|alternat|runs|punct", 2.0),
    (r"^(StringToHex|HexToStr)", r"abseil|absl", None, 1.0),
    (r"^split", r"abseil|absl", None, 1.0),
    (r"^split", r"boost", None, 5.0),
    (r"^(string_)?replace", r"abseil|absl", None, 1.0),
    (r"^(Trim|str(To|First)|firstCharIndex|lastCharIndex|isSubStr|stringStartWith|stringEndWith)",
     r"abseil|absl", None, 1.0),
    (r"^(Trim|str(To|First)|firstCharIndex|lastCharIndex|isSubStr|stringStartWith|stringEndWith)",
     r"boost", None, 3.0),
    (r"^Persistence_save", r"raw", None, 0.9),
    (r"^Persistence_FindByID", r"raw", None, 0.8),
    (r"^Postgres_(save|FindByID)", r"raw", None, 0.8),
]

# Why a member stays short of a goal where the reason is known and lies
# outside the code measured: (member pattern, peer pattern, reason). Shown
# beside every short row of the member and peer.
SHORT_REASONS = [
    (r"^(isSubStr|stringStartWith|stringEndWith|firstCharIndex)$", r".",
     "the interface takes the text by value: every call copies it, the peer reads it in place"),
    (r"^StringToHex$", r".",
     "every call writes its result and a newline to standard output and flushes it"),
    (r"^splitString$", r"boost",
     "the interface takes the text by value and returns a vector of new strings"),
    (r"^Persistence_FindByID$", r"raw",
     "the record's contract carries every value as text: 38 REAL texts written and read back "
     "on top of SQLite's own read, which alone is more than the raw code's whole read "
     "(docs/bench.md)"),
]

SIZE = re.compile(r"^(\d+)(KiB|MiB|GiB)?$")
UNITS = {None: 1, "KiB": 1024, "MiB": 1024 ** 2, "GiB": 1024 ** 3}
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


TIMER_TAGS = {"real_time", "process_time", "manual_time"}


def parse_name(run_name):
    """BM_<member>_<impl>/<input...> -> (member, impl, input)."""
    head, _, rest = run_name.partition("/")
    rest = "/".join(p for p in rest.split("/") if p not in TIMER_TAGS)
    if head.startswith("BM_"):
        head = head[3:]
    member, sep, impl = head.rpartition("_")
    if not sep:
        member, impl = head, ""
    return member, impl, rest


def split_size(rest):
    """'mixed_gbk/1MiB' -> ('mixed_gbk', 1048576); no size token -> (rest, None).

    A size is a number with a unit (1KiB) or a plain byte count of 1024 or
    more; smaller plain numbers are selectors (a value set, a format).
    """
    parts = [p for p in rest.split("/") if p]
    for i, part in enumerate(parts):
        m = SIZE.match(part)
        if m and (m.group(2) or int(m.group(1)) >= 1024):
            size = int(m.group(1)) * UNITS[m.group(2)]
            return "/".join(parts[:i] + parts[i + 1:]), size
    return "/".join(parts), None


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def results(data):
    """run_name -> measurement of the median (or of the single run)."""
    medians = OrderedDict()
    singles = OrderedDict()
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            medians[name] = {"error": b.get("error_message", "failed")}
            continue
        kind = b.get("run_type", "iteration")
        if kind == "aggregate" and b.get("aggregate_name") == "median":
            medians[name] = b
        elif kind == "iteration":
            singles.setdefault(name, b)
    for name, b in singles.items():
        medians.setdefault(name, b)
    out = OrderedDict()
    for name, b in medians.items():
        if "error" in b:
            out[name] = b
            continue
        seconds = b["real_time"] * TIME_UNITS.get(b.get("time_unit", "ns"), 1e-9)
        if "bytes_per_second" in b:
            value, unit = b["bytes_per_second"], "B/s"
        elif "items_per_second" in b:
            value, unit = b["items_per_second"], "items/s"
        else:
            value, unit = (1.0 / seconds if seconds > 0 else 0.0), "calls/s"
        out[name] = {"throughput": value, "unit": unit, "seconds": seconds}
    return out


def human(value, unit):
    if unit == "B/s":
        for scale, name in ((1024 ** 3, "GiB/s"), (1024 ** 2, "MiB/s"), (1024, "KiB/s")):
            if value >= scale:
                return f"{value / scale:.2f} {name}"
        return f"{value:.0f} B/s"
    for scale, name in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if value >= scale:
            return f"{value / scale:.2f} {name} {unit}"
    return f"{value:.1f} {unit}"


def human_time(seconds):
    for scale, name in ((1.0, "s"), (1e-3, "ms"), (1e-6, "us")):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {name}"
    return f"{seconds / 1e-9:.3g} ns"


def ratio_text(ratio):
    return f"{ratio:.2f}x" if ratio >= 0.1 else f"{ratio:.2g}x"


def goal_for(member, peer, inp):
    where = member + "/" + inp  # the kind of input may stand in either
    for m, p, i, goal in GOALS:
        if re.search(m, member, re.I) and re.search(p, peer, re.I) and (i is None or re.search(i, where, re.I)):
            return goal
    return None


def short_reason(member, peer):
    for m, p, reason in SHORT_REASONS:
        if re.search(m, member) and re.search(p, peer, re.I):
            return reason
    return None


def is_ours(impl):
    return impl in OURS


def is_our_variant(impl):
    """'CorvantMoved': this library called another way; not a peer."""
    return not is_ours(impl) and any(impl.startswith(o) for o in OURS)


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.lower().startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def size_name(n):
    """A size in bytes as "8 MiB", "4 KiB" or the plain number."""
    for scale, unit in ((1024 ** 2, "MiB"), (1024, "KiB")):
        if n >= scale and n % scale == 0:
            return f"{n // scale} {unit}"
    return str(n)


def grouped(res):
    """(member, input) -> impl -> (run name, result), and the keys in order.

    Sorted by member and input: interleaved repetitions leave the results
    in a random order."""
    groups = defaultdict(dict)
    order = []
    for name in sorted(res, key=lambda n: (parse_name(n)[0].lower(), parse_name(n)[2], parse_name(n)[1])):
        member, impl, rest = parse_name(name)
        key = (member, rest)
        if key not in groups:
            order.append(key)
        groups[key][impl] = (name, res[name])
    return groups, order


def write_introduction(w, ctx):
    w("# Benchmarks")
    w("")
    w("Each member of the library measured beside the libraries a host would otherwise use, in one")
    w("run of `corvant_bench` on the same inputs. Written by `scripts/bench` (Release build,")
    reps = ctx.get("corvant_repetitions", "5")
    w(f"median of {reps} repetitions). A ratio is this library's median throughput divided by the peer's;")
    w("above 1 this library is faster. Goals are the minimum ratios the library aims for; a row")
    w("short of its goal says **short**.")
    w("")
    w("## Machine")
    w("")
    w(f"- CPU: {cpu_model()}")
    w(f"- Cores: {ctx.get('num_cpus', os.cpu_count())} (as the benchmark library counts them), "
      f"{ctx.get('mhz_per_cpu', '?')} MHz")
    w(f"- System: {platform.system()} {platform.release()} {platform.machine()}")
    w(f"- Date of the run: {ctx.get('date', '?')}")
    if ctx.get("library_build_type") == "debug":
        w("- The Debian build of Google Benchmark calls itself a debug build; that concerns its own")
        w("  bookkeeping between iterations, not the code measured, and every row shares it.")
    w("")


def write_failures(w, res):
    errors = [(n, r["error"]) for n, r in res.items() if "error" in r]
    if errors:
        w("## Failed benchmarks")
        w("")
        for n, e in errors:
            w(f"- `{n}`: {e}")
        w("")


def comparisons(groups, order):
    """Ours against each peer on each input.

    Returns the rows (member, input, ours, peer, peer's result, ratio, goal),
    the summary (member, peer) -> [worst ratio, goal, inputs, inputs short]
    and the run names that took part."""
    rows = []
    summary = OrderedDict()
    compared = set()
    for key in order:
        member, inp = key
        impls = groups[key]
        ours = [i for i in impls if is_ours(i)]
        if not ours:
            continue
        our_name, our = impls[ours[0]]
        if "error" in our:
            continue
        compared.add(our_name)
        for impl, (name, r) in impls.items():
            if is_ours(impl) or is_our_variant(impl) or "error" in r:
                continue
            compared.add(name)
            ratio = our["throughput"] / r["throughput"] if r["throughput"] else float("inf")
            goal = goal_for(member, impl, inp)
            rows.append((member, inp, our, impl, r, ratio, goal))
            s = summary.setdefault((member, impl), [ratio, goal, 0, 0])
            s[0] = min(s[0], ratio)
            s[2] += 1
            if goal is not None and ratio < goal:
                s[3] += 1
    return rows, summary, compared


def write_summary(w, summary):
    if not summary:
        return
    w("## Summary")
    w("")
    w("The worst ratio of each member against each peer over all its inputs.")
    w("")
    w("| member | peer | worst ratio | goal | inputs short / measured |")
    w("|---|---|---:|---:|---|")
    for (member, impl), (worst, goal, n, short) in summary.items():
        g = f">= {goal:g}x" if goal is not None else "-"
        if goal is None:
            verdict = f"{n} measured, no goal"
        else:
            verdict = "met" if short == 0 else f"**short** on {short} / {n}"
            reason = short_reason(member, impl) if short else None
            if reason:
                verdict += f": {reason}"
        w(f"| `{member}` | {impl} | {ratio_text(worst)} | {g} | {verdict} |")
    w("")


def write_per_input(w, rows):
    if not rows:
        return
    w("## Member against peer, per input")
    w("")
    w("| member | input | this library | peer | peer's throughput | ratio | goal |")
    w("|---|---|---:|---|---:|---:|---|")
    for member, inp, our, impl, r, ratio, goal in rows:
        if goal is None:
            g = "-"
        else:
            g = f">= {goal:g}x " + ("met" if ratio >= goal else "**short**")
        w(f"| `{member}` | {inp or '-'} | {human(our['throughput'], our['unit'])} | {impl} | "
          f"{human(r['throughput'], r['unit'])} | {ratio_text(ratio)} | {g} |")
    w("")


def size_series(res):
    """(member, impl, kind of input) -> [(size, seconds)] of the sized inputs."""
    series = defaultdict(list)
    for name, r in res.items():
        if "error" in r:
            continue
        member, impl, rest = parse_name(name)
        kind, size = split_size(rest)
        if size is not None:
            series[(member, impl, kind)].append((size, r["seconds"]))
    return series


def write_growth(w, series):
    """Growth from the smallest to the largest input of the same kind."""
    growth = []
    for (member, impl, kind), points in sorted(series.items(), key=lambda e: (e[0][0].lower(), e[0][2], e[0][1])):
        if len(points) < 2:
            continue
        points.sort()
        (s0, t0), (s1, t1) = points[0], points[-1]
        if t0 <= 0:
            continue
        per_byte = (t1 / s1) / (t0 / s0)
        growth.append((member, impl, kind, s0, t0, s1, t1, per_byte))
    if not growth:
        return
    w("## Growth from the smallest to the largest input")
    w("")
    w("Time per call of this library at both sizes, and the cost per byte at the large size")
    w("relative to the small one: about 1 for a linear cost (below 1 when fixed costs fade), far")
    w("above 1 for a cost that grows faster than the input. The peers' figure of the same kind")
    w("follows for comparison.")
    w("")
    w("| member | input | small | time | large | time | per-byte cost, large / small | peers |")
    w("|---|---|---:|---:|---:|---:|---:|---|")
    peers = defaultdict(list)
    for member, impl, kind, s0, t0, s1, t1, per_byte in growth:
        if impl not in OURS:
            peers[(member, kind)].append(f"{impl} {per_byte:.2f}")
    for member, impl, kind, s0, t0, s1, t1, per_byte in growth:
        if impl not in OURS:
            continue
        w(f"| `{member}` | {kind or '-'} | {size_name(s0)} | {human_time(t0)} | "
          f"{size_name(s1)} | {human_time(t1)} | {per_byte:.2f} | {', '.join(peers[(member, kind)]) or '-'} |")
    w("")


def write_cost_per_byte(w, series):
    """Every size of a series of three or more: the cost per byte at each."""
    long_series = [(key, sorted(points)) for key, points in series.items()
                   if key[1] in OURS and len(points) >= 3]
    if not long_series:
        return
    long_series.sort(key=lambda e: (e[0][0].lower(), e[0][2]))
    sizes = sorted({size for _, points in long_series for size, _ in points})
    w("## Cost per byte from 1 KiB to 64 MiB")
    w("")
    w("This library's time per byte (ns) at each size of the growth series. Up to 1 MiB the")
    w("text stays in the caches; at 8 and 64 MiB it comes from memory (the last-level cache")
    w("holds 32 MiB), so members that do little per byte become bound by memory bandwidth.")
    w("")
    w("| member | input | " + " | ".join(size_name(n) for n in sizes) + " | largest / smallest |")
    w("|---|---|" + "---:|" * len(sizes) + "---:|")
    for (member, impl, kind), points in long_series:
        per = {size: t / size * 1e9 for size, t in points}
        cells = [f"{per[n]:.3g}" if n in per else "-" for n in sizes]
        first, last = points[0], points[-1]
        ratio = (last[1] / last[0]) / (first[1] / first[0]) if first[1] > 0 else float("nan")
        w(f"| `{member}` | {kind or '-'} | " + " | ".join(cells) + f" | {ratio:.2f} |")
    w("")


def write_others(w, res, compared):
    others = sorted(((n, r) for n, r in res.items() if n not in compared and "error" not in r),
                    key=lambda e: e[0].lower())
    if not others:
        return
    w("## Other measurements")
    w("")
    w("Benchmarks without a counterpart of this library on the same input.")
    w("")
    w("| benchmark | median time | throughput |")
    w("|---|---:|---:|")
    for n, r in others:
        w(f"| `{n}` | {human_time(r['seconds'])} | {human(r['throughput'], r['unit'])} |")
    w("")


def report(data, out_path):
    res = results(data)
    groups, order = grouped(res)
    rows, summary, compared = comparisons(groups, order)
    series = size_series(res)

    lines = []
    w = lines.append
    write_introduction(w, data.get("context", {}))
    write_failures(w, res)
    write_summary(w, summary)
    write_per_input(w, rows)
    write_growth(w, series)
    write_cost_per_byte(w, series)
    write_others(w, res, compared)
    w("Reproduce: `scripts/bench` (writes this file), or build with")
    w("`cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCORVANT_BUILD_BENCH=ON` and run")
    w("`build-bench/bench/corvant_bench`.")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def check(data):
    failed = [b for b in data.get("benchmarks", []) if b.get("error_occurred")]
    for b in failed:
        print(f"benchmark failed: {b['name']}: {b.get('error_message', '')}", file=sys.stderr)
    if not data.get("benchmarks"):
        print("no benchmark ran", file=sys.stderr)
        return 1
    return 1 if failed else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        return check(load(argv[2]))
    if len(argv) == 3:
        data = load(argv[1])
        report(data, argv[2])
        return check(data)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
