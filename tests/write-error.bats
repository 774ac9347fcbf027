# SPDX-License-Identifier: MIT
# A greeting that cannot be written: one diagnostic on stderr and exit 1,
# whichever thread ends last. Into a pipe with no reader the program dies
# of SIGPIPE, as any filter does, unless SIGPIPE is ignored or the
# platform has none.

load helpers

# Where the greeting cannot go. Each runs CMD with stdout there.
into_full() {
	"$@" >/dev/full
}

into_closed() {
	"$@" >&-
}

# A terminal whose other side has hung up before the program starts: the
# master end is closed once the slave is open here. python holds it until
# its input ends, at the latest with this case's shell; it is exec'd, so
# that it holds none of bats' output, as a subshell would.
into_hungup() {
	local tty path status=0 from to pid
	needs /usr/bin/python3
	coproc PTY { exec /usr/bin/python3 -c 'import os, sys
master, slave = os.openpty()
print(os.ttyname(slave), flush=True)
sys.stdin.read()' 3>&-; }
	# bash unsets these once the coprocess has ended
	from=${PTY[0]} to=${PTY[1]} pid=$PTY_PID
	read -r -t 10 path <&"$from" || fail "python opened no terminal within 10 s"
	exec {tty}>"$path"
	exec {to}>&- # python reads to the end of its input, and exits
	wait "$pid" || true
	"$@" >&$tty {tty}>&- || status=$?
	exec {tty}>&-
	return $status
}

# A live terminal that refuses the write, while isatty(1) still holds:
# the program runs in an orphaned background process group of the
# terminal's session, TOSTOP set and SIGTTOU at its default, where POSIX
# has the write fail with EIO. With TOSTOP clear, the same terminal takes
# the write. tests/fixtures/orphaned_tty.c makes it; what the terminal got
# is left in $BATS_TEST_TMPDIR/tty.
into_tostop() {
	from_background tostop "$@"
}

into_background() {
	from_background clear "$@"
}

from_background() {
	local EMULATOR=("$ORPHANED_TTY" "$1" "$BATS_TEST_TMPDIR/tty" "${EMULATOR[@]}")
	shift
	"$@"
}

# A pipe whose reader has gone before the program starts: the reader, a
# process substitution, ends at once and is waited for. (Not a FIFO: under
# wine Cygwin cannot make one.)
into_readerless() {
	local writer status=0
	exec {writer}> >(:)
	wait $!
	"$@" >&$writer {writer}>&- || status=$?
	exec {writer}>&-
	return $status
}

# with_sigpipe ACTION CMD...: CMD with SIGPIPE's action set to ACTION
# (default or ignore), whatever the shell running the tests inherited.
with_sigpipe() {
	local EMULATOR=(env "--$1-signal=PIPE" "${EMULATOR[@]}")
	shift
	"$@"
}

# run_into SINK SIGPIPE [ORDER]: the program, forced into ORDER if one is
# given, with stdout into SINK and SIGPIPE's action SIGPIPE; sets status
# and err.
run_into() {
	local run=hello
	if [[ -n ${3:-} ]]; then
		needs_steering
		export HT_HOOK_ORDER=$3
		run=steered
	fi
	status=0
	with_sigpipe "$2" "$1" "$run" 2>"$BATS_TEST_TMPDIR/err" || status=$?
	read_exactly err "$BATS_TEST_TMPDIR/err"
}

# What each sink gives, where it holds: the status, and what stderr holds
# after "hello-thread: write error: ", each runtime's own words (- for an
# empty stderr); or "none: WHY" where this setting has no such sink, as
# measured. msvcrt shows a failure only in the error flag, on any stream.
# Windows has no SIGPIPE: under msvcrt a broken pipe is a write error like
# any other, and wine gives EINVAL for it and for a hung-up terminal.
# Across wine, a Linux pipe with no reader gives Cygwin ECOMM, and a
# hung-up Linux terminal ENOMEDIUM; in Cygwin's own shell its own pipes
# behave as POSIX says.
full=(
	"* | 1 | No space left on device"
)
closed=(
	"* | 1 | Bad file descriptor"
)
hungup=(
	"glibc@*       | 1 | Input/output error"
	"musl@*        | 1 | I/O error"
	"msvcrt@*      | 1 | Invalid argument"
	"cygwin@Linux  | 1 | No medium found"
	"cygwin@CYGWIN | none: under wine a write to a pseudo-terminal whose master is closed blocks for ever"
)
readerless=(
	"glibc@* musl@* cygwin@CYGWIN | 141 | -"
	"msvcrt@*                     | 1   | Invalid argument"
	"cygwin@Linux                 | 1   | Communication error on send"
)
readerless_ignoring=(
	"glibc@* musl@* cygwin@CYGWIN | 1 | Broken pipe"
	"cygwin@Linux                 | 1 | Communication error on send"
	"msvcrt@*                     | none: Windows has no SIGPIPE to ignore"
)
# wine's console host, not the program, writes to a Linux terminal.
conhost="across wine, wine's conhost.exe writes to a Linux terminal, not the program: its write fails with EIO and the program's succeeds (exit 0, nothing on the terminal)"
tostop=(
	"glibc@* cygwin@CYGWIN     | 1 | Input/output error"
	"musl@*                    | 1 | I/O error"
	"msvcrt@Linux cygwin@Linux | none: $conhost"
)
tostop_clear=(
	"glibc@* musl@*            | 0 | -"
	"msvcrt@Linux cygwin@Linux | none: $conhost"
	"cygwin@CYGWIN             | none: a background write to a pseudo-terminal with TOSTOP clear did not end in 30 s (measured under wine, with a program that writes once)"
)

# expected TABLE: sets want_status and want_err from the one row of TABLE
# that holds here, or skips with the row's reason where it says none.
expected() {
	local row text
	row_here "$1"
	IFS='|' read -r want_status text <<<"$row"
	want_err="hello-thread: write error: $text$NL"
	[[ $text != - ]] || want_err=""
}

# fails_into TABLE SINK SIGPIPE [ORDER]: the status and stderr that TABLE
# gives here.
fails_into() {
	expected "$1"
	run_into "$2" "$3" "${4:-}"
	[[ $status -eq $want_status && $err == "$want_err" ]] || {
		printf 'status: %s\nstderr: %q\n' "$status" "$err" >&2
		fail "expected exit $want_status and stderr $(printf %q "$want_err")"
	}
}

# refused_by_tty [ORDER]: into the terminal that refuses, the diagnostic
# that the table gives here, and nothing on the terminal.
refused_by_tty() {
	fails_into tostop into_tostop default "${1:-}"
	[[ ! -s $BATS_TEST_TMPDIR/tty ]] ||
		fail "the terminal got: $(od -c "$BATS_TEST_TMPDIR/tty")"
}

# taken_by_tty [ORDER]: the same terminal, TOSTOP clear, gets the
# greeting, and the program exits 0.
taken_by_tty() {
	local tty
	expected tostop_clear
	run_into into_background default "${1:-}"
	read_exactly tty "$BATS_TEST_TMPDIR/tty"
	[[ $status -eq $want_status && $err == "$want_err" && $tty =~ $GREETING ]] || {
		printf 'status: %s\nstderr: %q\nterminal: %q\n' "$status" "$err" "$tty" >&2
		fail "expected the greeting on the terminal and exit $want_status"
	}
}

# Each sink in every order: free, and forced either way.
@test "into a full device: exit 1 and this runtime's words for ENOSPC" { fails_into full into_full default; }
@test "into a closed stdout: exit 1 and this runtime's words for EBADF" { fails_into closed into_closed default; }
# bats test_tags=cygwin-shell-lacks
@test "into a hung-up terminal: exit 1 and this runtime's words for it" { fails_into hungup into_hungup default; }
@test "into a pipe with no reader: death by SIGPIPE and no diagnostic, or exit 1 and this runtime's words" { fails_into readerless into_readerless default; }
@test "into a pipe with no reader, SIGPIPE ignored: exit 1 and this runtime's words for it" { fails_into readerless_ignoring into_readerless ignore; }
@test "into a terminal that refuses a background write: exit 1 and this runtime's words for EIO, nothing on it" { refused_by_tty; }
# bats test_tags=cygwin-shell-lacks
@test "into the same terminal, TOSTOP clear: the greeting and exit 0" { taken_by_tty; }

@test "worker last, into a full device: exit 1 and this runtime's words for ENOSPC" { fails_into full into_full default worker-last; }
@test "worker last, into a closed stdout: exit 1 and this runtime's words for EBADF" { fails_into closed into_closed default worker-last; }
# bats test_tags=cygwin-shell-lacks
@test "worker last, into a hung-up terminal: exit 1 and this runtime's words for it" { fails_into hungup into_hungup default worker-last; }
@test "worker last, into a pipe with no reader: death by SIGPIPE and no diagnostic, or exit 1 and this runtime's words" { fails_into readerless into_readerless default worker-last; }
@test "worker last, into a pipe with no reader, SIGPIPE ignored: exit 1 and this runtime's words for it" { fails_into readerless_ignoring into_readerless ignore worker-last; }
@test "worker last, into a terminal that refuses a background write: exit 1 and this runtime's words for EIO, nothing on it" { refused_by_tty worker-last; }
# bats test_tags=cygwin-shell-lacks
@test "worker last, into the same terminal, TOSTOP clear: the greeting and exit 0" { taken_by_tty worker-last; }

@test "main last, into a full device: exit 1 and this runtime's words for ENOSPC" { fails_into full into_full default main-last; }
@test "main last, into a closed stdout: exit 1 and this runtime's words for EBADF" { fails_into closed into_closed default main-last; }
# bats test_tags=cygwin-shell-lacks
@test "main last, into a hung-up terminal: exit 1 and this runtime's words for it" { fails_into hungup into_hungup default main-last; }
@test "main last, into a pipe with no reader: death by SIGPIPE and no diagnostic, or exit 1 and this runtime's words" { fails_into readerless into_readerless default main-last; }
@test "main last, into a pipe with no reader, SIGPIPE ignored: exit 1 and this runtime's words for it" { fails_into readerless_ignoring into_readerless ignore main-last; }
@test "main last, into a terminal that refuses a background write: exit 1 and this runtime's words for EIO, nothing on it" { refused_by_tty main-last; }
# bats test_tags=cygwin-shell-lacks
@test "main last, into the same terminal, TOSTOP clear: the greeting and exit 0" { taken_by_tty main-last; }

@test "a refused creation with stdout full still exits 255" {
	needs_steering
	status=0
	HT_HOOK_REFUSE=11 into_full steered 2>"$BATS_TEST_TMPDIR/err" || status=$?
	[[ $status -eq 255 && ! -s $BATS_TEST_TMPDIR/err ]] ||
		fail "status $status, stderr: $(cat "$BATS_TEST_TMPDIR/err")"
}
