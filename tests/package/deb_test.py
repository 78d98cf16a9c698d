"""The Debian package, built from this tree by CPack into a temporary folder: its control
fields, its files, what its program links and draws, its manual page, changelog and bash
completion, and lintian's verdict.

deb_test.py CPACK BUILD_DIR SOURCE_DIR VERSION ZEMBRA
Exits 77 (skipped) when lintian is not installed."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

cpack, build, source, version, zembra = sys.argv[1:6]
if not shutil.which("lintian") or not shutil.which("dpkg-shlibdeps"):
    print("SKIPPED: lintian or dpkg-shlibdeps (dpkg-dev) is not installed")
    sys.exit(77)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def run(*args, **kwargs):
    kwargs.setdefault("timeout", 120)
    return subprocess.run(list(args), capture_output=True, text=True, **kwargs)


def field_packages(value):
    """The package names of a Depends-style field, without versions."""
    return {re.sub(r"\s*\(.*\)", "", p).strip() for p in value.split(",") if p.strip()}


tmp = tempfile.mkdtemp(prefix="zembra-deb-")
try:
    r = run(cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", tmp)
    assert r.returncode == 0, r.stdout + r.stderr
    arch = run("dpkg", "--print-architecture").stdout.strip()
    deb = os.path.join(tmp, "zembra_%s_%s.deb" % (version, arch))
    assert os.path.isfile(deb), "no %s among %s" % (deb, os.listdir(tmp))

    # The version is the program's own: the one -v prints.
    banner = run(zembra, "-v").stdout
    m = re.match(r"\n\nZEMBRA v(\S+) - ", banner)
    check(m and m.group(1) == version, "banner %r does not carry version %s" % (banner, version))

    def field(name):
        return run("dpkg-deb", "-f", deb, name).stdout.strip()

    for name, want in [("Package", "zembra"), ("Version", version), ("Architecture", arch),
                       ("Section", "graphics"), ("Priority", "optional")]:
        check(field(name) == want, "%s is %r, not %r" % (name, field(name), want))
    check(field("Maintainer") != "", "no Maintainer")
    check(field("Description").startswith("bar, scatter and line charts"),
          "Description: %r" % field("Description"))
    depends = field_packages(field("Depends"))
    recommends = field_packages(field("Recommends"))
    suggests = field_packages(field("Suggests"))
    # What is opened only when asked for is recommended or suggested, never a dependency.
    on_demand = {"libsdl2-2.0-0", "libsixel1", "libcairo2", "fonts-dejavu-core"}
    check(recommends == {"libsdl2-2.0-0", "libcairo2", "fonts-dejavu-core"},
          "Recommends: %s" % sorted(recommends))
    check(suggests == {"libsixel1"}, "Suggests: %s" % sorted(suggests))
    check(not depends & on_demand, "Depends names a library opened on demand: %s" % sorted(depends))

    # Files: exactly these, owned by root, with Debian's modes.
    listing = run("dpkg-deb", "-c", deb).stdout.splitlines()
    files, dirs = {}, set()
    for line in listing:
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        check(owner == "root/root", "%s is owned by %s" % (path, owner))
        if mode.startswith("d"):
            dirs.add(path)
            check(mode == "drwxr-xr-x", "folder %s has mode %s" % (path, mode))
        else:
            files[path] = mode
    doc = "./usr/share/doc/zembra"
    want = {"./usr/bin/zembra", "./usr/share/man/man1/zembra.1.gz",
            "./usr/share/bash-completion/completions/zembra", doc + "/README.md",
            doc + "/copyright", doc + "/changelog.gz"}
    examples = os.path.join(source, "examples")
    for folder, _, names in os.walk(examples):
        rel = os.path.relpath(folder, examples)
        want |= {"./" + os.path.normpath(os.path.join(doc, "examples", rel, n)) for n in names}
    check(set(files) == want, "files missing: %s; files not expected: %s" %
          (sorted(want - set(files)), sorted(set(files) - want)))
    check(files.get("./usr/bin/zembra") == "-rwxr-xr-x",
          "usr/bin/zembra has mode %s" % files.get("./usr/bin/zembra"))
    for path, mode in files.items():
        if path != "./usr/bin/zembra":
            check(mode == "-rw-r--r--", "%s has mode %s" % (path, mode))

    root = os.path.join(tmp, "root")
    r = run("dpkg-deb", "-x", deb, root)
    assert r.returncode == 0, r.stderr
    program = os.path.join(root, "usr", "bin", "zembra")

    # Depends covers every library the program links, and it links none of the
    # libraries it opens on demand.
    needed = re.findall(r"NEEDED\s+(\S+)", run("objdump", "-p", program).stdout)
    check(needed, "objdump found no NEEDED entry")
    ldd = run("ldd", program).stdout
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", ldd, re.M))
    resolved.update({os.path.basename(p): p for p in re.findall(r"^\s*(/\S+) \(", ldd, re.M)})
    for soname in needed:
        check(not re.match(r"lib(SDL2|sixel|cairo)", soname), "the program links %s" % soname)
        if not check(soname in resolved, "ldd does not find %s" % soname):
            continue
        owner = run("dpkg", "-S", resolved[soname])
        if owner.returncode != 0:  # merged /usr: dpkg knows the file by its other name
            owner = run("dpkg", "-S", os.path.realpath(resolved[soname]))
        pkg = owner.stdout.split(":")[0]
        check(pkg in depends, "%s comes from %s, which Depends (%s) lacks" %
              (soname, pkg, sorted(depends)))

    # The packaged program runs from another folder and draws what the tested one draws.
    env = dict(os.environ, FG_DISPLAY="RAM")
    chart = os.path.join(root, "usr", "share", "doc", "zembra", "examples", "sales_by_region.txt")
    elsewhere = os.path.join(tmp, "elsewhere")
    os.mkdir(elsewhere)
    r = run(program, chart, "packaged.png", cwd=elsewhere, env=env, stdin=subprocess.DEVNULL)
    check(r.returncode == 0, "the packaged program failed: %s %s" % (r.stdout, r.stderr))
    r = run(zembra, chart, "built.png", cwd=elsewhere, env=env, stdin=subprocess.DEVNULL)
    assert r.returncode == 0, r.stdout + r.stderr
    with open(os.path.join(elsewhere, "built.png"), "rb") as a:
        built = a.read()
    packaged_png = os.path.join(elsewhere, "packaged.png")
    if os.path.exists(packaged_png):
        with open(packaged_png, "rb") as b:
            check(b.read() == built, "the packaged program's picture differs from the build's")
    check(run(program, "-v").stdout == banner, "the packaged program prints another banner")

    # Manual page: docs/zembra.1, compressed, naming the package's version.
    with gzip.open(os.path.join(root, "usr", "share", "man", "man1", "zembra.1.gz"), "rb") as f:
        page = f.read()
    with open(os.path.join(source, "docs", "zembra.1"), "rb") as f:
        check(page == f.read(), "the packaged manual page is not docs/zembra.1")
    th = re.search(rb'^\.TH ZEMBRA 1 "[^"]*" "ZEMBRA ([^"]+)"', page, re.M)
    check(th and th.group(1).decode() == version,
          "the manual page's .TH names version %s, not %s" % (th and th.group(1), version))
    with gzip.open(os.path.join(root, doc[2:], "changelog.gz"), "rt") as f:
        first = f.readline()
    check(first.startswith("zembra (%s) " % version), "changelog begins %r" % first)

    # Lintian finds no error; its warnings are shown.
    r = run("lintian", "--fail-on", "error", deb)
    print(r.stdout.strip() or "lintian: no tags")
    check(r.returncode == 0, "lintian reports errors (status %d)" % r.returncode)
    check(not re.search(r"^E: ", r.stdout, re.M), "lintian reports errors")

    # Bash completion, in a folder of sample files.
    names = os.path.join(tmp, "names")
    os.mkdir(names)
    os.mkdir(os.path.join(names, "sub"))
    for n in ["a.txt", "GRAPH.ME", "data.csv", "data.TSV", "pic.png", "pic.MSP", "out.svg",
              "out.pdf", "moves.keys", "notes.doc", "photo.jpg"]:
        open(os.path.join(names, n), "w").close()
    script = os.path.join(source, "packaging", "bash-completion", "zembra")
    options = "--describe --help --text --version --watch --width= -h -q -v"
    charts = "GRAPH.ME a.txt data.TSV data.csv sub"
    second = "a.txt moves.keys out.pdf out.svg pic.MSP pic.png sub"
    cases = [
        (["-"], options),
        (["--w"], "--watch --width="),
        ([""], charts),
        (["d"], "data.TSV data.csv"),
        (["-q", ""], charts),
        (["-", ""], second),
        (["a.txt", ""], second),
        (["-q", "a.txt", "-q", ""], second),
        (["--watch", "a.txt", ""], second),
        (["a.txt", "pic.png", ""], ""),
        (["--text", "a.txt", ""], ""),
        (["--describe", "data.csv", ""], ""),
        (["--text", "--width", "=", "80", ""], charts),
        (["--text", "--width", "=", ""], ""),
        (["--width", "="], ""),
    ]
    for words, want in cases:
        cword = len(words)
        quoted = " ".join("'%s'" % w for w in ["zembra"] + words)
        r = run("bash", "--norc", "--noprofile", "-c",
                'source "$1"; COMP_WORDS=(%s); COMP_CWORD=%d; _zembra; '
                'printf "%%s\\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "; '
                'complete -p zembra' % (quoted, cword), "bash", script, cwd=names)
        lines = r.stdout.splitlines()
        got = lines[0].strip() if lines else ""
        check(r.returncode == 0 and got == want,
              "completing %s gives %r, not %r %s" % (words, got, want, r.stderr))
        check(len(lines) > 1 and lines[1] == "complete -F _zembra zembra",
              "the script does not register _zembra for zembra: %r" % r.stdout)
finally:
    shutil.rmtree(tmp, ignore_errors=True)

if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("package checks passed")
