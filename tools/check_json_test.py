#!/usr/bin/env python3
# `misadose-data check --format json` as a data repository's own checks read
# it: Python's json parses the whole output, and each finding is an object
# with its file, its byte offset or source line, the column where one is
# known, its incident, its field, its severity and its message. Usage: check_json_test.py TOOL SAMPLE_SOURCE WORK_DIR
import json
import os
import shutil
import subprocess
import sys

tool, sample, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def expect(what, ok):
    if not ok:
        failures.append(what)


def check(*args):
    run = subprocess.run([tool, "check", "--format", "json", *args], capture_output=True)
    try:
        findings = json.loads(run.stdout.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        sys.exit("check %s: not JSON (%s):\n%r" % (" ".join(args), e, run.stdout))
    return run.returncode, findings


folder = os.path.join(work, "set")
subprocess.run([tool, "build", sample, folder], check=True, capture_output=True)
code, findings = check(folder)
expect("a clean set: exit 0, got %d" % code, code == 0)
expect("a clean set: no findings, got %r" % findings, findings == [])

# The fixture: tox.cdx's entry of incident 3 is not a number (damage), a
# line feed lies in the first line of incident 2's first toxicity (a note:
# the program skips it), and sortref.cdf is missing (damage).
with open(os.path.join(folder, "tox.cdx"), "r+b") as f:
    f.seek(2 + 9 * 2)
    f.write(b"12x45")
with open(os.path.join(folder, "tox.cdx"), "rb") as f:
    f.seek(2 + 9 * 1)
    incident2 = int(f.read(5))
line_feed_at = incident2 + 5 + 10
with open(os.path.join(folder, "tox.cdf"), "r+b") as f:
    f.seek(line_feed_at)
    f.write(b"\n")
os.remove(os.path.join(folder, "sortref.cdf"))

code, findings = check(folder)
expect("findings: exit 1, got %d" % code, code == 1)
expect("findings: a list of objects", isinstance(findings, list) and all(isinstance(f, dict) for f in findings))
for f in findings:
    keys = ["file", "offset", "column", "incident", "field", "severity", "message"]
    if "column" not in f:
        keys.remove("column")
    expect("keys of %r" % f, list(f.keys()) == keys)
    expect("severity of %r" % f, f.get("severity") == ("note" if f.get("file") == "tox.cdf" else "damage"))
by_file = {f["file"]: f for f in findings}
expect("three findings, one a file: %r" % findings, len(findings) == 3 and len(by_file) == 3)
index = by_file.get("tox.cdx", {})
expect("tox.cdx: %r" % index, index.get("offset") == 2 + 9 * 2 and index.get("incident") == 3
       and index.get("field") == "offset" and index.get("message") == "incident 3: offset is not a number: '12x45'")
lf = by_file.get("tox.cdf", {})
expect("tox.cdf: %r" % lf, lf.get("offset") == line_feed_at and lf.get("incident") == 2
       and lf.get("field") == "entry 1 line 1" and "holds a line feed" in lf.get("message", "")
       and lf.get("column") == 11)
missing = by_file.get("sortref.cdf", {})
expect("sortref.cdf: %r" % missing, missing.get("offset") == 0 and missing.get("incident") is None
       and missing.get("field") is None
       and missing.get("message") == "cannot be opened: No such file or directory")

# A source: each error at its line, with the incident its field names.
source = os.path.join(work, "bad.toml")
with open(source, "w", encoding="utf-8") as f:
    f.write('[incident.1]\ncases = 123456\n')
code, findings = check(source)
expect("a bad source: exit 1, got %d" % code, code == 1)
for f in findings:
    expect("keys of %r" % f, list(f.keys()) == ["file", "line", "incident", "field", "severity", "message"])
    expect("a source error is damage: %r" % f, f.get("severity") == "damage")
by_field = {f.get("field"): f for f in findings}
cases = by_field.get("incident.1.cases", {})
expect("the error of the cases: %r" % cases, cases.get("file") == source and cases.get("line") == 2
       and cases.get("incident") == 1 and cases.get("message", "").startswith("123456 does not fit"))
missing = by_field.get("incident.7", {})
expect("a missing incident: %r" % missing, missing.get("line") == 1 and missing.get("incident") == 7)
references = by_field.get("references", {})
expect("an error of no incident has null: %r" % references,
       "references" in by_field and references.get("incident") is None)
# The sample source builds: only notes, each a time its timeline draws at
# another column; --strict fails on them.
code, findings = check(sample)
expect("the sample source: exit 0, got %d" % code, code == 0)
expect("the sample source: notes only, on timelines: %r" % findings[:3],
       len(findings) > 0 and all(f.get("severity") == "note" and ".timeline." in f.get("field", "")
                                 and isinstance(f.get("column"), int) and " is drawn " in f.get("message", "")
                                 for f in findings))
run = subprocess.run([tool, "check", "--strict", "--format", "json", sample], capture_output=True)
expect("the sample source with --strict: exit 1, got %d" % run.returncode, run.returncode == 1)

# A carriage return in a built set is a note: exit 0, and 1 with --strict.
cr_folder = os.path.join(work, "cr")
subprocess.run([tool, "build", sample, cr_folder], check=True, capture_output=True)
with open(os.path.join(cr_folder, "sortref.cdf"), "r+b") as f:
    f.seek(78 * 4 + 3)
    f.write(b"\r")
code, findings = check(cr_folder)
expect("a carriage return: exit 0, got %d" % code, code == 0)
expect("a carriage return: one note at column 4: %r" % findings,
       len(findings) == 1 and findings[0].get("severity") == "note" and findings[0].get("column") == 4
       and findings[0].get("offset") == 78 * 4 + 3)
code, findings = check("--strict", cr_folder)
expect("a carriage return with --strict: exit 1, got %d" % code, code == 1)

if failures:
    sys.exit("\n".join(failures))
