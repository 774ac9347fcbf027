# SPDX-License-Identifier: MIT
# A greeting that cannot be written: one diagnostic on stderr and exit 1,
# whichever thread ends last. Into a pipe with no reader the program dies
# of SIGPIPE, as any filter does, unless SIGPIPE is ignored or the
# platform has none.

load helpers

# Where each case holds, the sink, SIGPIPE's action, the exit status, and
# what stderr holds after "hello-thread: write error: " (- for an empty
# stderr). msvcrt shows a failure only in the error flag, on any stream.
# Windows has no SIGPIPE: under msvcrt a broken pipe is a write error like
# any other, and wine gives EINVAL for it and for a hung-up terminal.
# Across wine, a Linux pipe with no reader gives Cygwin ECOMM, and a
# hung-up Linux terminal ENOMEDIUM; in Cygwin's own shell its own pipes
# behave as POSIX says.
cases=(
	"*                            | into_full       | default | 1   | No space left on device"
	"*                            | into_closed     | default | 1   | Bad file descriptor"
	"glibc@*                      | into_hungup     | default | 1   | Input/output error"
	"musl@*                       | into_hungup     | default | 1   | I/O error"
	"msvcrt@*                     | into_hungup     | default | 1   | Invalid argument"
	"msvcrt@*                     | into_readerless | default | 1   | Invalid argument"
	"cygwin@Linux                 | into_hungup     | default | 1   | No medium found"
	"cygwin@Linux                 | into_readerless | default | 1   | Communication error on send"
	"cygwin@Linux                 | into_readerless | ignore  | 1   | Communication error on send"
	"glibc@* musl@* cygwin@CYGWIN | into_readerless | ignore  | 1   | Broken pipe"
	"glibc@* musl@* cygwin@CYGWIN | into_readerless | default | 141 | -"
)

# Where the greeting cannot go. Each runs CMD with stdout there.
into_full() {
	"$@" >/dev/full
}

into_closed() {
	"$@" >&-
}

# A terminal whose other side has hung up before the program starts: the
# master end is closed once the slave is open here.
into_hungup() {
	local tty path status=0 from to pid
	coproc PTY { /usr/bin/python3 -c 'import os, sys
master, slave = os.openpty()
print(os.ttyname(slave), flush=True)
sys.stdin.read()'; }
	# bash unsets these once the coprocess has ended
	from=${PTY[0]} to=${PTY[1]} pid=$PTY_PID
	read -r path <&"$from"
	exec {tty}>"$path"
	exec {to}>&- # python reads to the end of its input, and exits
	wait "$pid" || true
	"$@" >&$tty {tty}>&- || status=$?
	exec {tty}>&-
	return $status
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

# try_cases CMD...: every case with CMD; the caller names what it forced.
try_cases() {
	local row sink sigpipe expected text want
	rows_here cases
	for row in "${rows[@]}"; do
		IFS='|' read -r sink sigpipe expected text <<<"$row"
		status=0
		with_sigpipe "$sigpipe" "$sink" "$@" 2>"$BATS_TEST_TMPDIR/err" || status=$?
		read_exactly err "$BATS_TEST_TMPDIR/err"
		want="hello-thread: write error: $text$NL"
		[[ $text != - ]] || want=""
		[[ $status -eq $expected && $err == "$want" ]] || {
			printf 'status: %s\nstderr: %q\n' "$status" "$err" >&2
			fail "$sink, SIGPIPE $sigpipe${order:+, $order}: expected exit $expected and stderr $(printf %q "$want")"
		}
	done
}

@test "a greeting that cannot be written: one diagnostic and exit 1, or SIGPIPE" {
	if [[ $HOST == CYGWIN ]]; then
		echo "# no hung-up terminal: under wine a write to a pseudo-terminal whose master is closed blocks for ever" >&3
	elif [[ $RUNTIME == cygwin ]]; then
		echo "# no SIGPIPE: under wine a pipe with no reader gives Cygwin ECOMM, not EPIPE" >&3
	fi
	try_cases hello
}

@test "the same whichever thread ends last" {
	needs_steering
	for order in worker-last main-last; do
		HT_HOOK_ORDER=$order try_cases steered
	done
}

@test "a refused creation with stdout full still exits 255" {
	needs_steering
	status=0
	HT_HOOK_REFUSE=11 into_full steered 2>"$BATS_TEST_TMPDIR/err" || status=$?
	[[ $status -eq 255 && ! -s $BATS_TEST_TMPDIR/err ]] ||
		fail "status $status, stderr: $(cat "$BATS_TEST_TMPDIR/err")"
}
