#!/usr/bin/env bash
# Tries the README's two commands as a new user would, on fresh minimal
# Debian systems: each release is built with debootstrap --variant=minbase
# into a temporary folder, gets this tree (the files git knows, as they are
# now), and then, in order:
#   - the static programs of the tarball, given one, run before anything is installed;
#   - root runs ./scripts/run.sh --version from a clone in a private folder, with the
#     package lists emptied (it fetches them and installs what building needs);
#   - a new user runs ./scripts/test.sh from a clone in a private folder of their own, with
#     the lists emptied again: it prints one install line, which root runs; then the user's
#     ./scripts/test.sh passes;
#   - the user's ./scripts/run.sh starts the utility in the user's folder on a
#     pseudo-terminal, and SAVE writes TEMP.FIL there and runs the WRTSET.EXE built beside it;
#   - root's ./scripts/test.sh passes from its private clone.
# The releases run side by side, each on its own share of the processors.
# Everything mounted is unmounted and everything made is removed at the end,
# also on a failure or an interrupt. Where it cannot run (not root, no
# debootstrap, no mirror) it says so in one line and exits with status 0.
#   scripts/fresh-machines.sh [--tarball FILE] [RELEASE...]     (bookworm trixie by default)
# VSW_FRESH_MIRROR overrides the mirror, which is otherwise the first Debian
# archive the machine's own apt sources name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

tarball=
releases=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --tarball)
      tarball=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
      shift 2
      ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "fresh-machines: unknown option '$1'" >&2
      exit 2
      ;;
    *)
      releases+=("$1")
      shift
      ;;
  esac
done
[[ ${#releases[@]} -gt 0 ]] || releases=(bookworm trixie)

not_run() {
  echo "*** fresh-machines: NOT RUN: $* ***" >&2
  exit 0
}

[[ $(id -u) -eq 0 ]] || not_run "needs root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || not_run "debootstrap is not installed (apt-get install debootstrap)"

# The first archive of Debian's own packages in the machine's apt sources.
mirror=${VSW_FRESH_MIRROR:-}
if [[ -z $mirror ]]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' | grep -E '/debian/?$' | head -n1 || true)
  if [[ -z $mirror ]]; then
    mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs: *//p' | tr ' ' '\n' |
      grep -E '/debian/?$' | head -n1 || true)
  fi
fi
[[ -n $mirror ]] || not_run "no Debian archive in /etc/apt/sources.list*; set VSW_FRESH_MIRROR"
for release in "${releases[@]}"; do
  [[ -e /usr/share/debootstrap/scripts/$release ]] || not_run "this debootstrap does not know $release"
  if command -v curl >/dev/null; then
    curl -fsS --max-time 30 -o /dev/null "${mirror%/}/dists/$release/Release" 2>/dev/null ||
      not_run "the mirror $mirror does not answer for $release"
  fi
done

base=${VSW_FRESH_TMPDIR:-/var/tmp}
work=$(mktemp -d "$base/vsw-fresh.XXXXXX")
pids=()

# Unmounts everything under a system, deepest first, and then removes it;
# nothing is removed while anything is still mounted there.
cleanup() {
  local status=$? pid target
  trap - EXIT INT TERM HUP
  for pid in "${pids[@]}"; do kill -- "$pid" 2>/dev/null || true; done
  # Whatever still runs inside a system ends before its mounts go.
  local signal round
  for signal in TERM TERM TERM KILL; do
    round=0
    for pid in /proc/[0-9]*; do
      [[ $(readlink "$pid/root" 2>/dev/null) == "$work/"* ]] || continue
      kill -s "$signal" "${pid#/proc/}" 2>/dev/null && round=1
    done
    [[ $round -eq 1 ]] || break
    sleep 1
  done
  wait 2>/dev/null || true
  for target in $(findmnt -rn -o TARGET | grep -F "$work/" | sort -r); do
    umount "$target" 2>/dev/null || umount -l "$target" || true
  done
  if findmnt -rn -o TARGET | grep -qF "$work/"; then
    echo "fresh-machines: still mounted under $work; left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The tree as it is now, without builds: what git knows plus new files not
# ignored, or, outside a git checkout, every file but the build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z -co --exclude-standard | tar --null -T - -czf "$work/tree.tar.gz")
else
  tar -C "$root" --exclude='./build*' -czf "$work/tree.tar.gz" .
fi

# Drives the utility on a pseudo-terminal: SAVE, then EXIT. Each step waits
# for the screen to show what it needs, with a timeout.
cat >"$work/save.py" <<'PY'
import os, pty, select, sys, time
command = sys.argv[1:]
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm"
    os.execvp(command[0], command)
import fcntl, struct, termios
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
seen = b""
def wait_for(text, seconds=600):
    global seen
    end = time.time() + seconds
    while text.encode() not in seen:
        if time.time() > end:
            sys.exit("timed out waiting for %r; the terminal shows:\n%s" % (text, seen[-2000:].decode(errors="replace")))
        ready, _, _ = select.select([fd], [], [], 1)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                sys.exit("the program ended while waiting for %r:\n%s" % (text, seen[-2000:].decode(errors="replace")))
            seen += chunk
def forget():
    global seen
    seen = b""
def press(keys):
    forget()
    os.write(fd, keys)
wait_for("EXIT")
press(b"\x1bOB" * 6 + b"\r")            # down to SAVE, then Enter
wait_for("Settings read from TEMP.FIL.")
forget()
wait_for("EXIT")                         # the menus are back once they are drawn again
press(b"\x1bOB" + b"\r")                # the highlight goes on to EXIT, which asks
wait_for("Do You Really Want")
press(b"\r")
while True:
    try:
        if not os.read(fd, 65536):
            break
    except OSError:
        break
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
PY

# One release, start to end; its output goes to its log.
try_release() {
  local release=$1
  step() { echo "== $release, $((SECONDS / 60)):$(printf %02d $((SECONDS % 60))): $*"; }
  local sys="$work/$release" user=tester
  local in_chroot=(chroot "$sys" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    LANG=C.UTF-8 HOME=/root)
  step "debootstrap --variant=minbase from $mirror"
  debootstrap --variant=minbase "$release" "$sys" "$mirror" >"$work/$release.debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/$release.debootstrap.log"; return 1; }
  mount -t proc proc "$sys/proc"
  mount --bind /dev "$sys/dev"
  mount --bind /dev/pts "$sys/dev/pts"

  if [[ -n $tarball ]]; then
    step "the tarball's programs, nothing installed"
    mkdir "$sys/opt/static"
    tar -xzf "$tarball" -C "$sys/opt/static" --strip-components=1
    "${in_chroot[@]}" sh -ec 'cd /tmp && /opt/static/vswsetup --version && /opt/static/WRTSET.EXE --help >/dev/null && /opt/static/vswctl --version >/dev/null &&
      status=0 && /opt/static/vswsetup </dev/null >/dev/null 2>err || status=$?
      [ "$status" -eq 1 ] && grep -q terminal err && echo "vswsetup without a terminal: status 1, as it should"'
  fi

  # Package lists as a container image has them, empty: the scripts fetch them.
  find "$sys/var/lib/apt/lists" -maxdepth 1 -type f -delete
  step "root, ./scripts/run.sh --version from a private folder, with empty package lists"
  mkdir -m 0700 "$sys/root/private"
  mkdir "$sys/root/private/vswsetup"
  tar -xzf "$work/tree.tar.gz" -C "$sys/root/private/vswsetup"
  "${in_chroot[@]}" sh -ec 'cd /root/private/vswsetup && ./scripts/run.sh --version'

  find "$sys/var/lib/apt/lists" -maxdepth 1 -type f -delete
  step "a new user, ./scripts/test.sh from a private folder, with empty package lists"
  "${in_chroot[@]}" useradd -m -s /bin/bash "$user"
  "${in_chroot[@]}" sh -ec "chmod 0700 /home/$user && mkdir /home/$user/vswsetup"
  tar -xzf "$work/tree.tar.gz" -C "$sys/home/$user/vswsetup"
  "${in_chroot[@]}" chown -R "$user:$user" "/home/$user/vswsetup"
  local as_user=(chroot --userspec="$user:$user" "$sys" /usr/bin/env -i
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="/home/$user" USER="$user")
  local out status=0
  out=$("${as_user[@]}" sh -c "cd /home/$user/vswsetup && ./scripts/test.sh" 2>&1) || status=$?
  echo "$out"
  [[ $status -ne 0 ]] || { echo "$release: test.sh passed with nothing installed for testing"; return 1; }
  local line
  line=$(grep -A1 '^Missing packages. Install them as root with:$' <<<"$out" | sed -n '2s/^  //p')
  [[ $line == "su -c '"* ]] || { echo "$release: no su -c line printed for a user (no sudo here)"; return 1; }
  step "root runs the printed line: $line"
  "${in_chroot[@]}" sh -ec "$line"
  step "the user's ./scripts/test.sh"
  "${as_user[@]}" sh -ec "cd /home/$user/vswsetup && ./scripts/test.sh"

  step "the user's ./scripts/run.sh, SAVE and EXIT, from the user's own folder"
  cp "$work/save.py" "$sys/tmp/save.py"
  chmod 0644 "$sys/tmp/save.py"
  "${as_user[@]}" sh -ec "mkdir /home/$user/here && cd /home/$user/here &&
    python3 /tmp/save.py /home/$user/vswsetup/scripts/run.sh && test \$(wc -c <TEMP.FIL) -eq 35 &&
    /home/$user/vswsetup/build/bin/WRTSET.EXE TEMP.FIL | tail -n 1"

  step "root's ./scripts/test.sh from the private folder"
  "${in_chroot[@]}" sh -ec 'cd /root/private/vswsetup && ./scripts/test.sh'
  step "PASSED"
}

# Each release gets its share of the processors this may use; nproc inside follows it.
cpus=()
IFS=, read -ra ranges <<<"$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
for range in "${ranges[@]}"; do
  for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do cpus+=("$cpu"); done
done
share=$(((${#cpus[@]} + ${#releases[@]} - 1) / ${#releases[@]}))
[[ -z ${VSW_FRESH_JOBS:-} ]] || share=$VSW_FRESH_JOBS
start=$SECONDS
i=0
for release in "${releases[@]}"; do
  mine=()
  for ((k = 0; k < share; k++)); do mine+=("${cpus[$(((i * share + k) % ${#cpus[@]}))]}"); done
  (
    trap - EXIT INT TERM HUP
    set -e
    taskset -c "$(IFS=,; echo "${mine[*]}")" bash -c "set -euo pipefail; $(declare -f try_release); $(declare -p work mirror tarball); try_release $release" \
      >"$work/$release.log" 2>&1
  ) &
  pids+=($!)
  i=$((i + 1))
done

failed=()
for i in "${!releases[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fresh-machines: ${releases[$i]} passed ($(grep -c '^== ' "$work/${releases[$i]}.log") steps)"
  else
    failed+=("${releases[$i]}")
    echo "fresh-machines: ${releases[$i]} FAILED; the end of its log:" >&2
    tail -n 60 "$work/${releases[$i]}.log" >&2
  fi
done
pids=()
if [[ -n ${VSW_FRESH_LOGS:-} ]]; then
  mkdir -p "$VSW_FRESH_LOGS"
  cp "$work"/*.log "$VSW_FRESH_LOGS"/
fi
echo "fresh-machines: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s for ${releases[*]}"
[[ ${#failed[@]} -eq 0 ]] || exit 1
