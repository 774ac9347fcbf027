# SPDX-License-Identifier: MIT
# A plain run: one greeting line on stdout, nothing else, exit 0.

load helpers

# greets SINK RUNS: RUNS free runs in a row with stdout into SINK, each
# one greeting line, nothing on stderr, exit 0. Which thread ends first is
# left to the scheduler, here and in nothing else.
greets() {
	local run
	for ((run = 1; run <= $2; run++)); do
		$1 hello
		assert_greeting "$1, run $run of $2"
	done
}

@test "into a file: one greeting line, no stderr, exit 0" { greets to_file 1; }
@test "into a pipe: one greeting line, no stderr, exit 0" { greets to_pipe 1; }
# The 50 free runs are data for one behaviour, a greeting whichever thread
# the scheduler ends first: a loop inside this one test.
@test "into a pipe, run after run: one greeting line, no stderr, exit 0" { greets to_pipe 50; }
