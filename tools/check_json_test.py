#!/usr/bin/env python3
# `misadose-data check --format json` as a data repository's own checks read
# it: Python's json parses the whole output, and each finding is an object
# with its file, its byte offset or source line, the column where one is
# known, its incident, its field, its severity and its message; trouble is
# one object naming it; every output is valid against the published schema.
# Usage: check_json_test.py TOOL SAMPLE_SOURCE WORK_DIR SCHEMA
import json
import os
import shutil
import subprocess
import sys

tool, sample, work, schema_path = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)

JSON_TYPES = {"array": list, "object": dict, "string": str, "null": type(None)}


def schema_errors(value, node, where="$"):
    """The ways `value` breaks `node`, a schema of the few keywords the
    findings schema uses; empty when it holds."""
    if "$ref" in node:
        name = node["$ref"].removeprefix("#/$defs/")
        return schema_errors(value, schema["$defs"][name], where)
    errors = []
    if "type" in node:
        types = node["type"] if isinstance(node["type"], list) else [node["type"]]
        is_int = isinstance(value, int) and not isinstance(value, bool)
        if not any(is_int if t == "integer" else isinstance(value, JSON_TYPES[t]) for t in types):
            return ["%s: %r is not %s" % (where, value, node["type"])]
    if "enum" in node and value not in node["enum"]:
        errors.append("%s: %r not in %r" % (where, value, node["enum"]))
    if "minimum" in node and isinstance(value, int) and value < node["minimum"]:
        errors.append("%s: %r below %r" % (where, value, node["minimum"]))
    if isinstance(value, list) and "items" in node:
        for i, item in enumerate(value):
            errors += schema_errors(item, node["items"], "%s[%d]" % (where, i))
    if isinstance(value, dict):
        for key in node.get("required", []):
            if key not in value:
                errors.append("%s: %s missing" % (where, key))
        properties = node.get("properties", {})
        for key, item in value.items():
            if key in properties:
                errors += schema_errors(item, properties[key], where + "." + key)
            elif node.get("additionalProperties") is False:
                errors.append("%s: %s not allowed" % (where, key))
    if "oneOf" in node:
        holding = [n for n in node["oneOf"] if not schema_errors(value, n, where)]
        if len(holding) != 1:
            errors.append("%s: holds %d of oneOf, not 1" % (where, len(holding)))
    if "anyOf" in node and all(schema_errors(value, n, where) for n in node["anyOf"]):
        errors.append("%s: holds none of anyOf" % where)
    if "not" in node and not schema_errors(value, node["not"], where):
        errors.append("%s: holds what it must not" % where)
    return errors


# The schema turns away what is not a finding, so that it tells.
for bad in [[{"file": "a", "incident": None, "field": None}],
            [{"file": "a", "offset": 1, "incident": None, "field": None, "message": "m"}],
            [{"folder": "d", "file": "a", "line": 1, "offset": 1, "incident": None, "field": None, "message": "m"}],
            [{"file": "a", "line": 0, "incident": None, "field": None, "message": "m"}],
            [{"file": "a", "line": 1, "incident": None, "field": None, "message": "m", "severity": "bad"}],
            [{"file": "a", "line": 1, "incident": None, "field": None, "message": "m", "extra": 1}],
            {"error": 3}, {"error": "x", "findings": []}, "text"]:
    expect_bad = schema_errors(bad, schema)
    if not expect_bad:
        failures.append("the schema takes %r" % bad)


def expect(what, ok):
    if not ok:
        failures.append(what)


def check(*args, format_word="json"):
    run = subprocess.run([tool, "check", "--format", format_word, *args], capture_output=True)
    try:
        findings = json.loads(run.stdout.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        sys.exit("check %s: not JSON (%s):\n%r" % (" ".join(args), e, run.stdout))
    for error in schema_errors(findings, schema):
        failures.append("check %s: %s" % (" ".join(args), error))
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
    keys = ["folder", "file", "offset", "column", "incident", "field", "severity", "message"]
    if "column" not in f:
        keys.remove("column")
    expect("keys of %r" % f, list(f.keys()) == keys)
    expect("the folder of %r" % f, f.get("folder") == folder)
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

# Several folders and sources in one run: one array, each finding with
# where it is; the format's name in any case.
code, findings = check(folder, source, sample, format_word="JSON")
expect("a folder and sources: exit 1, got %d" % code, code == 1)
expect("a folder and sources: the findings of each, got %r" % findings,
       {f.get("folder", f["file"]) for f in findings} == {folder, source, sample})

# Trouble is a JSON object too, exit 2, named as what it is.
fifo = os.path.join(work, "fifo.toml")
os.mkfifo(fifo)
trouble = [
    ([os.path.join(work, "nope")], "cannot read %s: No such file or directory" % os.path.join(work, "nope")),
    ([os.path.join(work, "nope.toml")], "cannot read %s: No such file or directory" % os.path.join(work, "nope.toml")),
    ([fifo], "cannot read %s: a FIFO, not a regular file" % fifo),
    ([sample, os.path.join(work, "nope")], "cannot read %s: No such file or directory" % os.path.join(work, "nope")),
    ([], "PATH is required"),
    ([sample, "--bogus"], "unknown option '--bogus'"),
]
for args, message in trouble:
    code, out = check(*args)
    expect("%r: exit 2, got %d" % (args, code), code == 2)
    expect("%r: the error %r, got %r" % (args, message, out), out == {"error": message})

if failures:
    sys.exit("\n".join(failures))
