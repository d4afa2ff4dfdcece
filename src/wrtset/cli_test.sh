# Runs the built WRTSET.EXE on small files in a fresh temporary folder.
# Usage: sh cli_test.sh good|bad PATH-TO-WRTSET.EXE [PATH-TO-PYTHON3]
#        sh cli_test.sh statuses PATH-TO-WRTSET.EXE PATH-TO-VSWSETUP MAN-FOLDER PATH-TO-VSWCTL
#        sh cli_test.sh counts PATH-TO-WRTSET.EXE SOURCE-FOLDER
#        sh cli_test.sh output PATH-TO-WRTSET.EXE PATH-TO-VSWSETUP PATH-TO-VSWCTL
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
statuses)
  # Each program's statuses on real command lines, against its manual page's
  # EXIT STATUS: every status seen is listed there, every number listed is seen.
  vswsetup=$3
  man=$4
  vswctl=$5
  printf "$defaults" >TEMP.FIL
  printf 'ab' >short.fil
  "$vswctl" set --file IBM.FIL emulation=IBM || fail "vswctl set: status $?"
  # program | status | how many arguments | the arguments (an empty one is an empty FILE)
  table="WRTSET.EXE|0|0
WRTSET.EXE|0|2|TEMP.FIL|--json
WRTSET.EXE|0|1|--help
WRTSET.EXE|0|2|--bogus|-h
WRTSET.EXE|0|1|--version
WRTSET.EXE|1|1|short.fil
WRTSET.EXE|1|1|NO-SUCH.FIL
WRTSET.EXE|1|1|.
WRTSET.EXE|1|2|--|--help
WRTSET.EXE|2|1|--bogus
WRTSET.EXE|2|1|--json=yes
WRTSET.EXE|2|2|TEMP.FIL|short.fil
WRTSET.EXE|2|1|
vswsetup|0|1|--help
vswsetup|0|2|TEMP.FIL|-h
vswsetup|0|1|--vers
vswsetup|1|1|short.fil
vswsetup|1|1|NO-SUCH.FIL
vswsetup|1|1|TEMP.FIL
vswsetup|2|1|--colour
vswsetup|2|1|--no-mouse=x
vswsetup|2|2|TEMP.FIL|short.fil
vswsetup|2|1|
vswctl|0|1|--help
vswctl|0|2|--bogus|-h
vswctl|0|1|--vers
vswctl|0|2|get|emulation
vswctl|0|3|diff|TEMP.FIL|TEMP.FIL
vswctl|1|3|diff|TEMP.FIL|IBM.FIL
vswctl|1|2|get|colour
vswctl|1|3|get|emulation|short.fil
vswctl|1|3|set|--file=short.fil|emulation=IBM
vswctl|1|2|set|emulation=7
vswctl|1|2|import|NO-SUCH.txt
vswctl|2|0
vswctl|2|1|bogus
vswctl|2|2|show|--bogus
vswctl|2|2|show|
vswctl|2|3|show|TEMP.FIL|IBM.FIL
vswctl|2|3|diff|TEMP.FIL|NO-SUCH.FIL
vswctl|2|1|set"
  echo "$table" | while IFS='|' read -r program want count arg1 arg2 arg3; do
    case $program in
    WRTSET.EXE) binary=$wrtset ;;
    vswctl) binary=$vswctl ;;
    *) binary=$vswsetup ;;
    esac
    case $count in
    0) set -- ;;
    1) set -- "$arg1" ;;
    2) set -- "$arg1" "$arg2" ;;
    *) set -- "$arg1" "$arg2" "$arg3" ;;
    esac
    # Standard input is no terminal: vswsetup with a good FILE ends with 1.
    "$binary" "$@" </dev/null >out 2>err
    got=$?
    [ "$got" -eq "$want" ] || fail "$program $*: status $got, not $want"
    echo "$program $got" >>seen
  done || exit 1
  for page in WRTSET.EXE vswsetup vswctl; do
    listed=$(awk '/^\.SH EXIT STATUS/ { on = 1; next } /^\.SH/ { on = 0 } on && prev == ".TP" && $1 == ".B" && $2 ~ /^[0-9]+$/ { print $2 } { prev = $1 }' \
      "$man/$page.1" | sort -u)
    seen=$(sed -n "s/^$page //p" seen | sort -u)
    [ -n "$listed" ] || fail "$page.1 lists no exit status"
    [ "$listed" = "$seen" ] ||
      fail "$page.1 lists exit statuses $(echo $listed), the program gave $(echo $seen)"
  done
  ;;
counts)
  # The documents give the number of settings WRTSET.EXE reports, held in the
  # record's setting bytes, and no other count of settings.
  source=$3
  printf "$defaults" >TEMP.FIL
  "$wrtset" >out 2>err || fail "TEMP.FIL with the defaults: status $?"
  settings=$(grep -c '^  ' out)
  [ "$settings" -eq 27 ] || fail "$settings settings reported, not 27"
  for doc in README.md docs/man/vswsetup.1 docs/man/WRTSET.EXE.1 cmake/packaging.cmake src/menus/catalog.h; do
    # Lines joined, so that a phrase broken across lines is found too.
    tr '\n' ' ' <"$source/$doc" | tr -s ' ' >text
    grep -q "$settings \(VSW \)\?settings" text || fail "$doc does not say $settings settings"
    if grep -o '[0-9][0-9]* \(VSW \)\?settings' text | grep -v "^$settings " >other; then
      fail "$doc gives another count of settings: $(cat other | tr '\n' ' ')"
    fi
  done
  ;;
output)
  # Every program's help fits an 80-column terminal, and standard output
  # that refuses a write (a full disk, a file size limit) is reported, not
  # a silent end.
  vswsetup=$3
  vswctl=$4
  printf "$defaults" >TEMP.FIL
  for line in "$wrtset --help" "$vswsetup --help" "$vswctl --help" "$vswctl set --help"; do
    # shellcheck disable=SC2086 # the words of the line are the command's
    $line >out 2>err || fail "$line: status $?"
    awk -v line="$line" 'length > 79 { print line ": line " NR " is " length " columns: " $0; bad = 1 }
      END { exit bad }' out >&2 || fail "$line: a line wider than 79 columns"
  done
  command -v prlimit >/dev/null || fail "no prlimit (util-linux) to set a file size limit"
  # program | the arguments, which print more than 10 bytes
  table="WRTSET.EXE|$wrtset|
WRTSET.EXE|$wrtset|--json
WRTSET.EXE|$wrtset|--help
vswsetup|$vswsetup|--help
vswsetup|$vswsetup|--version
vswctl|$vswctl|export
vswctl|$vswctl|show
vswctl|$vswctl|--help"
  echo "$table" | while IFS='|' read -r name binary arg; do
    for target in limit full; do
      rm -f out err status
      # Standard error goes through a pipe, which no file size limit holds.
      if [ $target = limit ]; then
        { prlimit --fsize=10 "$binary" $arg >out 2>&3; echo $? >status; } 3>&1 | cat >err
        reason="File too large"
      else
        { "$binary" $arg >/dev/full 2>&3; echo $? >status; } 3>&1 | cat >err
        reason="No space left on device"
      fi
      got=$(cat status)
      [ "$got" = 1 ] || fail "$name $arg, $target: status $got, not 1"
      [ "$(cat err)" = "$name: standard output could not be written: $reason" ] ||
        fail "$name $arg, $target: wrong message"
    done
  done || exit 1
  ;;
*)
  fail "unknown check '$check'"
  ;;
esac
echo "ok"
