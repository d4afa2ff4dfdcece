# Runs the built WRTSET.EXE on small files in a fresh temporary folder.
# Usage: sh cli_test.sh good|bad PATH-TO-WRTSET.EXE [PATH-TO-PYTHON3]
set -u
check=$1
wrtset=$2
python=${3:-}

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*" >&2
  for f in out err; do
    [ -f "$f" ] && { echo "--- std$f:" >&2; cat "$f" >&2; }
  done
  exit 1
}

# The utility's default record, as SAVE writes it before any edit.
defaults='\002\002\002\002\004\002\002\002\002\002\002\002\002\002\002\002\002\002\002\004'
defaults="$defaults"'\002\002\002\002\002\012\002\002\004\002\010\002\000\000\000'

case $check in
good)
  printf "$defaults" >TEMP.FIL
  "$wrtset" >out 2>err
  status=$?
  [ $status -eq 0 ] || fail "TEMP.FIL with the defaults: status $status, not 0"
  [ ! -s err ] || fail "TEMP.FIL with the defaults: something on stderr"
  # Six category headings, 24 plain settings and 3 paged ones, the closing line.
  [ "$(wc -l <out)" -eq 34 ] || fail "the report is not 34 lines"
  [ "$(tail -n 1 out)" = "Settings read from TEMP.FIL." ] || fail "the closing line is wrong"
  grep -qx '  PAGE LENGTH   11" (page 1)' out || fail "PAGE LENGTH is not 11\" on page 1"

  "$wrtset" --help >out 2>err || fail "--help: status $?, not 0"
  grep -q '^Usage: WRTSET.EXE' out || fail "--help prints no usage"

  if [ -n "$python" ] && [ "${python%NOTFOUND}" = "$python" ]; then
    "$wrtset" --json >out 2>err || fail "--json: status $?, not 0"
    "$python" -m json.tool out >/dev/null 2>err || fail "--json output is not valid JSON"
  else
    echo "no python3: the JSON output is checked by the unit tests only"
  fi
  ;;
bad)
  printf "$defaults"'\000' >TEMP.FIL
  "$wrtset" >out 2>err
  status=$?
  [ $status -eq 1 ] || fail "a 36-byte TEMP.FIL: status $status, not 1"
  [ ! -s out ] || fail "a 36-byte TEMP.FIL: something on stdout"
  [ "$(cat err)" = "WRTSET.EXE: TEMP.FIL: is 36 bytes long, not 35" ] ||
    fail "a 36-byte TEMP.FIL: wrong message"

  rm TEMP.FIL
  "$wrtset" >out 2>err
  status=$?
  [ $status -eq 1 ] || fail "no TEMP.FIL: status $status, not 1"
  [ ! -s out ] || fail "no TEMP.FIL: something on stdout"
  [ "$(wc -l <err)" -eq 1 ] || fail "no TEMP.FIL: not one line on stderr"

  # A FIFO with no writer: refused at once, not waited on.
  mkfifo fifo || fail "mkfifo"
  if command -v timeout >/dev/null; then
    timeout 10 "$wrtset" fifo >out 2>err
  else
    "$wrtset" fifo >out 2>err
  fi
  status=$?
  [ $status -eq 1 ] || fail "a FIFO: status $status, not 1"
  [ ! -s out ] || fail "a FIFO: something on stdout"
  [ "$(cat err)" = "WRTSET.EXE: fifo: cannot be read: a FIFO, not a regular file" ] ||
    fail "a FIFO: wrong message"

  "$wrtset" --bogus >out 2>err
  status=$?
  [ $status -eq 2 ] || fail "an unknown option: status $status, not 2"
  [ ! -s out ] || fail "an unknown option: something on stdout"
  grep -q "unknown option '--bogus'" err || fail "an unknown option is not named"
  ;;
*)
  fail "unknown check '$check'"
  ;;
esac
echo "ok"
