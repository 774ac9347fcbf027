# SPDX-License-Identifier: MIT
# The program reads nothing: whatever its standard input is, it never
# reads from it.

load helpers

@test "stdin closed: the greeting, exit 0" {
	to_pipe hello <&-
	assert_greeting "stdin closed"
}

# bats test_tags=cygwin-shell-lacks
@test "stdin a pipe holding input: the greeting, and not one read of it" {
	[[ $RUNS_UNDER == native ]] || skip "strace would trace $RUNS_UNDER"
	[[ $HOST != CYGWIN ]] || skip "Cygwin's strace writes a trace of another form, which this test does not read"
	needs strace
	export ASAN_OPTIONS=detect_leaks=0 # LeakSanitizer cannot run under ptrace
	to_pipe strace -f -qq -e trace=read,readv,pread64,preadv,preadv2 \
		-o "$BATS_TEST_TMPDIR/trace" "$PROGRAM" < <(echo input)
	assert_greeting "stdin a pipe"
	local reads
	reads=$(grep -E '(read|readv|pread64|preadv2?)\(0,' "$BATS_TEST_TMPDIR/trace" || true)
	[[ -z $reads ]] || fail "it read its stdin: $reads"
}
