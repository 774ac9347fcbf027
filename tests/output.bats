# SPDX-License-Identifier: MIT
# A plain run: one greeting line on stdout, nothing else, exit 0.

setup() {
	load helpers
}

@test "with stdout to a file it writes one greeting line and exits 0" {
	to_file hello
	assert_greeting
}

@test "with stdout to a pipe it writes one greeting line and exits 0" {
	to_pipe hello
	assert_greeting
}

@test "every one of many runs writes the greeting, whichever thread ends first" {
	for run in $(seq 50); do
		to_pipe hello
		assert_greeting "run $run"
	done
}
