# SPDX-License-Identifier: MIT
# A plain run: one greeting line on stdout, nothing else, exit 0.

load helpers

# Where it holds, where stdout goes, and how many free runs in a row:
# which thread ends first is left to the scheduler, here and in nothing
# else.
cases=(
	"* | to_file | 1"
	"* | to_pipe | 1"
	"* | to_pipe | 50"
)

@test "one greeting line, no stderr, exit 0: into a file, a pipe, and run after run" {
	local row sink runs run
	rows_here cases
	for row in "${rows[@]}"; do
		IFS='|' read -r sink runs <<<"$row"
		for ((run = 1; run <= runs; run++)); do
			$sink hello
			assert_greeting "$sink, run $run of $runs"
		done
	done
}
