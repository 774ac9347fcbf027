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

# fails_into SINK SIGPIPE STATUS TEXT [ORDER]: exit STATUS, and stderr the
# diagnostic with TEXT as its reason, or empty where TEXT is -.
fails_into() {
	local want
	run_into "$1" "$2" "${5:-}"
	want="hello-thread: write error: $4$NL"
	[[ $4 != - ]] || want=""
	[[ $status -eq $3 && $err == "$want" ]] || {
		printf 'status: %s\nstderr: %q\n' "$status" "$err" >&2
		fail "expected exit $3 and stderr $(printf %q "$want")"
	}
}

# refused_by_tty TEXT [ORDER]: into the terminal that refuses, the
# diagnostic with TEXT, exit 1, and nothing on the terminal.
refused_by_tty() {
	fails_into into_tostop default 1 "$1" "${2:-}"
	[[ ! -s $BATS_TEST_TMPDIR/tty ]] ||
		fail "the terminal got: $(od -c "$BATS_TEST_TMPDIR/tty")"
}

# taken_by_tty [ORDER]: the same terminal, TOSTOP clear, gets the
# greeting, and the program exits 0.
taken_by_tty() {
	local tty
	run_into into_background default "${1:-}"
	read_exactly tty "$BATS_TEST_TMPDIR/tty"
	[[ $status -eq 0 && -z $err && $tty =~ $GREETING ]] || {
		printf 'status: %s\nstderr: %q\nterminal: %q\n' "$status" "$err" "$tty" >&2
		fail "expected the greeting on the terminal and exit 0"
	}
}

# wine's console host, not the program, writes to a Linux terminal.
conhost="across wine, wine's conhost.exe writes to a Linux terminal, not the program: its write fails with EIO and the program's succeeds (exit 0, nothing on the terminal)"

# The cases, each in every order: free, and forced either way. What
# stderr holds after "hello-thread: write error: " is each runtime's own
# word (- for an empty stderr). msvcrt shows a failure only in the error
# flag, on any stream. Windows has no SIGPIPE: under msvcrt a broken pipe
# is a write error like any other, and wine gives EINVAL for it and for a
# hung-up terminal. Across wine, a Linux pipe with no reader gives Cygwin
# ECOMM, and a hung-up Linux terminal ENOMEDIUM; in Cygwin's own shell its
# own pipes behave as POSIX says. Where a platform has no such sink, as
# measured, its case is a skip that says what was seen there.
@test "into a full device: exit 1 and 'No space left on device'" { fails_into into_full default 1 'No space left on device'; }
@test "into a closed stdout: exit 1 and 'Bad file descriptor'" { fails_into into_closed default 1 'Bad file descriptor'; }
@test "into a hung-up terminal, glibc: exit 1 and 'Input/output error'" { only_on 'glibc@*'; fails_into into_hungup default 1 'Input/output error'; }
@test "into a hung-up terminal, musl: exit 1 and 'I/O error'" { only_on 'musl@*'; fails_into into_hungup default 1 'I/O error'; }
@test "into a hung-up terminal, msvcrt: exit 1 and 'Invalid argument'" { only_on 'msvcrt@*'; fails_into into_hungup default 1 'Invalid argument'; }
@test "into a hung-up terminal, Cygwin across wine: exit 1 and 'No medium found'" { only_on 'cygwin@Linux'; fails_into into_hungup default 1 'No medium found'; }
@test "into a pipe with no reader, msvcrt: exit 1 and 'Invalid argument'" { only_on 'msvcrt@*'; fails_into into_readerless default 1 'Invalid argument'; }
@test "into a pipe with no reader, Cygwin across wine: exit 1 and 'Communication error on send'" { only_on 'cygwin@Linux'; fails_into into_readerless default 1 'Communication error on send'; }
@test "into a pipe with no reader, SIGPIPE ignored, Cygwin across wine: exit 1 and 'Communication error on send'" { only_on 'cygwin@Linux'; fails_into into_readerless ignore 1 'Communication error on send'; }
@test "into a pipe with no reader, SIGPIPE ignored: exit 1 and 'Broken pipe'" { only_on 'glibc@*' 'musl@*' 'cygwin@CYGWIN'; fails_into into_readerless ignore 1 'Broken pipe'; }
@test "into a pipe with no reader: death by SIGPIPE, 141, and no diagnostic" { only_on 'glibc@*' 'musl@*' 'cygwin@CYGWIN'; fails_into into_readerless default 141 -; }
@test "into a terminal that refuses a background write: exit 1 and 'Input/output error', nothing on it" { only_on 'glibc@*' 'cygwin@CYGWIN'; refused_by_tty 'Input/output error'; }
@test "into a terminal that refuses a background write, musl: exit 1 and 'I/O error', nothing on it" { only_on 'musl@*'; refused_by_tty 'I/O error'; }
@test "into the same terminal, TOSTOP clear: the greeting and exit 0" { only_on 'glibc@*' 'musl@*'; taken_by_tty; }
@test "into a hung-up terminal, Cygwin's shell: none to be had" { only_on 'cygwin@CYGWIN'; skip "under wine a write to a pseudo-terminal whose master is closed blocks for ever"; }
@test "into a terminal that refuses a background write, across wine: none to be had" { only_on 'msvcrt@Linux' 'cygwin@Linux'; skip "$conhost"; }
@test "into the same terminal, TOSTOP clear, across wine: none to be had" { only_on 'msvcrt@Linux' 'cygwin@Linux'; skip "$conhost"; }
@test "into the same terminal, TOSTOP clear, Cygwin's shell: none to be had" { only_on 'cygwin@CYGWIN'; skip "a background write to a pseudo-terminal with TOSTOP clear did not end in 30 s (measured under wine, with a program that writes once)"; }

@test "worker last, into a full device: exit 1 and 'No space left on device'" { fails_into into_full default 1 'No space left on device' worker-last; }
@test "worker last, into a closed stdout: exit 1 and 'Bad file descriptor'" { fails_into into_closed default 1 'Bad file descriptor' worker-last; }
@test "worker last, into a hung-up terminal, glibc: exit 1 and 'Input/output error'" { only_on 'glibc@*'; fails_into into_hungup default 1 'Input/output error' worker-last; }
@test "worker last, into a hung-up terminal, musl: exit 1 and 'I/O error'" { only_on 'musl@*'; fails_into into_hungup default 1 'I/O error' worker-last; }
@test "worker last, into a hung-up terminal, msvcrt: exit 1 and 'Invalid argument'" { only_on 'msvcrt@*'; fails_into into_hungup default 1 'Invalid argument' worker-last; }
@test "worker last, into a hung-up terminal, Cygwin across wine: exit 1 and 'No medium found'" { only_on 'cygwin@Linux'; fails_into into_hungup default 1 'No medium found' worker-last; }
@test "worker last, into a pipe with no reader, msvcrt: exit 1 and 'Invalid argument'" { only_on 'msvcrt@*'; fails_into into_readerless default 1 'Invalid argument' worker-last; }
@test "worker last, into a pipe with no reader, Cygwin across wine: exit 1 and 'Communication error on send'" { only_on 'cygwin@Linux'; fails_into into_readerless default 1 'Communication error on send' worker-last; }
@test "worker last, into a pipe with no reader, SIGPIPE ignored, Cygwin across wine: exit 1 and 'Communication error on send'" { only_on 'cygwin@Linux'; fails_into into_readerless ignore 1 'Communication error on send' worker-last; }
@test "worker last, into a pipe with no reader, SIGPIPE ignored: exit 1 and 'Broken pipe'" { only_on 'glibc@*' 'musl@*' 'cygwin@CYGWIN'; fails_into into_readerless ignore 1 'Broken pipe' worker-last; }
@test "worker last, into a pipe with no reader: death by SIGPIPE, 141, and no diagnostic" { only_on 'glibc@*' 'musl@*' 'cygwin@CYGWIN'; fails_into into_readerless default 141 - worker-last; }
@test "worker last, into a terminal that refuses a background write: exit 1 and 'Input/output error', nothing on it" { only_on 'glibc@*' 'cygwin@CYGWIN'; refused_by_tty 'Input/output error' worker-last; }
@test "worker last, into a terminal that refuses a background write, musl: exit 1 and 'I/O error', nothing on it" { only_on 'musl@*'; refused_by_tty 'I/O error' worker-last; }
@test "worker last, into the same terminal, TOSTOP clear: the greeting and exit 0" { only_on 'glibc@*' 'musl@*'; taken_by_tty worker-last; }

@test "main last, into a full device: exit 1 and 'No space left on device'" { fails_into into_full default 1 'No space left on device' main-last; }
@test "main last, into a closed stdout: exit 1 and 'Bad file descriptor'" { fails_into into_closed default 1 'Bad file descriptor' main-last; }
@test "main last, into a hung-up terminal, glibc: exit 1 and 'Input/output error'" { only_on 'glibc@*'; fails_into into_hungup default 1 'Input/output error' main-last; }
@test "main last, into a hung-up terminal, musl: exit 1 and 'I/O error'" { only_on 'musl@*'; fails_into into_hungup default 1 'I/O error' main-last; }
@test "main last, into a hung-up terminal, msvcrt: exit 1 and 'Invalid argument'" { only_on 'msvcrt@*'; fails_into into_hungup default 1 'Invalid argument' main-last; }
@test "main last, into a hung-up terminal, Cygwin across wine: exit 1 and 'No medium found'" { only_on 'cygwin@Linux'; fails_into into_hungup default 1 'No medium found' main-last; }
@test "main last, into a pipe with no reader, msvcrt: exit 1 and 'Invalid argument'" { only_on 'msvcrt@*'; fails_into into_readerless default 1 'Invalid argument' main-last; }
@test "main last, into a pipe with no reader, Cygwin across wine: exit 1 and 'Communication error on send'" { only_on 'cygwin@Linux'; fails_into into_readerless default 1 'Communication error on send' main-last; }
@test "main last, into a pipe with no reader, SIGPIPE ignored, Cygwin across wine: exit 1 and 'Communication error on send'" { only_on 'cygwin@Linux'; fails_into into_readerless ignore 1 'Communication error on send' main-last; }
@test "main last, into a pipe with no reader, SIGPIPE ignored: exit 1 and 'Broken pipe'" { only_on 'glibc@*' 'musl@*' 'cygwin@CYGWIN'; fails_into into_readerless ignore 1 'Broken pipe' main-last; }
@test "main last, into a pipe with no reader: death by SIGPIPE, 141, and no diagnostic" { only_on 'glibc@*' 'musl@*' 'cygwin@CYGWIN'; fails_into into_readerless default 141 - main-last; }
@test "main last, into a terminal that refuses a background write: exit 1 and 'Input/output error', nothing on it" { only_on 'glibc@*' 'cygwin@CYGWIN'; refused_by_tty 'Input/output error' main-last; }
@test "main last, into a terminal that refuses a background write, musl: exit 1 and 'I/O error', nothing on it" { only_on 'musl@*'; refused_by_tty 'I/O error' main-last; }
@test "main last, into the same terminal, TOSTOP clear: the greeting and exit 0" { only_on 'glibc@*' 'musl@*'; taken_by_tty main-last; }

@test "a refused creation with stdout full still exits 255" {
	needs_steering
	status=0
	HT_HOOK_REFUSE=11 into_full steered 2>"$BATS_TEST_TMPDIR/err" || status=$?
	[[ $status -eq 255 && ! -s $BATS_TEST_TMPDIR/err ]] ||
		fail "status $status, stderr: $(cat "$BATS_TEST_TMPDIR/err")"
}
