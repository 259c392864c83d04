#!/usr/bin/env python3
"""The Debian package as a user meets it: built from the build tree, checked by lintian, installed with
apt, run (version, a rendered bar, the window clicking on the JACK dummy server), and purged again,
leaving no file of its own behind. The machine is left as it was also when a check fails.

Usage: package_test.py BUILD_DIR SOURCE_DIR
Exit status 77 (skipped) without root, apt-get, dpkg-deb, cpack or lintian, without Xvfb or a JACK
server, in a sanitizer build, or where the package is installed already (a user's install is not touched).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_window as e2e  # noqa: E402

SKIP = 77
PACKAGE = "taktolino"
check = e2e.check


def run(*args, timeout=120, **kwargs):
    return subprocess.run(args, timeout=timeout, capture_output=True, text=True, **kwargs)


def installed_already():
    status = run("dpkg-query", "-W", "-f=${Status}", PACKAGE).stdout
    return "installed" in status.split()


def build_package(build_dir, work):
    """The .deb of the build tree, made by CPack as `make package` makes it, into `work`."""
    made = run("cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", work, timeout=240)
    debs = [f for f in os.listdir(work) if f.endswith(".deb")]
    if not check(made.returncode == 0 and len(debs) == 1, f"cpack made one .deb ({debs})"):
        print(made.stdout + made.stderr)
        return None
    return os.path.join(work, debs[0])


def field(deb, name):
    return run("dpkg-deb", "-f", deb, name).stdout.strip()


def check_package_file(deb, work):
    version, arch = field(deb, "Version"), field(deb, "Architecture")
    check(os.path.basename(deb) == f"{PACKAGE}_{version}_{arch}.deb", f"file name {os.path.basename(deb)}")
    depends = [d.strip().split()[0] for d in field(deb, "Depends").split(",") if d.strip()]
    # Computed from the binary: the libraries it links; named by hand: the translations it loads.
    for needed in ("libqt6widgets6", "libportaudio2", "libjack-jackd2-0", "libpugixml1v5", "qt6-translations-l10n"):
        check(needed in depends, f"depends on {needed}")
    # lintian leaves its cache of ELF facts in the temporary folder: this one goes with the work folder.
    scratch = os.path.join(work, "lintian")
    os.makedirs(scratch)
    lintian = run("lintian", "--fail-on", "error", "--tag-display-limit", "0", deb, timeout=240,
                  env=dict(os.environ, TMPDIR=scratch))
    check(lintian.returncode == 0, "lintian finds no error")
    if lintian.stdout.strip():
        print("lintian:\n" + lintian.stdout.strip())
    return version


def apt(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run("apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120", *args, env=env, timeout=240)


def check_installed(version, sounds, work):
    listed = run("dpkg", "-L", PACKAGE).stdout.split("\n")
    for path in ("/usr/bin/taktolino", "/usr/share/man/man1/taktolino.1.gz",
                 "/usr/share/doc/taktolino/copyright", "/usr/share/doc/taktolino/changelog.gz",
                 "/usr/share/applications/org.taktolino.Taktolino.desktop",
                 "/usr/share/icons/hicolor/scalable/apps/org.taktolino.Taktolino.svg"):
        check(path in listed, f"the package holds {path}")
    # Started by name through PATH, as the desktop menu does.
    env = dict(os.environ, PATH="/usr/bin:/bin")
    printed = run("taktolino", "--version", env=env, cwd=work).stdout.strip()
    check(printed == f"Taktolino {version}", f"--version prints the package's version ({printed!r})")
    manual = run("man", "-P", "cat", "taktolino", env=dict(env, MANWIDTH="80"), cwd=work)
    check(manual.returncode == 0 and "--render" in manual.stdout, "man taktolino shows the manual page")

    wav = os.path.join(work, "bar.wav")
    rendered = run("taktolino", "--render", wav, "--bpm", "120", "--bars", "1", env=env, cwd=work)
    if check(rendered.returncode == 0 and os.path.exists(wav), f"--render wrote one bar ({rendered.stderr!r})"):
        onsets = e2e.click_onsets(e2e.read_wav(wav), sounds)
        check([(frame, kind) for frame, kind in onsets] ==
              [(0, "ClickHigh"), (22050, "ClickLow"), (44100, "ClickLow"), (66150, "ClickLow")],
              f"the rendered bar clicks on frames 0, 22050, 44100, 66150, beat 1 accented ({onsets})")


def check_window(jack, sounds):
    """The installed window under Xvfb on the JACK dummy server: heard clicking exact, closed by SIGTERM."""
    with e2e.Xvfb() as x:
        p = e2e.Program(None, x.display, jack_server=jack, native_windows=True, installed="/usr/bin/taktolino")
        try:
            before = set(e2e.jack_output_ports(p.env))
            if not check(p.start() is not None, "the installed window is shown"):
                print(p.stderr())
                return
            time.sleep(1.0)  # the stream opens after the window shows
            ports = [port for port in e2e.jack_output_ports(p.env) if port not in before]
            if check(len(ports) == 2, f"its two JACK output ports appear ({ports})"):
                p.keys("shift+Right", "Up")  # 130 BPM, 3/4
                e2e.check_clicks_at_130_in_3_4(p, ports, sounds, sanitized=False)
            p.process.send_signal(signal.SIGTERM)
            p.check_exit("closed by SIGTERM")
            check(os.path.exists(os.path.join(p.root, "config", "taktolino", "taktolino.ini")),
                  "the settings went into the configuration folder")
        finally:
            p.cleanup()


def main():
    build_dir, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if os.geteuid() != 0:
        print("not root: the package is not installed here: skipped")
        return SKIP
    for tool in ("apt-get", "dpkg-deb", "cpack", "lintian", "man"):
        if not shutil.which(tool):
            print(f"{tool} not found: skipped")
            return SKIP
    if e2e.sanitizer_build(build_dir):
        print("sanitizer build: the package is made from the plain build: skipped")
        return SKIP
    if installed_already():
        print(f"{PACKAGE} is installed on this machine: left alone, skipped")
        return SKIP
    jack = e2e.jack_server_for(("Xvfb", "xdotool", "jack_rec", "jack_lsp"))
    if not jack:
        return SKIP
    sounds = e2e.click_sounds(source)

    with tempfile.TemporaryDirectory(prefix="taktolino-package-") as work:
        deb = build_package(build_dir, os.path.join(work, "deb"))
        if not deb:
            return 1
        version = check_package_file(deb, work)
        contents = [line.split(None, 5)[5].lstrip(".").split(" -> ")[0].rstrip("/") or "/"
                    for line in run("dpkg-deb", "-c", deb).stdout.splitlines()]
        there_before = {path for path in contents if os.path.lexists(path)}
        listed = []
        try:
            installed = apt("install", "--no-install-recommends", deb)
            if check(installed.returncode == 0, "apt-get installs the package"):
                listed = [path for path in run("dpkg", "-L", PACKAGE).stdout.split("\n") if path]
                check_installed(version, sounds, work)
                check_window(jack, sounds)
        finally:
            purged = apt("purge", PACKAGE)
        if not check(purged.returncode == 0 and not installed_already(), "apt-get purge removes the package"):
            print(purged.stdout + purged.stderr)
        left = [path for path in listed if path not in there_before and os.path.lexists(path)]
        check(bool(listed) and not left, f"no file of the package is left after the purge ({left})")

    return e2e.verdict()


if __name__ == "__main__":
    sys.exit(main())
