# SPDX-License-Identifier: MIT
# tests/summary, which reports a ctest run case by case from its JUnit
# reports: it counts this run alone, names each failure, groups the skips
# by reason, and counts a concern cut short as failed.

bats_require_minimum_version 1.5.0
load helpers

setup() {
	needs python3
	build=$BATS_TEST_TMPDIR/build
	mkdir -p "$build/Testing" "$build/tests/results"
}

# ran NAME=STATUS[=SAID]...: ctest's JUnit of a run of the tests NAME,
# each with its status (run, fail, notrun for a skip, or unrun where a
# fixture it needs failed) and what it printed.
ran() {
	local test name rest status skipped
	{
		echo '<?xml version="1.0" encoding="UTF-8"?>'
		echo "<testsuite name=\"(empty)\" tests=\"$#\">"
		for test in "$@"; do
			name=${test%%=*} rest=${test#*=}
			status=${rest%%=*} skipped=
			case $status in
			notrun) skipped='<skipped message="SKIP_RETURN_CODE=77"/>' ;;
			unrun) status=notrun skipped='<skipped message="Fixture dependency failed"/>' ;;
			esac
			echo "<testcase name=\"$name\" classname=\"$name\" status=\"$status\">$skipped"
			[[ $rest != *=* ]] || echo "<system-out>${rest#*=}</system-out>"
			echo '</testcase>'
		done
		echo '</testsuite>'
	} >"$build/Testing/junit.xml"
}

# report CONCERN CASE=VERDICT...: the JUnit that bats left for CONCERN,
# each CASE passed (pass), failed (fail) or skipped for a reason (skip
# REASON).
report() {
	local concern=$1 case verdict
	shift
	mkdir -p "$build/tests/results/$concern"
	{
		echo '<?xml version="1.0" encoding="UTF-8"?>'
		echo "<testsuites><testsuite name=\"$concern.bats\" tests=\"$#\">"
		for case in "$@"; do
			verdict=${case#*=}
			echo "<testcase classname=\"$concern.bats\" name=\"${case%%=*}\">"
			case $verdict in
			fail) echo '<failure type="failure">failed</failure>' ;;
			skip*) echo "<skipped>${verdict#skip }</skipped>" ;;
			esac
			echo '</testcase>'
		done
		echo '</testsuite></testsuites>'
	} >"$build/tests/results/$concern/report.xml"
}

summary() {
	run --separate-stderr "$SOURCE_DIR/tests/summary" "$build"
}

@test "a report that an earlier run left is not counted" {
	ran output=run
	report output 'into a file=pass'
	report write-error 'into a full device=fail'
	summary
	[[ $status -eq 0 && ${lines[0]} == 'cases: 1 passed, 0 failed, 0 skipped' ]] ||
		fail "status $status: $output"
	[[ $output != *'into a full device'* ]] || fail "the stale report was read: $output"
}

@test "each failed case is named, and the summary fails" {
	ran output=fail order=fail
	report output 'into a file=pass' 'into a pipe=fail'
	report order 'worker last, into a file=fail'
	summary
	[[ $status -ne 0 && ${lines[0]} == 'cases: 1 passed, 2 failed, 0 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *'failed: output: into a pipe'* && $output == *'failed: order: worker last, into a file'* ]] ||
		fail "a failure is not named: $output"
}

@test "the skips are grouped by reason, each with its count and cases" {
	ran write-error=run clang-tidy=notrun='no clang-tidy installed'
	report write-error 'a=skip no strace installed' 'b=skip not an ELF program' \
		'c=skip no strace installed' 'd=pass'
	summary
	[[ $status -eq 0 && ${lines[0]} == 'cases: 1 passed, 0 failed, 4 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *$'skipped, 2: no strace installed\n    write-error: a\n    write-error: c\n'* &&
		$output == *$'skipped, 1: not an ELF program\n    write-error: b'* &&
		$output == *$'skipped, 1: no clang-tidy installed\n    clang-tidy'* ]] ||
		fail "the skips are not grouped by reason: $output"
}

@test "a concern that ran and left no report fails the summary" {
	ran output=fail
	mkdir "$build/tests/results/output"
	summary
	[[ $status -ne 0 && $output == *'failed: output: ended before bats wrote its whole report'* ]] ||
		fail "status $status: $output"
}

@test "a concern that ctest failed, whose report names no failure, counts as failed" {
	ran write-error=fail
	report write-error 'into a full device=pass' 'into a closed stdout=skip not here'
	summary
	[[ $status -ne 0 && ${lines[0]} == 'cases: 1 passed, 1 failed, 1 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *'failed: write-error: failed, though none of the cases it reported did (2)'* ]] ||
		fail "the file cut short is not named: $output"
}

@test "a check with no cases of its own that failed is counted and named" {
	ran output=run clang-tidy=fail cppcheck=run
	report output 'into a file=pass'
	summary
	[[ $status -ne 0 && ${lines[0]} == 'cases: 2 passed, 1 failed, 0 skipped' ]] ||
		fail "status $status: $output"
	[[ $output == *'failed: clang-tidy: failed, a check with no cases of its own'* ]] ||
		fail "the failed check is not named: $output"
}

@test "a concern that ctest did not run, as its fixture failed, fails the summary" {
	ran wine-prefix=fail output=unrun='Failed test dependencies: wine-prefix'
	mkdir "$build/tests/results/output"
	summary
	[[ $status -ne 0 && $output == *'failed: output: not run: Failed test dependencies: wine-prefix'* ]] ||
		fail "status $status: $output"
}
