# SPDX-License-Identifier: MIT
# A greeting that cannot be written: one diagnostic on stderr and exit 1,
# whichever thread ends last. Into a pipe with no reader the program dies
# of SIGPIPE, as any filter does, unless SIGPIPE is ignored.

setup() {
	load helpers
	# sink, SIGPIPE's action, exit status, and what stderr holds after
	# "hello-thread: write error: " (- for an empty stderr, * for any text)
	cases=(
		"into_full       default 1   No space left on device"
		"into_closed     default 1   Bad file descriptor"
	)
	if [[ $SIGPIPE == yes ]]; then
		cases+=(
			"into_readerless ignore  1   Broken pipe"
			"into_readerless default 141 -"
		)
	else
		# Without SIGPIPE a broken pipe is a write error like any other,
		# in the platform's own words (wine calls it EINVAL).
		cases+=("into_readerless default 1 *")
	fi
}

# Where the greeting cannot go. Each runs CMD with stdout there.
into_full() {
	"$@" >/dev/full
}

into_closed() {
	"$@" >&-
}

# A pipe whose reader has gone before the program starts: opening the FIFO
# for reading and writing first lets its write end open without blocking.
into_readerless() {
	local fifo=$BATS_TEST_TMPDIR/fifo both writer status=0
	rm -f "$fifo" && mkfifo "$fifo"
	exec {both}<>"$fifo" {writer}>"$fifo" {both}<&-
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
	local sink sigpipe expected text want
	for row in "${cases[@]}"; do
		read -r sink sigpipe expected text <<<"$row"
		status=0
		with_sigpipe "$sigpipe" "$sink" "$@" 2>"$BATS_TEST_TMPDIR/err" || status=$?
		read_exactly err "$BATS_TEST_TMPDIR/err"
		case $text in
		-) want="" ;;
		\*) want="hello-thread: write error: ?*$NL" ;;
		*) want="hello-thread: write error: $text$NL" ;;
		esac
		# want is a pattern: unquoted, so that ?* matches any text
		[[ $status -eq $expected && $err == $want ]] || {
			printf 'status: %s\nstderr: %q\n' "$status" "$err" >&2
			fail "$sink, SIGPIPE $sigpipe${order:+, $order}: expected exit $expected and stderr $(printf %q "$want")"
		}
	done
}

@test "a greeting that cannot be written: one diagnostic and exit 1, or SIGPIPE" {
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
