# SPDX-License-Identifier: MIT
# tests/summary, which reports a ctest run case by case: it counts this
# run alone, names each failure, and groups the skips by reason.

bats_require_minimum_version 1.5.0
load helpers

setup() {
	build=$BATS_TEST_TMPDIR/build
	mkdir -p "$build/Testing/Temporary" "$build/tests/results"
}

# ran NAME[=VERDICT]...: ctest's log of a run of the tests NAME, as ctest
# writes it, each a concern run through tests/concern, or with VERDICT
# (Passed or Failed) a check with no TAP; a concern's verdict is Passed.
ran() {
	local test name i=0
	for test in "$@"; do
		i=$((i + 1))
		name=${test%=*}
		printf '%s\n' "$i/$# Testing: $name" "$i/$# Test: $name"
		if [[ $test == *=* ]]; then
			echo "Command: \"/usr/bin/$name\""
			echo "Test ${test#*=}."
		else
			echo "Command: \"/usr/bin/bash\" \"$SOURCE_DIR/tests/concern\" \"/usr/bin/bats\" \"$SOURCE_DIR/tests/$name.bats\" \"$build/tests/results/$name.tap\""
			echo "Test Passed."
		fi
	done >"$build/Testing/Temporary/LastTest.log"
}

# tap NAME LINE...: the TAP that concern NAME left.
tap() {
	local name=$1
	shift
	printf '%s\n' "1..$#" "$@" >"$build/tests/results/$name.tap"
}

summary() {
	run --separate-stderr "$SOURCE_DIR/tests/summary" "$build"
}

@test "a TAP that an earlier run left is not counted" {
	ran output
	tap output 'ok 1 into a file'
	tap write-error 'not ok 1 into a full device'
	summary
	[[ $status -eq 0 && ${lines[0]} == 'cases: 1 passed, 0 failed, 0 skipped' ]] ||
		fail "status $status: $output"
	[[ $output != *'into a full device'* ]] || fail "the stale TAP was read: $output"
}

@test "each failed case is named, and the summary fails" {
	ran output order
	tap output 'ok 1 into a file' 'not ok 2 into a pipe'
	tap order 'not ok 1 worker last, into a file'
	summary
	[[ $status -ne 0 && ${lines[0]} == 'cases: 1 passed, 2 failed, 0 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *'failed: output: into a pipe'* && $output == *'failed: order: worker last, into a file'* ]] ||
		fail "a failure is not named: $output"
}

@test "the skips are grouped by reason, each with its count and cases" {
	ran write-error
	tap write-error 'ok 1 a # skip a case for musl@*' 'ok 2 b # skip a case for glibc@*' \
		'ok 3 c # skip a case for musl@*' 'ok 4 d'
	summary
	[[ $status -eq 0 && ${lines[0]} == 'cases: 1 passed, 0 failed, 3 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *$'skipped, 2: a case for musl@*\n    write-error: a\n    write-error: c'* &&
		$output == *$'skipped, 1: a case for glibc@*\n    write-error: b'* ]] ||
		fail "the skips are not grouped by reason: $output"
}

@test "a concern that ran and left no TAP fails the summary" {
	ran output
	summary
	[[ $status -ne 0 && $output == *'no TAP: output'* ]] || fail "status $status: $output"
}

@test "a check with no cases of its own that failed is counted and named" {
	ran output clang-tidy=Failed cppcheck=Passed
	tap output 'ok 1 into a file'
	summary
	[[ $status -ne 0 && ${lines[0]} == 'cases: 2 passed, 1 failed, 0 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *'failed: clang-tidy: failed, a check with no cases of its own'* ]] ||
		fail "the failed check is not named: $output"
}

@test "a TAP cut short of its plan counts the cases it never reported as failed" {
	ran write-error
	printf '%s\n' 1..3 'ok 1 into a full device' >"$build/tests/results/write-error.tap"
	summary
	[[ $status -ne 0 && ${lines[0]} == 'cases: 1 passed, 2 failed, 0 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *'failed: write-error: 2 of its 3 cases never reported'* ]] ||
		fail "the missing cases are not named: $output"
}
