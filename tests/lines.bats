# SPDX-License-Identifier: MIT
# The greeting reaches stdout in one system call, so that many instances
# sharing one file or one pipe never tear each other's lines.

load helpers

# tracer: sets traced to the program under strace, which logs its calls
# that write into the trace: Linux's strace each write(2) or writev(2) with
# its bytes, Cygwin's own each call of its runtime's write() with its
# length.
tracer() {
	[[ $RUNS_UNDER == native ]] || skip "strace would trace $RUNS_UNDER"
	needs strace
	export ASAN_OPTIONS=detect_leaks=0 # LeakSanitizer cannot run under ptrace
	if [[ $HOST == CYGWIN ]]; then
		traced=(strace -o "$BATS_TEST_TMPDIR/trace" "$PROGRAM")
	else
		traced=(strace -f -qq -s 256 -e trace=write,writev
			-o "$BATS_TEST_TMPDIR/trace" "$PROGRAM")
	fi
}

@test "into a file: the greeting in one write" {
	tracer
	"${traced[@]}" >"$BATS_TEST_TMPDIR/out"
	assert_one_write "a file"
}

@test "into a pipe: the greeting in one write" {
	tracer
	"${traced[@]}" | cat >"$BATS_TEST_TMPDIR/out"
	assert_one_write "a pipe"
}

@test "into a terminal: the greeting in one write" {
	tracer
	needs script
	local command
	printf -v command '%q ' "${traced[@]}"
	script -qec "$command" /dev/null </dev/null >"$BATS_TEST_TMPDIR/out"
	assert_one_write "a terminal"
}

# assert_whole_lines FILE COUNT: FILE holds COUNT greeting lines, each whole.
assert_whole_lines() {
	local lines line
	mapfile -t lines <"$1"
	[[ ${#lines[@]} -eq $2 ]] || fail "expected $2 lines, got ${#lines[@]}: $(cat "$1")"
	for line in "${lines[@]}"; do
		[[ $line =~ $GREETING_LINE ]] || fail "torn line: $(printf %q "$line")"
	done
	[[ $(tail -c1 "$1" | od -An -tx1) == ' 0a' ]] || fail "the last line is not whole"
}

# side_by_side N: starts N instances at once and waits for them all; any
# status but 0, or anything on stderr, is reported on stderr.
side_by_side() {
	local pids=() pid
	for _ in $(seq "$1"); do
		hello &
		pids+=($!)
	done
	for pid in "${pids[@]}"; do
		wait "$pid" || echo "an instance exited with $?" >&2
	done
}

# The two ways 64 instances share one sink.
into_one_file() {
	side_by_side 64 >>"$BATS_TEST_TMPDIR/out" 2>"$BATS_TEST_TMPDIR/err"
}

into_one_pipe() {
	side_by_side 64 2>"$BATS_TEST_TMPDIR/err" | cat >"$BATS_TEST_TMPDIR/out"
}

# shared SHARE: 64 instances started at once by SHARE, one of the ways
# above, write nothing on stderr and leave 64 whole lines.
shared() {
	: >"$BATS_TEST_TMPDIR/out"
	$1
	[[ ! -s $BATS_TEST_TMPDIR/err ]] || fail "$1: $(cat "$BATS_TEST_TMPDIR/err")"
	assert_whole_lines "$BATS_TEST_TMPDIR/out" 64
}

@test "64 instances into one file: 64 whole lines" { shared into_one_file; }
@test "64 instances into one pipe: 64 whole lines" { shared into_one_pipe; }
